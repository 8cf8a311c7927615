/*
 * Turns server JSON and typed text into the values of the manual position form, and times back
 * into text. Missing or malformed input gives an empty result, not an error. Times are brought to
 * UTC on the way in and shown in UTC, so the machine's time zone does not shift them.
 */
#include "shared/backoffice/dealing/ManualRecords.h"

#include "shared/api/records/JsonExt.h"

#include <QLocale>
#include <QTimeZone>

namespace ondel::backoffice {

using api::JsonExt;

namespace {

std::optional<QDateTime> ParseAt(const QString& text) {
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    // Text without a zone parses as local time; its digits are kept and relabelled UTC. So
    // "2026-10-29T14:05:00" stays 14:05, while "2026-10-29T16:05:00+02:00" becomes 14:05 by the
    // conversion below.
    if (at.timeSpec() == Qt::LocalTime)
        at = QDateTime(at.date(), at.time(), Qt::UTC);
    return at.toUTC();
}

}  // namespace

PriceTimeAnswer PriceTimeAnswer::FromJson(const io::JsonElement& element) {
    if (!element.IsObject() || !element["at"].IsString())
        return NotFound();
    const auto at = ParseAt(element["at"].String());
    if (!at)
        return NotFound();
    return {at, JsonExt::GetStringOr(element, u"precision", QString()), JsonExt::GetStringOr(element, u"series", QString())};
}

ManualPreview ManualPreview::FromJson(const io::JsonElement& element) {
    ManualPreview p;
    if (!element.IsObject())
        return p;
    // Read before the preview is checked, so a refusal without a preview object still keeps its
    // text.
    if (element["refused"].IsString())
        p.Refused = element["refused"].String();
    const io::JsonElement preview = element["preview"];
    if (!preview.IsObject())
        return p;
    const auto text = [&](QStringView key) { return JsonExt::GetStringOr(preview, key, QString()); };
    p.OpenPrice = text(u"openPrice");
    p.FloatingPnl = text(u"floatingPnl");
    p.MarginUsedAfter = text(u"marginUsedAfter");
    p.MarginLevelAfter = text(u"marginLevelAfter");
    p.StopOutLevel = text(u"stopOutLevel");
    p.Currency = text(u"currency");
    return p;
}

const QStringList& OpenTimeText::Accepted() {
    // TryParse works from its own list; a format added only here is not parsed.
    static const QStringList formats{
        QStringLiteral("d MMM yyyy HH:mm:ss"),       QStringLiteral("d MMM yyyy HH:mm"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),       QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"),      QStringLiteral("yyyy-MM-ddTHH:mm:ss.fffZ"),
    };
    return formats;
}

QString OpenTimeText::Show(const QDateTime& time) {
    // The C locale keeps month names English on any system, which TryParse needs to read the text
    // back.
    return QLocale::c().toString(time.toUTC(), Format);
}

std::optional<QDateTime> OpenTimeText::TryParse(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The accepted formats in Qt's pattern language; the trailing Z is a literal: every accepted time is UTC.
    static const QStringList qtFormats{
        QStringLiteral("d MMM yyyy HH:mm:ss"),       QStringLiteral("d MMM yyyy HH:mm"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),       QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"),  QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"),
    };
    const QLocale c = QLocale::c();
    for (const QString& format : qtFormats) {
        // A format must fit the whole text: "29 Oct 2026 14:05" fails the first and fits the
        // second, with zero seconds.
        QDateTime at = c.toDateTime(t, format);
        if (!at.isValid())
            continue;
        // Relabels the digits as UTC; toUTC() would shift them by the machine's offset.
        at = QDateTime(at.date(), at.time(), Qt::UTC);
        return at;
    }
    return std::nullopt;
}

QString OpenTimeText::Precision(const PriceTimeAnswer& answer) {
    const QString p = answer.Precision.trimmed().toLower();
    QString note;
    if (p == QLatin1String("minute"))
        note = QStringLiteral("to the minute");
    else if (p == QLatin1String("5 minutes"))
        note = QStringLiteral("to 5 minutes");
    else if (p == QLatin1String("hour"))
        note = QStringLiteral("to the hour (older history)");
    else if (p == QLatin1String("day"))
        note = QStringLiteral("to the day (older history)");
    else if (!p.isEmpty())
        note = QStringLiteral("to the ") + p;
    if (note.isEmpty())
        return {};
    if (!answer.Series.isEmpty())
        note += QStringLiteral(" \u00B7 matched on the ") + answer.Series;
    return note;
}

}  // namespace ondel::backoffice
