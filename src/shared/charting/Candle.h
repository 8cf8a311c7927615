#pragma once

namespace ondel::charting {

// One candle; V is the tick count as a double.
struct Candle {
    double O = 0;
    double H = 0;
    double L = 0;
    double C = 0;
    double V = 0;

    Candle() = default;
    Candle(double o, double h, double l, double c, double v) : O(o), H(h), L(l), C(c), V(v) {}
    bool operator==(const Candle&) const = default;
};

}  // namespace ondel::charting
