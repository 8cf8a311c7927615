/*
 * Picks a round grid step that keeps horizontal lines at least pxPerLabel apart where the pane
 * allows, never finer than the price's last digit.
 */
#include "shared/charting/PriceGrid.h"

#include <algorithm>
#include <cmath>

namespace ondel::charting {

std::pair<double, double> PriceGrid::Nice(double lo, double hi, double paneHeightPx, int digits, double pxPerLabel) {
    if (!(lo < hi) || !(paneHeightPx > 0) || std::isnan(lo) || std::isnan(hi))
        return {0, 0};
    const double wanted = paneHeightPx / pxPerLabel;
    const double raw = (hi - lo) / std::max(1.0, wanted);
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double n = raw / mag;
    const double nice = n <= 1 ? 1 : n <= 2 ? 2 : n <= 2.5 ? 2.5 : n <= 5 ? 5 : 10;
    const double step = std::max(nice * mag, std::pow(10.0, -std::max(digits, 0)));
    return {std::ceil(lo / step - 1e-9) * step, step};
}

}  // namespace ondel::charting
