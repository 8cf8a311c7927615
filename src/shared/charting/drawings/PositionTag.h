#pragma once

namespace ondel::charting {

// Geometry of position-tool tags: a plate from 14 px above its text baseline to 6 px below it.
class PositionTag {
public:
    static constexpr float TextSize = 11;
    static constexpr float Height = 20;
    static constexpr float PadX = 7;
    static constexpr float Gap = 6;
    static constexpr float Radius = 3;

    static constexpr float Top(float y) { return y - 14; }
    static constexpr float Bottom(float y) { return y + 6; }
    // Baseline of a tag whose plate ends Gap above a level at y.
    static constexpr float Above(float y) { return (y - 6) - Gap; }
    // Baseline of a tag whose plate starts Gap below a level at y.
    static constexpr float Below(float y) { return (y + Gap) + 14; }
    // Baseline of a tag centred on a level at y.
    static constexpr float On(float y) { return y + 4; }
};

}  // namespace ondel::charting
