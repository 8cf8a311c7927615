#pragma once

#include "shared/charting/ActiveIndicator.h"
#include "shared_ui/chartsettings/ChartSettingsDialog.h"
#include "shared_ui/chartsettings/DrawingSettingsDialog.h"

#include <QPointer>
#include <QQuickWindow>

#include <functional>

class QQmlEngine;

namespace ondel::charting {
class ChartControl;
}

namespace ondel::chartsettings {

// Opens the settings dialogs as windows of their own over the terminal's window.
class ChartDialogWindows {
public:
    // Shows the chart settings window for a dialog, modal to its owner and centred over it; the window and the
    // dialog delete themselves once closed and no save runs. Null (and the dialog deleted) when the window
    // cannot be made.
    static QQuickWindow* ShowChartSettings(QQmlEngine& engine, QWindow* owner, ChartSettingsDialog* dialog);
    // Shows the indicator settings window for one indicator; applied receives the edited indicator at most once.
    static QQuickWindow* ShowIndicatorSettings(QQmlEngine& engine, QWindow* owner,
                                               const charting::ActiveIndicator& indicator,
                                               std::function<void(const charting::ActiveIndicator&)> applied);
    // Shows the drawing settings window for a dialog, modal to its owner, on the tab asked for (0 to 3); the window
    // and the dialog delete themselves once closed. The opener connects the dialog's Preview and Applied and sets
    // its template hooks before the call.
    static QQuickWindow* ShowDrawingSettings(QQmlEngine& engine, QWindow* owner, DrawingSettingsDialog* dialog,
                                             int tab = 0);
    // The drawing settings of one drawing of a chart: the edits preview on the chart, OK replaces the drawing as one
    // undo step (or hands it to `applied` when given), and the tool's saved style is the chart's.
    static QQuickWindow* EditDrawing(QQmlEngine& engine, QWindow* owner, charting::ChartControl& chart,
                                     const charting::ChartDrawing& drawing, int tab = 0,
                                     std::function<void(const charting::ChartDrawing&)> applied = {});
    // The time-axis note: which zone the chart's time axis follows and where it is changed.
    static QString TimeAxisNote();
};

}  // namespace ondel::chartsettings
