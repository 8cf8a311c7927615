#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace ondel::backoffice {

// How long a trade was (or has been) open, and its short text.
class TradeDuration {
public:
    // Close minus open, zero when the close is not later; an empty close means now. None when a time does not read.
    static std::optional<std::chrono::milliseconds> Of(const QString& openedAt, const QString& closedAt, const QDateTime& now);
    // "<1m", "45m", "3h 5m", "2d 4h".
    static QString Text(std::chrono::milliseconds duration);
};

}  // namespace ondel::backoffice
