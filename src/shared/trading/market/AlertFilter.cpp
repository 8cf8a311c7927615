/*
 * Filters and counts alerts by their own state checks, and turns typed expiry text into a UTC time
 * or an error message for the user. The current time is passed in, so the result depends only on
 * the arguments.
 */
#include "shared/trading/market/AlertFilter.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace ondel::trading {

QList<api::AlertInfo> AlertFilter::Apply(const QList<api::AlertInfo>& alerts, const QString& filter) {
    if (filter == QLatin1String("ALL"))
        return alerts;
    // Any filter other than ALL and TRIGGERED, including an empty one, selects the active alerts.
    const bool triggered = filter == QLatin1String("TRIGGERED");
    QList<api::AlertInfo> out;
    for (const api::AlertInfo& a : alerts) {
        if (triggered ? a.IsTriggered() : a.IsActive())
            out.append(a);
    }
    return out;
}

QString AlertFilter::Counts(const QList<api::AlertInfo>& alerts) {
    int active = 0, triggered = 0;
    for (const api::AlertInfo& a : alerts) {
        active += a.IsActive() ? 1 : 0;
        triggered += a.IsTriggered() ? 1 : 0;
    }
    return QString::number(active) + QStringLiteral(" active \u00B7 ") + QString::number(triggered)
        + QStringLiteral(" triggered \u00B7 ") + QString::number(alerts.size()) + QStringLiteral(" total");
}

AlertFilter::Expiry AlertFilter::TryParseExpiry(const QString& text, const QDateTime& now) {
    const QString t = text.trimmed();
    // Ok without a time is the valid answer "never expires", distinct from a failed reading.
    if (t.isEmpty())
        return {true, std::nullopt, {}};
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2}))?$"));
    const auto m = shape.match(t);
    // The pattern checks only the digit layout, and QDate rejects impossible days: "2025-02-30"
    // fits the pattern but ends in the format error.
    const QDate date = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    // A date alone means 00:00 UTC, so today's UTC date without a time is refused as past.
    const QTime time = m.hasMatch() ? (m.captured(4).isEmpty() ? QTime(0, 0) : QTime(m.captured(4).toInt(), m.captured(5).toInt()))
                                    : QTime();
    if (!date.isValid() || !time.isValid())
        return {false, std::nullopt, QStringLiteral("expiry: yyyy-MM-dd HH:mm (UTC), or empty for never")};
    const QDateTime at(date, time, QTimeZone::utc());
    // An expiry equal to the current time already counts as past.
    if (now >= at)
        return {false, std::nullopt, QStringLiteral("expiry is in the past")};
    return {true, at, {}};
}

}  // namespace ondel::trading
