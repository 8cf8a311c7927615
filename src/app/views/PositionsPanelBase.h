/*
 * Declares the item behind the dock's markup: QML calls the invokable handlers with the object
 * pressed, the mouse button as a number and an anchor item, and binds to the layout figures
 * published as properties. A column drag is spread over three calls, pressed, moved and released,
 * and what it began with stays in members between them. Menus go to the markup as plain lists of
 * maps, while the functions behind their items stay here in a table looked up by an integer key.
 * Positions, orders and groups leave in the signals as ids or symbols, so receivers need no row
 * objects to handle them.
 */
#pragma once

#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/LegUnitState.h"
#include "shared/trading/positions/TerminalPositionMenu.h"
#include "shared/trading/ticket/ChartOrderMenu.h"
#include "shared/trading/ticket/LegEdit.h"

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace ondel::app {

// The code of the bottom dock `PositionsPanel` (its markup is PositionsPanel.qml, whose root is this type):
// panel-wide state, the tab bar and stream warning fits, column fitting and the pinned actions column,
// header sorting, moving and resizing, the row menus, the close buttons, inline editing and the history
// period bar. Every action leaves the panel as one of its signals; the panel never trades itself.
class PositionsPanelBase : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* context READ Context WRITE SetContext NOTIFY ContextChanged FINAL)
    Q_PROPERTY(QObject* dockItem READ DockObject NOTIFY ContextChanged FINAL)
    Q_PROPERTY(double actionsWidth READ ActionsWidth NOTIFY ActionsWidthChanged FINAL)
    Q_PROPERTY(double actionsPinX READ ActionsPinX NOTIFY ActionsPinChanged FINAL)
    Q_PROPERTY(bool actionsPinned READ ActionsPinned NOTIFY ActionsPinChanged FINAL)
    Q_PROPERTY(bool actionsCompact READ ActionsCompact NOTIFY ActionsWidthChanged FINAL)
    Q_PROPERTY(bool tradeShown READ TradeShown WRITE SetTradeShown NOTIFY TradeShownChanged FINAL)
    Q_PROPERTY(QString streamShown READ StreamShown NOTIFY StreamShownChanged FINAL)
    Q_PROPERTY(QObject* editUnit READ EditUnitObject NOTIFY EditUnitChanged FINAL)
    Q_PROPERTY(QVariantList lastMenu READ LastMenu NOTIFY LastMenuChanged FINAL)

