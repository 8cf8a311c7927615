/*
 * Holds the dock's state for Qt property bindings and for the code that feeds it. Feeding code
 * edits the row lists through the reference accessors, then calls SyncGroups after positions
 * change or RebuildHistoryLines after history changes, since the grouped and expanded views are
 * separate lists. Simple values go through setters that ignore an equal value and raise the
 * signals of dependent properties before their own. Derived getters such as the Show family store
 * nothing, so a field they read must be changed through its setter for bindings to follow.
 */
#pragma once

#include "app/viewmodels/DockTabViewModel.h"
#include "app/viewmodels/HistoryRowViewModel.h"
#include "app/viewmodels/LogRowViewModel.h"
#include "app/viewmodels/ObjectListModel.h"
#include "app/viewmodels/OrderRowViewModel.h"
#include "app/viewmodels/PositionGroupViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "app/viewmodels/TableLayout.h"
#include "app/viewmodels/TransactionRowViewModel.h"
#include "app/viewmodels/ValueListModel.h"
#include "shared/trading/positions/FooterPart.h"

#include <QObject>
#include <QSet>
#include <QVariant>

#include <memory>
#include <optional>

namespace ondel::app {

// Everything the bottom dock shows: tabs and counts, positions flat or grouped by symbol, orders, history
// lines with expandable groups, balance and journal, the six table layouts, footers and feed state.
class DockViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ondel::app::ObjectListModel* tabs READ TabsModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* positions READ PositionsModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* groups READ GroupsModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* pending READ PendingModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* allOrders READ AllOrdersModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* history READ HistoryModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* historyLines READ HistoryLinesModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* balance READ BalanceModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ValueListModel* log READ LogModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ValueListModel* historySymbols READ HistorySymbolsModel CONSTANT FINAL)
    Q_PROPERTY(QObject* positionsLayout READ PositionsLayoutObject CONSTANT FINAL)
    Q_PROPERTY(QObject* pendingLayout READ PendingLayoutObject CONSTANT FINAL)
    Q_PROPERTY(QObject* ordersLayout READ OrdersLayoutObject CONSTANT FINAL)
    Q_PROPERTY(QObject* historyLayout READ HistoryLayoutObject CONSTANT FINAL)
    Q_PROPERTY(QObject* logLayout READ LogLayoutObject CONSTANT FINAL)
    Q_PROPERTY(QObject* balanceLayout READ BalanceLayoutObject CONSTANT FINAL)

    Q_PROPERTY(QString activeTab READ ActiveTab WRITE SetActiveTab NOTIFY ActiveTabChanged FINAL)
    Q_PROPERTY(bool connecting READ Connecting WRITE SetConnecting NOTIFY ConnectingChanged FINAL)
    Q_PROPERTY(bool closeCollapsed READ CloseCollapsed WRITE SetCloseCollapsed NOTIFY CloseCollapsedChanged FINAL)
    Q_PROPERTY(QString positionsView READ PositionsView WRITE SetPositionsView NOTIFY PositionsViewChanged FINAL)
    Q_PROPERTY(QString historySort READ HistorySort WRITE SetHistorySort NOTIFY HistorySortChanged FINAL)
    Q_PROPERTY(QString footerLeft READ FooterLeft WRITE SetFooterLeft NOTIFY FooterLeftChanged FINAL)
    Q_PROPERTY(QString historyFooter READ HistoryFooter WRITE SetHistoryFooter NOTIFY HistoryFooterChanged FINAL)
    Q_PROPERTY(QString historyNet READ HistoryNet WRITE SetHistoryNet NOTIFY HistoryNetChanged FINAL)
    Q_PROPERTY(QString historyNetValue READ HistoryNetValue WRITE SetHistoryNetValue NOTIFY HistoryNetValueChanged FINAL)
    Q_PROPERTY(bool historyNetUp READ HistoryNetUp WRITE SetHistoryNetUp NOTIFY HistoryNetUpChanged FINAL)
    Q_PROPERTY(QString historyPnlValue READ HistoryPnlValue WRITE SetHistoryPnlValue NOTIFY HistoryPnlValueChanged FINAL)
    Q_PROPERTY(bool historyPnlUp READ HistoryPnlUp WRITE SetHistoryPnlUp NOTIFY HistoryPnlUpChanged FINAL)
    Q_PROPERTY(QString historyFundsWarn READ HistoryFundsWarn WRITE SetHistoryFundsWarn NOTIFY HistoryFundsWarnChanged FINAL)
    Q_PROPERTY(QString footerSwap READ FooterSwap WRITE SetFooterSwap NOTIFY FooterSwapChanged FINAL)
    Q_PROPERTY(QString footerPnl READ FooterPnl WRITE SetFooterPnl NOTIFY FooterPnlChanged FINAL)
    Q_PROPERTY(bool pricesStale READ PricesStale WRITE SetPricesStale NOTIFY PricesStaleChanged FINAL)
    Q_PROPERTY(QString pricesStaleText READ PricesStaleText WRITE SetPricesStaleText NOTIFY PricesStaleTextChanged FINAL)
    Q_PROPERTY(QString eventsState READ EventsState WRITE SetEventsState NOTIFY EventsStateChanged FINAL)
    Q_PROPERTY(bool eventsConnected READ EventsConnected WRITE SetEventsConnected NOTIFY EventsConnectedChanged FINAL)
    Q_PROPERTY(int historyCount READ HistoryCount NOTIFY HistoryCountChanged FINAL)
    Q_PROPERTY(int balanceCount READ BalanceCount NOTIFY BalanceCountChanged FINAL)
    Q_PROPERTY(QString historyRange READ HistoryRange WRITE SetHistoryRange NOTIFY HistoryRangeChanged FINAL)
    Q_PROPERTY(QString historyFrom READ HistoryFrom WRITE SetHistoryFrom NOTIFY HistoryFromChanged FINAL)
    Q_PROPERTY(QString historyTo READ HistoryTo WRITE SetHistoryTo NOTIFY HistoryToChanged FINAL)
    Q_PROPERTY(QString historySymbol READ HistorySymbol WRITE SetHistorySymbol NOTIFY HistorySymbolChanged FINAL)
    Q_PROPERTY(QString historySummary READ HistorySummary WRITE SetHistorySummary NOTIFY HistorySummaryChanged FINAL)

    Q_PROPERTY(bool showPositions READ ShowPositions NOTIFY ShowPositionsChanged FINAL)
    Q_PROPERTY(bool showCloseButtons READ ShowCloseButtons NOTIFY ShowCloseButtonsChanged FINAL)
    Q_PROPERTY(bool showCloseMenu READ ShowCloseMenu NOTIFY ShowCloseMenuChanged FINAL)
    Q_PROPERTY(bool showPending READ ShowPending NOTIFY ShowPendingChanged FINAL)
    Q_PROPERTY(bool showOrders READ ShowOrders NOTIFY ShowOrdersChanged FINAL)
    Q_PROPERTY(bool showHistory READ ShowHistory NOTIFY ShowHistoryChanged FINAL)
    Q_PROPERTY(bool showBalance READ ShowBalance NOTIFY ShowBalanceChanged FINAL)
    Q_PROPERTY(bool showLog READ ShowLog NOTIFY ShowLogChanged FINAL)
    Q_PROPERTY(bool showFlatPositions READ ShowFlatPositions NOTIFY ShowFlatPositionsChanged FINAL)
    Q_PROPERTY(bool showGroupedPositions READ ShowGroupedPositions NOTIFY ShowGroupedPositionsChanged FINAL)
    Q_PROPERTY(QStringList viewLabels READ ViewLabels CONSTANT FINAL)
    Q_PROPERTY(QString positionsViewLabel READ PositionsViewLabel WRITE SetPositionsViewLabel NOTIFY PositionsViewLabelChanged FINAL)
    Q_PROPERTY(QVariantList historyTradeCells READ HistoryTradeCellsValue NOTIFY HistoryTradeCellsChanged FINAL)
    Q_PROPERTY(QVariantList historyResultCells READ HistoryResultCellsValue NOTIFY HistoryResultCellsChanged FINAL)
    Q_PROPERTY(QVariantList historyFundsCells READ HistoryFundsCellsValue NOTIFY HistoryFundsCellsChanged FINAL)
    Q_PROPERTY(QVariantList historyCells READ HistoryCellsValue NOTIFY HistoryCellsChanged FINAL)
    Q_PROPERTY(bool hasHistoryTradeCells READ HasHistoryTradeCells NOTIFY HasHistoryTradeCellsChanged FINAL)
    Q_PROPERTY(bool hasHistoryFundsCells READ HasHistoryFundsCells NOTIFY HasHistoryFundsCellsChanged FINAL)
    Q_PROPERTY(QVariantList footerCells READ FooterCellsValue NOTIFY FooterCellsChanged FINAL)
    Q_PROPERTY(QVariant footerPnlUp READ FooterPnlUpValue NOTIFY FooterPnlUpChanged FINAL)
    Q_PROPERTY(QString footerPnlColor READ FooterPnlColor NOTIFY FooterPnlColorChanged FINAL)
    Q_PROPERTY(bool hasFooter READ HasFooter NOTIFY HasFooterChanged FINAL)
    Q_PROPERTY(bool historyCustom READ HistoryCustom NOTIFY HistoryCustomChanged FINAL)
