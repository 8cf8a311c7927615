#pragma once

#include <QString>

#include <functional>

namespace ondel::api {

// The time of the user's last activity; requests sent after 30 s without one carry the idle marker.
class UserActivity {
public:
    static constexpr qint64 IdleAfterMs = 30000;
    static inline const QString BackgroundHeader = QStringLiteral("X-Ondel-Background");

    static void Touch();
    // More than 30 s since the last activity; exactly 30 s is not idle.
    static bool IsIdle();
    // The clock in UTC milliseconds; the system clock when none is given.
    static void SetClock(std::function<qint64()> nowMs);
};

}  // namespace ondel::api
