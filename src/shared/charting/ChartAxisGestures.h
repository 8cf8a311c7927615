#pragma once

#include <QPointF>

#include <optional>

namespace ondel::charting {

class ChartControl;

// The pointer's drags on the chart's axes and panes: a pan of the plot (the bars, and the price shift past a
// small slop), a stretch of the price axis or of the time axis, and a resize of the sub-panes at their divider.
// Each starts with a press the control routes here, follows the moves and ends with the release; it moves the
// control's viewport and price scale.
class ChartAxisGestures {
public:
    explicit ChartAxisGestures(ChartControl& control) : _c(control) {}

    void PressDivider(QPointF p) { _paneDragY = p.y(); }
    // A press on the price axis: a double press resets the price scale; a single one starts a stretch (true:
    // the caller captures the pointer).
    bool PressPriceAxis(QPointF p, bool doublePress);
    // A press on the time axis: a double press goes back to the latest bars at the standard pitch; a single one
    // starts a stretch (true).
    bool PressTimeAxis(QPointF p, bool doublePress);
    void StartPan(QPointF p);

    // A move while the divider is dragged: false when it is not.
    bool MoveDivider(QPointF p);
    // A move while an axis is stretched or the plot panned: false when none is.
    bool Move(QPointF p);
    // The release of a divider drag raises the new pane height: false when none ran.
    bool ReleaseDivider();
    // The press ends: the stretches and the pan stop.
    void EndPress();

    bool Active() const { return _paneDragY || _panFrom || _priceAxisFrom || _timeAxisFrom; }
    bool DividerDrag() const { return _paneDragY.has_value(); }
    bool TimeAxisDrag() const { return _timeAxisFrom.has_value(); }
    void Cancel();
    // A drawing tool took the press: the pan and the price-axis stretch stop.
    void ForgetPanAndPriceAxis() {
        _panFrom.reset();
        _priceAxisFrom.reset();
    }
    // Older bars were put in front: the pan's start index moves with the bars.
    void OlderBarsAdded(int added) { _panStartLeftmost += added; }

private:
    ChartControl& _c;
    std::optional<QPointF> _panFrom, _priceAxisFrom, _timeAxisFrom;
    double _panStartLeftmost = 0, _panStartShift = 0, _priceAxisStartZoom = 1, _timeAxisStartPitch = 7;
    std::optional<double> _paneDragY;
};

}  // namespace ondel::charting
