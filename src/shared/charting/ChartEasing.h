#pragma once

#include <QtGlobal>

#include <optional>
#include <utility>

namespace ondel::charting {

class ChartControl;

// The chart's smooth motion: a wheel zoom eases the bar pitch and the price zoom towards their targets, one step
// per frame the host delivers, and for a short while after a zoom the auto price range follows its new value
// instead of jumping to it. It moves the control's viewport and price zoom.
class ChartEasing {
public:
    explicit ChartEasing(ChartControl& control) : _c(control) {}

    // The share of the way to the target one step covers after dtMs.
    static double FractionFor(double dtMs);

    // A wheel notch: the pitch target moves by the factor, anchored at x.
    void ZoomTo(double x, double factor);
    // A wheel notch over the price axis: the price zoom target moves by the factor.
    void PriceZoomBy(double factor);
    // The host's frame: one step of every motion that runs, and the next frame asked for while one still runs.
    void Step();
    std::pair<double, double> EasedRange(double low, double high);
    // The range the last frame showed for this auto range, without stepping the easing.
    std::pair<double, double> ShownRange(double low, double high) const;
    bool Busy() const { return _zoomTarget || _priceTarget || _rangeAnimating; }
    qint64 Steps() const { return _steps; }

    // The range follows softly for a while from now.
    void EaseRangeSoon();
    void StopRange();
    void StopZoom() {
        _zoomTarget.reset();
        _priceTarget.reset();
    }
    void Snap() {
        StopRange();
        StopZoom();
    }

private:
    double Fraction(double& lastStepMs);
    void Start();

    ChartControl& _c;
    std::optional<double> _zoomTarget;
    double _zoomAnchorX = 0;
    std::optional<double> _priceTarget;
    double _lastZoomStepMs = 0, _lastRangeStepMs = 0;
    bool _frameRequested = false;
    double _shownLo = qQNaN(), _shownHi = qQNaN();
    bool _rangeAnimating = false;
    double _rangeWindowEndMs = 0;
    qint64 _steps = 0;
};

}  // namespace ondel::charting
