#pragma once
#include <QString>
#include <array>

namespace ondel::trading {

// Prices cut to a symbol's digits: the tick is 10^-digits, rounded half away from zero, written
// with exactly that many decimals in the invariant culture.
class PriceRounding {
public:
    // Patterns for 0 to 15 decimals: "0", "0.0", "0.00", …
    static const std::array<QString, 16> Formats;

    static double TickSize(int digits);
    static double RoundToTick(double price, int digits);
    static QString Format(double price, int digits);
    static std::array<QString, 16> BuildFormats();
};

}  // namespace ondel::trading
