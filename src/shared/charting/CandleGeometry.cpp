/*
 * Rounds one candle to whole device pixels and converts the result back to logical units, so that
 * wick, body and border share one pixel column as their centre.
 */
#include "shared/charting/CandleGeometry.h"

#include <algorithm>
#include <cmath>

namespace ondel::charting {

CandleGeometry::Rects CandleGeometry::Snap(float x, float yHigh, float yLow, float yTop, float yBottom,
                                           float bodyWidth, float scale) {
    // A zero, negative or NaN scale counts as 1, which keeps the divisions below valid.
    const float s = (scale > 0 && !std::isnan(scale)) ? scale : 1.0f;
    const auto near = [s](float v) { return std::nearbyint(v * s) / s; };
    const float col = std::floor(x * s);
    const float top = near(yTop);
    // A candle whose open equals its close still gets a body one device pixel high.
    const float bottom = std::max(near(yBottom), top + 1.0f / s);
    int w = int(std::nearbyint(bodyWidth * s));
    // The width is made odd so the wick has equally many pixels on both sides: 8 becomes 7, three
    // on each side of the wick.
    if (w < 2)
        w = 1;
    else if (w % 2 == 0)
        w -= 1;
    const float left = (col - float((w - 1) / 2)) / s;
    const float right = left + float(w) / s;
    Rects r;
    r.Body = {left, top, right, bottom};
    r.Wick = {col / s, std::min(near(yHigh), top), (col + 1) / s, std::max(near(yLow), bottom)};
    // The inset of half a pixel keeps a centred one-pixel stroke inside the body.
    const float half = 0.5f / s;
    r.Border = {left + half, top + half, right - half, bottom - half};
    r.BorderWidth = 1.0f / s;
    r.HasBorder = (bottom - top) * s >= 3 && w > 2;
    return r;
}

}  // namespace ondel::charting
