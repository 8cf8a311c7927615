/*
 * Stores the chart panel's display state and tells the view which derived values moved with it. A
 * setter ignores an equal value, stores a new one, raises the signals of whatever is computed from
 * it and then its own signal. The legend's figures go through two raise helpers, which either emit
 * at once or, while a figure batch is open, set a flag that the end of the outermost batch turns
 * into one emit. The composite updates for the hovered bar, the margin zone and an action's result
 * are sequences of these setters, and their order matters because views can react between two
 * steps.
 */
#include "app/viewmodels/ChartPanelViewModel.h"

#include "shared/trading/positions/ResultLine.h"

#include <utility>

namespace ondel::app {

namespace {

// Space, middle dot, space. ChartSubShown cuts the sub-title at its first occurrence, so
// sub-titles must be joined with exactly this text for the narrow form to work.
const QString PanelSubSeparator = QStringLiteral(" \u00B7 ");

}  // namespace

// Keeps a reference to the ticket without owning it, so the ticket has to outlive the panel. The
// studies list starts as an empty list object, which lets its property be CONSTANT while rows are
// added later.
ChartPanelViewModel::ChartPanelViewModel(IOneClickTicket& ticket, QObject* parent)
    : QObject(parent), _ticket(ticket), _studies(std::make_unique<ObjectList<StudyToggleViewModel>>()) {
    // The cells are created once and get no QObject parent: the unique_ptrs are their owners, and
    // a parent would be a second one. Their indices match their array positions.
    for (int i = 0; i < 4; ++i)
        _gridCells[size_t(i)] = std::make_unique<ChartGridCellViewModel>(i);
}

ChartPanelViewModel::~ChartPanelViewModel() = default;

// The pointers are borrowed from the array and stay valid as long as the panel lives.
QList<ChartGridCellViewModel*> ChartPanelViewModel::GridCells() const {
    QList<ChartGridCellViewModel*> cells;
    for (const auto& cell : _gridCells)
        cells << cell.get();
    return cells;
}

// The same cells in the same order as GridCells(), typed as QObject* to fit the QML property's
// list type.
QList<QObject*> ChartPanelViewModel::GridCellObjects() const {
    QList<QObject*> cells;
    for (const auto& cell : _gridCells)
        cells << cell.get();
    return cells;
}

void ChartPanelViewModel::SetPanelNumber(const QString& v) {
    if (_panelNumber == v)
        return;
    _panelNumber = v;
    emit PanelNumberChanged();
}

void ChartPanelViewModel::SetPanelCode(const QString& v) {
    if (_panelCode == v)
        return;
    _panelCode = v;
    emit PanelCodeChanged();
}

// The sessions chip is lit from this flag together with the sessions switch, so it has to be
// announced here as well as in SetShowSessions.
void ChartPanelViewModel::SetIsLive(bool v) {
    if (_isLive == v)
        return;
    _isLive = v;
    emit SessionsChipLitChanged();
    emit EmaChipLitChanged();
    emit OneClickVisibilityChanged();
    emit IsLiveChanged();
}

void ChartPanelViewModel::SetChartTf(const QString& v) {
    if (_chartTf == v)
        return;
    _chartTf = v;
    emit ChartTfChanged();
}

void ChartPanelViewModel::SetChartLast(const QString& v) {
    if (_chartLast == v)
        return;
    _chartLast = v;
    // The last price doubles as the legend's close while no bar is hovered. Close is notified by
    // LegendChanged, so the wider RaiseShown is not needed.
    RaiseLegend();
    emit ChartLastChanged();
}

void ChartPanelViewModel::SetChartChg(const QString& v) {
    if (_chartChg == v)
        return;
    _chartChg = v;
    emit HasChartChgChanged();
    emit ChartChgChanged();
}

void ChartPanelViewModel::SetChartChgUp(bool v) {
    if (_chartChgUp == v)
        return;
    _chartChgUp = v;
    emit ChartChgUpChanged();
}

void ChartPanelViewModel::SetChartOpen(const QString& v) {
    if (_chartOpen == v)
        return;
    _chartOpen = v;
    // The open feeds shownOpen and, by being empty or not, hasLegend. RaiseShown covers both,
    // since it raises the legend signal too.
    RaiseShown();
    emit ChartOpenChanged();
}

void ChartPanelViewModel::SetChartHigh(const QString& v) {
    if (_chartHigh == v)
        return;
    _chartHigh = v;
    RaiseShown();
    emit ChartHighChanged();
}

void ChartPanelViewModel::SetChartLow(const QString& v) {
    if (_chartLow == v)
        return;
    _chartLow = v;
    RaiseShown();
    emit ChartLowChanged();
}

void ChartPanelViewModel::SetChartVol(const QString& v) {
    if (_chartVol == v)
        return;
    _chartVol = v;
    emit HasChartVolChanged();
    emit ChartVolChanged();
}

void ChartPanelViewModel::SetChartSub(const QString& v) {
    if (_chartSub == v)
        return;
    _chartSub = v;
    emit ChartSubShownChanged();
    emit ChartSubChanged();
}

void ChartPanelViewModel::SetNarrowTitle(bool v) {
    if (_narrowTitle == v)
        return;
    _narrowTitle = v;
    // Both this flag and the sub-title text decide what ChartSubShown returns, so both setters
    // raise its signal.
    emit ChartSubShownChanged();
    emit NarrowTitleChanged();
}

void ChartPanelViewModel::SetLastKnown(const QString& v) {
    if (_lastKnown == v)
        return;
    _lastKnown = v;
    emit IsLastKnownChanged();
    emit LastKnownChanged();
}

void ChartPanelViewModel::SetHoverTime(const QString& v) {
    if (_hoverTime == v)
        return;
    _hoverTime = v;
    // The hover time switches the whole legend between the hovered bar and the chart's own
    // figures. A change from empty to set, or back, therefore moves the shown values even when
    // none of their fields changed.
    RaiseShown();
    emit HoverTimeChanged();
}

void ChartPanelViewModel::SetHoverOpen(const QString& v) {
    if (_hoverOpen == v)
        return;
    _hoverOpen = v;
    RaiseShown();
    emit HoverOpenChanged();
}

void ChartPanelViewModel::SetHoverHigh(const QString& v) {
    if (_hoverHigh == v)
        return;
    _hoverHigh = v;
    RaiseShown();
    emit HoverHighChanged();
}

void ChartPanelViewModel::SetHoverLow(const QString& v) {
    if (_hoverLow == v)
        return;
    _hoverLow = v;
    RaiseShown();
    emit HoverLowChanged();
}

void ChartPanelViewModel::SetHoverClose(const QString& v) {
    if (_hoverClose == v)
        return;
    _hoverClose = v;
    RaiseLegend();
    emit HoverCloseChanged();
}

void ChartPanelViewModel::SetHoverChange(const QString& v) {
    if (_hoverChange == v)
        return;
    _hoverChange = v;
    RaiseLegend();
    emit HoverChangeChanged();
}

void ChartPanelViewModel::SetChartCandleChange(const QString& v) {
    if (_chartCandleChange == v)
        return;
    _chartCandleChange = v;
    RaiseLegend();
    emit ChartCandleChangeChanged();
}

void ChartPanelViewModel::SetHoverChangeUp(bool v) {
    if (_hoverChangeUp == v)
        return;
    _hoverChangeUp = v;
    RaiseLegend();
    emit HoverChangeUpChanged();
}

void ChartPanelViewModel::SetChartCandleChangeUp(bool v) {
    if (_chartCandleChangeUp == v)
        return;
    _chartCandleChangeUp = v;
    RaiseLegend();
    emit ChartCandleChangeUpChanged();
}

void ChartPanelViewModel::SetEmaChipVisible(bool v) {
    if (_emaChipVisible == v)
        return;
    _emaChipVisible = v;
    emit EmaChipVisibleChanged();
}

void ChartPanelViewModel::SetIndicatorCountText(const QString& v) {
    if (_indicatorCountText == v)
        return;
    _indicatorCountText = v;
    emit IndicatorCountTextChanged();
}

void ChartPanelViewModel::SetStudiesLabel(const QString& v) {
    if (_studiesLabel == v)
        return;
    _studiesLabel = v;
    emit StudiesLabelChanged();
}

void ChartPanelViewModel::SetFibChipLit(bool v) {
    if (_fibChipLit == v)
        return;
    _fibChipLit = v;
    emit FibChipLitChanged();
}

void ChartPanelViewModel::SetDrawChipLit(bool v) {
    if (_drawChipLit == v)
        return;
    _drawChipLit = v;
    emit DrawChipLitChanged();
}

void ChartPanelViewModel::SetDrawLabel(const QString& v) {
    if (_drawLabel == v)
        return;
    _drawLabel = v;
    emit DrawLabelChanged();
}

void ChartPanelViewModel::SetDrawingsCount(const QString& v) {
    if (_drawingsCount == v)
        return;
    _drawingsCount = v;
    emit DrawingsCountChanged();
}

void ChartPanelViewModel::SetOneClickPanelShown(bool v) {
    if (_oneClickPanelShown == v)
        return;
    _oneClickPanelShown = v;
    // Panel and handle are opposites of this one flag and share a signal, so a view swaps them
    // together.
    emit OneClickVisibilityChanged();
    emit OneClickPanelShownChanged();
}

void ChartPanelViewModel::SetOneClick(bool v) {
    if (_oneClick == v)
        return;
    _oneClick = v;
    // The label is updated before OneClickChanged, so a handler of that signal already reads the
    // matching text.
    SetOneClickLabel(v ? QStringLiteral("1-CLICK \u00B7 ON") : QStringLiteral("1-CLICK \u00B7 OFF"));
    emit OneClickChanged();
}

void ChartPanelViewModel::SetOneClickLabel(const QString& v) {
    if (_oneClickLabel == v)
        return;
    _oneClickLabel = v;
    emit OneClickLabelChanged();
}

void ChartPanelViewModel::SetIsGridMode(bool v) {
    if (_isGridMode == v)
        return;
    _isGridMode = v;
    // Same order as for one-click: the label is right by the time IsGridModeChanged goes out.
    SetLayoutLabel(v ? QStringLiteral("LAYOUT \u00B7 2\u00D72") : QStringLiteral("LAYOUT \u00B7 SINGLE"));
    // The banner text is unchanged, but the layout decides whether the single or the grid banner
    // shows it. Without this call a visible banner would stay in the layout just left.
    NotifyMarginBanner();
    emit IsGridModeChanged();
}

void ChartPanelViewModel::SetLayoutLabel(const QString& v) {
    if (_layoutLabel == v)
        return;
    _layoutLabel = v;
    emit LayoutLabelChanged();
}

void ChartPanelViewModel::SetMarginBanner(const QString& v) {
    if (_marginBanner == v)
        return;
    _marginBanner = v;
    NotifyMarginBanner();
    emit MarginBannerChanged();
}

void ChartPanelViewModel::SetMarginBannerStopOut(bool v) {
    if (_marginBannerStopOut == v)
        return;
    _marginBannerStopOut = v;
    emit MarginBannerStopOutChanged();
}

void ChartPanelViewModel::SetCrosshairSync(bool v) {
    if (_crosshairSync == v)
        return;
    _crosshairSync = v;
    emit CrosshairSyncChanged();
}

void ChartPanelViewModel::SetShowSessions(bool v) {
    if (_showSessions == v)
        return;
    _showSessions = v;
    emit SessionsChipLitChanged();
    emit ShowSessionsChanged();
}

void ChartPanelViewModel::SetEmaOn(bool v) {
    if (_emaOn == v)
        return;
    _emaOn = v;
    emit EmaChipLitChanged();
    emit EmaOnChanged();
}

void ChartPanelViewModel::SetConfirmVisible(bool v) {
    if (_confirmVisible == v)
        return;
    _confirmVisible = v;
    emit ConfirmVisibleChanged();
}

void ChartPanelViewModel::SetConfirmTitle(const QString& v) {
    if (_confirmTitle == v)
        return;
    _confirmTitle = v;
    emit ConfirmTitleChanged();
}

void ChartPanelViewModel::SetConfirmDetail(const QString& v) {
    if (_confirmDetail == v)
        return;
    _confirmDetail = v;
    emit ConfirmDetailChanged();
}

void ChartPanelViewModel::SetConfirmNote(const QString& v) {
    if (_confirmNote == v)
        return;
    _confirmNote = v;
    emit ConfirmNoteChanged();
}

void ChartPanelViewModel::SetConfirmButton(const QString& v) {
    if (_confirmButton == v)
        return;
    _confirmButton = v;
    emit ConfirmButtonChanged();
}

void ChartPanelViewModel::SetConfirmOffersDontAsk(bool v) {
    if (_confirmOffersDontAsk == v)
        return;
    _confirmOffersDontAsk = v;
    emit ConfirmOffersDontAskChanged();
}

void ChartPanelViewModel::SetConfirmDontAsk(bool v) {
    if (_confirmDontAsk == v)
        return;
    _confirmDontAsk = v;
    emit ConfirmDontAskChanged();
}

// A new text starts a new result, so the explanation, its open state and the folder of the
// previous one are dropped. Whoever supplies those must set them after the text. Setting the same
// text again returns early and keeps them.
void ChartPanelViewModel::SetActionResult(const QString& v) {
    if (_actionResult == v)
        return;
    // Stored before the resets below, since they can emit ActionDetailChanged and its readers must
    // find the new text.
    _actionResult = v;
    SetActionResultWhy(QString());
    SetActionWhyOpen(false);
    SetActionFolder(QString());
    // The tone is partly read from the text's prefix, so it can change with the text while the ok
    // flag stays the same.
    emit ActionResultToneChanged();
    // Still needed after the resets: when the explanation was already empty, clearing it raised
    // nothing, yet the detail and the dismissable flag depend on the new text.
    RaiseActionDetail();
    emit ActionResultChanged();
}

void ChartPanelViewModel::SetActionResultOk(bool v) {
    if (_actionResultOk == v)
        return;
    _actionResultOk = v;
    RaiseActionDetail();
    emit ActionResultToneChanged();
    emit ActionResultOkChanged();
}

void ChartPanelViewModel::SetActionResultWhy(const QString& v) {
    if (_actionResultWhy == v)
        return;
    _actionResultWhy = v;
    RaiseActionDetail();
    emit ActionResultWhyChanged();
}

void ChartPanelViewModel::SetActionWhyOpen(bool v) {
    if (_actionWhyOpen == v)
        return;
    _actionWhyOpen = v;
    emit ActionWhyOpenChanged();
}

void ChartPanelViewModel::SetActionFolder(const QString& v) {
    if (_actionFolder == v)
        return;
    _actionFolder = v;
    emit ActionHasFolderChanged();
    emit ActionFolderChanged();
}

QString ChartPanelViewModel::ChartSubShown() const {
    if (_narrowTitle) {
        const qsizetype at = _chartSub.indexOf(PanelSubSeparator);
        if (at > 0)
            return _chartSub.left(at);
    }
    return _chartSub;
}

// The stored result stays whole; the shortening happens on reading, so the detail can still offer
// the complete text.
QString ChartPanelViewModel::ActionResultShown() const { return trading::ResultLine::Shorten(_actionResult, 56); }

QString ChartPanelViewModel::ActionResultDetail() const {
    // A given explanation wins, even when the result itself was cut as well.
    if (!_actionResultWhy.isEmpty())
        return _actionResultWhy;
    // The copy is needed because remove() edits in place and this method is const. Line feeds
    // inside the text survive; carriage returns and outer white space do not.
    if (trading::ResultLine::IsShortened(_actionResult))
        return QString(_actionResult).remove(u'\r').trimmed();
    return {};
}

std::optional<QString> ChartPanelViewModel::ActionResultTip() const {
    const QString detail = ActionResultDetail();
    return detail.isEmpty() ? std::nullopt : std::optional<QString>(detail);
}

// No tip becomes an invalid QVariant, which QML sees as undefined rather than as an empty string.
QVariant ChartPanelViewModel::ActionResultTipValue() const {
    const auto tip = ActionResultTip();
    return tip ? QVariant(*tip) : QVariant();
}

// An order still on its way cannot be dismissed. The comparison is with the exact text, ellipsis
// character included, so the code that sets the waiting message must use the same string.
bool ChartPanelViewModel::ActionResultDismissable() const {
    return !_actionResult.isEmpty() && _actionResult != QStringLiteral("sending\u2026");
}

// The ok flag is checked first, so a successful result is "up" whatever its text. For the rest the
// prefix decides, and a failure with neither prefix is "down". Rewording those messages elsewhere
// without changing the prefixes here would turn them into "down".
QString ChartPanelViewModel::ActionResultTone() const {
    if (_actionResultOk)
        return QStringLiteral("up");
    if (_actionResult.startsWith(QStringLiteral("Prices stale since ")))
        return QStringLiteral("warn");
    if (_actionResult.startsWith(QStringLiteral("CHECK \u00B7 ")))
        return QStringLiteral("amber");
    return QStringLiteral("down");
}

void ChartPanelViewModel::SetHoverBar(const std::optional<charting::HoverBar>& bar) {
    // The time goes last on the way in and first on the way out, so the legend never mixes a hovered bar's
    // values with the chart's.
    if (bar) {
        // While no bar was hovered, these writes stay out of sight: the legend reads the chart's
        // figures until the time is set.
        SetHoverChange(bar->Change);
        SetHoverChangeUp(bar->Up);
        SetHoverOpen(bar->Open);
        SetHoverHigh(bar->High);
        SetHoverLow(bar->Low);
        SetHoverClose(bar->Close);
        SetHoverTime(bar->Time);
        return;
    }
    // Clearing the time first puts the legend back on the chart's figures before the hover texts
    // are emptied. The direction flag keeps its last value, which is not read without a hover.
    SetHoverTime(QString());
    SetHoverChange(QString());
    SetHoverClose(QString());
    SetHoverLow(QString());
    SetHoverHigh(QString());
    SetHoverOpen(QString());
}

void ChartPanelViewModel::SetMarginZone(trading::MarginZone zone) {
    // The flag goes first, so a banner whose text changes next appears with the matching stop-out
    // state.
    SetMarginBannerStopOut(zone == trading::MarginZone::StopOut);
    SetMarginBanner(trading::MarginLevels::BannerText(zone));
}

void ChartPanelViewModel::SetActionResult(const QString& text, bool ok, const QString& folder) {
    // The flag precedes the text so that handlers of the new text find its outcome in place. The
    // folder must come last, because a changed text clears it.
    SetActionResultOk(ok);
    SetActionResult(text);
    SetActionFolder(folder);
}

void ChartPanelViewModel::dismissActionResult() {
    // The text is emptied before the flag returns to ok. The other way round, a failed result
    // would briefly take the "up" tone while still shown.
    SetActionResult(QString());
    SetActionResultOk(true);
}

void ChartPanelViewModel::RaiseLegend() {
    // Within a batch the request is only remembered; ten changes leave the same single flag as
    // one.
    if (_batchDepth > 0) {
        _legendHeld = true;
        return;
    }
    emit LegendChanged();
}

void ChartPanelViewModel::RaiseShown() {
    // The legend's signal is raised as well, because what moves the open or the hover state can
    // also change hasLegend, the close and the change.
    RaiseLegend();
    if (_batchDepth > 0) {
        _shownHeld = true;
        return;
    }
    emit ShownChanged();
}

// Inner batches just lower the count. With two nested batches the depth goes from 2 to 1 and
// nothing is sent; the outer one brings it to 0 and sends what was held.
void ChartPanelViewModel::EndFigureBatch() {
    if (--_batchDepth > 0)
        return;
    // Both flags are taken and cleared before the first emit, so a slot that opens a batch of its
    // own starts with clean flags and its requests are not lost.
    const bool legend = std::exchange(_legendHeld, false);
    const bool shown = std::exchange(_shownHeld, false);
    if (legend)
        emit LegendChanged();
    if (shown)
        emit ShownChanged();
}

void ChartPanelViewModel::NotifyMarginBanner() { emit MarginBannerStateChanged(); }

void ChartPanelViewModel::RaiseActionDetail() { emit ActionDetailChanged(); }

}  // namespace ondel::app