public:
    // Both widths for positions come from trading::RowActions, so a change there reaches this
    // panel when it is compiled; the pending table's width is a literal of this class.
    static constexpr double PositionsActionsWidth = trading::RowActions::CompactWidth;
    static constexpr double PositionsActionsWidthWide = trading::RowActions::WideWidth;
    static constexpr double PendingActionsWidth = 176;

    explicit PositionsPanelBase(QQuickItem* parent = nullptr);
    ~PositionsPanelBase() override;

    QObject* Context() const { return _context; }
    void SetContext(QObject* context);
    // The typed dock for C++ callers; DockObject gives the same pointer to the markup as a plain
    // QObject. The dockItem property has no signal of its own and notifies through ContextChanged,
    // so bindings on it are read again only when that is emitted.
    DockViewModel* Dock() const;
    QObject* DockObject() const { return Dock(); }

    double ActionsWidth() const { return _actionsWidth; }
    double ActionsPinX() const { return _actionsPinX; }
    bool ActionsPinned() const { return _actionsPinned; }
    bool ActionsCompact() const { return _actionsCompact; }
    bool TradeShown() const { return _tradeShown; }
    void SetTradeShown(bool value);
    QString StreamShown() const;
    double DockViewportWidth() const;
    // Hands out the member itself, not a copy: changes made through the reference act on this
    // panel's gate, and the reference is good only as long as the panel lives.
    trading::InlineLegGate& LegGate() { return _legGate; }
    // Static, so the unit state cannot come from this panel's members, while EditUnitChanged is
    // still emitted by an instance.
    static LegUnitState* EditUnit();
    QObject* EditUnitObject() const { return EditUnit(); }
    QVariantList LastMenu() const { return _lastMenu; }

    void QueueFitAll();
    void QueueUpdatePin();
    // Static and given all its inputs, so it can be run without a panel. The compact flag is one
    // of them: the same two widths may get a different answer depending on it.
    static bool WideActionsFit(double available, double content, bool compact);
    // What each column's header and cells need at the given width of the table's columns.
    TableLayout::ContentMinimums PositionsContentMins(DockViewModel& dock, double available);
    TableLayout::ContentMinimums PendingContentMins(DockViewModel& dock, double available);
    TableLayout::ContentMinimums HistoryContentMins(DockViewModel& dock, double available);
    int HistoryMeasureRuns() const { return _historyMeasureRuns; }

    // Tab bar and close buttons.
    Q_INVOKABLE void onTabPressed(QObject* tab);
    Q_INVOKABLE bool onCloseFilter(const QString& filter, int button, QQuickItem* anchor);
    Q_INVOKABLE void onCloseMenuPressed(QQuickItem* anchor);
    QVariantList CloseScopeItems(const QString& filter);

    // Headers.
    Q_INVOKABLE bool onHeaderPressed(const QString& layoutName, int button, QObject* column, double x, QQuickItem* anchor);
    // Gets only x. The column, its dock and the starting x have to come from what the press left
    // in _hdrCol, _hdrDock and _hdrStartX, so a move without a press has nothing to work on.
    Q_INVOKABLE bool onHeaderMoved(double x);
    Q_INVOKABLE bool onHeaderReleased();
    // Works only on the layout and column passed in, so a move can be made without any drag in
    // progress.
    static bool MoveHeaderColumn(TableLayout& layout, ColumnDef* column, double x);
    Q_INVOKABLE void showColumnPicker(QQuickItem* anchor, QObject* layout);
    // The x is in the panel's coordinates because the grip shifts as its column changes width; an
    // x measured from the grip would drift during the drag.
    Q_INVOKABLE bool onGripPressed(QObject* column, double panelX);
    Q_INVOKABLE bool onGripMoved(double panelX);
    Q_INVOKABLE bool onGripReleased();

    // Rows.
    Q_INVOKABLE bool onPositionRowPressed(QObject* row, int button, QQuickItem* anchor);
    Q_INVOKABLE void onPositionRowDoubleTapped(QObject* row);
    Q_INVOKABLE bool onRowAction(QObject* row, const QString& tag, int button, QQuickItem* anchor);
    Q_INVOKABLE bool onRowMore(QObject* row, int button, QQuickItem* anchor);
    Q_INVOKABLE bool onCloseRow(QObject* row, int button);
    Q_INVOKABLE bool onGroupPressed(QObject* group, int button, QQuickItem* anchor);
    Q_INVOKABLE bool onGroupMore(QObject* group, int button, QQuickItem* anchor);
    Q_INVOKABLE bool onGroupBreakEven(QObject* group, int button);
    Q_INVOKABLE bool onGroupCloseAll(QObject* group, int button);
    Q_INVOKABLE bool onGroupAction(QObject* group, const QString& tag, int button, QQuickItem* anchor);
    Q_INVOKABLE bool onOrderRowPressed(QObject* order, int button, QQuickItem* anchor);
    Q_INVOKABLE void onOrderRowDoubleTapped(QObject* order);
    Q_INVOKABLE bool onModifyOrder(QObject* order, int button);
    Q_INVOKABLE bool onCancelOrder(QObject* order, int button);
    Q_INVOKABLE bool onAcceptRequote(QObject* order, int button);
    Q_INVOKABLE bool onRejectRequote(QObject* order, int button);
    Q_INVOKABLE bool onOrdersHistoryRowPressed(QObject* order, int button, QQuickItem* anchor);
    Q_INVOKABLE bool onHistoryRowPressed(QObject* line, int button, QQuickItem* anchor);
    Q_INVOKABLE bool onHistoryRowContext(int button, QQuickItem* anchor);
    // These builders are public for C++ callers but lack Q_INVOKABLE, so the markup cannot call
    // them. PositionMenu and GroupMenu take references and need a live object; HistoryMenu takes a
    // pointer, which can also express that there is no line.
    QVariantList PositionMenu(PositionRowViewModel& row);
    QVariantList GroupMenu(PositionGroupViewModel& group);
    QVariantList HistoryMenu(HistoryRowViewModel* line);
    // The key is the number a menu item carries in place of its function; the function itself is
    // held in _menuActions.
    Q_INVOKABLE void activateMenuItem(int key);

    // History period bar.
    Q_INVOKABLE void onHistoryRange(const QString& code);
    Q_INVOKABLE void onHistoryDatePicked(const QString& tag, const QString& day);
    Q_INVOKABLE void onExportStatement();
    // The optional gives a text that yields no day a result of its own, so callers test it before
    // they use the date.
    static std::optional<QDate> ParseDay(const QString& text);

    // Inline editing. The markup opens and closes the editors; these decide what an edit means.
    Q_INVOKABLE bool legEditRefused(QObject* row);
    // The unit is -1 when the caller names none. The outgoing signals differ in the same way:
    // LegUnitEditRequested carries a unit, LegEditRequested does not.
    Q_INVOKABLE void commitLegText(QObject* row, const QString& leg, const QString& text, int unit = -1);
    // Takes the position's id and leg, not a row, so it can be called when the row that began the
    // edit no longer exists.
    Q_INVOKABLE void legRequestDone(const QString& positionId, bool isSl);
    // Being const, it cannot call MeasureCached, which is not; TextWidth is static and open to it,
    // with the font family supplied by the caller.
    Q_INVOKABLE double editorNeed(QObject* rowOrGroup, const QString& family, double pixelSize, int weight, double padding) const;
    Q_INVOKABLE QObject* openUnitStrip();
    Q_INVOKABLE void closeUnitStrip();
    Q_INVOKABLE QString beginGroupLegEdit(QObject* group, const QString& leg);
    // The touched flag tells an edit from an editor that was merely opened and left, which the
    // text alone cannot show when it equals the starting text.
    Q_INVOKABLE void commitGroupLeg(QObject* group, const QString& leg, const QString& text, bool touched);
    Q_INVOKABLE void cancelGroupLeg(QObject* group);
    Q_INVOKABLE void onCommentEntered(QObject* row, const QString& text);
    Q_INVOKABLE void onCommentLeft(QObject* row, const QString& text);

    // The six raise operations.
    void RaiseShowTrade(QObject* line) { emit ShowTradeRequested(line); }
    void RaiseClearTrade() { emit ClearTradeRequested(); }
    void RaiseGroupAction(const QString& symbol, const QString& action, const QString& extra) { emit GroupActionRequested(symbol, action, extra); }
    // The arguments go out as given, with no lookup of the id, so it is up to the receiver to find
    // the position and to cope when it is gone.
    void RaiseRowAction(const QString& id, const QString& action, const QString& extra) { emit RowActionRequested(id, action, extra); }
    void RaiseLegEdit(const QString& id, bool isSl, const QString& text) { emit LegEditRequested(id, isSl, text); }
    void RaiseClose(const QString& id) { emit ClosePositionRequested(id); }

