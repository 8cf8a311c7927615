#include "shared/charting/drawings/MagnetRule.h"

#include <cmath>

namespace ondel::charting {

double MagnetRule::NearestLevel(double o, double h, double l, double c, double y,
                                const std::function<double(double)>& yOfPrice) {
    double best = o, distance = std::abs(yOfPrice(o) - y);
    for (const double price : {h, l, c}) {
        const double d = std::abs(yOfPrice(price) - y);
        if (d < distance) {
            best = price;
            distance = d;
        }
    }
    return best;
}

}  // namespace ondel::charting
