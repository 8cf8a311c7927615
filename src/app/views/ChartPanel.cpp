/*
 * Bridges the panel's markup and its C++ model: handlers called from the markup either emit a
 * request signal or change the view model or the strip's ticket directly. The model, its ticket
 * and the charts are held through QPointer, so the panel does not own them and they read as null
 * once destroyed; code here tests them before use. The sell and buy flags are cached:
 * RefreshStripEnabled recomputes them when the model changes or the ticket emits GatesChanged, and
 * PressSide relies on the cached values. Legend tiers, tags, captions and strip rules are worked
 * out by ChartPanelLayout.
 */
#include "app/views/ChartPanel.h"

#include "app/viewmodels/StudyToggleViewModel.h"
#include "app/views/ChartPanelLayout.h"
#include "shared_ui/MenuHost.h"

#include <QDesktopServices>
#include <QQmlEngine>
#include <QDir>
#include <QUrl>

namespace ondel::app {

namespace {

// Items a repeater made are not the panel's QObject children: search the item tree.
QQuickItem* PanelItemNamed(QQuickItem* item, const QString& name) {
    // Depth first, testing the item before its children, so the first match in child order wins
    // when a name occurs twice.
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = PanelItemNamed(child, name))
            return found;
    return nullptr;
}

}  // namespace

ChartPanel::ChartPanel(QQuickItem* parent)
    : QQuickItem(parent), _chartTypeText(ChartPanelLayout::ChartStyleCaption(QStringLiteral("candles"))) {}

ChartPanel::~ChartPanel() = default;

void ChartPanel::SetVm(ChartPanelViewModel* vm) {
    if (_vm == vm)
        return;
    _vm = vm;
    // The strip listens to the new model's ticket only.
    disconnect(_ticketWatch);
    _stripTicket = vm ? vm->Ticket() : nullptr;
    if (_stripTicket)
        _ticketWatch = connect(_stripTicket, &IOneClickTicket::GatesChanged, this, &ChartPanel::RefreshStripEnabled);
    // The flags are brought up to date before VmChanged, so bindings that react to the new model
    // already read its strip state. With no ticket both sides turn off.
    RefreshStripEnabled();
    emit VmChanged();
}

void ChartPanel::SetMainChart(chartui::ChartControlItem* chart) {
    if (_mainChart == chart)
        return;
    disconnect(_visualWatch);
    _mainChart = chart;
    // The legend shows while the chart's settings have the OHLC bar on; the chart-type menu checks its style.
    if (chart)
        _visualWatch = connect(&chart->Control().Model(), &charting::ChartModel::VisualChanged, this, &ChartPanel::VisualChanged);
    emit MainChartChanged();
    // ShowOhlcBar and ChartStyle read through the current chart, so replacing the chart can change
    // both without the new chart's model signalling anything.
    emit VisualChanged();
}

void ChartPanel::SetCorrChartItem(chartui::ChartControlItem* chart) {
    if (_corrChart == chart)
        return;
    _corrChart = chart;
    // The corrChartItem property names MainChartChanged as its notifier, so this one signal serves
    // both chart properties.
    emit MainChartChanged();
}

QList<QQuickItem*> ChartPanel::Cells() const {
    QList<QQuickItem*> cells;
    // The list has four entries whatever is found: a missing cell leaves a null at its index, so
    // positions still match grid indexes and callers must test each entry.
    for (int i = 0; i < 4; ++i)
        cells << PanelItemNamed(const_cast<ChartPanel*>(this), QStringLiteral("Cell%1").arg(i));
    return cells;
}

ChartGridCellViewModel* ChartPanel::cellVm(int index) const {
    if (!_vm || index < 0 || index > 3)
        return nullptr;
    // The panel's model owns its cells: a cell handed to QML must never be collected by it.
    ChartGridCellViewModel* cell = &_vm->GridCell(index);
    QQmlEngine::setObjectOwnership(cell, QQmlEngine::CppOwnership);
    return cell;
}

