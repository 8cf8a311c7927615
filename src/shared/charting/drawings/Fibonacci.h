#pragma once

#include <QList>

namespace ondel::charting {

// Retracement levels between a swing high and a swing low.
struct Fibonacci {
    // 0, 0.236, 0.382, 0.5, 0.618, 0.786, 1.
    static const QList<double>& Levels();
    // Level 0 at the higher price, level 1 at the lower, whichever anchor holds which.
    static double PriceAt(double y1, double y2, double level);
};

}  // namespace ondel::charting
