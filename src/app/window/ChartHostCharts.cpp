// The chart coordinator's charts: which chart a header menu acts on, the chart keys, the drawings' dialogs and
// their results, and the indicators of every chart with their stores.
#include "app/window/ChartHost.h"

#include "app/viewmodels/ChartGridCellViewModel.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/StudyToggleViewModel.h"
#include "shared/charting/Indicators.h"
#include "shared/charting/ChartControl.h"
#include "shared/charting/ChartIndicatorStore.h"
#include "shared/charting/StudiesStore.h"
#include "shared/charting/drawings/DrawingCatalog.h"
#include "shared_ui/chartsettings/ChartDialogWindows.h"

#include <QQmlEngine>

#include <algorithm>

namespace ondel::app {

using charting::ActiveIndicator;
using charting::ChartControl;

// Takes over the charts the panel has built and connects their signals. Call it once for a set of
// charts: apart from the EMA connection nothing here is unique, so a second call on the same
// charts would run their handlers twice.
void ChartHost::AttachCharts(ChartControl* main, QList<ChartControl*> cells, ChartControl* corr) {
    _main = main;
    _corr = corr;
    _cells.clear();
    for (int i = 0; i < cells.size(); ++i) {
        ChartControl* chart = cells[i];
        // An absent cell is kept as a null entry, so index i here stays the index of the i-th cell
        // model, which TargetChart and SyncCrosshair depend on.
        _cells.append(chart);
        if (!chart)
            continue;
        // The grid's crosshair follows the cell under the pointer.
        connect(chart, &ChartControl::CrosshairMoved, this, [this, i](std::optional<qint64> ms) { SyncCrosshair(i, ms); });
    }
    // This has to follow the three assignments above: AllCharts reads them, and WireDrawingChart
    // compares the chart with _main and _corr to decide whether it shares the tool defaults.
    for (ChartControl* chart : AllCharts()) {
        WireIndicatorChart(chart);
        WireDrawingChart(chart);
    }
    if (_main) {
        connect(_main, &ChartControl::ClearDrawingsConfirmRequested, this, &ChartHost::ConfirmClearDrawings);
        // The flag is read at the moment of the double-click, so setting it after the wiring still
        // takes effect.
        connect(_main, &ChartControl::DoubleClicked, this, [this] {
            if (DoubleClickOpensCorrelated)
                emit CorrelatedToggleRequested();
            else
                emit RestoreRequested();
        });
        connect(_main, &ChartControl::HoverBarChanged, &_panel, &ChartPanelViewModel::SetHoverBar);
        connect(_main, &ChartControl::ToolChanged, this, &ChartHost::OnToolChanged);
        // The signal only reports later toggles, so the chart gets the present choice here. The
        // toggle below goes to the panel model, not straight to the chart.
        _main->OneClickPanelShown = _panel.OneClickPanelShown();
        connect(_main, &ChartControl::OneClickPanelToggleRequested, this,
                [this] { _panel.SetOneClickPanelShown(!_panel.OneClickPanelShown()); });
    }
    if (_corr)
        connect(_corr, &ChartControl::DoubleClicked, this, &ChartHost::CorrelatedToggleRequested);
    // The unique connection keeps a repeated attach from applying the EMA twice per change. The
    // direct call below brings new charts in line with the present value.
    connect(&_panel, &ChartPanelViewModel::EmaOnChanged, this, &ChartHost::ApplyEma, Qt::UniqueConnection);
    ApplyEma();
    RefreshStudiesLabel();
}

// Pushes the panel's EMA choice to the main, grid and correlated charts alike, whichever of them
// is showing.
void ChartHost::ApplyEma() {
    for (ChartControl* chart : AllCharts())
        chart->SetShowEma(_panel.EmaOn());
}

ChartControl* ChartHost::Chart() const { return _main; }

bool ChartHost::GridMode() const { return _panel.IsGridMode(); }

// Finds the chart that header menus act on. In grid mode that is the first focused cell that has a
// chart, otherwise the main chart. With focus on cell 2 the answer is _cells[2], but if that entry
// is null the search runs out and the main chart is returned. The result is null when there is no
// main chart to fall back on.
ChartControl* ChartHost::TargetChart() const {
    if (_panel.IsGridMode()) {
        const QList<ChartGridCellViewModel*> cells = _panel.GridCells();
        // Both lengths are checked because the chart list and the panel's cell models are separate
        // lists.
        for (int i = 0; i < _cells.size() && i < cells.size(); ++i)
            if (cells[i] && cells[i]->IsFocused() && _cells[i])
                return _cells[i];
    }
    return _main;
}

// Gives the main chart, the cells and the correlated chart in that order, without null entries, so
// callers use the pointers unchecked. Positions in this list are not cell indexes.
QList<ChartControl*> ChartHost::AllCharts() const {
    QList<ChartControl*> out;
    if (_main)
        out << _main;
    for (const auto& cell : _cells)
        if (cell)
            out << cell;
    if (_corr)
        out << _corr;
    return out;
}

// Passes the pointer's time from one cell to the others. The source cell is skipped because it
// already draws its own crosshair.
void ChartHost::SyncCrosshair(int fromCell, std::optional<qint64> ms) {
    if (!_panel.IsGridMode())
        return;
    // With syncing off the other cells are still called, with no time, so they are not left
    // holding the last one they were given.
    const std::optional<qint64> shown = _panel.CrosshairSync() ? ms : std::nullopt;
    for (int i = 0; i < _cells.size(); ++i)
        if (i != fromCell && _cells[i])
            _cells[i]->SetSyncedCrosshair(shown);
}

// Mirrors the main chart's tool in the panel's chips and on the action line. Runs both when a tool
// is picked and when it is dropped.
void ChartHost::OnToolChanged() {
    const auto tool = _main ? _main->ActiveTool() : std::nullopt;
    _panel.SetDrawLabel(QStringLiteral("DRAW"));
    _panel.SetDrawChipLit(tool.has_value());
    // Comparing an empty optional with a value gives false, so the chip goes dark when no tool is
    // active.
    _panel.SetFibChipLit(tool == charting::DrawingKind::Fibonacci);
    if (tool) {
        // The hint is remembered so that dropping the tool can tell its own text from a message
        // that came afterwards. Only an unchanged hint is cleared from the action line.
        _toolHint = charting::DrawingCatalog::Hint(*tool);
        Report(true, _toolHint);
        return;
    }
    // A newer result stays.
    if (!_toolHint.isEmpty() && _panel.ActionResult() == _toolHint)
        _panel.SetActionResult(QString());
    _toolHint.clear();
}

// Maps a bare key to a drawing tool and knows nothing of modifiers. HandleKey asks it only when
// Alt is held alone.
std::optional<charting::DrawingKind> ChartHost::ShortcutTool(int key) {
    switch (key) {
    case Qt::Key_T: return charting::DrawingKind::TrendLine;
    case Qt::Key_H: return charting::DrawingKind::HorizontalLine;
    case Qt::Key_F: return charting::DrawingKind::Fibonacci;
    case Qt::Key_V: return charting::DrawingKind::VerticalLine;
    case Qt::Key_C: return charting::DrawingKind::CrossLine;
    default: return std::nullopt;
    }
}

// Offers a key to the main chart and returns true when it was used, so that the caller can let
// other keys travel on. The order matters: Escape and Delete come before the PanelVisible check,
// while undo, redo and the tool shortcuts come after it.
bool ChartHost::HandleKey(int key, Qt::KeyboardModifiers modifiers, bool fromTextBox) {
    ChartControl* chart = _main;
    // Nothing acts under a card: the card's keys are its own.
    if (fromTextBox || _panel.ConfirmVisible() || ConfirmOpen() || !chart)
        return false;
    // With nothing to cancel, Escape falls through to the end and is left for others.
    if (key == Qt::Key_Escape && chart->CancelToolOrSelection())
        return true;
    if (key == Qt::Key_Delete) {
        // Fetched before the removal, because the report names the drawing's kind once it is off
        // the chart.
        if (const auto d = chart->SelectedDrawing()) {
            if (chart->RemoveSelectedDrawing()) {
                Report(true, charting::DrawingCatalog::NameOf(d->Kind()) + QStringLiteral(" removed"));
                return true;
            }
            // A locked drawing refuses removal. The key still counts as used, so the trader gets
            // the reason and nothing else reacts to Delete.
            if (d->Locked()) {
                Report(false, QStringLiteral("Unlock it first"));
                return true;
            }
        }
    }
    // An unset hook counts as a visible panel.
    if (PanelVisible && !PanelVisible())
        return false;
    // Drops flags such as the keypad's, which would otherwise make the exact comparison with Alt
    // below fail.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods & Qt::ControlModifier) {
        // Ctrl+Z undoes, while Ctrl+Y and Ctrl+Shift+Z redo. The chart's own answer decides
        // whether the key was used.
        if (key == Qt::Key_Z && !(mods & Qt::ShiftModifier))
            return chart->Undo();
        if (key == Qt::Key_Y || key == Qt::Key_Z)
            return chart->Redo();
        return false;
    }
    if (mods == Qt::AltModifier) {
        if (const auto tool = ShortcutTool(key)) {
            chart->SetTool(*tool);
            return true;
        }
    }
    return false;
}

