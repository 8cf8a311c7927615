#pragma once

#include <QString>

namespace ondel::client {

enum class StatusTone { Neutral = 0, Positive = 1, Info = 2, Warning = 3, Negative = 4 };

// The account-mode badge and its tone.
class StatusTones {
public:
    static StatusTone ForAccountMode(const QString& mode);
    static QString BrushKey(StatusTone tone);
    static QString BadgeText(const QString& mode);
};

}  // namespace ondel::client
