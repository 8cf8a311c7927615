/*
 * Builds the label for cached prices, adding the date only when they were saved on another day.
 */
#include "shared/client/LastKnownText.h"

#include "shared/core/DisplayTime.h"

namespace ondel::client {

QString LastKnownText::For(const QDateTime& savedAt, const QDateTime& now) {
    using core::DisplayTime;
    const QString day = QStringLiteral("yyyy-MM-dd");
    // Compares days as DisplayTime formats them, so the day changes where the displayed clock
    // does, not necessarily at UTC midnight.
    const bool sameDay = DisplayTime::Format(savedAt, day) == DisplayTime::Format(now, day);
    const QString time = DisplayTime::Format(savedAt, sameDay ? QStringLiteral("HH:mm") : QStringLiteral("dd MMM HH:mm"));
    return QStringLiteral("LAST KNOWN \u00b7 ") + time + QLatin1Char(' ') +
           DisplayTime::Abbrev(DisplayTime::Mode(), QDateTime::currentDateTimeUtc());
}

}  // namespace ondel::client
