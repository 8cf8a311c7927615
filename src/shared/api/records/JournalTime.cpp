#include "shared/api/records/JournalTime.h"

#include "shared/api/records/RecordFields.h"

#include <QRegularExpression>

namespace ondel::api {

namespace {
// subMillis: the fraction's digits after the milliseconds, four of them (the date-time keeps milliseconds only).
QString RoundTrip(const QDateTime& utc, const QString& subMillis = QStringLiteral("0000")) {
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + subMillis + QStringLiteral("+00:00");
}

// A stamp sent with microseconds or ticks keeps them, so lines within one millisecond still sort as sent.
QString SubMillisOf(const QString& stamp) {
    static const QRegularExpression fraction(QStringLiteral(R"(:\d{2}\.(\d+))"));
    const auto m = fraction.match(stamp);
    return ((m.hasMatch() ? m.captured(1).mid(3) : QString()) + QStringLiteral("0000")).left(4);
}
}  // namespace

std::optional<QString> JournalTime::FromServer(const QString& stamp, const std::optional<QString>& timeText,
                                               const QDateTime& now) {
    if (!stamp.isEmpty())
        if (const auto at = fields::ParseUtc(stamp))
            return RoundTrip(*at, SubMillisOf(stamp));
    if (!timeText)
        return std::nullopt;
    static const QRegularExpression clock(QStringLiteral(R"(\A([01]\d|2[0-3]):([0-5]\d):([0-5]\d)\z)"));
    const auto m = clock.match(*timeText);
    if (!m.hasMatch())
        return *timeText;
    const QDateTime nowUtc = now.toUTC();
    QDateTime at(nowUtc.date(), QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()), Qt::UTC);
    if (at > nowUtc.addSecs(60))
        at = at.addDays(-1);
    return RoundTrip(at);
}

}  // namespace ondel::api
