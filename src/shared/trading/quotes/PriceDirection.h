#pragma once
#include <QString>

namespace ondel::trading {

// The up or down arrow of a flashing price.
class PriceDirection {
public:
    static inline const QString Up = QStringLiteral("\u25B2");
    static inline const QString Down = QStringLiteral("\u25BC");
    static constexpr int FlashMs = 150;

    static QString Arrow(double previous, double current, bool suppressed, const QString& keep);
    // A shown price back to a number: commas dropped, invariant; not-a-number when it does not parse.
    static double Parse(const QString& text);
};

}  // namespace ondel::trading
