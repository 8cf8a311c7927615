#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// One equity sample of an account.
struct EquityLinePoint {
    QString At;
    double Equity = 0;
    QString Source;

    bool operator==(const EquityLinePoint&) const = default;
};

// An account's equity over its last days, as the server sampled it.
struct EquityLine {
    QString Kind;
    int Days = 0;
    std::optional<QString> RecordedSince;
    QList<EquityLinePoint> Points;

    bool operator==(const EquityLine&) const = default;

    // "Equity recorded since " and the day of RecordedSince; empty without one.
    QString SinceLabel() const;
    // Never fails: a root that is no object gives the empty line.
    static EquityLine FromJson(const io::JsonElement& answer);
};

}  // namespace ondel::backoffice
