#pragma once

#include "app/services/ServiceConcern.h"
#include "shared/charting/ChartSettingsSync.h"
#include "shared/charting/ChartVisualSettings.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace ondel::app {

class ChartFeed;

// How all charts look: the account's chart settings document with this computer's overrides, previews and saves.
class ChartVisuals : public ServiceConcern {
public:
    ChartVisuals(ServiceState& state, MarketDataService& service, ChartFeed& feed);

    const charting::ChartVisualSettings& Visual() const { return _visual; }
    charting::ChartSettingsSync& ChartSync() { return *_chartSync; }
    void ApplyVisual(const charting::ChartVisualSettings& settings);
    void PreviewVisual(const charting::ChartVisualSettings& settings);
    void EndVisualPreview();
    QCoro::Task<std::optional<QString>> SaveVisualAsync(charting::ChartVisualSettings edited);
    void AdoptSavedVisual(const charting::ChartVisualSettings& edited);
    // Writes the canvas into the terminal settings, where the charts take it from.
    void KeepCanvas(const charting::ChartCanvasOptions& canvas);
    QCoro::Task<std::pair<QString, bool>> SaveAccountPrefsAsync(charting::ChartVisualSettings edited,
                                                                std::stop_token ct = {});
    QCoro::Task<std::pair<QString, bool>> SetOneClickAsync(bool on, std::stop_token ct = {});
    QCoro::Task<void> SetSessionsAsync(bool show, std::stop_token ct = {});
    QCoro::Task<void> SetGridAsync(bool on, std::stop_token ct = {});
    bool OneClick() const { return _oneClick; }
    bool ShowSessions() const { return _showSessions; }
    // The sessions chip: a change by the trader saves the session map, one made by the service does not.
    void SetShowSessions(bool show);

private:
    void ApplyVisualCore(const charting::ChartVisualSettings& settings);
    // The sessions chip follows the look without saving it.
    void QuietSessions(bool show);
    void RedrawCharts();
    QCoro::Task<charting::ChartSettingsSync::Outcome> SaveChartDocAsync(charting::ChartVisualSettings edited,
                                                                        std::stop_token ct = {});
    QCoro::Task<charting::ChartSettingsSync::Outcome> SaveAgainstAsync(charting::ChartVisualSettings baseline,
                                                                       charting::ChartVisualSettings edited,
                                                                       std::stop_token ct);
    // A toggle's save: the current look against `baseline`; what the server stored becomes the look. None when
    // the feed went away meanwhile.
    QCoro::Task<std::optional<charting::ChartSettingsSync::Outcome>> SaveToggleAsync(charting::ChartVisualSettings baseline,
                                                                                     std::stop_token ct);

    ChartFeed& _feed;
    charting::ChartVisualSettings _visual;
    bool _hasVisual = false;
    std::unique_ptr<charting::ChartSettingsSync> _chartSync;
    std::optional<charting::ChartVisualSettings> _lastSavedVisual;
    bool _previewing = false;
    int _previewRight = 0;
    bool _quietSessions = false;
    bool _oneClick = false;
    bool _showSessions = false;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
