#pragma once
#include <QString>
#include <array>

namespace ondel::core {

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
    // How far apart two prices may be and still count as equal in a comparison. The difference of two
    // prices carries the noise of their magnitude (at 60,000 a tick comes out 1.5e-12 short), so the
    // tolerance grows with the prices once that noise passes 1e-12.
    static double Tolerance(double a, double b);
};

}  // namespace ondel::core

namespace ondel::trading {
using core::PriceRounding;
}  // namespace ondel::trading
