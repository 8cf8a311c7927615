/*
 * Declares the model the chart panel's QML binds to, and the part of it the main view model sees
 * through ChartPanelSurface. Stored fields have setters with their own signals, while derived
 * properties are computed in their getters and share group signals, so a new input to a getter
 * needs its signal raised in that input's setter. One group follows the hover time, which selects
 * between the hovered bar's figures and the chart's. A scoped batch object delays the legend's two
 * group signals. The panel owns its grid cells and its studies list but borrows the ticket.
 */
#pragma once

#include "app/viewmodels/ChartGridCellViewModel.h"
#include "app/viewmodels/ChartPanelSurface.h"
#include "app/viewmodels/IOneClickTicket.h"
#include "app/viewmodels/ObjectListModel.h"
#include "app/viewmodels/StudyToggleViewModel.h"
#include "shared/charting/HoverBar.h"
#include "shared/trading/account/MarginLevels.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>
#include <optional>

namespace ondel::app {

// The state behind the chart panel: header texts, the OHLC legend that follows the pointer, the tool row's
// chips and labels, the grid's four cells, the margin banners, the pending trade confirmation and the line
// with the last trade action's result. It holds texts others formatted and derives the flags and fallbacks
// the view binds to; it knows no prices and runs no timers. The main view model owns the window's one.
class ChartPanelViewModel : public QObject, public ChartPanelSurface {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one per main window")
    Q_PROPERTY(ondel::app::IOneClickTicket* ticket READ Ticket CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* studies READ StudiesModel CONSTANT FINAL)
    Q_PROPERTY(QList<QObject*> gridCells READ GridCellObjects CONSTANT FINAL)
    Q_PROPERTY(QString panelNumber READ PanelNumber WRITE SetPanelNumber NOTIFY PanelNumberChanged FINAL)
    Q_PROPERTY(QString panelCode READ PanelCode WRITE SetPanelCode NOTIFY PanelCodeChanged FINAL)
    Q_PROPERTY(bool isLive READ IsLive WRITE SetIsLive NOTIFY IsLiveChanged FINAL)
    Q_PROPERTY(QString chartTf READ ChartTf WRITE SetChartTf NOTIFY ChartTfChanged FINAL)
    Q_PROPERTY(QString chartLast READ ChartLast WRITE SetChartLast NOTIFY ChartLastChanged FINAL)
    Q_PROPERTY(QString chartChg READ ChartChg WRITE SetChartChg NOTIFY ChartChgChanged FINAL)
    Q_PROPERTY(bool chartChgUp READ ChartChgUp WRITE SetChartChgUp NOTIFY ChartChgUpChanged FINAL)
    Q_PROPERTY(QString chartOpen READ ChartOpen WRITE SetChartOpen NOTIFY ChartOpenChanged FINAL)
    Q_PROPERTY(QString chartHigh READ ChartHigh WRITE SetChartHigh NOTIFY ChartHighChanged FINAL)
    Q_PROPERTY(QString chartLow READ ChartLow WRITE SetChartLow NOTIFY ChartLowChanged FINAL)
    Q_PROPERTY(QString chartVol READ ChartVol WRITE SetChartVol NOTIFY ChartVolChanged FINAL)
    Q_PROPERTY(QString chartSub READ ChartSub WRITE SetChartSub NOTIFY ChartSubChanged FINAL)
    Q_PROPERTY(bool narrowTitle READ NarrowTitle WRITE SetNarrowTitle NOTIFY NarrowTitleChanged FINAL)
    Q_PROPERTY(QString lastKnown READ LastKnown WRITE SetLastKnown NOTIFY LastKnownChanged FINAL)
    Q_PROPERTY(QString hoverTime READ HoverTime WRITE SetHoverTime NOTIFY HoverTimeChanged FINAL)
    Q_PROPERTY(QString hoverOpen READ HoverOpen WRITE SetHoverOpen NOTIFY HoverOpenChanged FINAL)
    Q_PROPERTY(QString hoverHigh READ HoverHigh WRITE SetHoverHigh NOTIFY HoverHighChanged FINAL)
    Q_PROPERTY(QString hoverLow READ HoverLow WRITE SetHoverLow NOTIFY HoverLowChanged FINAL)
    Q_PROPERTY(QString hoverClose READ HoverClose WRITE SetHoverClose NOTIFY HoverCloseChanged FINAL)
    Q_PROPERTY(QString hoverChange READ HoverChange WRITE SetHoverChange NOTIFY HoverChangeChanged FINAL)
    Q_PROPERTY(QString chartCandleChange READ ChartCandleChange WRITE SetChartCandleChange NOTIFY ChartCandleChangeChanged FINAL)
    Q_PROPERTY(bool hoverChangeUp READ HoverChangeUp WRITE SetHoverChangeUp NOTIFY HoverChangeUpChanged FINAL)
    Q_PROPERTY(bool chartCandleChangeUp READ ChartCandleChangeUp WRITE SetChartCandleChangeUp NOTIFY ChartCandleChangeUpChanged FINAL)
    Q_PROPERTY(bool emaChipVisible READ EmaChipVisible WRITE SetEmaChipVisible NOTIFY EmaChipVisibleChanged FINAL)
    Q_PROPERTY(QString indicatorCountText READ IndicatorCountText WRITE SetIndicatorCountText NOTIFY IndicatorCountTextChanged FINAL)
    Q_PROPERTY(QString studiesLabel READ StudiesLabel WRITE SetStudiesLabel NOTIFY StudiesLabelChanged FINAL)
    Q_PROPERTY(bool fibChipLit READ FibChipLit WRITE SetFibChipLit NOTIFY FibChipLitChanged FINAL)
    Q_PROPERTY(bool drawChipLit READ DrawChipLit WRITE SetDrawChipLit NOTIFY DrawChipLitChanged FINAL)
    Q_PROPERTY(QString drawLabel READ DrawLabel WRITE SetDrawLabel NOTIFY DrawLabelChanged FINAL)
    Q_PROPERTY(QString drawingsCount READ DrawingsCount WRITE SetDrawingsCount NOTIFY DrawingsCountChanged FINAL)
    Q_PROPERTY(bool oneClickPanelShown READ OneClickPanelShown WRITE SetOneClickPanelShown NOTIFY OneClickPanelShownChanged FINAL)
    Q_PROPERTY(bool oneClick READ OneClick WRITE SetOneClick NOTIFY OneClickChanged FINAL)
    Q_PROPERTY(QString oneClickLabel READ OneClickLabel WRITE SetOneClickLabel NOTIFY OneClickLabelChanged FINAL)
    Q_PROPERTY(bool isGridMode READ IsGridMode WRITE SetIsGridMode NOTIFY IsGridModeChanged FINAL)
    Q_PROPERTY(QString layoutLabel READ LayoutLabel WRITE SetLayoutLabel NOTIFY LayoutLabelChanged FINAL)
    Q_PROPERTY(QString marginBanner READ MarginBanner WRITE SetMarginBanner NOTIFY MarginBannerChanged FINAL)
    Q_PROPERTY(bool marginBannerStopOut READ MarginBannerStopOut WRITE SetMarginBannerStopOut NOTIFY MarginBannerStopOutChanged FINAL)
    Q_PROPERTY(bool crosshairSync READ CrosshairSync WRITE SetCrosshairSync NOTIFY CrosshairSyncChanged FINAL)
    Q_PROPERTY(bool showSessions READ ShowSessions WRITE SetShowSessions NOTIFY ShowSessionsChanged FINAL)
    Q_PROPERTY(bool emaOn READ EmaOn WRITE SetEmaOn NOTIFY EmaOnChanged FINAL)
    Q_PROPERTY(bool confirmVisible READ ConfirmVisible WRITE SetConfirmVisible NOTIFY ConfirmVisibleChanged FINAL)
    Q_PROPERTY(QString confirmTitle READ ConfirmTitle WRITE SetConfirmTitle NOTIFY ConfirmTitleChanged FINAL)
    Q_PROPERTY(QString confirmDetail READ ConfirmDetail WRITE SetConfirmDetail NOTIFY ConfirmDetailChanged FINAL)
    Q_PROPERTY(QString confirmNote READ ConfirmNote WRITE SetConfirmNote NOTIFY ConfirmNoteChanged FINAL)
    Q_PROPERTY(QString confirmButton READ ConfirmButton WRITE SetConfirmButton NOTIFY ConfirmButtonChanged FINAL)
    Q_PROPERTY(bool confirmOffersDontAsk READ ConfirmOffersDontAsk WRITE SetConfirmOffersDontAsk NOTIFY ConfirmOffersDontAskChanged FINAL)
    Q_PROPERTY(bool confirmDontAsk READ ConfirmDontAsk WRITE SetConfirmDontAsk NOTIFY ConfirmDontAskChanged FINAL)
    Q_PROPERTY(QString actionResult READ ActionResult WRITE SetActionResult NOTIFY ActionResultChanged FINAL)
    Q_PROPERTY(bool actionResultOk READ ActionResultOk WRITE SetActionResultOk NOTIFY ActionResultOkChanged FINAL)
    Q_PROPERTY(QString actionResultWhy READ ActionResultWhy WRITE SetActionResultWhy NOTIFY ActionResultWhyChanged FINAL)
    Q_PROPERTY(bool actionWhyOpen READ ActionWhyOpen WRITE SetActionWhyOpen NOTIFY ActionWhyOpenChanged FINAL)
    Q_PROPERTY(QString actionFolder READ ActionFolder WRITE SetActionFolder NOTIFY ActionFolderChanged FINAL)
    Q_PROPERTY(bool hasChartChg READ HasChartChg NOTIFY HasChartChgChanged FINAL)
    Q_PROPERTY(bool hasChartVol READ HasChartVol NOTIFY HasChartVolChanged FINAL)
    Q_PROPERTY(QString chartSubShown READ ChartSubShown NOTIFY ChartSubShownChanged FINAL)
    Q_PROPERTY(bool isLastKnown READ IsLastKnown NOTIFY IsLastKnownChanged FINAL)
    Q_PROPERTY(bool hasHover READ HasHover NOTIFY ShownChanged FINAL)
    Q_PROPERTY(QString shownOpen READ ShownOpen NOTIFY ShownChanged FINAL)
    Q_PROPERTY(QString shownHigh READ ShownHigh NOTIFY ShownChanged FINAL)
    Q_PROPERTY(QString shownLow READ ShownLow NOTIFY ShownChanged FINAL)
    Q_PROPERTY(QString shownClose READ ShownClose NOTIFY LegendChanged FINAL)
    Q_PROPERTY(QString shownChange READ ShownChange NOTIFY LegendChanged FINAL)
    Q_PROPERTY(bool shownChangeUp READ ShownChangeUp NOTIFY LegendChanged FINAL)
    Q_PROPERTY(bool hasLegend READ HasLegend NOTIFY LegendChanged FINAL)
    Q_PROPERTY(bool oneClickPanelVisible READ OneClickPanelVisible NOTIFY OneClickVisibilityChanged FINAL)
    Q_PROPERTY(bool oneClickHandleVisible READ OneClickHandleVisible NOTIFY OneClickVisibilityChanged FINAL)
    Q_PROPERTY(bool hasMarginBanner READ HasMarginBanner NOTIFY MarginBannerStateChanged FINAL)
    Q_PROPERTY(bool marginBannerSingle READ MarginBannerSingle NOTIFY MarginBannerStateChanged FINAL)
    Q_PROPERTY(bool marginBannerGrid READ MarginBannerGrid NOTIFY MarginBannerStateChanged FINAL)
    Q_PROPERTY(bool sessionsChipLit READ SessionsChipLit NOTIFY SessionsChipLitChanged FINAL)
    Q_PROPERTY(bool emaChipLit READ EmaChipLit NOTIFY EmaChipLitChanged FINAL)
    Q_PROPERTY(QString actionResultShown READ ActionResultShown NOTIFY ActionResultChanged FINAL)
    Q_PROPERTY(QString actionResultDetail READ ActionResultDetail NOTIFY ActionDetailChanged FINAL)
    Q_PROPERTY(bool actionResultHasDetail READ ActionResultHasDetail NOTIFY ActionDetailChanged FINAL)
    Q_PROPERTY(QVariant actionResultTip READ ActionResultTipValue NOTIFY ActionDetailChanged FINAL)
    Q_PROPERTY(bool actionResultDismissable READ ActionResultDismissable NOTIFY ActionDetailChanged FINAL)
    Q_PROPERTY(QString actionResultTone READ ActionResultTone NOTIFY ActionResultToneChanged FINAL)
    Q_PROPERTY(bool actionHasFolder READ ActionHasFolder NOTIFY ActionHasFolderChanged FINAL)
public:
    // Needs a ticket that lives longer than the panel, since the reference is used by Ticket() for
    // the panel's whole life.
    explicit ChartPanelViewModel(IOneClickTicket& ticket, QObject* parent = nullptr);
    ~ChartPanelViewModel() override;