public:
    using PositionRow = std::shared_ptr<PositionRowViewModel>;
    using HistoryLine = std::shared_ptr<HistoryRowViewModel>;

    // Starts with the POS tab active, grouped positions, and ALL as the sole history symbol; the
    // row lists are empty.
    explicit DockViewModel(QObject* parent = nullptr);

    // Groups the current position rows by symbol, ignoring case. Call it after adding, removing or
    // reordering positions; the accessors alone don't regroup anything.
    void SyncGroups();
    // Recomputes the flat line list from the history rows and the remembered open groups. Call it
    // once the history list has changed; opening or closing one group goes through
    // ToggleHistoryGroup instead.
    void RebuildHistoryLines();
    // An object of another type casts to null, which ToggleHistoryGroup ignores.
    Q_INVOKABLE void toggleHistoryGroup(QObject* line) { ToggleHistoryGroup(qobject_cast<HistoryRowViewModel*>(line)); }
    // Opens or closes a group by inserting or removing just its child lines. Null, an ungrouped
    // row, or a line not currently in HistoryLines has no effect.
    void ToggleHistoryGroup(HistoryRowViewModel* line);
    Q_INVOKABLE void setCount(const QString& key, int count) { SetCount(key, count); }
    // Puts the count on the tab with this key, and for HISTORY and BALANCE also in the count
    // property. LOG and unknown keys change nothing.
    void SetCount(const QString& key, int count);
    Q_INVOKABLE QObject* layoutByName(const QString& name) const { return LayoutByName(name).get(); }
    // Names are matched exactly, as in HistoryLayout; any other text yields the positions layout.
    std::shared_ptr<TableLayout> LayoutByName(const QString& name) const;
    // Hands out shared pointers, so even a const dock gives access to layouts that can be changed.
    QList<std::shared_ptr<TableLayout>> Layouts() const;

    // These references give feeding code the typed lists for editing; the Model getters below
    // expose the same objects to bindings.
    ObjectList<DockTabViewModel>& Tabs() { return _tabs; }
    ObjectList<PositionRowViewModel>& Positions() { return _positions; }
    // Output of SyncGroups, which reorders and trims it to match the positions.
    ObjectList<PositionGroupViewModel>& Groups() { return _groups; }
    ObjectList<OrderRowViewModel>& Pending() { return _pending; }
    ObjectList<OrderRowViewModel>& AllOrders() { return _allOrders; }
    ObjectList<HistoryRowViewModel>& History() { return _history; }
    // Derived from History by RebuildHistoryLines and ToggleHistoryGroup, so a direct edit lasts
    // only until the next rebuild.
    ObjectList<HistoryRowViewModel>& HistoryLines() { return _historyLines; }
    ObjectList<TransactionRowViewModel>& Balance() { return _balance; }
    ValueList<LogRowViewModel>& Log() { return _log; }
    ValueList<QString>& HistorySymbols() { return _historySymbols; }
    // Each pointer is the address of a member, so it stays the same for the dock's lifetime and
    // the properties can be CONSTANT.
    ObjectListModel* TabsModel() { return &_tabs; }
    ObjectListModel* PositionsModel() { return &_positions; }
    ObjectListModel* GroupsModel() { return &_groups; }
    ObjectListModel* PendingModel() { return &_pending; }
    ObjectListModel* AllOrdersModel() { return &_allOrders; }
    ObjectListModel* HistoryModel() { return &_history; }
    ObjectListModel* HistoryLinesModel() { return &_historyLines; }
    ObjectListModel* BalanceModel() { return &_balance; }
    ValueListModel* LogModel() { return &_log; }
    ValueListModel* HistorySymbolsModel() { return &_historySymbols; }

    const std::shared_ptr<TableLayout>& PositionsLayout() const { return _positionsLayout; }
    const std::shared_ptr<TableLayout>& PendingLayout() const { return _pendingLayout; }
    const std::shared_ptr<TableLayout>& OrdersLayout() const { return _ordersLayout; }
    const std::shared_ptr<TableLayout>& HistoryLayout() const { return _historyLayout; }
    const std::shared_ptr<TableLayout>& LogLayout() const { return _logLayout; }
    const std::shared_ptr<TableLayout>& BalanceLayout() const { return _balanceLayout; }
    // Raw pointers suit the QObject properties; the dock's shared pointers keep the layouts alive.
    // They are set in the constructor and not replaced.
    QObject* PositionsLayoutObject() const { return _positionsLayout.get(); }
    QObject* PendingLayoutObject() const { return _pendingLayout.get(); }
    QObject* OrdersLayoutObject() const { return _ordersLayout.get(); }
    QObject* HistoryLayoutObject() const { return _historyLayout.get(); }
    QObject* LogLayoutObject() const { return _logLayout.get(); }
    QObject* BalanceLayoutObject() const { return _balanceLayout.get(); }

    QString ActiveTab() const { return _activeTab; }
    // Keys are those of the tabs, such as HISTORY. Switching also updates each tab's on flag and
    // announces the properties derived from the active tab.
    void SetActiveTab(const QString& value);
    bool Connecting() const { return _connecting; }
    void SetConnecting(bool value) { Set(_connecting, value, &DockViewModel::ConnectingChanged); }
    bool CloseCollapsed() const { return _closeCollapsed; }
    void SetCloseCollapsed(bool value) {
        // The buttons and the menu swap places on this flag, so both have to be announced along
        // with it.
        Set(_closeCollapsed, value, &DockViewModel::CloseCollapsedChanged, {&DockViewModel::ShowCloseButtonsChanged, &DockViewModel::ShowCloseMenuChanged});
    }
    QString PositionsView() const { return _positionsView; }
    void SetPositionsView(const QString& value) {
        // Both view flags and the caption are computed from this string, and bindings to them
        // would keep old values without the extra signals.
        Set(_positionsView, value, &DockViewModel::PositionsViewChanged,
            {&DockViewModel::ShowGroupedPositionsChanged, &DockViewModel::ShowFlatPositionsChanged, &DockViewModel::PositionsViewLabelChanged});
    }
    QString HistorySort() const { return _historySort; }
    // Also refreshes the sort marks on the history columns; the rows aren't reordered here.
    void SetHistorySort(const QString& value);
    QString FooterLeft() const { return _footerLeft; }
    // A left text that becomes empty or non-empty can show or hide the whole footer.
    void SetFooterLeft(const QString& value) { Set(_footerLeft, value, &DockViewModel::FooterLeftChanged, {&DockViewModel::HasFooterChanged}); }
    QString HistoryFooter() const { return _historyFooter; }
    void SetHistoryFooter(const QString& value) { Set(_historyFooter, value, &DockViewModel::HistoryFooterChanged); }
    QString HistoryNet() const { return _historyNet; }
    void SetHistoryNet(const QString& value) { Set(_historyNet, value, &DockViewModel::HistoryNetChanged); }
    const QList<trading::FooterPart>& HistoryParts() const { return _historyParts; }
    void SetHistoryParts(const QList<trading::FooterPart>& value) {
        // Trade and result cells are built from these parts on each read. Funds cells come from
        // the other list, so their signal is left out.
        Set(_historyParts, value, &DockViewModel::HistoryPartsChanged,
            {&DockViewModel::HistoryCellsChanged, &DockViewModel::HistoryTradeCellsChanged, &DockViewModel::HistoryResultCellsChanged,
             &DockViewModel::HasHistoryTradeCellsChanged});
    }
    QString HistoryNetValue() const { return _historyNetValue; }
    void SetHistoryNetValue(const QString& value) { Set(_historyNetValue, value, &DockViewModel::HistoryNetValueChanged); }
    bool HistoryNetUp() const { return _historyNetUp; }
    void SetHistoryNetUp(bool value) { Set(_historyNetUp, value, &DockViewModel::HistoryNetUpChanged); }
    QString HistoryPnlValue() const { return _historyPnlValue; }
    void SetHistoryPnlValue(const QString& value) { Set(_historyPnlValue, value, &DockViewModel::HistoryPnlValueChanged); }
    bool HistoryPnlUp() const { return _historyPnlUp; }
    void SetHistoryPnlUp(bool value) { Set(_historyPnlUp, value, &DockViewModel::HistoryPnlUpChanged); }
    const QList<trading::FooterPart>& HistoryFundsParts() const { return _historyFundsParts; }
    void SetHistoryFundsParts(const QList<trading::FooterPart>& value) {
        // HistoryCells is announced here too because it merges both part lists.
        Set(_historyFundsParts, value, &DockViewModel::HistoryFundsPartsChanged,
            {&DockViewModel::HistoryCellsChanged, &DockViewModel::HistoryFundsCellsChanged, &DockViewModel::HasHistoryFundsCellsChanged});
    }
    QString HistoryFundsWarn() const { return _historyFundsWarn; }
    void SetHistoryFundsWarn(const QString& value) { Set(_historyFundsWarn, value, &DockViewModel::HistoryFundsWarnChanged); }
    const QList<trading::FooterCell>& FooterCells() const { return _footerCells; }
    void SetFooterCells(const QList<trading::FooterCell>& value) {
        // These cells are stored ready made, unlike the history ones, which are derived from
        // parts.
        Set(_footerCells, value, &DockViewModel::FooterCellsChanged, {&DockViewModel::HasFooterChanged});
    }
    QString FooterSwap() const { return _footerSwap; }
    void SetFooterSwap(const QString& value) { Set(_footerSwap, value, &DockViewModel::FooterSwapChanged, {&DockViewModel::HasFooterChanged}); }
    QString FooterPnl() const { return _footerPnl; }
    void SetFooterPnl(const QString& value) { Set(_footerPnl, value, &DockViewModel::FooterPnlChanged, {&DockViewModel::HasFooterChanged}); }
    std::optional<bool> FooterPnlUp() const { return _footerPnlUp; }
    void SetFooterPnlUp(std::optional<bool> value) {
        // The color is computed from this direction and the stale flag, so a new direction has to
        // announce it as well.
        Set(_footerPnlUp, value, &DockViewModel::FooterPnlUpChanged, {&DockViewModel::FooterPnlColorChanged});
    }
    // No direction becomes an invalid QVariant, which QML reads as undefined, distinct from false.
    QVariant FooterPnlUpValue() const { return _footerPnlUp ? QVariant(*_footerPnlUp) : QVariant(); }
    bool PricesStale() const { return _pricesStale; }
    // Passes the flag on to the rows and groups present at the time, and refreshes the footer
    // color.
    void SetPricesStale(bool value);
    QString PricesStaleText() const { return _pricesStaleText; }
    // Stores text only; the PricesStale flag is set separately and isn't affected.
    void SetPricesStaleText(const QString& value) { Set(_pricesStaleText, value, &DockViewModel::PricesStaleTextChanged); }
    QString EventsState() const { return _eventsState; }
    // State text and connected flag are independent fields; setting one leaves the other as it
    // was.
    void SetEventsState(const QString& value) { Set(_eventsState, value, &DockViewModel::EventsStateChanged); }
    bool EventsConnected() const { return _eventsConnected; }
    void SetEventsConnected(bool value) { Set(_eventsConnected, value, &DockViewModel::EventsConnectedChanged); }
    // Read-only for bindings; SetCount is what changes these two, and they aren't taken from the
    // list sizes.
    int HistoryCount() const { return _historyCount; }
    int BalanceCount() const { return _balanceCount; }
    QString HistoryRange() const { return _historyRange; }
    // Entering or leaving CUSTOM flips HistoryCustom, hence the extra signal. No history is loaded
    // here, and the from and to dates keep their values.
    void SetHistoryRange(const QString& value) { Set(_historyRange, value, &DockViewModel::HistoryRangeChanged, {&DockViewModel::HistoryCustomChanged}); }
    QString HistoryFrom() const { return _historyFrom; }
    void SetHistoryFrom(const QString& value) { Set(_historyFrom, value, &DockViewModel::HistoryFromChanged); }
    QString HistoryTo() const { return _historyTo; }
    void SetHistoryTo(const QString& value) { Set(_historyTo, value, &DockViewModel::HistoryToChanged); }
    QString HistorySymbol() const { return _historySymbol; }
    void SetHistorySymbol(const QString& value) { Set(_historySymbol, value, &DockViewModel::HistorySymbolChanged); }
    QString HistorySummary() const { return _historySummary; }
    void SetHistorySummary(const QString& value) { Set(_historySummary, value, &DockViewModel::HistorySummaryChanged); }

    // The page getters compare with one key each, so at most one of them is true.
    bool ShowPositions() const { return _activeTab == QLatin1String("POS"); }
    // With POS active and the flag false the buttons show; with it true the menu does. On other
    // tabs both are hidden.
    bool ShowCloseButtons() const { return ShowPositions() && !_closeCollapsed; }
    bool ShowCloseMenu() const { return ShowPositions() && _closeCollapsed; }
    bool ShowPending() const { return _activeTab == QLatin1String("PENDING"); }
    bool ShowOrders() const { return _activeTab == QLatin1String("ORDERS"); }
    bool ShowHistory() const { return _activeTab == QLatin1String("HISTORY"); }
    bool ShowBalance() const { return _activeTab == QLatin1String("BALANCE"); }
    bool ShowLog() const { return _activeTab == QLatin1String("LOG"); }
    // Only the exact text Flat gives the flat table; BySymbol and anything else means grouped, so
    // exactly one of the two is true. The active tab plays no part.
    bool ShowFlatPositions() const { return _positionsView == QLatin1String("Flat"); }
    bool ShowGroupedPositions() const { return !ShowFlatPositions(); }
    QStringList ViewLabels() const;
    QString PositionsViewLabel() const;
    // Translates a caption into a view mode and then uses SetPositionsView, so the signals are the
    // same as for setting the mode directly.
    void SetPositionsViewLabel(const QString& label);
    // The cell lists are rebuilt from the stored parts on each call; keep the result if it is
    // needed more than once.
    QList<trading::FooterCell> HistoryTradeCells() const;
    QList<trading::FooterCell> HistoryResultCells() const;
    QList<trading::FooterCell> HistoryFundsCells() const;
    QList<trading::FooterCell> HistoryCells() const;
    // The Value variants turn the same cells into variant lists, since the properties are typed
    // QVariantList.
    QVariantList HistoryTradeCellsValue() const { return ToVariant(HistoryTradeCells()); }
    QVariantList HistoryResultCellsValue() const { return ToVariant(HistoryResultCells()); }
    QVariantList HistoryFundsCellsValue() const { return ToVariant(HistoryFundsCells()); }
    QVariantList HistoryCellsValue() const { return ToVariant(HistoryCells()); }
    QVariantList FooterCellsValue() const { return ToVariant(_footerCells); }
    // Builds the trade cells to find out, because the same parts also feed the result cells and a
    // non-empty parts list alone doesn't decide it.
    bool HasHistoryTradeCells() const { return !HistoryTradeCells().isEmpty(); }
    // Funds have a parts list to themselves, and that list is what gets checked.
    bool HasHistoryFundsCells() const { return !_historyFundsParts.isEmpty(); }
    QString FooterPnlColor() const;
    // The history tab has a footer even without content. Elsewhere, cells or left text are
    // required: on LOG with both empty it is false.
    bool HasFooter() const { return ShowHistory() || !_footerCells.isEmpty() || !_footerLeft.isEmpty(); }
    bool HistoryCustom() const { return _historyRange == QLatin1String("CUSTOM"); }

    // Each cell becomes a map with label, value, tone, divider and segments; each segment becomes
    // a map with text and colorKey. An empty list gives an empty result.
    static QVariantList ToVariant(const QList<trading::FooterCell>& cells);

