#pragma once

#include "app/viewmodels/ChartPanelViewModel.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/drawings/DrawingKind.h"

#include "shared_ui/charting/ChartControlItem.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ondel::app {

class StudyToggleViewModel;

// The code of the chart panel (its markup is ChartPanel.qml, whose root is this type). It turns presses on
// the panel's chips, menus and buttons into its signals or into flips of the model's flags, keeps the header's
// legend fitting, shows the correlated split and decides which one-click side may be pressed. It knows no
// prices or orders: the window's chart coordinator listens to its signals.
class ChartPanel : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChartPanelBase)
    Q_PROPERTY(ondel::app::ChartPanelViewModel* vm READ Vm WRITE SetVm NOTIFY VmChanged FINAL)
    Q_PROPERTY(ondel::chartui::ChartControlItem* mainChart READ MainChart WRITE SetMainChart NOTIFY MainChartChanged FINAL)
    Q_PROPERTY(ondel::chartui::ChartControlItem* corrChartItem READ CorrChartItem WRITE SetCorrChartItem NOTIFY MainChartChanged FINAL)
    Q_PROPERTY(bool showOhlcBar READ ShowOhlcBar NOTIFY VisualChanged FINAL)
    Q_PROPERTY(QString chartStyle READ ChartStyle NOTIFY VisualChanged FINAL)
    Q_PROPERTY(double corrShare READ CorrShareValue CONSTANT FINAL)
    Q_PROPERTY(double corrMinHeight READ CorrMinHeightValue CONSTANT FINAL)
    Q_PROPERTY(QString chartTypeText READ ChartTypeText NOTIFY ChartTypeTextChanged FINAL)
    Q_PROPERTY(bool correlated READ Correlated NOTIFY CorrelatedChanged FINAL)
    Q_PROPERTY(QString corrTitle READ CorrTitle NOTIFY CorrelatedChanged FINAL)
    Q_PROPERTY(QStringList corrChoices READ CorrChoices NOTIFY CorrChoicesChanged FINAL)
    Q_PROPERTY(QString corrSymbol READ CorrSymbol NOTIFY CorrChoicesChanged FINAL)
    Q_PROPERTY(bool sellEnabled READ SellEnabled NOTIFY StripEnabledChanged FINAL)
    Q_PROPERTY(bool buyEnabled READ BuyEnabled NOTIFY StripEnabledChanged FINAL)
    Q_PROPERTY(int legendTier READ LegendTier NOTIFY LegendTierChanged FINAL)
    Q_PROPERTY(double compactTitleBelow READ CompactTitleBelow WRITE SetCompactTitleBelow NOTIFY CompactTitleBelowChanged FINAL)
    Q_PROPERTY(bool hdrVolShown READ HdrVolShown NOTIFY HdrVolShownChanged FINAL)
    // 0: the window's theme; 1: dark; 2: light (the strip over a chart background of the other variant).
    Q_PROPERTY(int chromeVariant READ ChromeVariant NOTIFY ChromeVariantChanged FINAL)
    Q_PROPERTY(double oneClickChromeWidth READ OneClickChromeWidth NOTIFY OneClickChromeChanged FINAL)
    Q_PROPERTY(double oneClickChromeBottom READ OneClickChromeBottom NOTIFY OneClickChromeChanged FINAL)
