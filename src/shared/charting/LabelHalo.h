#pragma once

#include <QtGlobal>

namespace ondel::charting {

// The halo that keeps label text readable over candles: every halo of a run is painted before its texts.
class LabelHalo {
public:
    static constexpr float Width = 1.5f;
    static constexpr int Alpha = 150;

    static quint32 Color(quint32 argb) { return (argb & 0x00FFFFFFu) | (quint32(Alpha) << 24); }

};

}  // namespace ondel::charting
