#pragma once

#include <array>

namespace ondel::charting {

// Snaps thin lines and boxes to the device pixel grid so that they are sharp. Logical pixels in, out.
class CrispStroke {
public:
    static float S(float scale);
    static float Width(float width, float scale);
    static float Snap(float v, float width, float scale);
    static std::array<float, 4> Line(float x1, float y1, float x2, float y2, float width, float scale);
    static std::array<float, 4> Box(float l, float t, float r, float b, float width, float scale);
};

}  // namespace ondel::charting