// Applies the result of a drawing dialog. The drawing is looked up by Id again, because the
// chart's list may have changed while the dialog was open, and a null chart means the main one.
void ChartHost::ApplyDrawing(ChartControl* chart, const charting::ChartDrawing& updated) {
    if (!chart)
        chart = _main;
    const auto& list = chart ? chart->Drawings() : charting::DrawingList();
    const bool present = std::any_of(list.cbegin(), list.cend(), [&](const charting::ChartDrawing& d) { return d.Id() == updated.Id(); });
    // A drawing removed (or replaced by a server copy) while its dialog was open: nothing to update.
    if (!present) {
        Report(false, NoLongerOnChart);
        return;
    }
    chart->ReplaceDrawing(updated);
    Report(true, charting::DrawingEnums::KindName(updated.Kind()) + QStringLiteral(" updated"));
}

// Asks before deleting the main chart's drawings, and stays silent when there are none.
void ChartHost::ConfirmClearDrawings() {
    ChartControl* chart = _main;
    const qsizetype n = chart ? chart->Drawings().size() : 0;
    // A chart whose candles are still loading names no symbol yet: nothing is cleared until it does.
    if (n == 0 || chart->Model().Symbol.isEmpty())
        return;
    const QString noun = n == 1 ? QStringLiteral(" drawing") : QStringLiteral(" drawings");
    // The question can stay open longer than the chart lives, so the answer goes through a guarded
    // pointer.
    QPointer<ChartControl> target(chart);
    ConfirmRequest ask;
    ask.Title = QStringLiteral("REMOVE ALL DRAWINGS");
    ask.Detail = QStringLiteral("Delete all ") + QString::number(n) + noun + QStringLiteral(" on ") + chart->Model().Symbol + u'?';
    ask.Button = QStringLiteral("DELETE ALL");
    ask.Run = [target, n, noun]() -> QCoro::Task<ActionOutcome> {
        if (target)
            target->ClearDrawings();
        co_return ActionOutcome{true, QString::number(n) + noun + QStringLiteral(" deleted")};
    };
    Confirm(std::move(ask));
}