signals:
    // A position row was selected from outside the dock: its index among the rows and its group's index
    // (-1 when none), for the view to scroll it into sight.
    void positionRevealRequested(int row, int group);
    void ActiveTabChanged();
    void ConnectingChanged();
    void CloseCollapsedChanged();
    void PositionsViewChanged();
    void HistorySortChanged();
    void FooterLeftChanged();
    void HistoryFooterChanged();
    void HistoryNetChanged();
    // No bound property carries this signal; it tells C++ listeners that the raw parts changed, as
    // HistoryFundsPartsChanged does.
    void HistoryPartsChanged();
    void HistoryNetValueChanged();
    void HistoryNetUpChanged();
    void HistoryPnlValueChanged();
    void HistoryPnlUpChanged();
    void HistoryFundsPartsChanged();
    void HistoryFundsWarnChanged();
    void FooterCellsChanged();
    void FooterSwapChanged();
    void FooterPnlChanged();
    void FooterPnlUpChanged();
    void PricesStaleChanged();
    void PricesStaleTextChanged();
    void EventsStateChanged();
    void EventsConnectedChanged();
    void HistoryCountChanged();
    void BalanceCountChanged();
    void HistoryRangeChanged();
    void HistoryFromChanged();
    void HistoryToChanged();
    void HistorySymbolChanged();
    void HistorySummaryChanged();
    // From here on the signals belong to computed properties. A new input to such a getter needs
    // the matching signal in the setter of that input.
    void ShowPositionsChanged();
    void ShowCloseButtonsChanged();
    void ShowCloseMenuChanged();
    void ShowPendingChanged();
    void ShowOrdersChanged();
    void ShowHistoryChanged();
    void ShowBalanceChanged();
    void ShowLogChanged();
    void ShowFlatPositionsChanged();
    void ShowGroupedPositionsChanged();
    void PositionsViewLabelChanged();
    void HistoryTradeCellsChanged();
    void HistoryResultCellsChanged();
    void HistoryFundsCellsChanged();
    void HistoryCellsChanged();
    void HasHistoryTradeCellsChanged();
    void HasHistoryFundsCellsChanged();
    void FooterPnlColorChanged();
    void HasFooterChanged();
    void HistoryCustomChanged();

