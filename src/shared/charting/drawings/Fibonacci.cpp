#include "shared/charting/drawings/Fibonacci.h"

#include <algorithm>

namespace ondel::charting {

const QList<double>& Fibonacci::Levels() {
    static const QList<double> levels{0, 0.236, 0.382, 0.5, 0.618, 0.786, 1};
    return levels;
}

double Fibonacci::PriceAt(double y1, double y2, double level) {
    const double hi = std::max(y1, y2), lo = std::min(y1, y2);
    return hi - (hi - lo) * level;
}

}  // namespace ondel::charting
