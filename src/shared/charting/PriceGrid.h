#pragma once

#include <utility>

namespace ondel::charting {

// Step and first line of the horizontal price grid.
class PriceGrid {
public:
    // (first, step): the lowest line at or above lo and the distance between lines; (0, 0) for no grid.
    static std::pair<double, double> Nice(double lo, double hi, double paneHeightPx, int digits, double pxPerLabel);
};

}  // namespace ondel::charting
