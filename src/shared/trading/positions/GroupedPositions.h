#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::trading {

// One open position as its symbol group sees it.
struct GroupLeg {
    bool IsBuy = false;
    double Lots = 0;
    double OpenPrice = 0;
    std::optional<double> Pnl;
    bool operator==(const GroupLeg&) const = default;
};

// The figures of one symbol group.
struct GroupSummary {
    int Count = 0;
    double NetLots = 0;
    double AvgEntry = 0;
    double Pnl = 0;
    bool operator==(const GroupSummary&) const = default;
};

// The positions table's two views and the figures and words of a symbol group.
class GroupedPositions {
public:
    static inline const QString BySymbol = QStringLiteral("BySymbol");
    static inline const QString Flat = QStringLiteral("Flat");
    static inline const QString Hedged = QStringLiteral("HEDGED");
    static const QStringList& Labels();

    static QString Normalize(const QString& mode);
    static QString LabelOf(const QString& mode);
    static QString FromLabel(const QString& label);
    static GroupSummary Summarize(const QList<GroupLeg>& legs);
    static QString SideText(const QList<GroupLeg>& legs);
    static QString NetLotsText(double net);
    static double CurrentPrice(const QString& side, double bid, double ask) { return side == QLatin1String("SELL") ? ask : bid; }
    static std::optional<QDateTime> OldestOpened(const QStringList& times);
    static QString CountText(int n);
};

}  // namespace ondel::trading
