#include "app/app/DialogPlacement.h"

#include <algorithm>
#include <cmath>

namespace ondel::app {

namespace {
int Axis(double ownerStart, double ownerLength, double areaStart, double areaLength, double length, bool onArea) {
    const double wanted = onArea ? areaStart + areaLength / 2 - length / 2 : ownerStart + ownerLength / 2 - length / 2;
    const double inside = std::max(areaStart, std::min(wanted, areaStart + areaLength - length));
    return int(std::nearbyint(inside));  // halves to even
}
}  // namespace

QPoint DialogPlacement::Centre(double ownerLeft, double ownerTop, double ownerWidth, double ownerHeight, double areaLeft,
                               double areaTop, double areaWidth, double areaHeight, double dialogWidth,
                               double dialogHeight, bool onWorkArea) {
    return {Axis(ownerLeft, ownerWidth, areaLeft, areaWidth, dialogWidth, onWorkArea),
            Axis(ownerTop, ownerHeight, areaTop, areaHeight, dialogHeight, onWorkArea)};
}

}  // namespace ondel::app
