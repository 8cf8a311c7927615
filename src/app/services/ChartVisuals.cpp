/*
 * Keeps the one look that the charts share and hands it to each slot that has a chart. ApplyVisual
 * merges an account document with the local terminal settings into _visual, while a preview goes
 * to the charts without changing _visual, so it can be undone. Saves go through SaveAgainstAsync,
 * which sends an edited look together with the baseline it started from. What the server stored is
 * then applied like any other document. Coroutines that use members after a save first check
 * through _life that the object still exists.
 */
#include "app/services/ChartVisuals.h"

#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/TradingJournal.h"
#include "shared/api/Friendly.h"
#include "shared/charting/PositionGrouping.h"

namespace ondel::app {

namespace {

// A stored value that is not a JSON object gives the default canvas; both cases are normalized.
charting::ChartCanvasOptions CanvasOf(const io::JsonElement& json) {
    return (json.IsObject() ? charting::ChartCanvasOptions::FromJson(json) : charting::ChartCanvasOptions()).Normalized();
}

}  // namespace

ChartVisuals::ChartVisuals(ServiceState& state, MarketDataService& service, ChartFeed& feed)
    : ServiceConcern(state, service), _feed(feed), _chartSync(std::make_unique<charting::ChartSettingsSync>()) {}

void ChartVisuals::ApplyVisual(const charting::ChartVisualSettings& settings) {
    // Applying ends a preview, so a later EndVisualPreview finds nothing to restore.
    _previewing = false;
    ApplyVisualCore(settings);
    // Listeners get the merged look, not the settings passed in.
    emit _feed.VisualApplied(_visual);
}

void ChartVisuals::ApplyVisualCore(const charting::ChartVisualSettings& settings) {
    // 1: this computer's choices override the account's document.
    charting::ChartVisualSettings v = settings.Clone();
    const settings::TerminalSettings& local = _s.Settings;
    v.PositionLines = charting::PositionGrouping::Normalize(local.PositionLines);
    v.VolumeUpColor = local.VolumeUpColor;
    v.VolumeDownColor = local.VolumeDownColor;
    v.ChartStyle = local.ChartStyle;
    v.Canvas = CanvasOf(local.Canvas);
    v.ShowBidAskLines = local.ShowBidAskLine;
    v.ShowTradeHistory = local.ShowTradeHistory;
    // Unlike the choices above, the local value is only a fallback here: a document that has
    // SlTpTagPnlAlwaysStored set keeps its own.
    if (!v.SlTpTagPnlAlwaysStored)
        v.SlTpTagPnlAlways = local.SlTpTagPnlAlways;
    // 2-3
    const bool rightChanged = !_hasVisual || _visual.Canvas.RightBars != v.Canvas.RightBars;
    // Only now, because the margin comparison above needs the old look. The first look counts as a
    // changed margin.
    _visual = std::move(v);
    _hasVisual = true;
    // 4
    if (_oneClick != _visual.OneClickDefault) {
        _oneClick = _visual.OneClickDefault;
        emit _feed.OneClickChanged();
    }
    QuietSessions(_visual.ShowSessionMap);
    // 5
    for (ChartSlot* slot : _feed.AllSlots()) {
        if (!slot->Chart)
            continue;
        slot->Chart->Model().SetVisual(_visual);
        if (rightChanged)
            slot->Chart->ApplyRightMargin();
        slot->Chart->MarkDirty();
    }
}

// Shows the settings as given, without the local overrides of ApplyVisualCore, so that unsaved
// choices for this computer are visible too.
void ChartVisuals::PreviewVisual(const charting::ChartVisualSettings& settings) {
    charting::ChartVisualSettings copy = settings.Clone();
    copy.Canvas = copy.Canvas.Normalized();
    copy.PositionLines = charting::PositionGrouping::Normalize(copy.PositionLines);
    // The right margin of the look shown last, read before the two fields below change. With 5
    // applied, a first preview of 8 compares with 5 and moves the margin; a second preview of 8
    // compares with 8 and leaves it alone.
    const double previousRight = _previewing ? _previewRight : (_hasVisual ? _visual.Canvas.RightBars : 0);
    _previewing = true;
    _previewRight = copy.Canvas.RightBars;
    // Must be quiet: a preview can differ from _visual, and a plain SetShowSessions would write
    // that value into _visual and save it.
    QuietSessions(copy.ShowSessionMap);
    for (ChartSlot* slot : _feed.AllSlots()) {
        if (!slot->Chart)
            continue;
        slot->Chart->Model().SetVisual(copy);
        if (copy.Canvas.RightBars != previousRight)
            slot->Chart->ApplyRightMargin();
        slot->Chart->MarkDirty();
    }
    emit _feed.VisualPreviewed(copy);
}

void ChartVisuals::EndVisualPreview() {
    // No preview is running, or no look was ever applied that could be restored.
    if (!_previewing || !_hasVisual) {
        _previewing = false;
        return;
    }
    _previewing = false;
    QuietSessions(_visual.ShowSessionMap);
    for (ChartSlot* slot : _feed.AllSlots()) {
        if (!slot->Chart)
            continue;
        slot->Chart->Model().SetVisual(_visual);
        // _previewRight still holds the last preview's margin, so the margin is set back only if
        // the preview had moved it.
        if (_previewRight != _visual.Canvas.RightBars)
            slot->Chart->ApplyRightMargin();
        slot->Chart->MarkDirty();
    }
    // Sent as a preview of the applied look, so that listeners following the preview return to it
    // as well.
    emit _feed.VisualPreviewed(_visual);
}

// Saves an edit made on top of the current look. The baseline is cloned before the first await, so
// a look applied during the save does not alter it.
QCoro::Task<charting::ChartSettingsSync::Outcome> ChartVisuals::SaveChartDocAsync(charting::ChartVisualSettings edited,
                                                                               std::stop_token ct) {
    charting::ChartVisualSettings baseline = _visual.Clone();
    auto save = SaveAgainstAsync(std::move(baseline), std::move(edited), ct);
    co_return co_await std::move(save);
}

QCoro::Task<charting::ChartSettingsSync::Outcome> ChartVisuals::SaveAgainstAsync(charting::ChartVisualSettings baseline,
                                                                              charting::ChartVisualSettings edited,
                                                                              std::stop_token ct) {
    api::ApiClient* api = _s.Api.get();
    // Named, not temporaries of the await: GCC 12 destroys those twice.
    charting::ChartSettingsSync::Read read = charting::ChartSettingsSync::ReadFrom(api);
    charting::ChartSettingsSync::Write write = charting::ChartSettingsSync::WriteTo(api);
    auto save = _chartSync->SaveAsync(std::move(baseline), std::move(edited), std::move(read), std::move(write), ct);
    co_return co_await std::move(save);
}

// Returns the error text, or none on success and also when this object went away. The look is not
// applied here: the stored document waits in _lastSavedVisual for AdoptSavedVisual.
QCoro::Task<std::optional<QString>> ChartVisuals::SaveVisualAsync(charting::ChartVisualSettings edited) {
    const std::weak_ptr<int> life = _life;
    // Read now, because edited is moved into the save below.
    const bool tagPnl = edited.SlTpTagPnlAlways;
    const auto outcome = co_await SaveChartDocAsync(std::move(edited));
    if (life.expired())
        co_return std::nullopt;
    if (!outcome.Ok)
        co_return api::Friendly(outcome.Error);
    if (outcome.Saved)
        _lastSavedVisual = *outcome.Saved;
    // Keeps the local fallback equal to the saved choice; a failed save returns above and leaves
    // it alone.
    _s.Settings.SlTpTagPnlAlways = tagPnl;
    _s.Settings.Save();
    co_return std::nullopt;
}

// Writes the settings only; the charts pick the canvas up at the next ApplyVisual.
void ChartVisuals::KeepCanvas(const charting::ChartCanvasOptions& canvas) {
    // The canvas is this computer's choice: the settings file holds it, and keeps what a newer terminal added.
    _s.Settings.Canvas = io::ParseJson(canvas.Normalized().ToJsonKeeping(_s.Settings.Canvas));
    _s.Settings.Save();
}

void ChartVisuals::AdoptSavedVisual(const charting::ChartVisualSettings& edited) {
    // Prefers what the server stored over the edit. The copy is taken before the reset, so each
    // stored document is adopted once.
    const charting::ChartVisualSettings adopt = _lastSavedVisual ? *_lastSavedVisual : edited;
    _lastSavedVisual.reset();
    ApplyVisual(adopt);
}

// Returns a message and whether the save worked. Unlike SaveVisualAsync it applies the stored
// document at once. An empty message with false means this object went away.
QCoro::Task<std::pair<QString, bool>> ChartVisuals::SaveAccountPrefsAsync(charting::ChartVisualSettings edited,
                                                                       std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const auto outcome = co_await SaveChartDocAsync(std::move(edited), ct);
    if (life.expired())
        co_return std::make_pair(QString(), false);
    if (!outcome.Ok)
        co_return std::make_pair(api::Friendly(outcome.Error), false);
    if (outcome.Saved)
        ApplyVisual(*outcome.Saved);
    co_return std::make_pair(QStringLiteral("account preferences saved"), true);
}

QCoro::Task<std::pair<QString, bool>> ChartVisuals::SetOneClickAsync(bool on, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    // Edits a copy: _visual and the 1-click state change only through ApplyVisual after a
    // successful save, so a failed one leaves them as they were.
    charting::ChartVisualSettings edited = _visual.Clone();
    edited.OneClickDefault = on;
    const auto outcome = co_await SaveChartDocAsync(std::move(edited), ct);
    if (life.expired())
        co_return std::make_pair(QString(), false);
    if (!outcome.Ok)
        co_return std::make_pair(outcome.Error, false);
    if (outcome.Saved)
        ApplyVisual(*outcome.Saved);
    co_return std::make_pair(QStringLiteral("1-click ") + (on ? QStringLiteral("ON") : QStringLiteral("OFF")), true);
}

QCoro::Task<void> ChartVisuals::SetSessionsAsync(bool show, std::stop_token ct) {
    // Stops here when the service itself moves the chip, and when the look already has this value.
    if (_quietSessions || _visual.ShowSessionMap == show)
        co_return;
    _visual.ShowSessionMap = show;
    RedrawCharts();
    // Without a live account the change stays local and nothing is sent.
    if (!_s.IsLive.load())
        co_return;
    // _visual already has the new value, so the baseline gets the old one back. When sessions are
    // switched on, the baseline says false and the edited look true; without the flip the two
    // would not differ.
    charting::ChartVisualSettings baseline = _visual.Clone();
    baseline.ShowSessionMap = !show;
    auto save = SaveToggleAsync(std::move(baseline), ct);
    const auto outcome = co_await std::move(save);
    // None means this object is gone, so the journal must not be reached through it.
    if (!outcome)
        co_return;
    _service.Journal().Add(QStringLiteral("local"),
                           outcome->Ok ? QStringLiteral("Sessions ") + (show ? QStringLiteral("shown") : QStringLiteral("hidden"))
                                       : QStringLiteral("Sessions setting not saved: ") + api::Friendly(outcome->Error));
}

QCoro::Task<void> ChartVisuals::SetGridAsync(bool on, std::stop_token ct) {
    // Cloned before the change below, so it holds the old grid state without having to flip it
    // back.
    charting::ChartVisualSettings baseline = _visual.Clone();
    _visual.ShowGrid = on;
    // With both line directions off, switching the grid on would show no lines, so the horizontal
    // ones are turned on. If either is already on, the canvas stays as it is.
    if (on && !_visual.Canvas.GridH && !_visual.Canvas.GridV) {
        _visual.Canvas.GridH = true;
        // The canvas is this computer's choice: without writing it there, the apply below would undo the lines.
        _s.Settings.Canvas = io::ParseJson(_visual.Canvas.ToJsonKeeping(_s.Settings.Canvas));
        _s.Settings.Save();
    }
    // Shown before the save is tried; a failed save is only noted in the journal and the grid
    // stays as set.
    ApplyVisual(_visual.Clone());
    if (!_s.IsLive.load())
        co_return;
    auto save = SaveToggleAsync(std::move(baseline), ct);
    const auto outcome = co_await std::move(save);
    if (outcome && !outcome->Ok)
        _service.Journal().Add(QStringLiteral("local"), QStringLiteral("Grid setting not saved: ") + api::Friendly(outcome->Error));
}

QCoro::Task<std::optional<charting::ChartSettingsSync::Outcome>> ChartVisuals::SaveToggleAsync(
    charting::ChartVisualSettings baseline, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    // Takes the current look as the edit, so callers must put their change into _visual before
    // calling.
    charting::ChartVisualSettings edited = _visual.Clone();
    auto save = SaveAgainstAsync(std::move(baseline), std::move(edited), ct);
    const charting::ChartSettingsSync::Outcome outcome = co_await std::move(save);
    if (life.expired())
        co_return std::nullopt;
    if (outcome.Ok && outcome.Saved)
        ApplyVisual(*outcome.Saved);
    co_return outcome;
}

void ChartVisuals::QuietSessions(bool show) {
    // Set during the whole call, so handlers of ShowSessionsChanged that write the value straight
    // back do not start a save either.
    _quietSessions = true;
    SetShowSessions(show);
    _quietSessions = false;
}

void ChartVisuals::SetShowSessions(bool show) {
    if (_showSessions != show) {
        // Stored before the signal, so that handlers reading ShowSessions see the new value.
        _showSessions = show;
        emit _feed.ShowSessionsChanged();
    }
    // Asks for a save even if the chip did not change; SetSessionsAsync does nothing when the look
    // already matches. The task runs on without being waited for.
    if (!_quietSessions)
        QCoro::connect(SetSessionsAsync(show), &_feed, [] {});
}

void ChartVisuals::RedrawCharts() {
    for (ChartSlot* slot : _feed.AllSlots())
        if (slot->Chart)
            slot->Chart->MarkDirty();
}

}  // namespace ondel::app