public:
    static constexpr double CorrShare = 0.67;
    static constexpr double CorrMinHeight = 160;
    static constexpr double HdrVolMinWidth = 680;

    explicit ChartPanel(QQuickItem* parent = nullptr);
    ~ChartPanel() override;

    ChartPanelViewModel* Vm() const { return _vm; }
    void SetVm(ChartPanelViewModel* vm);
    // The main chart and the correlated one, set by the markup.
    chartui::ChartControlItem* MainChart() const { return _mainChart; }
    void SetMainChart(chartui::ChartControlItem* chart);
    chartui::ChartControlItem* CorrChartItem() const { return _corrChart; }
    void SetCorrChartItem(chartui::ChartControlItem* chart);
    charting::ChartControl* ChartControl() const { return _mainChart ? &_mainChart->Control() : nullptr; }
    charting::ChartControl* CorrChartControl() const { return _corrChart ? &_corrChart->Control() : nullptr; }
    // The grid's cells (their chart is the child named "Chart"), in order 0 to 3.
    QList<QQuickItem*> Cells() const;
    // The model of grid cell `index` (0 to 3), or none.
    Q_INVOKABLE ondel::app::ChartGridCellViewModel* cellVm(int index) const;
    bool ShowOhlcBar() const;
    QString ChartStyle() const;
    double CorrShareValue() const { return CorrShare; }
    double CorrMinHeightValue() const { return CorrMinHeight; }
    QString ChartTypeText() const { return _chartTypeText; }
    bool Correlated() const { return _correlated; }
    QString CorrTitle() const { return _corrTitle; }
    QStringList CorrChoices() const { return _corrChoices; }
    QString CorrSymbol() const { return _corrSymbol; }
    bool SellEnabled() const { return _sellEnabled; }
    bool BuyEnabled() const { return _buyEnabled; }
    int LegendTier() const { return _legendTier; }
    double CompactTitleBelow() const { return _compactTitleBelow; }
    void SetCompactTitleBelow(double v);
    bool HdrVolShown() const { return _hdrVolShown; }
    int ChromeVariant() const { return _chromeVariant; }
    double OneClickChromeWidth() const { return _chromeWidth; }
    double OneClickChromeBottom() const { return _chromeBottom; }

    // Operations of the window and the coordinator.
    void ShowChartStyle(const QString& style);
    void SetCorrelated(bool on, const QString& title);
    // The correlated pane's symbol menu at the anchor: one row per choice, the shown symbol ticked.
    void ShowCorrSymbolMenu(const QStringList& choices, const QString& current, QQuickItem* anchor);
    // The strip's theme variant over the chart's background: dark, light, or the window's (none).
    void SetChromeOnBackground(std::optional<bool> dark);

    // Handlers the markup calls.
    Q_INVOKABLE void onTimeframePressed(const QString& tag);
    Q_INVOKABLE void onChartStyleChosen(const QString& key);
    Q_INVOKABLE void onLayoutPressed();
    Q_INVOKABLE void onLayoutItemPressed(const QString& tag);
    Q_INVOKABLE void onToolPressed(const QString& tag);
    Q_INVOKABLE void onEmaPressed();
    Q_INVOKABLE void onSessionsPressed();
    Q_INVOKABLE void onIndicatorSearch(const QString& text);
    Q_INVOKABLE void onAddIndicatorPressed(QObject* row);
    Q_INVOKABLE void onActionDismiss();
    Q_INVOKABLE void onActionWhy();
    Q_INVOKABLE void onActionFolder();
    Q_INVOKABLE void onPanelWidth(double width);
    Q_INVOKABLE void onCorrPick(QQuickItem* anchor);
    Q_INVOKABLE void onCorrClose();
    Q_INVOKABLE void onCorrSymbolChosen(const QString& symbol) { emit CorrSymbolChosen(symbol); }
    Q_INVOKABLE void onCellFocus(int index) { emit CellFocusRequested(index); }
    Q_INVOKABLE void onCellSymbol(int index, const QString& symbol) { emit CellSymbolRequested(index, symbol); }
    Q_INVOKABLE void onCellTimeframe(int index, const QString& timeframe) { emit CellTimeframeRequested(index, timeframe); }
    Q_INVOKABLE void onOneClickSell() { PressSide(false); }
    Q_INVOKABLE void onOneClickBuy() { PressSide(true); }
    Q_INVOKABLE void onOneClickLotDown() { emit OneClickLotStep(-1); }
    Q_INVOKABLE void onOneClickLotUp() { emit OneClickLotStep(1); }
    Q_INVOKABLE void onOneClickLotEnter(const QString& text);
    Q_INVOKABLE void onOneClickLotBlur();
    Q_INVOKABLE void onOneClickToggle() { emit OneClickToggleRequested(); }
    Q_INVOKABLE void onOneClickHide() { emit OneClickHideRequested(); }
    Q_INVOKABLE void onOneClickShow() { emit OneClickShowRequested(); }
    Q_INVOKABLE void onDrawingSettingsPressed() { emit DrawingSettingsRequested(); }
    // The room the strip (or its handle) takes at the chart's top left, written by the markup after layout.
    Q_INVOKABLE void setOneClickChrome(double width, double bottom);
    // The legend's room and its width at each tier; reset refits from the widest tier.
    Q_INVOKABLE void fitLegend(double available, double need0, double need1, double need2, bool reset);

signals:
    void VmChanged();
    void MainChartChanged();
    void VisualChanged();
    void ChartTypeTextChanged();
    void CorrelatedChanged();
    void CorrChoicesChanged();
    // For the markup: open the correlated symbol menu at the anchor.
    void corrMenuRequested(QQuickItem* anchor);
    void StripEnabledChanged();
    void LegendTierChanged();
    void CompactTitleBelowChanged();
    void HdrVolShownChanged();
    void ChromeVariantChanged();

    // What the panel asks of its coordinator.
    void TimeframeRequested(const QString& timeframe);
    void ChartStyleRequested(const QString& style);
    void LayoutRequested(bool grid);
    void ToolRequested(ondel::charting::DrawingKind kind);
    void ClearDrawingsRequested();
    void ChartSettingsRequested();
    void CorrCloseRequested();
    void CorrSymbolPickRequested(QQuickItem* anchor);
    void CorrSymbolChosen(const QString& symbol);
    void OneClickRequested(const QString& side);
    void OneClickLotStep(int steps);
    void OneClickToggleRequested();
    void OneClickRefused(const QString& notice);
    void OneClickHideRequested();
    void OneClickShowRequested();
    void OneClickChromeChanged();
    void DrawingSettingsRequested();
    // A grid cell's header: focus it, show another symbol or timeframe in it.
    void CellFocusRequested(int index);
    void CellSymbolRequested(int index, const QString& symbol);
    void CellTimeframeRequested(int index, const QString& timeframe);

private:
    void RefreshStripEnabled();
    void PressSide(bool buy);

    QPointer<ChartPanelViewModel> _vm;
    QPointer<chartui::ChartControlItem> _mainChart;
    QPointer<chartui::ChartControlItem> _corrChart;
    QMetaObject::Connection _visualWatch;
    QPointer<IOneClickTicket> _stripTicket;
    QMetaObject::Connection _ticketWatch;
    QString _chartTypeText;
    bool _correlated = false;
    QString _corrTitle;
    QStringList _corrChoices;
    QString _corrSymbol;
    bool _sellEnabled = false;
    bool _buyEnabled = false;
    int _legendTier = 0;
    double _compactTitleBelow = 0;
    bool _hdrVolShown = true;
    int _chromeVariant = 0;
    double _chromeWidth = 0;
    double _chromeBottom = 0;
};

}  // namespace ondel::app
