/*
 * Measures how long a trade has been open and shortens that to at most two units, cutting the
 * remainder instead of rounding it.
 */
#include "shared/backoffice/dealing/TradeDuration.h"

#include "shared/core/TimeText.h"

namespace ondel::backoffice {

std::optional<std::chrono::milliseconds> TradeDuration::Of(const QString& openedAt, const QString& closedAt, const QDateTime& now) {
    const auto open = core::TimeText::ParseUtc(openedAt);
    const auto close = closedAt.isEmpty() ? std::optional<QDateTime>(now.toUTC()) : core::TimeText::ParseUtc(closedAt);
    // The extra validity test covers an invalid now, which would otherwise pass as a close time.
    if (!open || !close || !close->isValid())
        return std::nullopt;
    return std::chrono::milliseconds(qMax<qint64>(0, open->msecsTo(*close)));
}

QString TradeDuration::Text(std::chrono::milliseconds duration) {
    const qint64 minutes = duration.count() / 60000;
    if (minutes < 1)
        return QStringLiteral("<1m");
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + u'h' + (minutes % 60 ? u' ' + QString::number(minutes % 60) + u'm' : QString());
    // 3,125 minutes is 52 hours, shown as "2d 4h" with the last 5 minutes dropped; exactly 48
    // hours is "2d".
    return QString::number(hours / 24) + u'd' + (hours % 24 ? u' ' + QString::number(hours % 24) + u'h' : QString());
}

}  // namespace ondel::backoffice
