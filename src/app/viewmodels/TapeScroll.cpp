/*
 * Turns clock ticks into a scroll offset that runs from 0 towards minus one copy width and wraps.
 * The clock is followed on every step, while movement also needs the strip to be live, not paused
 * and wider than 1 px.
 */
#include "app/viewmodels/TapeScroll.h"

#include "shared/trading/market/TapeMath.h"

#include <algorithm>
#include <cmath>

namespace ondel::app {

void TapeScroll::step(double nowMs) {
    const double elapsed = _lastMs < 0 ? 0 : (nowMs - _lastMs) / 1000.0;
    // Stored even while paused, so paused time is not made up later.
    _lastMs = nowMs;
    // Ticks at 1000 and 3000 ms count as 0.25 s, or 9.5 px; a clock that runs back counts as 0.
    Advance(std::clamp(elapsed, 0.0, MaxStepSeconds));
}

void TapeScroll::Advance(double seconds) {
    if (_paused || !_live || _copyWidth <= 1)
        return;
    double next = _offset - seconds * PxPerSecond;
    // With a copy width of 100, -102.8 becomes -2.8: the overshoot is kept.
    if (next <= -_copyWidth)
        next += _copyWidth;
    SetOffset(next);
}

void TapeScroll::restart() { SetOffset(0); }

void TapeScroll::viewportResized(double width) {
    if (std::abs(width - _lastViewportWidth) <= 0.5)
        return;
    // Only accepted widths are stored, so small changes add up until they pass the limit.
    _lastViewportWidth = width;
    restart();
}

int TapeScroll::copiesNeeded(double copyWidth, double viewWidth) { return trading::TapeMath::CopiesNeeded(copyWidth, viewWidth); }

double TapeScroll::Shift() const { return std::nearbyint(_offset); }

void TapeScroll::SetOffset(double v) {
    if (_offset == v)
        return;
    _offset = v;
    emit OffsetChanged();
}

void TapeScroll::SetPaused(bool v) {
    if (_paused == v)
        return;
    _paused = v;
    emit PausedChanged();
}

void TapeScroll::SetLive(bool v) {
    if (_live == v)
        return;
    _live = v;
    emit LiveChanged();
}

void TapeScroll::SetCopyWidth(double v) {
    if (_copyWidth == v)
        return;
    _copyWidth = v;
    emit CopyWidthChanged();
}

}  // namespace ondel::app
