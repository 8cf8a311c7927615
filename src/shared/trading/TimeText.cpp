/*
 * Checks time text against one ISO-like shape, rebuilds it in the form Qt reads and returns it in
 * UTC, or nothing if it is invalid.
 */
#include "shared/trading/TimeText.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace ondel::trading {

std::optional<QDateTime> TimeText::ParseUtc(const QString& text) {
    static const QRegularExpression shape(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2})(?:[T ](\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,9})?)?))?\\s*(Z|z|[+-]\\d{2}:?\\d{2})?$"));
    const auto m = shape.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString iso = m.captured(1) + u'T' + (m.captured(2).isEmpty() ? QStringLiteral("00:00:00") : m.captured(2));
    // Qt reads at most milliseconds.
    const qsizetype dot = iso.indexOf(u'.');
    // Keeps the dot and three digits: ".1234567" is cut to ".123", not rounded.
    if (dot >= 0 && iso.size() - dot > 4)
        iso.truncate(dot + 4);
    QString zone = m.captured(3);
    // A time without a zone is taken as UTC, not local time. A five-character offset such as
    // "+0200" becomes "+02:00".
    if (zone.isEmpty() || zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0)
        zone = QStringLiteral("Z");
    else if (zone.size() == 5)
        zone.insert(3, u':');
    const QDateTime t = QDateTime::fromString(iso + zone, Qt::ISODateWithMs);
    // Catches text of the right shape but with impossible values, such as month 13.
    if (!t.isValid())
        return std::nullopt;
    return t.toUTC();
}

}  // namespace ondel::trading
