#pragma once
#include "shared/api/records/PositionInfo.h"

#include <QList>
#include <QString>
#include <optional>

namespace ondel::trading {

// Close-by: a position closed against an opposite one of the same symbol at one price.
class CloseBy {
public:
    struct Netting {
        std::optional<api::PositionInfo> StaysOpen;
        double Closing = 0;
        double Remaining = 0;

        bool operator==(const Netting&) const = default;
    };

    static QList<api::PositionInfo> Candidates(const QList<api::PositionInfo>& positions,
                                               const api::PositionInfo& position);
    static Netting Net(const api::PositionInfo& a, const api::PositionInfo& b);
    static QString Leg(const api::PositionInfo& position);
    static QString MenuLabel(const api::PositionInfo& position);
    static QString Describe(const api::PositionInfo& a, const api::PositionInfo& b);
};

// Reverse: the volume of the opposite order, checked against the new-order terms before anything is sent.
class ReverseVolume {
public:
    struct Plan {
        QString Wire;
        double Volume = 0;
        std::optional<QString> Refusal;

        bool operator==(const Plan&) const = default;
    };

    static Plan For(double volume, double minLot, double maxLot, double lotStep);
    static QString NotReversed(const QString& refusal, const QString& side, const QString& wire);
    static QString RawLine(const QString& label, double volume, const QString& side, const QString& wire,
                           double minLot, double lotStep, double maxLot);
};

}  // namespace ondel::trading