public slots:
    // Re-layout, as the size and data hooks run them.
    void fitAll();
    void updatePin();
    void updateTabBar();
    void fitStreamWarning();

private slots:
    void QueueTabBar();

signals:
    void ContextChanged();
    void ActionsWidthChanged();
    void ActionsPinChanged();
    void TradeShownChanged();
    void StreamShownChanged();
    void EditUnitChanged();
    void LastMenuChanged();
    // The user picked another unit in the open strip: the editor empties and takes the focus back.
    void UnitPicked();

    void TabRequested(const QString& key);
    void CloseFilterRequested(const QString& filter);
    void ClosePositionRequested(const QString& positionId);
    void CloseByRequested(const QString& positionId, const QString& oppositeId);
    void ModifyRequested(const QString& positionId);
    void SharePositionRequested(const QString& positionId);
    void SmartRulesRequested(const QString& positionId);
    void ShareHistoryRequested(const QString& tradeId);
    // Carries the line object itself where the neighbouring requests carry ids, so a receiver that
    // keeps it past the call has to guard against its deletion.
    void ShowTradeRequested(QObject* line);
    void ClearTradeRequested();
    void GroupModifyAllRequested(const QString& symbol);
    void GroupCloseAllRequested(const QString& symbol);
    void GroupBreakEvenAllRequested(const QString& symbol);
    void GroupActionRequested(const QString& symbol, const QString& action, const QString& extra);
    void CancelOrderRequested(const QString& orderId);
    void ModifyOrderRequested(const QString& orderId);
    void RequoteAcceptRequested(const QString& orderId);
    void RequoteRejectRequested(const QString& orderId);
    void LegEditRequested(const QString& positionId, bool isSl, const QString& text);
    // Carries the scope as three strings, not a list of ids, so the receiver works out which
    // positions match when it handles the request.
    void CloseScopedRequested(const QString& filter, const QString& direction, const QString& symbol);
    void HistoryRangeRequested(const QString& range);
    void ExportStatementRequested();
    void RowActionRequested(const QString& positionId, const QString& action, const QString& extra);
    void RowRefused(const QString& line);
    void CommentChanged(const QString& positionId, const QString& comment);
    void HistorySortRequested(const QString& sort);
    void ColumnsResized();
    void LegUnitEditRequested(const QString& positionId, bool isSl, int unit, const QString& text);
    void GroupLegEditRequested(const QString& symbol, bool isSl, const QString& text);

protected:
    // Qt Quick calls this once the markup's item tree has been built; in the constructor the
    // children declared there do not exist yet.
    void componentComplete() override;