// -- indicators -------------------------------------------------------------------------------------------

// One row per kind, in the kinds' order: "OVERLAYS" above the first, "PANES" above the first pane kind that follows
// only overlays.
void ChartHost::BuildCatalogue() {
    // The catalogue is filled once. Rows already present end the call, which keeps a second call
    // from listing each kind twice.
    auto& rows = _panel.Studies();
    if (rows.Count() > 0)
        return;
    bool onlyOverlays = true;
    // The loop walks the enumeration by number and ends at VOL, so a kind numbered after VOL gets
    // no row.
    for (int k = 0; k <= int(charting::IndicatorKind::VOL); ++k) {
        const auto kind = charting::IndicatorKind(k);
        auto row = std::make_shared<StudyToggleViewModel>(kind, false, ActiveIndicator::WithDefaults(kind));
        const bool overlay = charting::Indicators::IsOverlay(kind);
        // For kinds in the order overlay, overlay, pane, pane the headings are "OVERLAYS", empty,
        // "PANES", empty. The flag is updated after the heading is chosen, so the first pane still
        // sees it as true.
        row->SetGroupHeading(k == 0 ? QStringLiteral("OVERLAYS") : overlay ? QString() : onlyOverlays ? QStringLiteral("PANES") : QString());
        onlyOverlays = onlyOverlays && overlay;
        // No chart is passed on, so AddIndicator picks the target at the moment of the click.
        connect(row.get(), &StudyToggleViewModel::AddRequested, this, [this](StudyToggleViewModel* r) {
            if (r)
                AddIndicator(r->Kind());
        });
        rows.Append(row);
    }
}

// Tells which store is in force: with a scope set each chart has its own list, without one a
// single list is shared.
bool ChartHost::PerChart() { return charting::StudiesStore::Scope != nullptr; }

