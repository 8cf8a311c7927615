#pragma once

#include <QtGlobal>

namespace ondel::charting {

// An anchor in chart coordinates: UTC milliseconds and a price.
struct DrawingPoint {
    qint64 T = 0;
    double Y = 0;

    bool operator==(const DrawingPoint& o) const { return T == o.T && (Y == o.Y || (Y != Y && o.Y != o.Y)); }
};

}  // namespace ondel::charting
