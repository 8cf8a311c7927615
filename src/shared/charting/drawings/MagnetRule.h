#pragma once

#include <functional>

namespace ondel::charting {

// Snapping a drawing's point to the open, high, low or close of the bar under the pointer.
class MagnetRule {
public:
    static bool On(bool toggle, bool ctrlHeld) { return toggle || ctrlHeld; }
    static bool CrosshairSnaps(bool toolArmed, bool magnetOn) { return toolArmed && magnetOn; }
    // The price whose pixel row is nearest to `y`; ties go to the earlier of open, high, low, close.
    static double NearestLevel(double o, double h, double l, double c, double y,
                               const std::function<double(double)>& yOfPrice);
};

}  // namespace ondel::charting
