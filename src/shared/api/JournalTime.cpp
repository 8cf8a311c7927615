#include "shared/api/JournalTime.h"

#include "shared/api/RecordFields.h"

#include <QRegularExpression>

namespace ondel::api {

namespace {
QString RoundTrip(const QDateTime& utc) {
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("0000+00:00");
}
}  // namespace

std::optional<QString> JournalTime::FromServer(const QString& stamp, const std::optional<QString>& timeText,
                                               const QDateTime& now) {
    if (!stamp.isEmpty())
        if (const auto at = fields::ParseUtc(stamp))
            return RoundTrip(*at);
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