bool ChartPanel::ShowOhlcBar() const { return !_mainChart || _mainChart->Control().Model().Visual().ShowOhlcBar; }

QString ChartPanel::ChartStyle() const {
    return _mainChart ? _mainChart->Control().Model().Visual().ChartStyle : QStringLiteral("candles");
}

void ChartPanel::SetCompactTitleBelow(double v) {
    if (_compactTitleBelow == v)
        return;
    _compactTitleBelow = v;
    // The title's narrow state depends on this threshold as well as on the width, so it is worked
    // out again at the present width instead of waiting for a resize.
    onPanelWidth(width());
    emit CompactTitleBelowChanged();
}

void ChartPanel::ShowChartStyle(const QString& style) {
    const QString text = ChartPanelLayout::ChartStyleCaption(style);
    if (std::exchange(_chartTypeText, text) != text)
        emit ChartTypeTextChanged();
}

void ChartPanel::SetCorrelated(bool on, const QString& title) {
    if (_correlated == on && _corrTitle == title)
        return;
    _correlated = on;
    _corrTitle = title;
    emit CorrelatedChanged();
}

void ChartPanel::ShowCorrSymbolMenu(const QStringList& choices, const QString& current, QQuickItem* anchor) {
    _corrChoices = choices;
    _corrSymbol = current;
    // The rows and the ticked symbol are published before the menu is requested, so it opens on
    // current data. An empty list or a missing anchor still updates the properties but opens
    // nothing.
    emit CorrChoicesChanged();
    if (anchor && !choices.isEmpty())
        emit corrMenuRequested(anchor);
}

void ChartPanel::SetChromeOnBackground(std::optional<bool> dark) {
    // No value gives 0, true gives 1 and false gives 2, the numbering the chromeVariant property
    // promises to the markup.
    const int variant = !dark ? 0 : *dark ? 1 : 2;
    if (std::exchange(_chromeVariant, variant) != variant)
        emit ChromeVariantChanged();
}

void ChartPanel::onTimeframePressed(const QString& tag) { emit TimeframeRequested(tag); }

void ChartPanel::onChartStyleChosen(const QString& key) { emit ChartStyleRequested(key); }

void ChartPanel::onLayoutPressed() {
    if (_vm)
        emit LayoutRequested(!_vm->IsGridMode());
}

void ChartPanel::onLayoutItemPressed(const QString& tag) { emit LayoutRequested(tag == u"grid"); }

void ChartPanel::onToolPressed(const QString& tag) {
    ui::MenuHost::Instance().close();
    // The two reserved tags are handled before the drawing tools. Any other tag goes through
    // ToolOfTag, and one it does not know emits nothing.
    if (tag == u"__clear") {
        emit ClearDrawingsRequested();
        return;
    }
    if (tag == u"__settings") {
        emit ChartSettingsRequested();
        return;
    }
    if (const auto kind = ChartPanelLayout::ToolOfTag(tag))
        emit ToolRequested(*kind);
}

void ChartPanel::onEmaPressed() {
    if (_vm && _vm->IsLive())
        _vm->SetEmaOn(!_vm->EmaOn());
}

void ChartPanel::onSessionsPressed() {
    if (_vm && _vm->IsLive())
        _vm->SetShowSessions(!_vm->ShowSessions());
}

void ChartPanel::onIndicatorSearch(const QString& text) {
    if (!_vm)
        return;
    // Trimming makes a query of blanks count as no query: filtering is switched off, though
    // Matches still decides which rows show.
    const QString query = text.trimmed();
    for (const auto& row : _vm->Studies().Items()) {
        row->SetFiltering(!query.isEmpty());
        row->SetShown(row->Matches(query));
    }
}

void ChartPanel::onAddIndicatorPressed(QObject* row) {
    // The markup hands over a plain QObject; null or an object of another type casts to null and
    // the press is ignored, leaving the menu open.
    auto* study = qobject_cast<StudyToggleViewModel*>(row);
    if (!study)
        return;
    ui::MenuHost::Instance().close();
    study->RequestAdd();
}

