#pragma once

#include "shared/charting/PaneScale.h"

#include <cmath>

namespace ondel::charting {

// The horizontal view of a chart: bar pitch, the fractional index of the leftmost bar and whether the view
// follows the newest bar. widthPx is the whole chart area including the price axis.
class ChartViewport {
public:
    static constexpr double MinPitch = 2;
    static constexpr double MaxPitch = 240;
    static constexpr double RightMarginPx = 60;

    double PitchPx = 7;
    double LeftmostGlobalIndex = 0;
    bool AutoScroll = true;
    double RightOffsetBars = 0;

    double DefaultRightOffsetBars(double rightBars) const;
    void ResetToLatest(int totalCandles, double widthPx, double rightBars);
    void ResetToDefault(int totalCandles);
    bool LiveEdgeInView(int totalCandles, double widthPx) const;
    void UpdateFollow(int totalCandles, double widthPx);
    int VisibleCount(double widthPx) const;
    double XForLocalIndex(double localIndex) const { return localIndex * PitchPx + PaneScale::LeftInsetPx; }
    // A NaN width stops following instead of re-deciding it.
    void PanByPixels(double dxPixels, int totalCandles, double widthPx);
    void ZoomAtPixel(double anchorPixelX, double factor, int totalCandles);
    void FollowLatest(int totalCandles, double widthPx);
    void Clamp(int totalCandles);
};

}  // namespace ondel::charting
