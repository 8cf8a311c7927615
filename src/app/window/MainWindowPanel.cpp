// The chart panel's gestures in the live window: timeframes, chart type, layout, drawing tools, the correlated
// chart, the one-click strip and the grid cells reach the feed, the window's actions and the coordinator; the feed's
// state comes back to the panel's flags and captions.
#include "app/window/MainWindow.h"

#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/ChartGridCellViewModel.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/views/ChartPanel.h"
#include "app/window/ChartHost.h"
#include "app/window/WindowActions.h"
#include "shared/charting/ChartColor.h"
#include "shared/charting/ChartControl.h"
#include "shared/charting/Timeframe.h"

#include <QCoroTask>

#include <cmath>

namespace ondel::app {

namespace {

bool PanelKnowsStyle(const QString& style) {
    return style == u"candles" || style == u"bars" || style == u"line";
}

// Inside the window's members ChartPanel names its accessor of the panel's model.
using PanelView = ChartPanel;

}  // namespace

void MainWindow::WirePanel(const QList<charting::ChartControl*>& cellCharts) {
    auto* panel = qobject_cast<PanelView*>(Find(QStringLiteral("ChartPanelView")));
    if (!panel)
        return;
    ChartFeed& charts = _market->Charts();
    ChartPanelViewModel* vm = _chartPanel;
    const auto forget = [this](QCoro::Task<void>&& task) { QCoro::connect(std::move(task), this, [] {}); };

    // Header: a timeframe for the chart the header acts on (the focused cell in the grid).
    connect(panel, &PanelView::TimeframeRequested, this, [this, forget](const QString& tf) {
        if (!charting::Timeframe::All().contains(tf))
            return;
        ChartFeed& c = _market->Charts();
        if (c.IsGridMode())
            forget(c.SelectCellAsync(c.FocusedCell(), std::nullopt, tf));
        else
            forget(c.SelectChartAsync(c.ChartSymbol(), tf));
    });
    connect(panel, &PanelView::ChartStyleRequested, this, [this](const QString& style) {
        if (!PanelKnowsStyle(style))
            return;
        settings::TerminalSettings& s = _market->State().Settings;
        s.ChartStyle = style;
        s.Save();
        // The style is this computer's choice: applying the look again reads it.
        ChartFeed& c = _market->Charts();
        c.ApplyVisual(c.Visual().Clone());
    });
    // The chart type's caption and the strip's variant follow the look the charts show, previews included.
    const QPointer<PanelView> guarded(panel);
    const auto showLook = [guarded](const charting::ChartVisualSettings& visual) {
        if (!guarded)
            return;
        guarded->ShowChartStyle(visual.ChartStyle);
        guarded->SetChromeOnBackground(charting::ChartInk::DarkBackground(&visual.Canvas));
    };
    connect(&charts, &ChartFeed::VisualApplied, panel, showLook);
    connect(&charts, &ChartFeed::VisualPreviewed, panel, showLook);
    panel->ShowChartStyle(_market->State().Settings.ChartStyle);

    connect(panel, &PanelView::LayoutRequested, &charts, &ChartFeed::SetGridMode);
    connect(panel, &PanelView::ToolRequested, this, [this](charting::DrawingKind kind) {
        if (charting::ChartControl* main = _host->Chart())
            main->SetTool(kind);
        // The correlated pane draws with the main chart while it shows.
        const ChartFeed& c = _market->Charts();
        if (c.CorrOpen() && c.CorrSlot())
            if (auto* corr = qobject_cast<charting::ChartControl*>(c.CorrSlot()->Chart.data()))
                corr->SetTool(kind);
    });
    connect(panel, &PanelView::ClearDrawingsRequested, _host.get(), &ChartHost::ConfirmClearDrawings);

    // Correlated chart.
    connect(panel, &PanelView::CorrCloseRequested, &charts, &ChartFeed::CloseCorrelated);
    connect(panel, &PanelView::CorrSymbolPickRequested, this, [this, guarded](QQuickItem* anchor) {
        if (guarded)
            guarded->ShowCorrSymbolMenu(_market->Charts().CorrSymbolChoices(), _market->Charts().CorrSymbol(), anchor);
    });
    connect(panel, &PanelView::CorrSymbolChosen, this, [this](const QString& symbol) {
        QPointer<MainWindow> self(this);
        QCoro::connect(_market->Charts().SetCorrelatedSymbolAsync(symbol), this, [self](const std::optional<QString>& refused) {
            if (self && refused)
                self->Report(false, *refused);
        });
    });
    connect(&charts, &ChartFeed::CorrChanged, panel, [this, guarded] {
        if (guarded)
            guarded->SetCorrelated(_market->Charts().CorrOpen(), _market->Charts().CorrText());
    });

    // One-click strip: orders take the window's one road (one order per origin in flight).
    connect(panel, &PanelView::OneClickRequested, this, [this](const QString& side) { _actions->SubmitOneClick(side); });
    connect(panel, &PanelView::OneClickRefused, this, [this](const QString& notice) { Report(false, notice); });
    connect(panel, &PanelView::OneClickLotStep, this, [vm](int steps) { vm->Ticket()->StepVolume(steps); });
    connect(panel, &PanelView::OneClickToggleRequested, this, [this] {
        QPointer<MainWindow> self(this);
        QCoro::connect(_market->Charts().SetOneClickAsync(!_chartPanel->OneClick()), this,
                       [self](const std::pair<QString, bool>& outcome) {
                           if (self && !outcome.first.isEmpty())
                               self->Report(outcome.second, (outcome.second ? QStringLiteral("OK \u00B7 ") : QStringLiteral("FAILED \u00B7 ")) +
                                                                outcome.first);
                       });
    });
    connect(panel, &PanelView::OneClickHideRequested, vm, [vm] { vm->SetOneClickPanelShown(false); });
    connect(panel, &PanelView::OneClickShowRequested, vm, [vm] { vm->SetOneClickPanelShown(true); });
    connect(vm, &ChartPanelViewModel::OneClickPanelShownChanged, this, [this] {
        const bool shown = _chartPanel->OneClickPanelShown();
        if (charting::ChartControl* main = _host->Chart())
            main->OneClickPanelShown = shown;
        settings::TerminalSettings& s = _market->State().Settings;
        if (s.ShowOneClickPanel != shown) {
            s.ShowOneClickPanel = shown;
            s.Save();
        }
    });
    vm->SetOneClick(charts.OneClick());
    connect(&charts, &ChartFeed::OneClickChanged, vm, [this] { _chartPanel->SetOneClick(_market->Charts().OneClick()); });

    // Sessions: the chip flips the panel's flag, the feed saves it; the feed's own changes light the chip.
    vm->SetShowSessions(charts.ShowSessions());
    connect(vm, &ChartPanelViewModel::ShowSessionsChanged, &charts, [this] {
        _market->Charts().SetShowSessions(_chartPanel->ShowSessions());
    });
    connect(&charts, &ChartFeed::ShowSessionsChanged, vm, [this] { _chartPanel->SetShowSessions(_market->Charts().ShowSessions()); });

    // Grid cells.
    connect(panel, &PanelView::CellFocusRequested, &charts, &ChartFeed::FocusCell);
    // A double click on a cell's chart shows that chart alone.
    for (int i = 0; i < cellCharts.size(); ++i)
        if (cellCharts[i])
            connect(cellCharts[i], &charting::ChartControl::DoubleClicked, this,
                    [this, forget, i] { forget(_market->Charts().MaximizeCellAsync(i)); });
    connect(panel, &PanelView::CellSymbolRequested, this, [this, forget](int index, const QString& symbol) {
        // Only a symbol the account lists: the cell offers no other, but the request carries any text.
        const ServiceState& s = _market->State();
        const auto info = s.Symbols.constFind(symbol.trimmed().toUpper());
        if (info != s.Symbols.cend())
            forget(_market->Charts().SelectCellAsync(index, info->Name, std::nullopt));
    });
    connect(panel, &PanelView::CellTimeframeRequested, this, [this, forget](int index, const QString& tf) {
        if (charting::Timeframe::All().contains(tf))
            forget(_market->Charts().SelectCellAsync(index, std::nullopt, tf));
    });
}

// The chart menu's display choices are this computer's: each is saved in the terminal settings and applied to every
// chart; the grid goes to the account's chart settings. The sub-pane height is kept as the divider was let go.
void MainWindow::WireChartMenu(charting::ChartControl& chart) {
    using charting::ChartControl;
    const auto keep = [this](const std::function<void(settings::TerminalSettings&)>& change) {
        settings::TerminalSettings& s = _market->State().Settings;
        change(s);
        s.Save();
        ChartFeed& c = _market->Charts();
        c.ApplyVisual(c.Visual().Clone());
    };
    connect(&chart, &ChartControl::PositionLinesChanged, this,
            [keep](const QString& mode) { keep([&mode](settings::TerminalSettings& s) { s.PositionLines = mode; }); });
    connect(&chart, &ChartControl::TradeHistoryChanged, this,
            [keep](bool on) { keep([on](settings::TerminalSettings& s) { s.ShowTradeHistory = on; }); });
    connect(&chart, &ChartControl::BidAskLinesChanged, this,
            [keep](bool on) { keep([on](settings::TerminalSettings& s) { s.ShowBidAskLine = on; }); });
    connect(&chart, &ChartControl::GridChanged, this,
            [this](bool on) { QCoro::connect(_market->Charts().SetGridAsync(on), this, [] {}); });
    chart.SetSubpaneHeight(_market->State().Settings.SubpaneHeight);
    connect(&chart, &ChartControl::SubpaneHeightChanged, this, [this](double height) {
        settings::TerminalSettings& s = _market->State().Settings;
        // Whole pixels, halves to even.
        s.SubpaneHeight = std::nearbyint(height);
        s.Save();
    });
}

// The money readouts of position tools and drawings: each chart's point value per lot and default lots follow the
// ticket, the chart's symbol and the drawing picked.
void MainWindow::WireChartMoney(charting::ChartControl* main, charting::ChartControl* corr) {
    QList<QPointer<charting::ChartControl>> charts{main};
    if (corr)
        charts.append(corr);
    const auto feed = [this, charts] {
        for (const auto& chart : charts)
            if (chart)
                _actions->FeedChartMoney(*chart);
    };
    OrderTicketViewModel* ticket = _vm->Ticket();
    connect(ticket, &OrderTicketViewModel::SymbolChanged, this, feed);
    connect(ticket, &OrderTicketViewModel::VolumeChanged, this, feed);
    connect(ticket, &OrderTicketViewModel::DigitsChanged, this, feed);
    connect(ticket, &OrderTicketViewModel::ContractSizeChanged, this, feed);
    connect(ticket, &OrderTicketViewModel::RateChanged, this, feed);
    for (const auto& chart : charts)
        connect(chart, &charting::ChartControl::DrawingSelectionChanged, this, feed);
    // A chart that now shows another symbol.
    connect(&_market->Charts(), &ChartFeed::ChartSlotBound, this, feed);
    feed();
    const QPointer<charting::ChartControl> guarded(main);
    _slots.Fill(QStringLiteral("chart/money"), [guarded] {
        return guarded && (guarded->Model().Symbol.isEmpty() ||
                           (guarded->PointValuePerLotValue().has_value() && guarded->DefaultLotsValue().has_value()));
    });
}

}  // namespace ondel::app
