/*
 * Reads the day and week results from a JSON answer and makes tones and tooltips from them.
 * Amounts stay the server's texts throughout; only Tone turns one into a number, and just to find
 * its sign.
 */
#include "shared/backoffice/statements/SummaryPeriods.h"

#include "shared/core/Decimal.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace ondel::backoffice {

namespace {

// A number where a text is expected also gives the fallback; it is not converted.
QString PeriodsText(const io::JsonElement& object, const char* key, const QString& fallback) {
    const io::JsonElement v = object[key];
    return v.IsString() ? v.String() : fallback;
}

SummaryPeriod PeriodOf(const io::JsonElement& e) {
    SummaryPeriod p;
    if (!e.IsObject())
        return p;
    const io::JsonElement closes = e[u"closes"];
    // The range is checked before the cast because a double beyond int is undefined to convert;
    // 2e9 lies just under the int limit. A rejected count stays 0.
    if (const auto d = closes.IsNumber() ? closes.Double() : std::nullopt; d && std::isfinite(*d) && std::abs(*d) < 2e9)
        p.Closes = int(std::nearbyint(*d));
    p.GrossPnl = PeriodsText(e, "grossPnl", p.GrossPnl);
    p.Commission = PeriodsText(e, "commission", p.Commission);
    p.Swap = PeriodsText(e, "swap", p.Swap);
    p.NetPnl = PeriodsText(e, "netPnl", p.NetPnl);
    return p;
}

}  // namespace

SummaryPeriods SummaryPeriods::FromJson(const io::JsonElement& answer) {
    SummaryPeriods s;
    if (!answer.IsObject())
        return s;
    s.AsOf = PeriodsText(answer, "asOf", QString());
    s.DayStart = PeriodsText(answer, "dayStart", QString());
    s.WeekStart = PeriodsText(answer, "weekStart", QString());
    // The field's own default is the fallback, so a missing amount reads "0.00" and not an empty
    // text.
    s.DayRealizedPnl = PeriodsText(answer, "dayRealizedPnl", s.DayRealizedPnl);
    s.WeekRealizedPnl = PeriodsText(answer, "weekRealizedPnl", s.WeekRealizedPnl);
    s.Day = PeriodOf(answer[u"day"]);
    s.Week = PeriodOf(answer[u"week"]);
    return s;
}

QString SummaryPeriods::Tone(const QString& amount) {
    const auto v = io::ParseInvariantDouble(amount.trimmed());
    if (!v || !std::isfinite(*v))
        return QString();
    // Rounding first keeps the tone in line with the cents: 0.004 becomes 0 and has no tone,
    // -0.006 becomes -0.01 and is "dn".
    const double cents = core::Decimal::RoundHalfEven(*v, 2);
    return cents > 0 ? QStringLiteral("up") : cents < 0 ? QStringLiteral("dn") : QString();
}

QString SummaryPeriods::Tip(const SummaryPeriod& period, const QString& start) {
    QDateTime at = QDateTime::fromString(start, Qt::ISODateWithMs);
    // Must happen before toUTC below: it relabels the time without moving the clock, whereas
    // converting from local time would shift it by the machine's offset.
    if (at.isValid() && at.timeSpec() == Qt::LocalTime)
        at.setTimeSpec(Qt::UTC);   // a time without an offset is UTC
    // A start that cannot be parsed is shown as the server wrote it.
    const QString since = at.isValid() ? QLocale::c().toString(at.toUTC(), QStringLiteral("d MMM HH:mm")) : start;
    return QString::number(period.Closes) + QStringLiteral(" closes \u00B7 gross ") + period.GrossPnl + QStringLiteral(" \u00B7 commission ") +
           period.Commission + QStringLiteral(" \u00B7 swap ") + period.Swap + QStringLiteral(" \u00B7 since ") + since + QStringLiteral(" UTC");
}

}  // namespace ondel::backoffice