// Connects the indicator requests of one chart. Each handler passes on the chart that sent the
// signal, so an edit in an unfocused cell stays in that cell.
void ChartHost::WireIndicatorChart(ChartControl* chart) {
    QPointer<ChartControl> guarded(chart);
    connect(chart, &ChartControl::IndicatorEditRequested, this, [this, guarded](const ActiveIndicator& study) {
        if (guarded)
            OpenIndicatorSettings(study, guarded);
    });
    connect(chart, &ChartControl::IndicatorToggleRequested, this, [this, guarded](const ActiveIndicator& study) {
        if (guarded)
            ReplaceIndicator(guarded, study, study.WithVisible(!study.Visible));
    });
    connect(chart, &ChartControl::IndicatorRemoveRequested, this, [this, guarded](const ActiveIndicator& study) {
        if (guarded)
            RemoveIndicator(guarded, study);
    });
    connect(chart, &ChartControl::LegendCollapsedChanged, this, [this, guarded](bool collapsed) {
        if (!guarded || NoPersist || !PerChart())
            return;
        // The key is looked up when the legend folds, not when it is wired, because a chart
        // changes its key as it is bound to another symbol. A chart not yet bound has no key and
        // saves nothing.
        const QString key = _indicatorKeys.value(guarded);
        if (!key.isEmpty())
            charting::ChartLegendStore::Save(key, collapsed);
    });
}

// Loads the indicators that belong to a chart's symbol and slot. With the same key as before it
// does nothing unless forced, so repeated binding does not reload the list.
void ChartHost::BindIndicators(ChartControl* chart, const QString& symbol, const QString& slot, bool force) {
    if (!chart)
        return;
    const bool perChart = PerChart();
    // In shared mode the key is "*" for each symbol and slot, so moving to another symbol leaves
    // the indicators in place.
    const QString key = perChart ? charting::ChartIndicatorStore::Key(symbol, slot) : QStringLiteral("*");
    if (!force && _indicatorKeys.value(chart) == key)
        return;
    // Stored before the chart is changed, so a handler set off by the calls below already finds
    // the new key.
    _indicatorKeys.insert(chart, key);
    QList<ActiveIndicator> list;
    if (perChart) {
        if (auto stored = charting::ChartIndicatorStore::Load(key)) {
            list = *stored;
        } else {
            // A key with no stored list starts from the older shared one and is saved at once, so
            // the next binding finds it stored.
            list = charting::ChartIndicatorStore::Migrate(slot == u"single", charting::StudiesStore::Load(),
                                                          LegacyEmaOn && LegacyEmaOn());
            if (!NoPersist)
                charting::ChartIndicatorStore::Save(key, list);
        }
    } else {
        list = charting::StudiesStore::Load();
    }
    chart->SetStudies(list);
    chart->SetLegendCollapsed(perChart && charting::ChartLegendStore::Collapsed(key));
    RefreshStudiesLabel();
    // The signal speaks for the target chart alone. Binding another cell changes that cell without
    // announcing it.
    if (chart == TargetChart())
        emit StudiesChanged(chart->Model().Studies());
}

// Rereads the lists after the stores' scope has changed. Clearing the keys first also means that a
// chart left out of the targets is no longer saved, since SaveIndicators needs a key.
void ChartHost::ReloadIndicators(const QList<IndicatorTarget>& targets) {
    charting::ChartIndicatorStore::Reset();
    charting::ChartLegendStore::Reset();
    _indicatorKeys.clear();
    for (const IndicatorTarget& t : targets)
        BindIndicators(t.Chart, t.Symbol, t.Slot, true);
}

// The common end of each edit of a list. The chart is set first because the save, the label and
// the signal all read the list back from its model. The chart must not be null.
void ChartHost::CommitIndicators(ChartControl* chart, const QList<ActiveIndicator>& list) {
    chart->SetStudies(list);
    SaveIndicators(chart);
    RefreshStudiesLabel();
    if (chart == TargetChart())
        emit StudiesChanged(chart->Model().Studies());
}

// Appends one indicator of the given kind, to the target chart when none is named. Returns nothing
// when there is no chart or the list is full, and the full list is reported.
std::optional<ActiveIndicator> ChartHost::AddIndicator(charting::IndicatorKind kind, ChartControl* chart) {
    if (!chart)
        chart = TargetChart();
    if (!chart)
        return std::nullopt;
    QList<ActiveIndicator> list = chart->Model().Studies();
    if (list.size() >= charting::ChartIndicatorStore::MaxPerChart) {
        Report(false, QStringLiteral("Up to ") + QString::number(charting::ChartIndicatorStore::MaxPerChart) +
                          QStringLiteral(" indicators on one chart."));
        return std::nullopt;
    }
    const ActiveIndicator added = ActiveIndicator::CreateNew(kind, list);
    list.append(added);
    CommitIndicators(chart, list);
    return added;
}

