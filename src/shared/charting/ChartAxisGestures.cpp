/*
 * Turns presses and drags on the axes, the plot and the pane divider into zoom, pan and pane
 * height changes on the chart control. A press records its start point and the value at that
 * moment, and Move computes from those, so rounding does not build up over many small moves. Move
 * serves the time axis first, then the price axis, then the pan. EndPress ends these three, while
 * the divider drag has its own state and release.
 */
#include "shared/charting/ChartAxisGestures.h"

#include "shared/charting/ChartControl.h"

#include <algorithm>
#include <cmath>

namespace ondel::charting {

// Returns true when a drag begins; a double press resets the scale and starts none.
bool ChartAxisGestures::PressPriceAxis(QPointF p, bool doublePress) {
    if (doublePress) {
        _c.ResetPriceScale();
        return false;
    }
    _priceAxisFrom = p;
    _priceAxisStartZoom = _c._priceZoom;
    return true;
}

bool ChartAxisGestures::PressTimeAxis(QPointF p, bool doublePress) {
    ChartViewport& viewport = _c._viewport;
    // Stopped before the pitch is read, so the drag starts from a settled value.
    _c._easing.StopZoom();
    if (doublePress) {
        viewport.PitchPx = 7;
        viewport.FollowLatest(_c.CandleCount(), _c._width);
        _c.CheckOlderBars();
        _c.MarkDirty();
        return false;
    }
    _timeAxisFrom = p;
    _timeAxisStartPitch = viewport.PitchPx;
    return true;
}

void ChartAxisGestures::StartPan(QPointF p) {
    _panFrom = p;
    _panStartLeftmost = _c._viewport.LeftmostGlobalIndex;
    _panStartShift = _c._priceShift;
}

bool ChartAxisGestures::MoveDivider(QPointF p) {
    if (!_paneDragY)
        return false;
    _c.SetSubpaneHeight(_c.PaneHeightForDivider(p.y()));
    return true;
}

bool ChartAxisGestures::Move(QPointF p) {
    ChartViewport& viewport = _c._viewport;
    const double width = _c._width;
    const int count = _c.CandleCount();
    if (_timeAxisFrom) {
        // Exponential, so equal distances scale equally and the pitch stays positive: from 7, 90
        // px right gives about 11.5 and 90 px left about 4.2, within the limits.
        const double pitch = std::clamp(_timeAxisStartPitch * std::exp((p.x() - _timeAxisFrom->x()) / 180),
                                        ChartViewport::MinPitch, ChartViewport::MaxPitch);
        if (std::abs(pitch - viewport.PitchPx) > 1e-6) {
            // Read before the zoom, so a chart that was following the latest candle is put back
            // there afterwards.
            const bool following = viewport.AutoScroll;
            viewport.ZoomAtPixel(width - ChartControl::AxisW, pitch / viewport.PitchPx, count);
            if (following)
                viewport.FollowLatest(count, width);
            else
                viewport.UpdateFollow(count, width);
            _c.CheckOlderBars();
            _c.MarkDirty();
        }
        return true;
    }
    if (_priceAxisFrom) {
        _c._priceZoom = std::clamp(_priceAxisStartZoom * std::exp((p.y() - _priceAxisFrom->y()) / 160), 0.15, 12.0);
        _c._easing.StopZoom();
        _c.MarkDirty();
        return true;
    }
    if (_panFrom) {
        // At pitch 7, dragging 70 px right lowers the left index by 10, towards older candles.
        viewport.LeftmostGlobalIndex = _panStartLeftmost - (p.x() - _panFrom->x()) / viewport.PitchPx;
        viewport.UpdateFollow(count, width);
        _c.CheckOlderBars();
        const double dy = p.y() - _panFrom->y();
        const ChartControl::FrameLayout& layout = _c._layout;
        // Up to 2 px of vertical movement leaves the price shift alone, so a nearly level drag
        // does not disturb it. A flat price range contributes no shift.
        if (std::abs(dy) > 2)
            _c._priceShift = _panStartShift + dy / std::max(1.0, _c._height - ChartControl::TimeAxisH - 32) *
                                                  (layout.Hi > layout.Lo ? 1.0 : 0.0) * _c._priceZoom;
        _c._easing.StopZoom();
        _c._easing.StopRange();
        _c.MarkDirty();
        return true;
    }
    return false;
}

bool ChartAxisGestures::ReleaseDivider() {
    if (!_paneDragY)
        return false;
    // Cleared before the signal, so a directly connected slot already sees the drag as finished.
    _paneDragY.reset();
    emit _c.SubpaneHeightChanged(_c.SubpaneHeight());
    return true;
}

void ChartAxisGestures::EndPress() {
    _panFrom.reset();
    _priceAxisFrom.reset();
    _timeAxisFrom.reset();
}

// Drops the divider drag without emitting SubpaneHeightChanged; the height from the last move
// stays.
void ChartAxisGestures::Cancel() {
    _paneDragY.reset();
    EndPress();
}

}  // namespace ondel::charting
