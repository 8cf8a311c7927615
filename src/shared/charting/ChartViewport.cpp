/*
 * Keeps the horizontal scroll and zoom of a chart in fractional bar indexes. Panning ends in
 * UpdateFollow, which decides whether the view is still at the newest bar and records the gap to
 * its right; FollowLatest uses that gap to place the view again when the candle count changes.
 */
#include "shared/charting/ChartViewport.h"

#include "shared/charting/ChartMath.h"

#include <algorithm>

namespace ondel::charting {

double ChartViewport::DefaultRightOffsetBars(double rightBars) const {
    // At pitch 7 the margin is 60 / 7, about 8.6 bars; at pitch 240 the minimum of 2 applies.
    return rightBars > 0 ? rightBars : std::max(2.0, RightMarginPx / PitchPx);
}

int ChartViewport::VisibleCount(double widthPx) const {
    return int(std::floor((widthPx - ChartMath::PadR - 8) / PitchPx)) + 1;
}

void ChartViewport::Clamp(int totalCandles) {
    LeftmostGlobalIndex = std::clamp(LeftmostGlobalIndex, 0.0, double(std::max(0, totalCandles - 1)));
}

void ChartViewport::FollowLatest(int totalCandles, double widthPx) {
    // With 500 candles, 100 visible and an offset of 8 the left index is 408. UpdateFollow
    // reverses this: 408 + 100 - 500 = 8.
    if (AutoScroll)
        LeftmostGlobalIndex = std::max(0.0, totalCandles - VisibleCount(widthPx) + RightOffsetBars);
}

bool ChartViewport::LiveEdgeInView(int totalCandles, double widthPx) const {
    if (totalCandles <= 0)
        return true;
    const double last = totalCandles - 1;
    // Half a bar of tolerance on both sides, since the left index is fractional.
    return last >= LeftmostGlobalIndex - 0.5 && last <= LeftmostGlobalIndex + VisibleCount(widthPx) - 1 + 0.5;
}

void ChartViewport::UpdateFollow(int totalCandles, double widthPx) {
    AutoScroll = LiveEdgeInView(totalCandles, widthPx);
    RightOffsetBars = AutoScroll ? std::max(0.0, LeftmostGlobalIndex + VisibleCount(widthPx) - totalCandles) : 0;
}

void ChartViewport::PanByPixels(double dxPixels, int totalCandles, double widthPx) {
    LeftmostGlobalIndex -= dxPixels / PitchPx;
    Clamp(totalCandles);
    if (std::isnan(widthPx))
        AutoScroll = false;
    else
        UpdateFollow(totalCandles, widthPx);
}

void ChartViewport::ZoomAtPixel(double anchorPixelX, double factor, int totalCandles) {
    const double old = PitchPx;
    PitchPx = std::clamp(PitchPx * factor, MinPitch, MaxPitch);
    // The bar under the anchor stays under it.
    const double x = anchorPixelX - PaneScale::LeftInsetPx;
    // At x = 70, going from pitch 7 to 14 moves the left index by 10 - 5 = 5 bars. At a pitch
    // limit the two terms are equal and nothing moves.
    LeftmostGlobalIndex += x / old - x / PitchPx;
    Clamp(totalCandles);
}

void ChartViewport::ResetToLatest(int totalCandles, double widthPx, double rightBars) {
    // Must be set before FollowLatest, which does nothing without it.
    AutoScroll = true;
    RightOffsetBars = DefaultRightOffsetBars(rightBars);
    FollowLatest(totalCandles, widthPx);
}

void ChartViewport::ResetToDefault(int totalCandles) {
    LeftmostGlobalIndex = totalCandles - ChartMath::VisibleCanonicalCount;
    RightOffsetBars = 0;
}

}  // namespace ondel::charting