void ChartPanel::onActionDismiss() {
    if (_vm)
        _vm->dismissActionResult();
}

void ChartPanel::onActionWhy() {
    if (_vm)
        _vm->SetActionWhyOpen(!_vm->ActionWhyOpen());
}

void ChartPanel::onActionFolder() {
    // The system's own file browser, never a shell: the folder is only ever a path.
    if (_vm && !_vm->ActionFolder().isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(_vm->ActionFolder())));
}

void ChartPanel::onPanelWidth(double width) {
    // The bound is inclusive: at 680 the volume shows, at 679 it does not. The title test below is
    // strict, so the default threshold of 0 never makes it narrow at a width of zero or more.
    const bool vol = width >= HdrVolMinWidth;
    if (std::exchange(_hdrVolShown, vol) != vol)
        emit HdrVolShownChanged();
    if (_vm)
        _vm->SetNarrowTitle(width < _compactTitleBelow);
}

void ChartPanel::onCorrPick(QQuickItem* anchor) { emit CorrSymbolPickRequested(anchor); }

void ChartPanel::onCorrClose() { emit CorrCloseRequested(); }

void ChartPanel::onOneClickLotEnter(const QString& text) {
    if (!_stripTicket)
        return;
    // The typed text must be set first, so that EnsureVolume works on the new entry and not on the
    // previous one.
    _stripTicket->SetVolume(text);
    _stripTicket->EnsureVolume();
}

void ChartPanel::onOneClickLotBlur() {
    if (_stripTicket)
        _stripTicket->EnsureVolume();
}

void ChartPanel::setOneClickChrome(double width, double bottom) {
    if (_chromeWidth == width && _chromeBottom == bottom)
        return;
    _chromeWidth = width;
    _chromeBottom = bottom;
    emit OneClickChromeChanged();
}

void ChartPanel::fitLegend(double available, double need0, double need1, double need2, bool reset) {
    const double needs[] = {need0, need1, need2};
    // Without reset the search starts at the current tier, so the legend can only tighten. With
    // needs of 300, 240 and 200 and room for 220 it moves from tier 0 to 2; if the room then grows
    // to 400 it stays at 2 until a call with reset starts again from 0.
    const int tier = ChartPanelLayout::LegendTier(available, [&](int t) { return needs[std::min(t, 2)]; },
                                                  reset ? 0 : _legendTier);
    if (std::exchange(_legendTier, tier) != tier)
        emit LegendTierChanged();
}

void ChartPanel::RefreshStripEnabled() {
    bool sell = false, buy = false;
    if (_stripTicket) {
        const auto& t = *_stripTicket;
        sell = ChartPanelLayout::StripSideEnabled(t.OneClickCanSell(), t.CanOpen(), t.QuoteStale(), t.OneClickNotice());
        buy = ChartPanelLayout::StripSideEnabled(t.OneClickCanBuy(), t.CanOpen(), t.QuoteStale(), t.OneClickNotice());
    }
    // Both flags are compared and stored together, so a change to both sides sends one signal.
    if (sell == _sellEnabled && buy == _buyEnabled)
        return;
    _sellEnabled = sell;
    _buyEnabled = buy;
    emit StripEnabledChanged();
}

void ChartPanel::PressSide(bool buy) {
    if (!_stripTicket)
        return;
    const bool can = buy ? _stripTicket->OneClickCanBuy() : _stripTicket->OneClickCanSell();
    const QString notice = _stripTicket->OneClickNotice();
    // A disabled side takes no press, whatever reached it.
    if (!(buy ? _buyEnabled : _sellEnabled))
        return;
    // A side refused only for margin stays enabled so that its press can land here: the notice
    // goes out through OneClickRefused and no order request is emitted.
    if (ChartPanelLayout::RefusedOnStrip(can, notice)) {
        emit OneClickRefused(notice);
        return;
    }
    emit OneClickRequested(buy ? QStringLiteral("BUY") : QStringLiteral("SELL"));
}

}  // namespace ondel::app
