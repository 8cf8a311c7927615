/*
 * Eases the bar pitch, the price zoom and the shown auto range towards their targets. ZoomTo and
 * PriceZoomBy set a target and call Start, which asks for one frame; Step then advances the zooms
 * and calls Start again while motion remains. The range moves in EasedRange instead, and Step only
 * keeps frames coming for it. The zooms share one last step time and the range has its own, with 0
 * for a motion not yet begun.
 */
#include "shared/charting/ChartEasing.h"

#include "shared/charting/ChartControl.h"

#include <algorithm>
#include <cmath>

namespace ondel::charting {

// Exponential decay, so steps of 8 and 8 ms cover as much as one of 16. The clamp keeps a step
// moving when the clock stands still and counts a long pause as 50 ms.
double ChartEasing::FractionFor(double dtMs) { return 1 - std::exp(-std::clamp(dtMs, 1.0, 50.0) / ChartControl::EaseTauMs); }

double ChartEasing::Fraction(double& lastStepMs) {
    const double now = _c._clock();
    const double dt = lastStepMs == 0 ? 16 : now - lastStepMs;
    lastStepMs = now;
    return FractionFor(dt);
}

void ChartEasing::ZoomTo(double x, double factor) {
    // Notches build on the pending target, not on the pitch reached so far: two of 1.1 from a
    // pitch of 10 aim at 12.1, within the limits.
    _zoomTarget = std::clamp(_zoomTarget.value_or(_c._viewport.PitchPx) * factor, ChartViewport::MinPitch, ChartViewport::MaxPitch);
    _zoomAnchorX = x;
    EaseRangeSoon();
    Start();
}

void ChartEasing::PriceZoomBy(double factor) {
    _priceTarget = std::clamp(_priceTarget.value_or(_c._priceZoom) / factor, 0.15, 12.0);
    Start();
}

void ChartEasing::Start() {
    if (_frameRequested)
        return;
    if (!_c.Listened(&ChartControl::AnimationFrameRequested)) {
        // Not shown: no frames come, so the zoom steps run at once; a range ease waits for the next frame.
        if (_zoomTarget || _priceTarget)
            Step();
        return;
    }
    // Set before the signals, so a Start called from their handlers returns at once.
    _frameRequested = true;
    emit _c.AnimationFrameRequested();
    emit _c.RepaintRequested();
}

void ChartEasing::Step() {
    _frameRequested = false;
    ++_steps;
    double frac = 0;
    if (_zoomTarget || _priceTarget)
        frac = Fraction(_lastZoomStepMs);
    else
        _lastZoomStepMs = 0;
    bool more = false;
    if (_zoomTarget) {
        const double ratio = *_zoomTarget / _c._viewport.PitchPx;
        // The pitch is scaled, so the step is a share of the ratio: from 10 to 20 with frac 0.5 it
        // is about 1.414.
        double step = std::pow(ratio, frac);
        more = true;
        if (std::abs(*_zoomTarget - _c._viewport.PitchPx) < 0.01) {
            _zoomTarget.reset();
            step = ratio;
            more = false;
        }
        _c.ApplyZoom(_zoomAnchorX, step);
        EaseRangeSoon();
    }
    if (_priceTarget) {
        double zoom = _c._priceZoom + frac * (*_priceTarget - _c._priceZoom);
        if (std::abs(*_priceTarget - zoom) < 0.0005) {
            zoom = *_priceTarget;
            _priceTarget.reset();
        } else {
            more = true;
        }
        _c._priceZoom = zoom;
        _c.MarkDirty();
    }
    if (_rangeAnimating) {
        _c.MarkDirty();
        Start();
    } else if (more || _c._clock() < _rangeWindowEndMs) {
        Start();
    }
}

void ChartEasing::EaseRangeSoon() {
    if (ChartControl::SmoothMotion)
        _rangeWindowEndMs = _c._clock() + 400;
}

std::pair<double, double> ChartEasing::EasedRange(double low, double high) {
    const bool applies = ChartControl::SmoothMotion && (_rangeAnimating || _c._clock() < _rangeWindowEndMs);
    // NaN means there is no shown range to ease from, so the new one is taken as it is.
    if (!applies || std::isnan(_shownLo)) {
        _shownLo = low;
        _shownHi = high;
        _rangeAnimating = false;
        _lastRangeStepMs = 0;
        return {low, high};
    }
    const double frac = Fraction(_lastRangeStepMs);
    _shownLo += (low - _shownLo) * frac;
    _shownHi += (high - _shownHi) * frac;
    // Close enough is 0.2% of the range's height: 0.02 for 100 to 110.
    const double tol = 0.002 * (high - low);
    if (std::abs(_shownLo - low) <= tol && std::abs(_shownHi - high) <= tol) {
        _shownLo = low;
        _shownHi = high;
        _rangeAnimating = false;
        _lastRangeStepMs = 0;
    } else {
        _rangeAnimating = true;
        Start();
    }
    return {_shownLo, _shownHi};
}

std::pair<double, double> ChartEasing::ShownRange(double low, double high) const {
    if (!_rangeAnimating || std::isnan(_shownLo))
        return {low, high};
    return {_shownLo, _shownHi};
}

void ChartEasing::StopRange() {
    _rangeAnimating = false;
    _rangeWindowEndMs = 0;
    _lastRangeStepMs = 0;
    _shownLo = qQNaN();
}

}  // namespace ondel::charting
