/*
 * Tests a point against labels first, which count on both sides of plotRight, then against the
 * price lines left of it.
 */
#include "shared/charting/ChartHit.h"

namespace ondel::charting {

bool ChartHit::Over(double px, double py, double plotRight, const QList<double>& lineYs, const QList<Rect>& labels) {
    for (const Rect& r : labels)
        if (r.Contains(px, py))
            return true;
    if (!(px < plotRight))
        return false;
    for (double y : lineYs)
        if (OnLine(py, y, LineTolPx))
            return true;
    return false;
}

}  // namespace ondel::charting
