#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ondel::api {

// Full UTC time stamps for journal lines, so server entries and the terminal's own lines sort together.
class JournalTime {
public:
    // The stamp in UTC round-trip form ("2024-03-01T10:00:00.0000000+00:00"); without a usable stamp, a
    // "hh:mm:ss" time text placed on today's UTC date (yesterday's when that would lie over a minute ahead
    // of now); any other time text unchanged; nothing without either.
    static std::optional<QString> FromServer(const QString& stamp, const std::optional<QString>& timeText,
                                             const QDateTime& now);
};

}  // namespace ondel::api
