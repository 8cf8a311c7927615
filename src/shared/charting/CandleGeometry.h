#pragma once

namespace ondel::charting {

// One candle's pixel coordinates snapped to the device grid, so bodies and wicks are sharp.
class CandleGeometry {
public:
    struct Box {
        float L = 0, T = 0, R = 0, B = 0;
        float W() const { return R - L; }
        float H() const { return B - T; }
        bool operator==(const Box&) const = default;
    };
    struct Rects {
        Box Wick;
        Box Body;
        Box Border;
        bool HasBorder = false;
        float BorderWidth = 0;
        bool operator==(const Rects&) const = default;
    };

    // x is the candle's centre, yTop and yBottom the body edges, all logical pixels; scale the device pixel scale.
    static Rects Snap(float x, float yHigh, float yLow, float yTop, float yBottom, float bodyWidth, float scale);
};

}  // namespace ondel::charting
