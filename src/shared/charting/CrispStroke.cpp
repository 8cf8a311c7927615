/*
 * Rounds stroke widths to whole device pixels and moves coordinates so that the stroke's edges
 * fall on pixel borders.
 */
#include "shared/charting/CrispStroke.h"

#include <algorithm>
#include <cmath>

namespace ondel::charting {

// A zero, negative or NaN scale counts as 1, so the divisions below stay defined.
float CrispStroke::S(float scale) { return scale > 0 && !std::isnan(scale) ? scale : 1.0f; }

float CrispStroke::Width(float width, float scale) {
    const float s = S(scale);
    // Width 1 at scale 1.5 becomes 2 device pixels, 1.33 logical.
    return std::max(1.0f, std::nearbyint(width * s)) / s;
}

float CrispStroke::Snap(float v, float width, float scale) {
    const float s = S(scale);
    const long px = std::lrint(width * s);
    // Odd widths centre on a pixel (10.3 gives 10.5 at scale 1), even ones on a border.
    if (px % 2 != 0)
        return (std::floor(v * s) + 0.5f) / s;
    return std::nearbyint(v * s) / s;
}

std::array<float, 4> CrispStroke::Line(float x1, float y1, float x2, float y2, float width, float scale) {
    if (std::abs(y1 - y2) < 0.01f) {
        const float y = Snap(y1, width, scale);
        return {x1, y, x2, y};
    }
    if (std::abs(x1 - x2) < 0.01f) {
        const float x = Snap(x1, width, scale);
        return {x, y1, x, y2};
    }
    return {x1, y1, x2, y2};
}

std::array<float, 4> CrispStroke::Box(float l, float t, float r, float b, float width, float scale) {
    return {Snap(l, width, scale), Snap(t, width, scale), Snap(r, width, scale), Snap(b, width, scale)};
}

}  // namespace ondel::charting