    // The order ticket the one-click strip reads and edits.
    IOneClickTicket* Ticket() const { return &_ticket; }
    // The ADD INDICATOR catalogue's rows, filled by the chart's coordinator.
    ObjectList<StudyToggleViewModel>& Studies() { return *_studies; }
    // The same list as Studies(), seen through its base type for the QML property. The panel keeps
    // ownership.
    ObjectListModel* StudiesModel() { return _studies.get(); }
    // The grid's four cells, indices 0 to 3.
    ChartGridCellViewModel& GridCell(int index) { return *_gridCells.at(size_t(index)); }
    QList<ChartGridCellViewModel*> GridCells() const;
    // Backs the CONSTANT gridCells property: the set of cells is fixed at construction, though
    // what they show changes.
    QList<QObject*> GridCellObjects() const;

    QString PanelNumber() const { return _panelNumber; }
    void SetPanelNumber(const QString& v);
    QString PanelCode() const { return _panelCode; }
    void SetPanelCode(const QString& v);
    bool IsLive() const override { return _isLive; }
    // Not part of the surface: code holding a ChartPanelSurface can read the live flag but cannot
    // change it.
    void SetIsLive(bool v);
    QString ChartTf() const { return _chartTf; }
    void SetChartTf(const QString& v);
    QString ChartLast() const { return _chartLast; }
    // Also the legend's close when no bar is under the pointer.
    void SetChartLast(const QString& v);
    QString ChartChg() const { return _chartChg; }
    // An empty text hides the figure through hasChartChg. This is not the change the legend shows;
    // that one is the candle change.
    void SetChartChg(const QString& v);
    bool ChartChgUp() const { return _chartChgUp; }
    void SetChartChgUp(bool v);
    QString ChartOpen() const { return _chartOpen; }
    void SetChartOpen(const QString& v);
    QString ChartHigh() const { return _chartHigh; }
    void SetChartHigh(const QString& v);
    QString ChartLow() const { return _chartLow; }
    void SetChartLow(const QString& v);
    QString ChartVol() const { return _chartVol; }
    void SetChartVol(const QString& v);
    QString ChartSub() const { return _chartSub; }
    // Stores the full sub-title. What the header displays is ChartSubShown, which may be shorter.
    void SetChartSub(const QString& v) override;
    bool NarrowTitle() const { return _narrowTitle; }
    // Changes how the sub-title is read, not the stored text, so the full title returns when the
    // flag is cleared.
    void SetNarrowTitle(bool v);
    QString LastKnown() const { return _lastKnown; }
    // The text doubles as the flag: a non-empty one makes isLastKnown true, an empty one makes it
    // false.
    void SetLastKnown(const QString& v);
    QString HoverTime() const { return _hoverTime; }
    // Turns the hover on and off for the whole legend. Outside SetHoverBar, set the other hover
    // fields first, or the legend shows what they held before.
    void SetHoverTime(const QString& v);
    QString HoverOpen() const { return _hoverOpen; }
    void SetHoverOpen(const QString& v);
    QString HoverHigh() const { return _hoverHigh; }
    void SetHoverHigh(const QString& v);
    QString HoverLow() const { return _hoverLow; }
    void SetHoverLow(const QString& v);
    QString HoverClose() const { return _hoverClose; }
    void SetHoverClose(const QString& v);
    QString HoverChange() const { return _hoverChange; }
    void SetHoverChange(const QString& v);
    QString ChartCandleChange() const { return _chartCandleChange; }
    // The legend's change for the chart itself, used while nothing is hovered. Its direction is a
    // separate flag, so set both when the sign flips.
    void SetChartCandleChange(const QString& v);
    bool HoverChangeUp() const { return _hoverChangeUp; }
    void SetHoverChangeUp(bool v);
    bool ChartCandleChangeUp() const { return _chartCandleChangeUp; }
    void SetChartCandleChangeUp(bool v);
    bool EmaChipVisible() const { return _emaChipVisible; }
    void SetEmaChipVisible(bool v);
    QString IndicatorCountText() const { return _indicatorCountText; }
    void SetIndicatorCountText(const QString& v);
    QString StudiesLabel() const { return _studiesLabel; }
    void SetStudiesLabel(const QString& v);
    bool FibChipLit() const { return _fibChipLit; }
    void SetFibChipLit(bool v);
    bool DrawChipLit() const { return _drawChipLit; }
    void SetDrawChipLit(bool v);
    QString DrawLabel() const { return _drawLabel; }
    void SetDrawLabel(const QString& v);
    QString DrawingsCount() const { return _drawingsCount; }
    // Overrides the surface's default, which drops the text; here it is kept for the header.
    void SetDrawingsCount(const QString& v) override;
    bool OneClickPanelShown() const { return _oneClickPanelShown; }
    void SetOneClickPanelShown(bool v);
    bool OneClick() const { return _oneClick; }
    // Also rewrites the one-click label when the value changes.
    void SetOneClick(bool v);
    QString OneClickLabel() const { return _oneClickLabel; }
    // A text set here directly lasts until one-click is next switched, which writes its own label.
    void SetOneClickLabel(const QString& v);
    bool IsGridMode() const { return _isGridMode; }
    // Also rewrites the layout label and moves a visible margin banner to the other layout.
    void SetIsGridMode(bool v);
    QString LayoutLabel() const { return _layoutLabel; }
    void SetLayoutLabel(const QString& v);
    QString MarginBanner() const { return _marginBanner; }
    // An empty text means no banner in either layout.
    void SetMarginBanner(const QString& v);
    bool MarginBannerStopOut() const { return _marginBannerStopOut; }
    void SetMarginBannerStopOut(bool v);
    bool CrosshairSync() const { return _crosshairSync; }
    void SetCrosshairSync(bool v);
    bool ShowSessions() const { return _showSessions; }
    void SetShowSessions(bool v);
    bool EmaOn() const { return _emaOn; }
    void SetEmaOn(bool v);
    bool ConfirmVisible() const { return _confirmVisible; }
    // Shows or hides the confirmation and touches nothing else. Title, detail, note, button text
    // and the don't-ask flags keep their values, so set them for the new question before showing
    // it.
    void SetConfirmVisible(bool v);
    QString ConfirmTitle() const { return _confirmTitle; }
    void SetConfirmTitle(const QString& v);
    QString ConfirmDetail() const { return _confirmDetail; }
    void SetConfirmDetail(const QString& v);
    QString ConfirmNote() const { return _confirmNote; }
    void SetConfirmNote(const QString& v);
    QString ConfirmButton() const { return _confirmButton; }
    void SetConfirmButton(const QString& v);
    bool ConfirmOffersDontAsk() const { return _confirmOffersDontAsk; }
    void SetConfirmOffersDontAsk(bool v);
    bool ConfirmDontAsk() const { return _confirmDontAsk; }
    // Independent of ConfirmOffersDontAsk: withdrawing the offer does not clear a tick made
    // earlier.
    void SetConfirmDontAsk(bool v);
    QString ActionResult() const { return _actionResult; }
    // Writing a different text clears the explanation, its open state and the folder. Prefer the
    // overload with the flag when reporting an outcome, because this one leaves the old flag in
    // force.
    void SetActionResult(const QString& v);
    bool ActionResultOk() const { return _actionResultOk; }
    // Affects the tone alone: the shown text and its explanation do not depend on it.
    void SetActionResultOk(bool v);
    QString ActionResultWhy() const { return _actionResultWhy; }
    // Set it after the result text, since a new text wipes it. It takes precedence over the full
    // result as the detail.
    void SetActionResultWhy(const QString& v);
    bool ActionWhyOpen() const { return _actionWhyOpen; }
    void SetActionWhyOpen(bool v);
    QString ActionFolder() const { return _actionFolder; }
    // Comes after the result text for the same reason. An empty folder means the toast has no
    // link.
    void SetActionFolder(const QString& v);

