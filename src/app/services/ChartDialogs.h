#pragma once

#include <QString>

#include <functional>

class QQmlEngine;
class QQuickWindow;
class QWindow;

namespace ondel::app {

class ChartFeed;

// The chart panel's way into the chart settings dialogs.
class ChartDialogs {
public:
    // Opens chart settings over the owner: each burst of edits previews on every chart, Save goes through the chart
    // settings sync, an unsaved close puts the charts' look back, and a save still running at the close reports a
    // failure on the panel's action line. The window deletes itself; null when it could not be made.
    static QQuickWindow* OpenChartSettings(ChartFeed& charts, QQmlEngine& engine, QWindow* owner,
                                           std::function<void(const QString&)> actionLine);
};

}  // namespace ondel::app