private:
    using Signal = void (DockViewModel::*)();
    // Stores a differing value, raises the dependent notifications, then the property's own.
    template <typename T>
    void Set(T& field, const T& value, Signal own, std::initializer_list<Signal> extra = {}) {
        // Stopping on an equal value spares needless updates and ends the loop when a two-way
        // binding writes back what it just read.
        if (field == value)
            return;
        // Stored before any signal, so a handler that reads a getter, direct or derived, sees the
        // new value.
        field = value;
        for (Signal s : extra)
            emit(this->*s)();
        emit(this->*own)();
    }

    ObjectList<DockTabViewModel> _tabs;
    ObjectList<PositionRowViewModel> _positions;
    // Kept between syncs, so that a symbol with rows left keeps its group object.
    ObjectList<PositionGroupViewModel> _groups;
    ObjectList<OrderRowViewModel> _pending;
    ObjectList<OrderRowViewModel> _allOrders;
    // _history holds the top-level rows; _historyLines shares them and adds the children of open
    // groups.
    ObjectList<HistoryRowViewModel> _history;
    ObjectList<HistoryRowViewModel> _historyLines;
    ObjectList<TransactionRowViewModel> _balance;
    ValueList<LogRowViewModel> _log;
    // Begins with ALL, the same text as the initial _historySymbol.
    ValueList<QString> _historySymbols;
    // The groups made in SyncGroups share _positionsLayout, so a column change there applies to
    // those groups as well.
    std::shared_ptr<TableLayout> _positionsLayout, _pendingLayout, _ordersLayout, _historyLayout, _logLayout, _balanceLayout;

    // Must agree with the tab that starts on in DockTabViewModel: the constructor doesn't call
    // SetActiveTab, and setting POS again returns early.
    QString _activeTab = QStringLiteral("POS");
    bool _connecting = false;
    bool _closeCollapsed = false;
    QString _positionsView = QStringLiteral("BySymbol");
    // Empty at first, with no sort marks set by this class until SetHistorySort gets a different
    // value.
    QString _historySort;
    QString _footerLeft, _historyFooter, _historyNet;
    QList<trading::FooterPart> _historyParts;
    QString _historyNetValue;
    bool _historyNetUp = true;
    QString _historyPnlValue;
    bool _historyPnlUp = true;
    QList<trading::FooterPart> _historyFundsParts;
    QString _historyFundsWarn;
    QList<trading::FooterCell> _footerCells;
    QString _footerSwap, _footerPnl;
    // Starts as up; an empty optional stands for no direction.
    std::optional<bool> _footerPnlUp = true;
    bool _pricesStale = false;
    QString _pricesStaleText;
    QString _eventsState = QStringLiteral("STREAM OFFLINE");
    bool _eventsConnected = false;
    int _historyCount = 0;
    int _balanceCount = 0;
    QString _historyRange = QStringLiteral("1M");
    QString _historyFrom, _historyTo;
    QString _historySymbol = QStringLiteral("ALL");
    QString _historySummary;
    // Ids of open groups, written by ToggleHistoryGroup and read by RebuildHistoryLines. Ids of
    // records that have left the history stay in the set, so such a group is open again if it
    // returns.
    QSet<QString> _openHistoryGroups;
};

}  // namespace ondel::app
