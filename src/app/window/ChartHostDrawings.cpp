// The chart coordinator's drawing side: the drawing settings dialog opened from a chart, the style bar or the panel,
// the chart settings asked for from the panel, the object list, and the style bar's position-tool requests.
#include "app/window/ChartHost.h"

#include "app/views/ChartPanel.h"
#include "app/window/StyleBarPlacement.h"
#include "shared/charting/ChartControl.h"
#include "shared/charting/drawings/DrawingCatalog.h"
#include "shared_ui/charting/DrawingStyleBarSource.h"
#include "shared_ui/chartsettings/ChartDialogWindows.h"

#include <QQmlEngine>

namespace ondel::app {

using charting::ChartControl;
using charting::ChartDrawing;

namespace {

QQuickItem* NamedUnder(QQuickItem* scope, const QString& name) {
    return scope ? scope->findChild<QQuickItem*>(name) : nullptr;
}

}  // namespace

void ChartHost::AttachPanel(QQuickItem* panelView) {
    _panelView = panelView;
    if (auto* panel = qobject_cast<ChartPanel*>(panelView)) {
        connect(panel, &ChartPanel::OneClickChromeChanged, this, &ChartHost::ApplyOneClickInset);
        connect(&_panel, &ChartPanelViewModel::IsLiveChanged, this, &ChartHost::ApplyOneClickInset);
        connect(&_panel, &ChartPanelViewModel::OneClickPanelShownChanged, this, &ChartHost::ApplyOneClickInset);
        connect(panel, &ChartPanel::ChartSettingsRequested, this, &ChartHost::ShowChartSettings);
        connect(panel, &ChartPanel::DrawingSettingsRequested, this, [this] {
            if (_main)
                if (const auto d = _main->SelectedDrawing())
                    OpenDrawingSettings(_main, *d);
        });
    }
    _styleBar = NamedUnder(panelView, QStringLiteral("DrawingToolbar"));
    _drawTools = NamedUnder(panelView, QStringLiteral("DrawTools"));
    _objectList = NamedUnder(panelView, QStringLiteral("ObjectList"));
    if (_styleBar && _main && !_placement) {
        _placement = new StyleBarPlacement(_styleBar, *_main, this);
        // The one-click strip's room at the chart's top left, as the chart keeps it clear.
        _placement->Inset = [this] { return _main ? double(_main->TopLeftInset()) : 0.0; };
    }
    ApplyOneClickInset();
    if (auto* bar = _styleBar ? _styleBar->property("source").value<chartui::DrawingStyleBarSource*>() : nullptr) {
        connect(bar, &chartui::DrawingStyleBarSource::SendToTicketRequested, this, &ChartHost::PositionToTicketRequested);
        connect(bar, &chartui::DrawingStyleBarSource::PlaceOrderRequested, this, &ChartHost::PositionPlaceRequested);
        connect(bar, &chartui::DrawingStyleBarSource::ObjectListRequested, this, [this] { ShowObjectList(true); });
    }
    if (_drawTools)
        connect(_drawTools, SIGNAL(objectListToggleRequested()), this, SLOT(ToggleObjectList()));
    // The list's own close button hides it too: the toolbar's button follows the list.
    if (_objectList)
        connect(_objectList, SIGNAL(shownChanged()), this, SLOT(SyncObjectListButton()));
}

void ChartHost::ApplyOneClickInset() {
    auto* panel = qobject_cast<ChartPanel*>(_panelView.data());
    if (!_main)
        return;
    const double w = panel ? panel->OneClickChromeWidth() : 0;
    const double h = panel ? panel->OneClickChromeBottom() : 0;
    const bool live = _panel.IsLive();
    _main->SetOneClickRoom(live && w > 0 ? float(w + 8) : 0.f, live && h > 0 ? float(h + 16) : 0.f);
}

QQuickWindow* ChartHost::OpenDrawingSettings(ChartControl* chart, const ChartDrawing& drawing, int tab) {
    QQmlEngine* engine = _window ? qmlEngine(_window->contentItem()) : nullptr;
    if (!engine || !chart)
        return nullptr;
    // One drawing dialog at a time: a second request closes the first, which drops its preview.
    if (_drawingDialog)
        _drawingDialog->close();
    QPointer<ChartHost> self(this);
    QPointer<ChartControl> target(chart);
    _drawingDialog = chartsettings::ChartDialogWindows::EditDrawing(
        *engine, _window, *chart, drawing, tab, [self, target](const ChartDrawing& updated) {
            if (self)
                self->ApplyDrawing(target, updated);
        });
    return _drawingDialog;
}

void ChartHost::WireDrawingChart(ChartControl* chart) {
    QPointer<ChartControl> guarded(chart);
    connect(chart, &ChartControl::DrawingEditRequested, this, [this, guarded](const ChartDrawing& d) {
        if (guarded)
            OpenDrawingSettings(guarded, d, 0);
    });
    connect(chart, &ChartControl::DrawingTextRequested, this, [this, guarded](const ChartDrawing& d) {
        if (guarded)
            OpenDrawingSettings(guarded, d, 1);
    });
    connect(chart, &ChartControl::ChartSettingsRequested, this, &ChartHost::ShowChartSettings);
    // The main and the correlated chart share the tool defaults, which the window keeps.
    if (chart == _main || chart == _corr)
        connect(chart, &ChartControl::DefaultsChanged, this, [this](charting::DrawingKind kind) {
            Report(true, charting::DrawingCatalog::NameOf(kind) + QStringLiteral(" style saved as the default"));
            emit DefaultsChanged(kind);
        });
}

void ChartHost::ShowChartSettings() {
    // One chart settings window: a second request brings the open one forward.
    if (_chartSettingsDialog) {
        _chartSettingsDialog->raise();
        _chartSettingsDialog->requestActivate();
        return;
    }
    if (OpenChartSettings)
        _chartSettingsDialog = OpenChartSettings();
}

StyleBarPlacement* ChartHost::StyleBar() const { return _placement; }

bool ChartHost::ObjectListShown() const { return _objectList && _objectList->property("shown").toBool(); }

void ChartHost::ShowObjectList(bool shown) {
    if (_objectList)
        _objectList->setProperty("shown", shown);
    SyncObjectListButton();
}

void ChartHost::ToggleObjectList() { ShowObjectList(!ObjectListShown()); }

void ChartHost::SyncObjectListButton() {
    if (_drawTools)
        _drawTools->setProperty("listOpen", ObjectListShown());
}

}  // namespace ondel::app
