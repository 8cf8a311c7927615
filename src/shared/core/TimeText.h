#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ondel::core {

// Reads the server's time texts: ISO dates and times, UTC when they carry no offset.
class TimeText {
public:
    // The instant in UTC, or none when the text is not a date and time.
    static std::optional<QDateTime> ParseUtc(const QString& text);
    // The same instant as UTC milliseconds since 1970.
    static std::optional<qint64> ParseUtcMs(const QString& text);
};

}  // namespace ondel::core

namespace ondel::trading {
using core::TimeText;
}  // namespace ondel::trading