    bool HasChartChg() const { return !_chartChg.isEmpty(); }
    bool HasChartVol() const { return !_chartVol.isEmpty(); }
    // The sub-title's first part when the title is narrow, else the whole text.
    QString ChartSubShown() const;
    bool IsLastKnown() const { return !_lastKnown.isEmpty(); }
    // The time alone marks a hover; a bar handed over with an empty time would count as none,
    // whatever its prices.
    bool HasHover() const { return !_hoverTime.isEmpty(); }
    QString ShownOpen() const { return HasHover() ? _hoverOpen : _chartOpen; }
    QString ShownHigh() const { return HasHover() ? _hoverHigh : _chartHigh; }
    QString ShownLow() const { return HasHover() ? _hoverLow : _chartLow; }
    // Falls back to the last price, unlike open, high and low, which have chart fields of the same
    // name.
    QString ShownClose() const { return HasHover() ? _hoverClose : _chartLast; }
    // Falls back to the current candle's change, not to chartChg of the header.
    QString ShownChange() const { return HasHover() ? _hoverChange : _chartCandleChange; }
    bool ShownChangeUp() const { return HasHover() ? _hoverChangeUp : _chartCandleChangeUp; }
    // Judged by the open that would be shown. Without a hover and with no chart open yet the
    // legend is hidden; a hovered bar with an open brings it up.
    bool HasLegend() const { return !ShownOpen().isEmpty(); }
    bool OneClickPanelVisible() const { return _oneClickPanelShown; }
    // The exact opposite of the panel's visibility: one of the two is always shown, so a hidden
    // panel can be opened again.
    bool OneClickHandleVisible() const { return !_oneClickPanelShown; }
    bool HasMarginBanner() const { return !_marginBanner.isEmpty(); }
    // With a banner, this or the grid variant is true, never both; without one, both are false.
    bool MarginBannerSingle() const { return HasMarginBanner() && !_isGridMode; }
    bool MarginBannerGrid() const { return HasMarginBanner() && _isGridMode; }
    // Needs live data and the switch. Going offline darkens the chip but keeps the user's setting
    // for when the panel is live again.
    bool SessionsChipLit() const { return _isLive && _showSessions; }
    bool EmaChipLit() const { return _emaOn; }
    // The first line of the result, cut at a word to fit the toast.
    QString ActionResultShown() const;
    // The explanation behind "why?": the given one, else the whole result when the toast had to cut it.
    QString ActionResultDetail() const;
    // Computes the detail anew, so it cannot disagree with what the "why?" text would show.
    bool ActionResultHasDetail() const { return !ActionResultDetail().isEmpty(); }
    // The toast's tool tip: the detail, or none.
    std::optional<QString> ActionResultTip() const;
    // The optional above in a form QML can bind to; no tip arrives there as undefined.
    QVariant ActionResultTipValue() const;
    // False for an empty result and while an order is being sent, true otherwise.
    bool ActionResultDismissable() const;
    // Colour key of the toast's border: "up", "warn", "amber" or "down".
    QString ActionResultTone() const;
    bool ActionHasFolder() const { return !_actionFolder.isEmpty(); }

