#pragma once

#include "shared/io/Json.h"

#include <QString>

namespace ondel::backoffice {

// What one account realised over one period: the closes and their money, as the server wrote it.
struct SummaryPeriod {
    int Closes = 0;
    QString GrossPnl = QStringLiteral("0.00");
    QString Commission = QStringLiteral("0.00");
    QString Swap = QStringLiteral("0.00");
    QString NetPnl = QStringLiteral("0.00");

    bool operator==(const SummaryPeriod&) const = default;
};

// The realised result of an account's current trading day and week.
struct SummaryPeriods {
    QString AsOf;
    QString DayStart;
    QString WeekStart;
    QString DayRealizedPnl = QStringLiteral("0.00");
    QString WeekRealizedPnl = QStringLiteral("0.00");
    SummaryPeriod Day;
    SummaryPeriod Week;

    bool operator==(const SummaryPeriods&) const = default;

    QString DayTip() const { return Tip(Day, DayStart); }
    QString WeekTip() const { return Tip(Week, WeekStart); }

    // Never fails: a root that is no object gives the empty record.
    static SummaryPeriods FromJson(const io::JsonElement& answer);
    // "up", "dn" or "" for an amount text rounded to cents, half to even.
    static QString Tone(const QString& amount);
    static QString Tip(const SummaryPeriod& period, const QString& start);
};

}  // namespace ondel::backoffice