private:
    struct MenuEntry;
    QQuickItem* Named(const char* name) const;
    void OnContextChanged();
    void HookPin();
    void SyncDatePickers();
    void PushDates(DockViewModel& dock);
    void ContentMinsFor(DockViewModel& dock, double available, TableLayout::ContentMinimums& mins);
    static double ContentTotal(DockViewModel& dock, const TableLayout::ContentMinimums& mins);
    double MeasureCached(const QString& text, double size, int weight);
    double HW(const QString& text) const;
    static double TextWidth(const QString& family, const QString& text, double size, int weight);
    // Takes the four values of the actions column together. Width and compact share
    // ActionsWidthChanged, the pin's x and its pinned flag share ActionsPinChanged, so a change to
    // either of a pair has to emit that pair's signal or bindings keep the old value.
    void SetActions(double width, double pinX, bool pinned, bool compact);
    QString ChartSymbol() const;
    QString Refusal(const api::PositionInfo& position, const QString& reason) const;
    void RowPartial(PositionRowViewModel& row, QQuickItem* target, const QString& percent);

    // Menus: a model for the markup's menu component; items act through activateMenuItem.
    int AddAction(std::function<void()> action);
    // The map goes to QML, which cannot call a std::function, so the function is filed through
    // AddAction and the map needs only the returned key.
    QVariantMap Item(const QString& text, std::function<void()> action, bool enabled = true);
    static QVariantMap Separator();
    static QVariantMap Heading(const QString& text);
    QVariantMap PositionLine(PositionRowViewModel& row, const trading::TerminalPositionMenu::Item& item);
    void AddResetColumns(QVariantList& menu, TableLayout& layout, bool separatorFirst);
    // The step that raises the request is a parameter, so one builder can serve menus whose
    // signals differ. The items run after this call has returned, so each needs its own copy of
    // raise; a captured reference would dangle.
    QVariantList PercentMenu(const std::function<void(const QString&)>& raise, const QString& suffix);
    void ShowMenu(const QVariantList& model, QQuickItem* anchor);
    void StartMenu();

    // Not owned: the pointer turns null when the context is destroyed elsewhere.
    QPointer<QObject> _context;
    QPointer<DockViewModel> _pinDock;
    QPointer<TableLayout> _pinLayout;
    // Connection handles are kept so that the hooks on one dock and layout can be cut without
    // touching this panel's other connections.
    QList<QMetaObject::Connection> _pinHooks;
    // Three separate flags let a pin update, a full fit and a tab bar pass be pending
    // independently of one another.
    bool _pinQueued = false;
    bool _fitQueued = false;
    bool _tabBarQueued = false;
    // Both legs have an entry of 0 from the start, so a lookup finds "sl" and "tp" before anything
    // has been measured.
    QHash<QString, double> _summaryNeed{{QStringLiteral("sl"), 0}, {QStringLiteral("tp"), 0}};
    QHash<QString, double> _pencilNeed{{QStringLiteral("sl"), 0}, {QStringLiteral("tp"), 0}};
    // The key is a single string, so everything that changes a width has to be part of it: "Close"
    // at size 11 and at size 12 need two entries.
    QHash<QString, double> _textWidths;
    // A history measurement stored beside the conditions it was taken under. First and Last are
    // unguarded pointers, meant for comparing identity; the lines they point to may be gone, so
    // they must not be dereferenced.
    struct HistoryMins {
        int Count = 0;
        const QObject* First = nullptr;
        const QObject* Last = nullptr;
        QString Mode;
        double Room = 0;
        TableLayout::ContentMinimums Mins;
    };
    std::optional<HistoryMins> _historyMins;
    int _historyMeasureRuns = 0;
    bool _tradeShown = false;
    bool _syncingDates = false;
    QPointer<DockViewModel> _dateSource;
    QList<QMetaObject::Connection> _dateHooks;
    QPointer<ColumnDef> _hdrCol;
    QPointer<DockViewModel> _hdrDock;
    double _hdrStartX = 0;
    // Kept apart from _hdrCol so that the release can tell a plain click on a header from a drag.
    bool _hdrDragging = false;
    QPointer<ColumnDef> _gripCol;
    double _gripStartX = 0;
    double _gripStartW = 0;
    QPointer<TableLayout> _gripLayout;
    // Starting widths by column. The keys are raw pointers that do not turn null when a column is
    // deleted, unlike _gripCol and _gripLayout, so look up live columns here and do not
    // dereference the keys.
    QHash<ColumnDef*, double> _gripStart;
    trading::InlineLegGate _legGate;

    // The start values describe one consistent state: compact width with _actionsCompact true,
    // unpinned at x 0. Change the width and the flag together, or bindings start from a mismatched
    // pair.
    double _actionsWidth = PositionsActionsWidth;
    double _actionsPinX = 0;
    bool _actionsPinned = false;
    bool _actionsCompact = true;
    // StreamShown returns a value with no member of its own, so the previous text is kept to tell
    // whether StreamShownChanged is due.
    QString _lastStreamShown;

    QHash<int, std::function<void()>> _menuActions;
    // Numbering starts at 1, which leaves 0, the number a missing key converts to, without an
    // action.
    int _nextMenuKey = 1;
    QVariantList _lastMenu;
};

}  // namespace ondel::app