    // The bar under the pointer, or none when the pointer left the bars.
    void SetHoverBar(const std::optional<charting::HoverBar>& bar);
    // Derives banner text and stop-out flag from one zone, so the two stay in step. The int
    // overload below casts its number to the enum and ends here.
    void SetMarginZone(trading::MarginZone zone);
    // A trade action's outcome: the flag first, then the text, then the folder its link opens.
    void SetActionResult(const QString& text, bool ok, const QString& folder = {});
    // Empties the result together with its explanation and folder, then puts the flag back to its
    // initial ok.
    Q_INVOKABLE void dismissActionResult();

    // For changes that touch close, change, direction or the legend's visibility. Held back while
    // a FigureBatch is open.
    void RaiseLegend();
    // For changes to the hover state or to open, high and low. It includes RaiseLegend, so calling
    // both is not needed.
    void RaiseShown();
    // While one lives, the legend's and the shown figures' notifications wait and go out once at its end: a header
    // refresh that moves several figures of a tick notifies the views once.
    class FigureBatch {
    public:
        // Batches count, so they may nest. Copying is disabled because a copy would lower the
        // count a second time without having raised it.
        explicit FigureBatch(ChartPanelViewModel& vm) : _vm(vm) { ++_vm._batchDepth; }
        // Sends the held signals when the scope ends, early returns included, so connected slots
        // run inside this destructor. Keep the batch's scope down to the figure updates.
        ~FigureBatch() { _vm.EndFigureBatch(); }
        FigureBatch(const FigureBatch&) = delete;
        FigureBatch& operator=(const FigureBatch&) = delete;
    private:
        // Borrowed: the panel must still exist when the batch ends.
        ChartPanelViewModel& _vm;
    };
    // For changes of the banner text or of the layout, the two inputs of the three banner flags.
    void NotifyMarginBanner();
    // For changes of the result text or its explanation, which decide detail, tip and dismissable.
    void RaiseActionDetail();