// Swaps one indicator in place, found by Id, so its position in the list is kept. False means that
// it is no longer there, which ApplyIndicator turns into a message.
bool ChartHost::ReplaceIndicator(ChartControl* chart, const ActiveIndicator& old, const ActiveIndicator& replacement) {
    if (!chart)
        return false;
    QList<ActiveIndicator> list = chart->Model().Studies();
    for (auto& a : list)
        if (a.Id == old.Id) {
            a = replacement;
            CommitIndicators(chart, list);
            return true;
        }
    return false;
}

// Removes by Id, so a copy with outdated settings still finds its indicator.
void ChartHost::RemoveIndicator(ChartControl* chart, const ActiveIndicator& study) {
    if (!chart)
        return;
    QList<ActiveIndicator> list = chart->Model().Studies();
    list.removeIf([&](const ActiveIndicator& a) { return a.Id == study.Id; });
    CommitIndicators(chart, list);
}

// Replaces the target chart's whole list. Kinds beyond MaxPerChart are dropped, and each new
// indicator is created against those already taken.
void ChartHost::SetStudiesOn(const QList<charting::IndicatorKind>& kinds) {
    ChartControl* chart = TargetChart();
    if (!chart)
        return;
    QList<ActiveIndicator> list;
    for (charting::IndicatorKind kind : kinds)
        if (list.size() < charting::ChartIndicatorStore::MaxPerChart)
            list.append(ActiveIndicator::CreateNew(kind, list));
    CommitIndicators(chart, list);
}

// A chart never bound has no key, and saving is skipped so that it cannot overwrite a stored list.
void ChartHost::SaveIndicators(ChartControl* chart) {
    if (NoPersist || !chart || !_indicatorKeys.contains(chart))
        return;
    if (PerChart())
        charting::ChartIndicatorStore::Save(_indicatorKeys.value(chart), chart->Model().Studies());
    else
        charting::StudiesStore::Save(chart->Model().Studies());
}

// With no indicators the label is the plain word, with three it ends in " (3)". The panel is set
// each time, but the signal goes out only when one of the two texts has changed.
void ChartHost::RefreshStudiesLabel() {
    ChartControl* chart = TargetChart();
    const qsizetype n = chart ? chart->Model().Studies().size() : 0;
    const QString label = n == 0 ? StudiesWordLive : StudiesWordLive + QStringLiteral(" (") + QString::number(n) + u')';
    const QString count = QString::number(n) + QStringLiteral(" of ") + QString::number(charting::ChartIndicatorStore::MaxPerChart);
    _panel.SetStudiesLabel(label);
    _panel.SetIndicatorCountText(count);
    if (label == _studiesLabel && count == _indicatorCountText)
        return;
    _studiesLabel = label;
    _indicatorCountText = count;
    emit StudiesLabelChanged();
}

QQuickWindow* ChartHost::OpenIndicatorSettings(const ActiveIndicator& study, ChartControl* chart) {
    QQmlEngine* engine = _window ? qmlEngine(_window->contentItem()) : nullptr;
    if (!engine || !_window)
        return nullptr;
    QPointer<ChartHost> self(this);
    // The chart is fixed when the dialog opens, so moving the focus to another cell meanwhile does
    // not redirect the result. The study is captured too, as its Id finds the entry to replace.
    QPointer<ChartControl> target(chart ? chart : TargetChart());
    QQuickWindow* dialog = chartsettings::ChartDialogWindows::ShowIndicatorSettings(
        *engine, _window, study, [self, target, study](const ActiveIndicator& updated) {
            if (self)
                self->ApplyIndicator(target, study, updated);
        });
    _indicatorDialog = dialog;
    return dialog;
}

void ChartHost::ApplyIndicator(ChartControl* chart, const ActiveIndicator& study, const ActiveIndicator& updated) {
    // A chart gone with its dialog open, or the indicator removed meanwhile: nothing is applied anywhere else.
    if (!chart || !ReplaceIndicator(chart, study, updated)) {
        Report(false, NoLongerOnChart);
        return;
    }
    Report(true, updated.LegendLabel() + QStringLiteral(" applied"));
}

}  // namespace ondel::app
