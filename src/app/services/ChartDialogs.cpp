/*
 * Wires a chart settings dialog to the chart feed and shows it. The dialog's signals drive the
 * feed: edits preview, a revert ends the preview, and a save is adopted as the new look. Saving
 * itself runs through a coroutine that the dialog calls back. Each path holds the feed weakly,
 * because the dialog may outlast it.
 */
#include "app/services/ChartDialogs.h"

#include "app/services/ChartFeed.h"
#include "shared_ui/chartsettings/ChartDialogWindows.h"

#include <QPointer>

namespace ondel::app {

namespace {

// Parameters are taken by value so that they live in the coroutine's own frame. A feed already
// gone is answered with an error text instead of a save.
QCoro::Task<std::optional<QString>> SaveThroughCharts(QPointer<ChartFeed> charts,
                                                      charting::ChartVisualSettings edited) {
    if (!charts)
        co_return QStringLiteral("the charts were closed");
    auto save = charts->SaveVisualAsync(std::move(edited));
    co_return co_await std::move(save);
}

}  // namespace

QQuickWindow* ChartDialogs::OpenChartSettings(ChartFeed& charts, QQmlEngine& engine, QWindow* owner,
                                              std::function<void(const QString&)> actionLine) {
    QPointer<ChartFeed> feed(&charts);
    auto* dialog = new chartsettings::ChartSettingsDialog(
        [feed](charting::ChartVisualSettings edited) { return SaveThroughCharts(feed, std::move(edited)); },
        charts.Visual(), std::move(actionLine));
    QObject::connect(dialog, &chartsettings::ChartSettingsDialog::Preview, &charts,
                     [feed](const charting::ChartVisualSettings& s) {
                         if (feed)
                             feed->PreviewVisual(s);
                     });
    QObject::connect(dialog, &chartsettings::ChartSettingsDialog::Reverted, &charts, [feed] {
        if (feed)
            feed->EndVisualPreview();
    });
    // The canvas part is handed over separately, before the whole settings are adopted.
    QObject::connect(dialog, &chartsettings::ChartSettingsDialog::Saved, &charts,
                     [feed](const charting::ChartVisualSettings& s) {
                         if (!feed)
                             return;
                         feed->KeepCanvas(s.Canvas);
                         feed->AdoptSavedVisual(s);
                     });
    return chartsettings::ChartDialogWindows::ShowChartSettings(engine, owner, dialog);
}

}  // namespace ondel::app