    // The window's model reads and writes the panel through these.
    void SetMarginZone(int zone) override { SetMarginZone(static_cast<trading::MarginZone>(zone)); }

signals:
    void PanelNumberChanged();
    void PanelCodeChanged();
    void IsLiveChanged();
    void ChartTfChanged();
    void ChartLastChanged();
    void ChartChgChanged();
    void ChartChgUpChanged();
    void ChartOpenChanged();
    void ChartHighChanged();
    void ChartLowChanged();
    void ChartVolChanged();
    void ChartSubChanged();
    void NarrowTitleChanged();
    void LastKnownChanged();
    // Goes out at once even inside a batch, as do the other fields' own signals. Batching holds
    // back just the two legend signals.
    void HoverTimeChanged();
    void HoverOpenChanged();
    void HoverHighChanged();
    void HoverLowChanged();
    void HoverCloseChanged();
    void HoverChangeChanged();
    void ChartCandleChangeChanged();
    void HoverChangeUpChanged();
    void ChartCandleChangeUpChanged();
    void EmaChipVisibleChanged();
    void IndicatorCountTextChanged();
    void StudiesLabelChanged();
    void FibChipLitChanged();
    void DrawChipLitChanged();
    void DrawLabelChanged();
    void DrawingsCountChanged();
    void OneClickPanelShownChanged();
    void OneClickChanged();
    void OneClickLabelChanged();
    void IsGridModeChanged();
    void LayoutLabelChanged();
    void MarginBannerChanged();
    void MarginBannerStopOutChanged();
    void CrosshairSyncChanged();
    void ShowSessionsChanged();
    void EmaOnChanged();
    void ConfirmVisibleChanged();
    void ConfirmTitleChanged();
    void ConfirmDetailChanged();
    void ConfirmNoteChanged();
    void ConfirmButtonChanged();
    void ConfirmOffersDontAskChanged();
    void ConfirmDontAskChanged();
    void ActionResultChanged();
    void ActionResultOkChanged();
    void ActionResultWhyChanged();
    void ActionWhyOpenChanged();
    void ActionFolderChanged();
    void HasChartChgChanged();
    void HasChartVolChanged();
    void ChartSubShownChanged();
    void IsLastKnownChanged();
    // Covers hasHover and the shown open, high and low. A batch that sets open, high and low sends
    // it once instead of three times.
    void ShownChanged();
    // Covers the shown close, change and direction, and hasLegend. Apart from ShownChanged because
    // a tick that moves just the close need not refresh the other figures.
    void LegendChanged();
    void OneClickVisibilityChanged();
    void MarginBannerStateChanged();
    void SessionsChipLitChanged();
    void EmaChipLitChanged();
    void ActionDetailChanged();
    void ActionResultToneChanged();
    void ActionHasFolderChanged();

private:
    // Called by FigureBatch's destructor, which may reach it as a nested class. It must match one
    // earlier increment of the depth.
    void EndFigureBatch();
    // A reference, so Ticket() can hand out a non-const pointer from a const method and never
    // returns null.
    IOneClickTicket& _ticket;
    std::unique_ptr<ObjectList<StudyToggleViewModel>> _studies;
    // GridCell() reads this through at(), so an index outside 0 to 3 throws std::out_of_range; -1
    // does too, since the cast to size_t makes it huge.
    std::array<std::unique_ptr<ChartGridCellViewModel>, 4> _gridCells;
    QString _panelNumber = QStringLiteral("2)");
    QString _panelCode = QStringLiteral("GP");
    bool _isLive = false;
    QString _chartTf = QStringLiteral("H1");
    QString _chartLast;
    QString _chartChg;
    bool _chartChgUp = false;
    QString _chartOpen;
    QString _chartHigh;
    QString _chartLow;
    QString _chartVol;
    QString _chartSub;
    bool _narrowTitle = false;
    QString _lastKnown;
    // Empty means no hover, whatever the hover fields below hold.
    QString _hoverTime;
    QString _hoverOpen;
    QString _hoverHigh;
    QString _hoverLow;
    QString _hoverClose;
    QString _hoverChange;
    QString _chartCandleChange;
    bool _hoverChangeUp = true;
    bool _chartCandleChangeUp = true;
    bool _emaChipVisible = true;
    QString _indicatorCountText;
    QString _studiesLabel = QStringLiteral("STUDIES");
    bool _fibChipLit = false;
    bool _drawChipLit = false;
    QString _drawLabel = QStringLiteral("DRAW");
    QString _drawingsCount;
    bool _oneClickPanelShown = true;
    bool _oneClick = false;
    // Has to equal what SetOneClick(false) would write: that call returns early on a fresh panel
    // and would not correct it.
    QString _oneClickLabel = QStringLiteral("1-CLICK \u00B7 OFF");
    bool _isGridMode = false;
    // Must match the single layout's label in SetIsGridMode for the same reason.
    QString _layoutLabel = QStringLiteral("LAYOUT \u00B7 SINGLE");
    QString _marginBanner;
    bool _marginBannerStopOut = false;
    bool _crosshairSync = true;
    int _batchDepth = 0;   // open FigureBatches
    // Set when a legend signal was asked for during a batch, cleared when the outermost batch
    // ends. The flag below does the same for the shown figures.
    bool _legendHeld = false;
    bool _shownHeld = false;
    bool _showSessions = true;
    bool _emaOn = false;
    bool _confirmVisible = false;
    QString _confirmTitle;
    QString _confirmDetail;
    QString _confirmNote;
    QString _confirmButton = QStringLiteral("CONFIRM");
    bool _confirmOffersDontAsk = false;
    bool _confirmDontAsk = false;
    QString _actionResult;
    // Starts as ok, the state dismissActionResult() returns to, so an empty result has the "up"
    // tone rather than a failure's.
    bool _actionResultOk = true;
    QString _actionResultWhy;
    bool _actionWhyOpen = false;
    QString _actionFolder;
};

}  // namespace ondel::app
