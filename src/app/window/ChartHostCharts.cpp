// The chart coordinator's charts: which chart a header menu acts on, the chart keys, the drawings' dialogs and
// their results, and the indicators of every chart with their stores.
#include "app/window/ChartHost.h"

#include "app/viewmodels/ChartGridCellViewModel.h"
#include "app/viewmodels/ChartPanelViewModel.h"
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

void ChartHost::AttachCharts(ChartControl* main, QList<std::pair<ChartControl*, ChartGridCellViewModel*>> cells,
                             ChartControl* corr) {
    _main = main;
    _corr = corr;
    _cells.clear();
    for (const auto& [chart, cell] : cells) {
        _cells.append({chart, cell});
        if (cell)
            connect(cell, &ChartGridCellViewModel::IsFocusedChanged, this, &ChartHost::RefreshStudiesLabel);
    }
    for (ChartControl* chart : AllCharts())
        WireIndicatorChart(chart);
    if (_main) {
        connect(_main, &ChartControl::ClearDrawingsConfirmRequested, this, &ChartHost::ConfirmClearDrawings);
        connect(_main, &ChartControl::DoubleClicked, this, [this] {
            if (DoubleClickOpensCorrelated)
                emit CorrelatedToggleRequested();
            else
                emit RestoreRequested();
        });
    }
    if (_corr)
        connect(_corr, &ChartControl::DoubleClicked, this, &ChartHost::CorrelatedToggleRequested);
    RefreshStudiesLabel();
}

ChartControl* ChartHost::Chart() const { return _main; }

ChartControl* ChartHost::TargetChart() const {
    if (_gridMode)
        for (const auto& [chart, cell] : _cells)
            if (cell && cell->IsFocused() && chart)
                return chart;
    return _main;
}

QList<ChartControl*> ChartHost::AllCharts() const {
    QList<ChartControl*> out;
    if (_main)
        out << _main;
    for (const auto& cell : _cells)
        if (cell.first)
            out << cell.first;
    if (_corr)
        out << _corr;
    return out;
}

void ChartHost::SetGridMode(bool grid) {
    if (std::exchange(_gridMode, grid) != grid)
        RefreshStudiesLabel();
}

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

bool ChartHost::HandleKey(int key, Qt::KeyboardModifiers modifiers, bool fromTextBox) {
    ChartControl* chart = _main;
    // Nothing acts under a card: the card's keys are its own.
    if (fromTextBox || ConfirmOpen() || !chart)
        return false;
    if (key == Qt::Key_Escape && chart->CancelToolOrSelection())
        return true;
    if (key == Qt::Key_Delete) {
        if (const auto d = chart->SelectedDrawing()) {
            if (chart->RemoveSelectedDrawing()) {
                Report(true, charting::DrawingCatalog::NameOf(d->Kind()) + QStringLiteral(" removed"));
                return true;
            }
            if (d->Locked()) {
                Report(false, QStringLiteral("Unlock it first"));
                return true;
            }
        }
    }
    if (PanelVisible && !PanelVisible())
        return false;
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods & Qt::ControlModifier) {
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

void ChartHost::ConfirmClearDrawings() {
    ChartControl* chart = _main;
    const qsizetype n = chart ? chart->Drawings().size() : 0;
    if (n == 0)
        return;
    const QString noun = n == 1 ? QStringLiteral(" drawing") : QStringLiteral(" drawings");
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

bool ChartHost::PerChart() { return charting::StudiesStore::Scope != nullptr; }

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
        const QString key = _indicatorKeys.value(guarded);
        if (!key.isEmpty())
            charting::ChartLegendStore::Save(key, collapsed);
    });
}

void ChartHost::BindIndicators(ChartControl* chart, const QString& symbol, const QString& slot, bool force) {
    if (!chart)
        return;
    const bool perChart = PerChart();
    const QString key = perChart ? charting::ChartIndicatorStore::Key(symbol, slot) : QStringLiteral("*");
    if (!force && _indicatorKeys.value(chart) == key)
        return;
    _indicatorKeys.insert(chart, key);
    QList<ActiveIndicator> list;
    if (perChart) {
        if (auto stored = charting::ChartIndicatorStore::Load(key)) {
            list = *stored;
        } else {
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
    if (chart == TargetChart())
        emit StudiesChanged(chart->Model().Studies());
}

void ChartHost::ReloadIndicators(const QList<IndicatorTarget>& targets) {
    charting::ChartIndicatorStore::Reset();
    charting::ChartLegendStore::Reset();
    _indicatorKeys.clear();
    for (const IndicatorTarget& t : targets)
        BindIndicators(t.Chart, t.Symbol, t.Slot, true);
}

void ChartHost::CommitIndicators(ChartControl* chart, const QList<ActiveIndicator>& list) {
    chart->SetStudies(list);
    SaveIndicators(chart);
    RefreshStudiesLabel();
    if (chart == TargetChart())
        emit StudiesChanged(chart->Model().Studies());
}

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

void ChartHost::RemoveIndicator(ChartControl* chart, const ActiveIndicator& study) {
    if (!chart)
        return;
    QList<ActiveIndicator> list = chart->Model().Studies();
    list.removeIf([&](const ActiveIndicator& a) { return a.Id == study.Id; });
    CommitIndicators(chart, list);
}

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

void ChartHost::SaveIndicators(ChartControl* chart) {
    if (NoPersist || !chart || !_indicatorKeys.contains(chart))
        return;
    if (PerChart())
        charting::ChartIndicatorStore::Save(_indicatorKeys.value(chart), chart->Model().Studies());
    else
        charting::StudiesStore::Save(chart->Model().Studies());
}

void ChartHost::RefreshStudiesLabel() {
    ChartControl* chart = TargetChart();
    const qsizetype n = chart ? chart->Model().Studies().size() : 0;
    const QString label = n == 0 ? StudiesWordLive : StudiesWordLive + QStringLiteral(" (") + QString::number(n) + u')';
    const QString count = QString::number(n) + QStringLiteral(" of ") + QString::number(charting::ChartIndicatorStore::MaxPerChart);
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
