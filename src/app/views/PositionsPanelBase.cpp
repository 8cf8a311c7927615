/*
 * Sits between the dock's QML markup and its view models: it finds items by object name, fits the
 * tables to the scroll viewport, and turns presses, menu picks and inline edits into signals that
 * carry ids, symbols or typed text. Trades, closes and level changes are requested through those
 * signals and not carried out here. A new context or a change of the position rows leads to
 * fitAll, which measures texts, picks the form of the actions column and fits the tables;
 * updatePin then places that column for the scroll offset. Menus share one table of actions, so
 * StartMenu has to run before the lines of a new menu are built.
 */
#include "app/views/PositionsPanelBase.h"

#include "app/viewmodels/MainViewModel.h"
#include "shared/api/records/Tickets.h"
#include "shared/charting/TradeMarker.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/NumberFormat.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistorySort.h"
#include "shared/trading/positions/FooterText.h"
#include "shared/trading/positions/GroupLevelEdit.h"
#include "shared/trading/ticket/AmountSupport.h"
#include "shared_ui/MenuHost.h"
#include "shared_ui/ThemeTokens.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace ondel::app {

namespace {

using trading::TerminalPositionMenu;

const QString Sl = QStringLiteral("sl");
const QString Tp = QStringLiteral("tp");
const QString AwaitingDealer = QStringLiteral("close awaiting dealer");
const QString MinimumLot = QStringLiteral("minimum lot, cannot partially close");

// The one unit strip of the process and its unit state.
std::unique_ptr<LegUnitState>& StripUnit() {
    // A function static, so the panels of the process share one slot: opening a strip in one panel
    // replaces the state that another had open. The slot is null while no strip is open.
    static std::unique_ptr<LegUnitState> unit;
    return unit;
}

// A key missing from the theme and a key with an empty family both fall back to the application
// font.
QString FontFamily(const char* key) {
    const auto family = ui::ThemeTokens::FontFamily(QString::fromLatin1(key));
    return family && !family->isEmpty() ? *family : QGuiApplication::font().family();
}

// Depth-first over the visual children, the item itself first, so the first match wins when a name
// occurs twice. A name that is not in the tree gives null, and callers test for that.
QQuickItem* FindNamed(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindNamed(child, name))
            return found;
    return nullptr;
}

bool IsLeft(int button) { return button == Qt::LeftButton; }
bool IsRight(int button) { return button == Qt::RightButton; }

}  // namespace

PositionsPanelBase::PositionsPanelBase(QQuickItem* parent) : QQuickItem(parent) {}

PositionsPanelBase::~PositionsPanelBase() = default;

// Nothing is cached: each call walks the tree again, so items that the markup creates or destroys
// later are taken into account.
QQuickItem* PositionsPanelBase::Named(const char* name) const {
    return FindNamed(const_cast<PositionsPanelBase*>(this), QString::fromLatin1(name));
}

void PositionsPanelBase::componentComplete() {
    // The markup's children can be found by name from here on, which is why the hooks are not made
    // in the constructor. A context set earlier is merely stored by SetContext; the call at the
    // end of this method then handles it.
    QQuickItem::componentComplete();
    if (QQuickItem* scroll = Named("DockScroll")) {
        auto resized = [this] {
            fitAll();
            updatePin();
            updateTabBar();
        };
        connect(scroll, &QQuickItem::widthChanged, this, resized);
        connect(scroll, &QQuickItem::heightChanged, this, resized);
        // The scroll item is held as a plain QQuickItem, which has no contentX, so these signals
        // are connected by name at run time. Scrolling moves the pin without refitting the
        // columns.
        for (const char* signal : {SIGNAL(contentXChanged()), SIGNAL(contentWidthChanged())})
            connect(scroll, signal, this, SLOT(updatePin()));
    }
    for (const char* name : {"TabBarGrid", "TabsList"})
        if (QQuickItem* item = Named(name))
            connect(item, &QQuickItem::widthChanged, this, &PositionsPanelBase::updateTabBar);
    if (QQuickItem* cell = Named("StreamCell")) {
        connect(cell, &QQuickItem::widthChanged, this, &PositionsPanelBase::fitStreamWarning);
        connect(cell, &QQuickItem::visibleChanged, this, &PositionsPanelBase::fitStreamWarning);
    }
    // Queued, so the fit is checked after the text change has been handled rather than from within
    // it.
    if (QQuickItem* full = Named("StreamFull"))
        connect(full, SIGNAL(textChanged(QString)), this, SLOT(fitStreamWarning()), Qt::QueuedConnection);
    OnContextChanged();
}

void PositionsPanelBase::SetContext(QObject* context) {
    if (_context == context)
        return;
    _context = context;
    emit ContextChanged();
    if (isComponentComplete())
        OnContextChanged();
}

// The context may be the dock itself or the main view model that holds one. Anything else, or no
// context, gives null, and the methods that need a dock then stop.
DockViewModel* PositionsPanelBase::Dock() const {
    if (auto* dock = qobject_cast<DockViewModel*>(_context))
        return dock;
    if (auto* main = qobject_cast<MainViewModel*>(_context))
        return main->Dock();
    return nullptr;
}

// fitAll goes before updatePin, which computes from the column total and the actions width that
// the fit has just set. The unique connection at the end keeps a second visit with the same dock
// from doubling the slot call.
void PositionsPanelBase::OnContextChanged() {
    fitAll();
    SyncDatePickers();
    HookPin();
    updatePin();
    // The warning's room in the tab bar follows the stream state, so "STREAM OFFLINE" is never clipped
    // away by close buttons sized for a connected stream.
    if (DockViewModel* dock = Dock())
        connect(dock, &DockViewModel::EventsConnectedChanged, this, &PositionsPanelBase::QueueTabBar, Qt::UniqueConnection);
}

// The zero timer runs once control is back in the event loop, and the flag folds repeated calls
// into one run. The flag is cleared before the work, so a change made during that work can queue
// another pass.
void PositionsPanelBase::QueueTabBar() {
    if (_tabBarQueued)
        return;
    _tabBarQueued = true;
    QTimer::singleShot(0, this, [this] {
        _tabBarQueued = false;
        updateTabBar();
        fitStreamWarning();
    });
}

void PositionsPanelBase::SetTradeShown(bool value) {
    if (_tradeShown == value)
        return;
    _tradeShown = value;
    emit TradeShownChanged();
}

double PositionsPanelBase::DockViewportWidth() const {
    QQuickItem* scroll = Named("DockScroll");
    return scroll ? scroll->width() : 0;
}

// ---- Tab bar and stream warning -------------------------------------------------------------------

double PositionsPanelBase::TextWidth(const QString& family, const QString& text, double size, int weight) {
    if (text.isEmpty())
        return 0;
    // A size of 11.5 is measured at 12 pixels and 10.5 at 11, so the result agrees with what the
    // text items draw.
    QFont font(family);
    // Text items take whole pixel sizes; half sizes round up, as the markup writes them.
    font.setPixelSize(qMax(1, static_cast<int>(std::lround(size))));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return QFontMetricsF(font).horizontalAdvance(text);
}

void PositionsPanelBase::updateTabBar() {
    DockViewModel* dock = Dock();
    QQuickItem* bar = Named("TabBarGrid");
    QQuickItem* tabs = Named("TabsList");
    if (!dock || !bar || !tabs)
        return;
    const QString mono = FontFamily("FontMono");
    auto w = [&](const char* text) { return TextWidth(mono, QString::fromUtf8(text), 10, 400); };
    // The three captions are measured in the font and size given above, then a fixed allowance of
    // 62 is added for what surrounds them. CloseCollapsed weighs the sum against the bar and the
    // tabs.
    const double buttons = w("CLOSE PROFITABLE") + w("CLOSE LOSING") + w("CLOSE ALL") + 48 + 14;
    // Room for the warning is reserved just while the event stream is down. A lost connection can
    // therefore collapse the close buttons, which is why EventsConnectedChanged queues this
    // method.
    const double warning = dock->EventsConnected() ? 0 : 62;
    dock->SetCloseCollapsed(trading::FooterText::CloseCollapsed(bar->width(), buttons, tabs->width(), 100, warning));
}

void PositionsPanelBase::fitStreamWarning() {
    QQuickItem* cell = Named("StreamCell");
    QQuickItem* full = Named("StreamFull");
    QQuickItem* shortText = Named("StreamShort");
    if (!cell || !full || !shortText)
        return;
    const double width = cell->width();
    // A cell that has no width yet counts as fitting, so the full text is the first choice. With a
    // cell of 80, a full text of 120 and a short one of 60, the short one shows; in a cell of 40
    // both are hidden. The half unit absorbs fractional sizes.
    const bool fullFits = width <= 0 || full->implicitWidth() <= width + 0.5;
    const bool shortFits = width <= 0 || shortText->implicitWidth() <= width + 0.5;
    full->setVisible(fullFits);
    shortText->setVisible(!fullFits && shortFits);
    const QString shown = StreamShown();
    // StreamShown is worked out from the items at each read, so the last value is kept here to
    // tell when a notification is due.
    if (shown != _lastStreamShown) {
        _lastStreamShown = shown;
        emit StreamShownChanged();
    }
}

// isVisible is the effective visibility, so a hidden ancestor gives an empty string even when one
// of the two texts was chosen.
QString PositionsPanelBase::StreamShown() const {
    QQuickItem* full = Named("StreamFull");
    QQuickItem* shortText = Named("StreamShort");
    if (shortText && shortText->isVisible())
        return shortText->property("text").toString();
    if (full && full->isVisible())
        return full->property("text").toString();
    return {};
}

void PositionsPanelBase::onTabPressed(QObject* tab) {
    if (auto* t = qobject_cast<DockTabViewModel*>(tab))
        emit TabRequested(t->Key());
}

// ---- Column fitting and the pinned actions column -------------------------------------------------

bool PositionsPanelBase::WideActionsFit(double available, double content, bool compact) {
    return trading::RowActions::WideFits(available, content, compact);
}

// The four fields are stored before either signal goes out, so a handler that reads several of
// them sees one consistent state. A change of the compact flag alone is reported as a width
// change.
void PositionsPanelBase::SetActions(double width, double pinX, bool pinned, bool compact) {
    const bool widthChanged = width != _actionsWidth || compact != _actionsCompact;
    const bool pinChanged = pinX != _actionsPinX || pinned != _actionsPinned;
    _actionsWidth = width;
    _actionsPinX = pinX;
    _actionsPinned = pinned;
    _actionsCompact = compact;
    if (widthChanged)
        emit ActionsWidthChanged();
    if (pinChanged)
        emit ActionsPinChanged();
}

double PositionsPanelBase::HW(const QString& text) const { return TextWidth(FontFamily("FontUi"), text, 10, 400); }

double PositionsPanelBase::MeasureCached(const QString& text, double size, int weight) {
    if (text.isEmpty())
        return 0;
    // The null characters keep the parts apart. Without them, text "1" at size 11.5 and text "11"
    // at size 1.5 would both give "111.5400" at weight 400 and share one width.
    const QString key = text + QChar(0) + QString::number(size) + QChar(0) + QString::number(weight);
    if (auto it = _textWidths.constFind(key); it != _textWidths.constEnd())
        return *it;
    // Changing prices and durations keep adding new texts, so the cache needs a limit. Dropping it
    // whole costs one round of measuring.
    if (_textWidths.size() > 30000)
        _textWidths.clear();
    const double width = TextWidth(FontFamily("FontMono"), text, size, weight);
    _textWidths.insert(key, width);
    return width;
}

namespace {

// Starts a table's minimums from its captions, the short label where there is one, so a column
// without rows still has a minimum. It assigns instead of taking the larger value, so it has to
// run before the cells are measured.
void HeaderPass(TableLayout& layout, TableLayout::ContentMinimums& mins, double room,
                const std::function<double(const QString&)>& hw) {
    for (int i = 0; i < layout.Columns().Count(); ++i) {
        ColumnDef* c = layout.Columns().Raw(i);
        mins[c->Key()] = hw(c->ShortLabel().isEmpty() ? c->Label() : c->ShortLabel()) + room;
    }
}

// What a cell needs beside its text: its padding (10 a side, 3 in a tight table) and a pixel for rounding.
// A fit squeezes, and so tightens the table, when the default widths do not fit; a manual layout keeps its state.
double CellRoom(const TableLayout& layout, double available) {
    const bool tight = layout.AutoFit() ? layout.MinTotalWidth() > available + 0.5 : layout.Tight();
    return tight ? 7 : 21;
}

}  // namespace

// Returns for each column the widest need among caption, position rows and group lines. It also
// fills _pencilNeed and _summaryNeed, which fitAll compares with the fitted widths. They are reset
// on each run, so when fitAll measures twice the second run counts.
TableLayout::ContentMinimums PositionsPanelBase::PositionsContentMins(DockViewModel& dock, double available) {
    TableLayout::ContentMinimums mins;
    const double room = CellRoom(*dock.PositionsLayout(), available);
    HeaderPass(*dock.PositionsLayout(), mins, room, [this](const QString& t) { return HW(t); });
    for (const QString& key : {Sl, Tp}) {
        _pencilNeed[key] = 0;
        _summaryNeed[key] = 0;
    }
    // Raises the column's minimum and returns this one cell's need, which the SL and TP code
    // extends. A text 60 wide needs 81 in a normal table and 67 in a tight one.
    auto cell = [&](const QString& key, const QString& text, double size, int weight) {
        const double need = MeasureCached(text, size, weight) + room;
        mins[key] = qMax(mins.value(key), need);
        return need;
    };
    for (int i = 0; i < dock.Positions().Count(); ++i) {
        PositionRowViewModel* r = dock.Positions().Raw(i);
        const api::PositionInfo& p = r->Info();
        cell(QStringLiteral("ticket"), api::Tickets::Label(p.Ticket), 11.5, 400);
        cell(QStringLiteral("opened"), r->Opened(), 11.5, 400);
        cell(QStringLiteral("symbol"), p.Symbol, 11.5, 700);
        cell(QStringLiteral("side"), p.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"), 10.5, 700);
        cell(QStringLiteral("lots"), core::NumberFormat::Unsigned(p.Volume, 2, false), 11.5, 400);
        cell(QStringLiteral("open"), r->Open(), 11.5, 400);
        cell(QStringLiteral("current"), r->Current(), 11.5, 400);
        cell(QStringLiteral("duration"), r->Duration(), 11.5, 400);
        // Three cases are measured: an amount led by a space, a price, or the caption "SL" when no
        // level is set, so an empty level still claims some width.
        const QString slText = r->SlIsAmount() ? QStringLiteral(" ") + r->SlAmt() : (r->Sl().isEmpty() ? QStringLiteral("SL") : r->Sl());
        const QString tpText = r->TpIsAmount() ? QStringLiteral(" ") + r->TpAmt() : (r->Tp().isEmpty() ? QStringLiteral("TP") : r->Tp());
        // The 14 is the pencil's room. It goes into _pencilNeed but not into the column minimum,
        // so the column may be fitted without it; fitAll then hides the pencils instead of cutting
        // the price.
        _pencilNeed[Sl] = qMax(_pencilNeed[Sl], cell(Sl, slText, 11.5, 400) + 14);
        _pencilNeed[Tp] = qMax(_pencilNeed[Tp], cell(Tp, tpText, 11.5, 400) + 14);
        cell(QStringLiteral("pl"), r->PlUsd(), 11.5, 600);
        // The fixed placeholder is measured and not the row's own comment, so a long comment does
        // not widen the column.
        cell(QStringLiteral("comment"), QStringLiteral("note…"), 11.5, 400);
    }
    for (int i = 0; i < dock.Groups().Count(); ++i) {
        PositionGroupViewModel* g = dock.Groups().Raw(i);
        // The count sits after the chevron, with padding 8 before the chevron, 5 and 4 around the count.
        const double chevron = HW(g->Chevron()) + 8 + 9 - room;
        // cell already includes room, so chevron had it subtracted to avoid counting padding
        // twice. With room 21, a chevron 8 wide and a count 6 wide, cell gives 27 and chevron is 8
        // + 17 - 21 = 4. The sum, 31, is 8 + 17 + 6.
        mins[QStringLiteral("ticket")] = qMax(mins.value(QStringLiteral("ticket")), cell(QStringLiteral("ticket"), g->CountText(), 11.5, 400) + chevron);
        cell(QStringLiteral("symbol"), g->Symbol(), 11.5, 700);
        cell(QStringLiteral("side"), g->NetSide(), 10.5, 700);
        cell(QStringLiteral("lots"), g->NetText(), 11.5, 600);
        cell(QStringLiteral("open"), g->AvgEntry(), 11.5, 400);
        cell(QStringLiteral("current"), g->Current(), 11.5, 400);
        cell(QStringLiteral("duration"), g->Duration(), 11.5, 400);
        for (const auto& [key, text] : {std::pair{Sl, g->SlText()}, std::pair{Tp, g->TpText()}}) {
            const double pencil = cell(key, text, 11.5, 400) + 14;
            // An empty group text needs just room + 14, which is 35 in a normal table. Kept apart
            // in _summaryNeed, it lets such a group keep its pencil when the rows' longer prices
            // have lost theirs.
            auto& need = text.isEmpty() ? _summaryNeed : _pencilNeed;
            need[key] = qMax(need[key], pencil);
        }
        cell(QStringLiteral("pl"), g->PlUsd(), 11.5, 600);
    }
    return mins;
}

TableLayout::ContentMinimums PositionsPanelBase::PendingContentMins(DockViewModel& dock, double available) {
    TableLayout::ContentMinimums mins;
    // The caller has already taken the pending table's actions column out of the available width,
    // so the tight test sees the room that the data columns really get.
    const double room = CellRoom(*dock.PendingLayout(), available);
    HeaderPass(*dock.PendingLayout(), mins, room, [this](const QString& t) { return HW(t); });
    auto cell = [&](const char* key, const QString& text, double size = 11.5, int weight = 400) {
        const QString k = QString::fromLatin1(key);
        mins[k] = qMax(mins.value(k), MeasureCached(text, size, weight) + room);
    };
    for (int i = 0; i < dock.Pending().Count(); ++i) {
        OrderRowViewModel* o = dock.Pending().Raw(i);
        const api::OrderInfo& info = o->Info();
        cell("ticket", api::Tickets::Label(info.Ticket));
        cell("created", PositionRowViewModel::FormatTime(info.CreatedAt));
        cell("symbol", info.Symbol, 11.5, 700);
        cell("type", o->Type());
        cell("side", info.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"), 10.5, 700);
        cell("lots", core::NumberFormat::Unsigned(info.Volume, 2, false));
        cell("price", o->Price());
        cell("sl", o->Sl());
        cell("tp", o->Tp());
        cell("status", o->StatusText());
    }
    return mins;
}

TableLayout::ContentMinimums PositionsPanelBase::HistoryContentMins(DockViewModel& dock, double available) {
    const int count = dock.History().Count();
    const QObject* first = count ? dock.History().Raw(0) : nullptr;
    const QObject* last = count ? dock.History().Raw(count - 1) : nullptr;
    const QString mode = core::DisplayTime::Mode();
    const double room = CellRoom(*dock.HistoryLayout(), available);
    // Measuring a long history is costly, so the last result is reused while the row count, both
    // end rows, the time mode and the cell room stay the same. The row pointers are compared and
    // not followed. Room belongs to the test because it is part of each stored minimum.
    if (_historyMins && _historyMins->Count == count && _historyMins->First == first && _historyMins->Last == last &&
        _historyMins->Mode == mode && _historyMins->Room == room)
        return _historyMins->Mins;
    ++_historyMeasureRuns;
    TableLayout::ContentMinimums mins;
    HeaderPass(*dock.HistoryLayout(), mins, room, [this](const QString& t) { return HW(t); });
    auto cell = [&](const char* key, const QString& text, double size = 11.5, int weight = 400) {
        const QString k = QString::fromLatin1(key);
        mins[k] = qMax(mins.value(k), MeasureCached(text, size, weight) + room);
    };
    for (int i = 0; i < count; ++i) {
        HistoryRowViewModel* h = dock.History().Raw(i);
        const api::HistoryRow& info = h->Info();
        cell("ticket", api::Tickets::Label(info.Ticket) + QStringLiteral("  "));
        cell("opened", PositionRowViewModel::FormatTime(info.OpenedAt));
        cell("symbol", info.Symbol, 11.5, 700);
        cell("side", info.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"), 10.5, 700);
        cell("lots", core::NumberFormat::Unsigned(trading::HistoryGroups::OriginalVolume(info), 2, false));
        cell("open", h->Open());
        cell("close", h->Close());
        cell("swap", core::NumberFormat::Unsigned(info.Swap, 2, true));
        cell("comm", h->Commission());
        cell("sl", h->Sl());
        cell("tp", h->Tp());
        cell("closed", PositionRowViewModel::FormatTime(info.ClosedAt));
        cell("reason", h->Reason(), 11.5, 700);
        cell("duration", h->Duration());
        cell("pl", h->Pnl());
        // The parts of a grouped trade share the parent's columns. They are measured without
        // asking whether the group is open, so opening it needs no wider fit.
        if (h->Grouped()) {
            for (const auto& child : h->Children()) {
                cell("lots", child->ChildLots());
                cell("close", child->ChildClose());
                cell("closed", child->ChildClosed());
                cell("pl", child->ChildPnl());
            }
        }
    }
    _historyMins = HistoryMins{count, first, last, mode, room, mins};
    return mins;
}

// The compact time form has to be set on the rows before measuring, because PositionsContentMins
// measures the texts that the rows give at that moment.
void PositionsPanelBase::ContentMinsFor(DockViewModel& dock, double available, TableLayout::ContentMinimums& mins) {
    const bool compactTimes = dock.PositionsLayout()->MinTotalWidth() > available + 0.5;
    for (int i = 0; i < dock.Positions().Count(); ++i)
        dock.Positions().Raw(i)->SetCompactTimes(compactTimes);
    mins = PositionsContentMins(dock, available);
}

// Sums the visible columns, where one without a measured minimum counts with its default width.
// fitAll uses the sum to choose between the wide and the compact actions column.
double PositionsPanelBase::ContentTotal(DockViewModel& dock, const TableLayout::ContentMinimums& mins) {
    double total = 0;
    const TableLayout& layout = *dock.PositionsLayout();
    for (int i = 0; i < layout.Columns().Count(); ++i) {
        const ColumnDef* c = layout.Columns().Raw(i);
        if (c->Visible())
            total += mins.value(c->Key(), c->DefaultWidth());
    }
    return total;
}

// The room for the positions table depends on the form of the actions column, and that form
// depends on the room the table needs. The knot is cut by measuring against the wide form first;
// if it does not fit, the compact form is taken and the minimums are measured again for the room
// it leaves.
void PositionsPanelBase::fitAll() {
    DockViewModel* dock = Dock();
    if (!dock)
        return;
    const double vw = DockViewportWidth();
    // A missing scroll item and one not yet laid out both give zero. The width hook from
    // componentComplete calls again when the viewport gets its size.
    if (vw <= 0)
        return;
    TableLayout::ContentMinimums mins;
    ContentMinsFor(*dock, vw - PositionsActionsWidthWide, mins);
    const bool compact = !WideActionsFit(vw, ContentTotal(*dock, mins), _actionsCompact);
    const double width = compact ? PositionsActionsWidth : PositionsActionsWidthWide;
    // The pin values are passed through as they stand; updatePin is the one that changes them.
    SetActions(width, _actionsPinX, _actionsPinned, compact);
    const double avail = vw - width;
    if (compact)
        ContentMinsFor(*dock, avail, mins);
    TableLayout& positions = *dock->PositionsLayout();
    positions.Fit(avail, mins);
    ColumnDef* sl = positions.Item(Sl);
    ColumnDef* tp = positions.Item(Tp);
    // One answer serves both legs and the whole table. If SL is 90 wide with a need of 85, but TP
    // is 80 with a need of 95, neither column shows pencils in the rows.
    const bool room = sl->Width() >= _pencilNeed[Sl] - 0.5 && tp->Width() >= _pencilNeed[Tp] - 0.5;
    positions.SetPencilRoom(room);
    for (int i = 0; i < dock->Groups().Count(); ++i) {
        PositionGroupViewModel* g = dock->Groups().Raw(i);
        // A group with a level text follows the answer for the rows. Where its text is empty, the
        // leg is judged alone against the smaller need.
        const bool slPencil = g->SlText().isEmpty() ? sl->Width() >= _summaryNeed[Sl] - 0.5 : room;
        const bool tpPencil = g->TpText().isEmpty() ? tp->Width() >= _summaryNeed[Tp] - 0.5 : room;
        g->SetPencils(slPencil, tpPencil);
    }
    // The pending table has an actions column of fixed width, which is taken off the viewport. The
    // tables that get nullopt are fitted without measured content.
    dock->PendingLayout()->Fit(vw - PendingActionsWidth, PendingContentMins(*dock, vw - PendingActionsWidth));
    dock->OrdersLayout()->Fit(vw, std::nullopt);
    dock->HistoryLayout()->Fit(vw, HistoryContentMins(*dock, vw));
    dock->LogLayout()->Fit(vw, std::nullopt);
    dock->BalanceLayout()->Fit(vw, std::nullopt);
}

void PositionsPanelBase::updatePin() {
    const double vw = DockViewportWidth();
    QQuickItem* scroll = Named("DockScroll");
    const double offset = scroll ? scroll->property("contentX").toDouble() : 0;
    if (vw > 0) {
        // Giving the bar the viewport's width and the scroll offset as its x keeps it in view
        // while the table moves sideways.
        if (QQuickItem* bar = Named("HistoryBar")) {
            bar->setWidth(vw);
            bar->setX(offset);
        }
    }
    DockViewModel* dock = Dock();
    if (!dock)
        return;
    double pin = 0;
    // The pin is a shift to the left and not above zero. With a viewport of 1000, columns of 1100
    // and actions of 150, it is 1000 - 1250 = -250 at offset 0. Scrolled to offset 250 it is 0,
    // and the column stands in its natural place.
    if (vw > 0)
        pin = qMin(0.0, vw + offset - (dock->PositionsLayout()->TotalWidth() + _actionsWidth));
    // Whole values keep the column off fractional positions. A pin of -0.4 rounds to zero and also
    // counts as not pinned, so the two values agree.
    SetActions(_actionsWidth, std::nearbyint(pin), pin < -0.5, _actionsCompact);
}

void PositionsPanelBase::HookPin() {
    DockViewModel* dock = Dock();
    // The layout pointer tells whether the hooks already belong to this dock, so a repeated call
    // adds no second set and signals are not handled twice.
    if (!dock || dock->PositionsLayout().get() == _pinLayout)
        return;
    for (const auto& c : _pinHooks)
        disconnect(c);
    _pinHooks.clear();
    _pinLayout = dock->PositionsLayout().get();
    _pinDock = dock;
    ObjectListModel* positions = &dock->Positions();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        _pinHooks << connect(positions, signal, this, &PositionsPanelBase::QueueFitAll);
    _pinHooks << connect(positions, &QAbstractItemModel::modelReset, this, &PositionsPanelBase::QueueFitAll);
    _pinHooks << connect(_pinLayout, &TableLayout::Changed, this, &PositionsPanelBase::QueueUpdatePin);
    // Text that outgrows its column is watched in the dock's whole set of layouts, since fitAll
    // fits several tables and not just the positions.
    for (const auto& layout : dock->Layouts())
        _pinHooks << connect(layout.get(), &TableLayout::TextOutgrown, this, &PositionsPanelBase::QueueFitAll);
    for (int i = 0; i < _pinLayout->Columns().Count(); ++i)
        _pinHooks << connect(_pinLayout->Columns().Raw(i), &ColumnDef::Notified, this, &PositionsPanelBase::QueueUpdatePin);
}

// One fit can make many columns notify. The flag gathers them into a single updatePin, which runs
// when the widths have been set and not in the middle of the change.
void PositionsPanelBase::QueueUpdatePin() {
    if (_pinQueued)
        return;
    _pinQueued = true;
    QTimer::singleShot(0, this, [this] {
        _pinQueued = false;
        updatePin();
    });
}

// Rows can come and go in batches, and a fit measures the texts of the positions, so a batch is
// answered with one pass.
void PositionsPanelBase::QueueFitAll() {
    if (_fitQueued)
        return;
    _fitQueued = true;
    QTimer::singleShot(0, this, [this] {
        _fitQueued = false;
        fitAll();
    });
}

// ---- Headers --------------------------------------------------------------------------------------

bool PositionsPanelBase::onHeaderPressed(const QString& layoutName, int button, QObject* column, double x, QQuickItem* anchor) {
    DockViewModel* dock = Dock();
    if (!dock)
        return false;
    auto* col = qobject_cast<ColumnDef*>(column);
    // A left press on a history caption may become a drag that moves the column or, if released in
    // place, a sort, so here it is merely recorded. Captions of other tables do not react to the
    // left button.
    if (layoutName == QLatin1String("HistoryLayout") && IsLeft(button) && col) {
        _hdrCol = col;
        _hdrDock = dock;
        _hdrStartX = x;
        _hdrDragging = false;
        return true;
    }
    if (IsRight(button)) {
        showColumnPicker(anchor, dock->LayoutByName(layoutName).get());
        return true;
    }
    return false;
}

bool PositionsPanelBase::onHeaderMoved(double x) {
    if (!_hdrCol || !_hdrDock)
        return false;
    // Six units of travel separate a click from a drag. Once that is passed the flag stays set, so
    // going back to the start point still ends as a drag and does not sort.
    if (!_hdrDragging && std::abs(x - _hdrStartX) < 6)
        return false;
    _hdrDragging = true;
    MoveHeaderColumn(*_hdrDock->HistoryLayout(), _hdrCol, x);
    return true;
}

// Finds the column under x by adding up visible widths. With widths 100, 80 and 120, x = 150 gives
// the second, because the sum first exceeds x at 180. Past the right edge the last visible column
// is the target. Move gets an index in the full list, hidden columns included. False means that
// the column is already there or that none is visible.
bool PositionsPanelBase::MoveHeaderColumn(TableLayout& layout, ColumnDef* column, double x) {
    ColumnDef* target = nullptr;
    ColumnDef* lastVisible = nullptr;
    double sum = 0;
    for (int i = 0; i < layout.Columns().Count(); ++i) {
        ColumnDef* c = layout.Columns().Raw(i);
        if (!c->Visible())
            continue;
        lastVisible = c;
        sum += c->Width();
        if (!target && sum > x)
            target = c;
    }
    if (!target)
        target = lastVisible;
    if (!target || target == column)
        return false;
    return layout.Move(column->Key(), layout.Columns().IndexOf(target));
}

bool PositionsPanelBase::onHeaderReleased() {
    if (!_hdrCol)
        return false;
    // The press is copied and cleared before anything is emitted, so a handler that comes back
    // into the panel finds no press in progress.
    ColumnDef* column = _hdrCol;
    DockViewModel* dock = _hdrDock;
    const bool dragged = _hdrDragging;
    _hdrCol = nullptr;
    _hdrDock = nullptr;
    _hdrDragging = false;
    if (!dragged) {
        if (dock)
            emit HistorySortRequested(trading::HistorySort::Next(dock->HistorySort(), column->Key()));
    } else {
        // The order was already changed while the pointer moved; what is left is to settle the
        // widths.
        fitAll();
    }
    return true;
}

void PositionsPanelBase::showColumnPicker(QQuickItem* anchor, QObject* layoutObject) {
    auto* layout = qobject_cast<TableLayout*>(layoutObject);
    if (!layout)
        return;
    StartMenu();
    QVariantList menu;
    menu << Heading(QStringLiteral("COLUMNS")) << Separator();
    // The menu can stay open longer than the layout or its columns live, so the actions hold
    // guarded pointers and do nothing once their object is gone.
    QPointer<TableLayout> guarded(layout);
    for (int i = 0; i < layout->Columns().Count(); ++i) {
        QPointer<ColumnDef> c = layout->Columns().Raw(i);
        QVariantMap item = Item(QString(c->Label()).remove(QStringLiteral(" ✎")), [c] {
            if (c)
                c->SetVisible(!c->Visible());
        });
        item[QStringLiteral("checkable")] = true;
        item[QStringLiteral("checked")] = c->Visible();
        item[QStringLiteral("keepOpen")] = true;
        menu << item;
    }
    menu << Separator();
    // Turning the fit on refits at once. Turning it off leaves the widths as they are, so the
    // table does not jump.
    QVariantMap fit = Item(QStringLiteral("Fit columns to width"), [this, guarded] {
        if (!guarded)
            return;
        guarded->SetAutoFit(!guarded->AutoFit());
        if (guarded->AutoFit())
            fitAll();
    });
    fit[QStringLiteral("checkable")] = true;
    fit[QStringLiteral("checked")] = layout->AutoFit();
    menu << fit;
    menu << Item(QStringLiteral("Reset columns"), [this, guarded] {
        if (!guarded)
            return;
        guarded->ResetDefaults();
        fitAll();
    });
    ShowMenu(menu, anchor);
}

// The line is offered while automatic fitting is off, as it is after a grip drag. The separator is
// added together with the line, so a fitted table's menu does not end in a loose separator.
void PositionsPanelBase::AddResetColumns(QVariantList& menu, TableLayout& layout, bool separatorFirst) {
    if (layout.AutoFit())
        return;
    if (separatorFirst)
        menu << Separator();
    QPointer<TableLayout> guarded(&layout);
    menu << Item(QStringLiteral("Reset columns"), [this, guarded] {
        if (!guarded)
            return;
        guarded->ResetDefaults();
        fitAll();
    });
}

// The grip passes just the column, so its table is looked up among the dock's layouts. A column
// found in none of them can still be resized on its own.
bool PositionsPanelBase::onGripPressed(QObject* column, double panelX) {
    auto* col = qobject_cast<ColumnDef*>(column);
    if (!col)
        return false;
    _gripLayout = nullptr;
    _gripStart.clear();
    if (DockViewModel* dock = Dock()) {
        for (const auto& layout : dock->Layouts()) {
            if (layout->Columns().IndexOf(col) < 0)
                continue;
            layout->SetAutoFit(false);  // a dragged column leaves fitting to the width
            _gripLayout = layout.get();
        }
    }
    _gripCol = col;
    // The start position and start widths are kept so that each move is computed from the press
    // and not from the move before it. Rounding and limits then do not add up during a long drag.
    _gripStartX = panelX;
    _gripStartW = col->Width();
    if (_gripLayout)
        for (int i = 0; i < _gripLayout->Columns().Count(); ++i)
            _gripStart.insert(_gripLayout->Columns().Raw(i), _gripLayout->Columns().Raw(i)->Width());
    return true;
}

bool PositionsPanelBase::onGripMoved(double panelX) {
    if (!_gripCol)
        return false;
    // A column 120 wide, pressed at 300, gets 160 when the pointer is at 340. At 100 the sum is
    // -80, which the branch without a layout raises to 28.
    const double w = _gripStartW + (panelX - _gripStartX);
    if (_gripLayout)
        _gripLayout->ResizeWithin(_gripCol, w, _gripStart);
    else
        _gripCol->SetWidth(qBound(28.0, w, 600.0));
    return true;
}

bool PositionsPanelBase::onGripReleased() {
    if (!_gripCol)
        return false;
    _gripCol = nullptr;
    fitAll();
    // Goes out after fitAll, so a listener that reads the widths gets the settled ones.
    emit ColumnsResized();
    return true;
}

// ---- Menus ----------------------------------------------------------------------------------------

void PositionsPanelBase::StartMenu() {
    // Keys of the earlier menu stop working here. The key counter is not reset, so a late pick
    // from an old menu finds nothing instead of running a new menu's action.
    _menuActions.clear();
}

int PositionsPanelBase::AddAction(std::function<void()> action) {
    const int key = _nextMenuKey++;
    _menuActions.insert(key, std::move(action));
    return key;
}

QVariantMap PositionsPanelBase::Item(const QString& text, std::function<void()> action, bool enabled) {
    QVariantMap item;
    item[QStringLiteral("text")] = text;
    item[QStringLiteral("enabled")] = enabled;
    // Key 0 marks a line without an action, such as the head of a submenu.
    item[QStringLiteral("key")] = action ? AddAction(std::move(action)) : 0;
    return item;
}

QVariantMap PositionsPanelBase::Separator() { return {{QStringLiteral("separator"), true}}; }

QVariantMap PositionsPanelBase::Heading(const QString& text) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("enabled"), false}, {QStringLiteral("kind"), QStringLiteral("info")}};
}

void PositionsPanelBase::activateMenuItem(int key) {
    const auto it = _menuActions.constFind(key);
    if (it == _menuActions.constEnd())
        return;
    // StartMenu clears the table and would destroy the stored function in the middle of its own
    // call, so a copy is run.
    const std::function<void()> action = *it;  // the action may open another menu
    action();
}

void PositionsPanelBase::ShowMenu(const QVariantList& model, QQuickItem* anchor) {
    _lastMenu = model;
    emit LastMenuChanged();
    // openMenu is looked up by name at run time, and its arguments are wrapped as QVariant, the
    // form in which untyped QML functions take them.
    QMetaObject::invokeMethod(this, "openMenu", Q_ARG(QVariant, QVariant(model)), Q_ARG(QVariant, QVariant::fromValue(anchor)));
}

QString PositionsPanelBase::Refusal(const api::PositionInfo& position, const QString& reason) const {
    return api::Tickets::Label(position.Ticket) + QLatin1Char(' ') + position.Symbol + QStringLiteral(": ") + reason;
}

QVariantMap PositionsPanelBase::PositionLine(PositionRowViewModel& row, const TerminalPositionMenu::Item& item) {
    QVariantMap line;
    line[QStringLiteral("text")] = item.Label;
    line[QStringLiteral("enabled")] = item.Enabled;
    if (!item.Enabled)
        line[QStringLiteral("kind")] = QStringLiteral("off");
    line[QStringLiteral("danger")] = item.Danger;
    // A line with children just opens its submenu, so it gets key 0 and no action. The children
    // are built by the same method and register their own actions.
    if (item.Children && !item.Children->isEmpty()) {
        QVariantList children;
        for (const auto& child : *item.Children)
            children << PositionLine(row, child);
        line[QStringLiteral("children")] = children;
        line[QStringLiteral("key")] = 0;
        return line;
    }
    QPointer<PositionRowViewModel> guarded(&row);
    const QString id = item.Id;
    // The item's id selects the signal. Two kinds carry an argument after the colon: "part:50"
    // passes "50" to RowPartial, and what follows "closeby:" becomes the second argument of
    // CloseByRequested. The row may vanish while the menu is open, in which case nothing is sent.
    line[QStringLiteral("key")] = AddAction([this, guarded, id] {
        if (!guarded)
            return;
        const QString pid = guarded->Id();
        if (id == QLatin1String("modify"))
            emit ModifyRequested(pid);
        else if (id == QLatin1String("rules"))
            emit SmartRulesRequested(pid);
        else if (id == QLatin1String("share"))
            emit SharePositionRequested(pid);
        else if (id == QLatin1String("be"))
            emit RowActionRequested(pid, QStringLiteral("BE"), {});
        else if (id == QLatin1String("reverse"))
            emit RowActionRequested(pid, QStringLiteral("REVERSE"), {});
        else if (id == QLatin1String("withdraw"))
            emit RowActionRequested(pid, QStringLiteral("CANCELCLOSE"), {});
        else if (id == QLatin1String("close"))
            emit ClosePositionRequested(pid);
        else if (id.startsWith(QLatin1String("part:")))
            RowPartial(*guarded, nullptr, id.mid(5));
        else if (id.startsWith(QLatin1String("closeby:")))
            emit CloseByRequested(pid, id.mid(8));
    });
    return line;
}

QVariantList PositionsPanelBase::PositionMenu(PositionRowViewModel& row) {
    StartMenu();
    QVariantList menu;
    QList<api::PositionInfo> partners;
    DockViewModel* dock = Dock();
    // Build gets the whole list of positions as possible partners, the row's own entry included.
    // Without a dock the row is the sole entry.
    if (dock)
        for (int i = 0; i < dock->Positions().Count(); ++i)
            partners << dock->Positions().Raw(i)->Info();
    else
        partners << row.Info();
    const auto items = TerminalPositionMenu::Build(row.Info(), partners, row.MinLot(), row.Pnl() > 0);
    if (row.Info().ClosePending()) {
        QVariantMap pending = Heading(QStringLiteral("CLOSE WAITING FOR DEALER"));
        pending[QStringLiteral("kind")] = QStringLiteral("off");
        menu << pending;
    }
    for (const auto& [section, sectionItems] : TerminalPositionMenu::Groups(items)) {
        if (!menu.isEmpty())
            menu << Separator();
        const QString heading = TerminalPositionMenu::Heading(section);
        if (!heading.isEmpty())
            menu << Heading(heading);
        for (const auto& item : sectionItems)
            menu << PositionLine(row, item);
    }
    if (dock)
        AddResetColumns(menu, *dock->PositionsLayout(), true);
    return menu;
}

QVariantList PositionsPanelBase::PercentMenu(const std::function<void(const QString&)>& raise, const QString& suffix) {
    QVariantList menu;
    for (const QString& percent : {QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75")})
        menu << Item(QStringLiteral("Close ") + percent + suffix, [raise, percent] { raise(percent); });
    return menu;
}

// Serves two callers. The position menu passes a percentage, which is requested at once; the chip
// passes an empty one, which opens the choice of percentages first. The CanPartial test stands
// ahead of both, so neither way gets around it.
void PositionsPanelBase::RowPartial(PositionRowViewModel& row, QQuickItem* target, const QString& percent) {
    if (!row.CanPartial()) {
        // A close at the dealer blocks a part close too; say so rather than blame the lot size.
        emit RowRefused(Refusal(row.Info(), row.Info().ClosePending() ? AwaitingDealer : MinimumLot));
        return;
    }
    if (!percent.isEmpty()) {
        emit RowActionRequested(row.Id(), QStringLiteral("PARTIAL"), percent);
        return;
    }
    StartMenu();
    const QString id = row.Id();
    ShowMenu(PercentMenu([this, id](const QString& p) { emit RowActionRequested(id, QStringLiteral("PARTIAL"), p); },
                         QStringLiteral("% now")),
             target);
}

// The press handlers return whether they took the press. An object of another type or another
// button gives false and changes nothing.
bool PositionsPanelBase::onPositionRowPressed(QObject* rowObject, int button, QQuickItem* anchor) {
    auto* row = qobject_cast<PositionRowViewModel*>(rowObject);
    if (!row || !IsRight(button))
        return false;
    ShowMenu(PositionMenu(*row), anchor);
    return true;
}

void PositionsPanelBase::onPositionRowDoubleTapped(QObject* rowObject) {
    if (auto* row = qobject_cast<PositionRowViewModel*>(rowObject))
        emit ModifyRequested(row->Id());
}

bool PositionsPanelBase::onRowAction(QObject* rowObject, const QString& tag, int button, QQuickItem* anchor) {
    auto* row = qobject_cast<PositionRowViewModel*>(rowObject);
    // A chip acts on the primary button only; a secondary press goes on to the row and opens its menu.
    if (!row || !IsLeft(button))
        return false;
    // While a close waits at the dealer, its withdrawal is the one chip that gets through. The
    // other tags are answered with a refusal, and the press still counts as taken, so it does not
    // fall through to the row.
    if (row->Info().ClosePending() && tag != QLatin1String("CANCELCLOSE")) {
        emit RowRefused(Refusal(row->Info(), AwaitingDealer));
        return true;
    }
    if (tag == QLatin1String("PARTIAL"))
        RowPartial(*row, anchor, {});
    else
        emit RowActionRequested(row->Id(), tag, {});
    return true;
}

bool PositionsPanelBase::onRowMore(QObject* rowObject, int button, QQuickItem* anchor) {
    auto* row = qobject_cast<PositionRowViewModel*>(rowObject);
    if (!row || !IsLeft(button))
        return false;
    ShowMenu(PositionMenu(*row), anchor);
    return true;
}

bool PositionsPanelBase::onCloseRow(QObject* rowObject, int button) {
    auto* row = qobject_cast<PositionRowViewModel*>(rowObject);
    if (!row || !IsLeft(button))
        return false;
    if (row->Info().ClosePending())
        emit RowRefused(Refusal(row->Info(), AwaitingDealer));
    else
        emit ClosePositionRequested(row->Id());
    return true;
}

QVariantList PositionsPanelBase::GroupMenu(PositionGroupViewModel& group) {
    StartMenu();
    // The actions capture the symbol by value and not the group, so they still work if the group
    // line is rebuilt or removed while the menu is open.
    const QString symbol = group.Symbol();
    QVariantList menu;
    menu << Item(QStringLiteral("Modify all…"), [this, symbol] { emit GroupModifyAllRequested(symbol); });
    menu << Item(QStringLiteral("Break-even all"), [this, symbol] { emit GroupBreakEvenAllRequested(symbol); });
    // Streaming a list into a list appends its three lines at this level. A submenu would need
    // them under "children" of one line.
    menu << PercentMenu([this, symbol](const QString& p) { emit GroupActionRequested(symbol, QStringLiteral("PARTIAL"), p); },
                        QStringLiteral("% of every position"));
    menu << Separator();
    QVariantMap close = Item(QStringLiteral("Close all"), [this, symbol] { emit GroupCloseAllRequested(symbol); });
    close[QStringLiteral("danger")] = true;
    menu << close;
    return menu;
}

bool PositionsPanelBase::onGroupPressed(QObject* groupObject, int button, QQuickItem* anchor) {
    auto* group = qobject_cast<PositionGroupViewModel*>(groupObject);
    if (!group)
        return false;
    if (IsRight(button)) {
        ShowMenu(GroupMenu(*group), anchor);
        return true;
    }
    if (IsLeft(button)) {
        group->SetIsExpanded(!group->IsExpanded());
        return true;
    }
    return false;
}

bool PositionsPanelBase::onGroupMore(QObject* groupObject, int button, QQuickItem* anchor) {
    auto* group = qobject_cast<PositionGroupViewModel*>(groupObject);
    if (!group || !IsLeft(button))
        return false;
    ShowMenu(GroupMenu(*group), anchor);
    return true;
}

bool PositionsPanelBase::onGroupBreakEven(QObject* groupObject, int button) {
    auto* group = qobject_cast<PositionGroupViewModel*>(groupObject);
    if (!group || !IsLeft(button))
        return false;
    emit GroupBreakEvenAllRequested(group->Symbol());
    return true;
}

bool PositionsPanelBase::onGroupCloseAll(QObject* groupObject, int button) {
    auto* group = qobject_cast<PositionGroupViewModel*>(groupObject);
    if (!group || !IsLeft(button))
        return false;
    emit GroupCloseAllRequested(group->Symbol());
    return true;
}

bool PositionsPanelBase::onGroupAction(QObject* groupObject, const QString& tag, int button, QQuickItem* anchor) {
    auto* group = qobject_cast<PositionGroupViewModel*>(groupObject);
    if (!group || !IsLeft(button))
        return false;
    const QString symbol = group->Symbol();
    // A part close needs a percentage, so this tag opens a menu first; other tags go out at once
    // with an empty argument.
    if (tag == QLatin1String("PARTIAL")) {
        StartMenu();
        ShowMenu(PercentMenu([this, symbol](const QString& p) { emit GroupActionRequested(symbol, QStringLiteral("PARTIAL"), p); },
                             QStringLiteral("% of every position")),
                 anchor);
    } else {
        emit GroupActionRequested(symbol, tag, {});
    }
    return true;
}

bool PositionsPanelBase::onOrderRowPressed(QObject* orderObject, int button, QQuickItem* anchor) {
    auto* order = qobject_cast<OrderRowViewModel*>(orderObject);
    if (!order || !IsRight(button))
        return false;
    StartMenu();
    const QString id = order->Id();
    QVariantList menu;
    menu << Item(QStringLiteral("Modify ") + order->ShortId() + QLatin1Char(' ') + order->Symbol() + QStringLiteral("…"),
                 [this, id] { emit ModifyOrderRequested(id); }, order->CanModify());
    // Cancelling is disabled here for a requoted order, which is answered through onAcceptRequote
    // or onRejectRequote.
    menu << Item(QStringLiteral("Cancel ") + order->ShortId() + QLatin1Char(' ') + order->Symbol(),
                 [this, id] { emit CancelOrderRequested(id); }, !order->IsRequoted());
    // The row gives its table's layout through a property read by name. If it is null or of
    // another type, the menu simply has no reset line.
    if (auto* layout = qobject_cast<TableLayout*>(order->property("layout").value<QObject*>()))
        AddResetColumns(menu, *layout, true);
    ShowMenu(menu, anchor);
    return true;
}

void PositionsPanelBase::onOrderRowDoubleTapped(QObject* orderObject) {
    auto* order = qobject_cast<OrderRowViewModel*>(orderObject);
    if (order && order->CanModify())
        emit ModifyOrderRequested(order->Id());
}

bool PositionsPanelBase::onModifyOrder(QObject* orderObject, int button) {
    auto* order = qobject_cast<OrderRowViewModel*>(orderObject);
    if (!order || !IsLeft(button) || !order->CanModify())
        return false;
    emit ModifyOrderRequested(order->Id());
    return true;
}

bool PositionsPanelBase::onCancelOrder(QObject* orderObject, int button) {
    auto* order = qobject_cast<OrderRowViewModel*>(orderObject);
    if (!order || !IsLeft(button))
        return false;
    emit CancelOrderRequested(order->Id());
    return true;
}

bool PositionsPanelBase::onAcceptRequote(QObject* orderObject, int button) {
    auto* order = qobject_cast<OrderRowViewModel*>(orderObject);
    if (!order || !IsLeft(button))
        return false;
    emit RequoteAcceptRequested(order->Id());
    return true;
}

bool PositionsPanelBase::onRejectRequote(QObject* orderObject, int button) {
    auto* order = qobject_cast<OrderRowViewModel*>(orderObject);
    if (!order || !IsLeft(button))
        return false;
    emit RequoteRejectRequested(order->Id());
    return true;
}

bool PositionsPanelBase::onOrdersHistoryRowPressed(QObject* orderObject, int button, QQuickItem* anchor) {
    auto* order = qobject_cast<OrderRowViewModel*>(orderObject);
    if (!order || !IsRight(button))
        return false;
    auto* layout = qobject_cast<TableLayout*>(order->property("layout").value<QObject*>());
    // The reset line is the sole content of this menu, and AddResetColumns adds nothing while
    // automatic fitting is on. That case is turned away here, so no empty menu opens.
    if (!layout || layout->AutoFit())
        return false;
    StartMenu();
    QVariantList menu;
    AddResetColumns(menu, *layout, false);
    ShowMenu(menu, anchor);
    return true;
}

// A null line means a press that belongs to no history row, as from onHistoryRowContext. The menu
// then keeps its general lines, disables "Show on chart" and leaves out sharing. Without a dock
// the list is empty.
QVariantList PositionsPanelBase::HistoryMenu(HistoryRowViewModel* line) {
    DockViewModel* dock = Dock();
    StartMenu();
    QVariantList menu;
    if (!dock)
        return menu;
    // Builds a submenu in which the entry whose key equals the current one carries a check mark.
    // The others start with spaces, so the labels stay roughly aligned.
    auto pick = [&](const QList<std::pair<QString, QString>>& entries, const QString& current, auto raise) {
        QVariantList sub;
        for (const auto& [label, key] : entries) {
            const QString lead = key == current ? QStringLiteral("✓  ") : QStringLiteral("     ");
            sub << Item(lead + label, [raise, key] { raise(key); });
        }
        return sub;
    };
    QVariantMap view = Item(QStringLiteral("View"), nullptr);
    view[QStringLiteral("children")] =
        pick({{QStringLiteral("Positions"), QStringLiteral("POS")}, {QStringLiteral("Orders"), QStringLiteral("ORDERS")},
              {QStringLiteral("History"), QStringLiteral("HISTORY")}},
             dock->ActiveTab(), [this](const QString& k) { emit TabRequested(k); });
    QVariantMap period = Item(QStringLiteral("Period"), nullptr);
    period[QStringLiteral("children")] = pick({{QStringLiteral("Today"), QStringLiteral("1D")},
                                               {QStringLiteral("This week"), QStringLiteral("WEEK")},
                                               {QStringLiteral("Last 7 days"), QStringLiteral("1W")},
                                               {QStringLiteral("Last month"), QStringLiteral("1M")},
                                               {QStringLiteral("Last 3 months"), QStringLiteral("3M")},
                                               {QStringLiteral("Last 6 months"), QStringLiteral("6M")},
                                               {QStringLiteral("All history"), QStringLiteral("ALL")},
                                               {QStringLiteral("Custom…"), QStringLiteral("CUSTOM")}},
                                              dock->HistoryRange(), [this](const QString& k) { emit HistoryRangeRequested(k); });
    QVariantMap report = Item(QStringLiteral("Report"), nullptr);
    report[QStringLiteral("children")] = QVariantList{Item(QStringLiteral("Statement…"), [this] { emit ExportStatementRequested(); })};
    menu << view << period << report;
    QPointer<TableLayout> history = dock->HistoryLayout().get();
    // showColumnPicker calls StartMenu, which empties the action table while this very action
    // runs; activateMenuItem allows for that by running a copy. There is no anchor because the
    // line that was picked belongs to a closing menu.
    menu << Item(QStringLiteral("Columns…"), [this, history] {
        if (history)
            showColumnPicker(nullptr, history);
    });
    AddResetColumns(menu, *dock->HistoryLayout(), false);
    menu << Separator();
    // TradeMarker::From gives an empty optional when it has no marker for the trade. The answer is
    // taken once, as the menu is built, and both greys the line and disables it.
    const bool drawable = line && charting::TradeMarker::From(line->Info(), line->Leg()).has_value();
    QPointer<HistoryRowViewModel> guarded(line);
    QVariantMap show = Item(QStringLiteral("Show on chart"), [this, guarded] {
        if (guarded)
            emit ShowTradeRequested(guarded);
    }, drawable);
    if (!drawable)
        show[QStringLiteral("kind")] = QStringLiteral("off");
    menu << show;
    if (_tradeShown)
        menu << Item(QStringLiteral("Clear chart marks"), [this] { emit ClearTradeRequested(); });
    if (line) {
        menu << Separator();
        const QString id = line->Info().Id;
        menu << Item(QStringLiteral("Share ") + api::Tickets::Label(line->Info().Ticket) + QLatin1Char(' ') + line->Info().Symbol +
                         QStringLiteral("…"),
                     [this, id] { emit ShareHistoryRequested(id); });
    }
    return menu;
}

bool PositionsPanelBase::onHistoryRowPressed(QObject* lineObject, int button, QQuickItem* anchor) {
    auto* line = qobject_cast<HistoryRowViewModel*>(lineObject);
    DockViewModel* dock = Dock();
    if (!line)
        return false;
    // A left press on a group line opens or closes it and counts as taken even without a dock. On
    // a plain line it falls through to the final false.
    if (IsLeft(button) && line->IsGroup()) {
        if (dock)
            dock->ToggleHistoryGroup(line);
        return true;
    }
    if (IsRight(button) && dock) {
        ShowMenu(HistoryMenu(line), anchor);
        return true;
    }
    return false;
}

bool PositionsPanelBase::onHistoryRowContext(int button, QQuickItem* anchor) {
    if (!IsRight(button) || !Dock())
        return false;
    ShowMenu(HistoryMenu(nullptr), anchor);
    return true;
}

// ---- Close buttons --------------------------------------------------------------------------------

QString PositionsPanelBase::ChartSymbol() const {
    // Just the main view model knows the chart's symbol. With a bare dock as context the result is
    // empty, and CloseScopeItems then drops the options that depend on it.
    if (auto* main = qobject_cast<MainViewModel*>(_context))
        return main->ChartSymbol();
    return {};
}

QVariantList PositionsPanelBase::CloseScopeItems(const QString& filter) {
    QVariantList items;
    for (const auto& option : trading::BulkCloseMenu::Options(filter, ChartSymbol())) {
        // The optional symbol has three states: absent means no limit to one symbol, a name limits
        // the close to that symbol, and present but empty means there is no symbol to name, so the
        // option is skipped.
        if (option.Symbol && option.Symbol->isEmpty())
            continue;
        const QString direction = option.Direction;
        const QString symbol = option.Symbol.value_or(QString());
        items << Item(option.Label, [this, filter, direction, symbol] {
            // Both directions with no symbol is the same as pressing the plain close button, so it
            // goes out by the same signal. Since present but empty symbols were skipped, an empty
            // string here stands for an absent one.
            if (direction == QLatin1String("ALL") && symbol.isEmpty())
                emit CloseFilterRequested(filter);
            else
                emit CloseScopedRequested(filter, direction, symbol);
        });
    }
    return items;
}

bool PositionsPanelBase::onCloseFilter(const QString& filter, int button, QQuickItem* anchor) {
    if (IsRight(button)) {
        StartMenu();
        ShowMenu(CloseScopeItems(filter), anchor);
    } else {
        emit CloseFilterRequested(filter);
    }
    return true;
}

// One StartMenu covers the three submenus. CloseScopeItems must not call it, as that would drop
// the actions of the submenus built before.
void PositionsPanelBase::onCloseMenuPressed(QQuickItem* anchor) {
    StartMenu();
    QVariantList menu;
    for (const auto& [label, filter] : {std::pair{QStringLiteral("Close profitable"), QStringLiteral("profitable")},
                                        std::pair{QStringLiteral("Close losing"), QStringLiteral("losing")},
                                        std::pair{QStringLiteral("Close all"), QStringLiteral("all")}}) {
        QVariantMap sub = Item(label, nullptr);
        sub[QStringLiteral("children")] = CloseScopeItems(filter);
        menu << sub;
    }
    ShowMenu(menu, anchor);
}

// ---- History period bar ---------------------------------------------------------------------------

void PositionsPanelBase::onHistoryRange(const QString& code) {
    if (!code.isEmpty())
        emit HistoryRangeRequested(code);
}

void PositionsPanelBase::onExportStatement() { emit ExportStatementRequested(); }

// Two tests are needed: "2024-2-3" fails the pattern, while "2024-02-30" passes it and is then
// rejected because there is no such day. An empty string gives no value either.
std::optional<QDate> PositionsPanelBase::ParseDay(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

void PositionsPanelBase::onHistoryDatePicked(const QString& tag, const QString& day) {
    // Setting a picker's day in PushDates can make the picker report it back as a pick. The flag
    // stops that echo from storing the date again or requesting the history.
    if (_syncingDates)
        return;
    DockViewModel* dock = Dock();
    if (!dock)
        return;
    // A text that is not a valid day counts as cleared, so this method stores either a real day or
    // an empty string.
    const QString text = ParseDay(day) ? day : QString();
    if (tag == QLatin1String("from")) {
        if (text == dock->HistoryFrom())
            return;
        dock->SetHistoryFrom(text);
    } else {
        if (text == dock->HistoryTo())
            return;
        dock->SetHistoryTo(text);
    }
    // The history is asked for again when the custom range is in use. Under another range the new
    // date is just kept for later.
    if (dock->HistoryCustom())
        emit HistoryRangeRequested(QStringLiteral("CUSTOM"));
}

void PositionsPanelBase::SyncDatePickers() {
    DockViewModel* dock = Dock();
    if (!dock)
        return;
    if (dock != _dateSource) {
        // Only the current dock drives the pickers: the hooks on an earlier dock go.
        for (const auto& c : _dateHooks)
            disconnect(c);
        _dateHooks.clear();
        _dateSource = dock;
        // The dock is the sender, and its connections go when it is destroyed, so the captured
        // pointer is valid whenever the lambda runs.
        for (auto signal : {&DockViewModel::HistoryFromChanged, &DockViewModel::HistoryToChanged})
            _dateHooks << connect(dock, signal, this, [this, dock] { PushDates(*dock); });
    }
    PushDates(*dock);
}

void PositionsPanelBase::PushDates(DockViewModel& dock) {
    _syncingDates = true;
    // The last day offered is today by UTC, which near midnight can differ from the date on the
    // local clock.
    const QString today = QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyy-MM-dd"));
    const std::pair<const char*, QString> pickers[] = {{"HistoryFromPicker", dock.HistoryFrom()}, {"HistoryToPicker", dock.HistoryTo()}};
    for (const auto& [name, text] : pickers) {
        if (QQuickItem* picker = Named(name)) {
            picker->setProperty("maxDay", today);
            picker->setProperty("selectedDay", ParseDay(text) ? text : QString());
        }
    }
    _syncingDates = false;
}

// ---- Inline editing -------------------------------------------------------------------------------

LegUnitState* PositionsPanelBase::EditUnit() { return StripUnit().get(); }

// True blocks the edit. An object that is not a position row is blocked silently; a row whose
// close is waiting is blocked with a message.
bool PositionsPanelBase::legEditRefused(QObject* rowObject) {
    auto* row = qobject_cast<PositionRowViewModel*>(rowObject);
    if (!row)
        return true;
    if (!row->Info().ClosePending())
        return false;
    emit RowRefused(Refusal(row->Info(), AwaitingDealer));
    return true;
}

void PositionsPanelBase::commitLegText(QObject* rowObject, const QString& leg, const QString& typed, int unitValue) {
    auto* row = qobject_cast<PositionRowViewModel*>(rowObject);
    if (!row)
        return;
    QString text = typed.trimmed();
    // A lone dash is treated as an empty field, so the request carries an empty text and not the
    // dash.
    if (text == QStringLiteral("—"))
        text.clear();
    trading::SlTpUnit unit = trading::SlTpUnit::Price;
    // A unit of zero or more given by the caller wins. A negative one defers to the open strip,
    // and without a strip the text is taken as a price.
    if (unitValue >= 0)
        unit = static_cast<trading::SlTpUnit>(unitValue);
    else if (EditUnit())
        unit = EditUnit()->Unit();
    const bool isSl = leg == Sl;
    const QString unitName = unit == trading::SlTpUnit::Pips ? QStringLiteral("Pips")
                             : unit == trading::SlTpUnit::Amount ? QStringLiteral("Amount")
                                                                 : QStringLiteral("Price");
    // The unit is part of the key, so "Price:20" and "Pips:20" are different edits although the
    // digits agree. For prices the previous key is built from the row's level in the same form,
    // which lets the gate compare the two.
    const QString newKey = unitName + QLatin1Char(':') + text;
    // Without a previous value in this unit, a key that equals no typed key.
    const QString previousKey = unit == trading::SlTpUnit::Price ? unitName + QLatin1Char(':') + (isSl ? row->Sl() : row->Tp())
                                                                 : QStringLiteral("\x01");
    // The gate gives three answers: no value ends the edit silently, a non-empty text is the
    // reason for a refusal, and an empty text lets the request go out. legRequestDone later
    // reports the end for the same position and leg, so the caller has to pass the same id.
    const auto answer = _legGate.TryBegin(row->Id(), isSl ? Sl : Tp, newKey, previousKey, row->Info().ClosePending());
    if (!answer)
        return;
    if (!answer->isEmpty()) {
        emit RowRefused(Refusal(row->Info(), *answer));
        return;
    }
    if (unit == trading::SlTpUnit::Price)
        emit LegEditRequested(row->Id(), isSl, text);
    else
        emit LegUnitEditRequested(row->Id(), isSl, static_cast<int>(unit), text);
}

void PositionsPanelBase::legRequestDone(const QString& positionId, bool isSl) { _legGate.Done(positionId, isSl ? Sl : Tp); }

// Estimates the editor's width from the size and decimals of the open price, with "0" as the
// sample character; a group uses its first row. With padding 6, 8 characters and 7 per character,
// the result is 12 + 56 = 68. An empty group or another type gives 0.
double PositionsPanelBase::editorNeed(QObject* rowOrGroup, const QString& family, double pixelSize, int weight, double padding) const {
    std::optional<std::pair<double, int>> reference;
    if (auto* row = qobject_cast<PositionRowViewModel*>(rowOrGroup))
        reference = std::pair{row->Info().OpenPrice, row->Info().Digits};
    else if (auto* group = qobject_cast<PositionGroupViewModel*>(rowOrGroup); group && group->Rows().Count() > 0)
        reference = std::pair{group->Rows().Raw(0)->Info().OpenPrice, group->Rows().Raw(0)->Info().Digits};
    if (!reference)
        return 0;
    const double character = TextWidth(family, QStringLiteral("0"), pixelSize, weight);
    const int chars = trading::EditorWidth::Characters(trading::EditorWidth::IntegerDigits(reference->first), reference->second);
    return 2 * padding + chars * character;
}

QObject* PositionsPanelBase::openUnitStrip() {
    closeUnitStrip();
    // Without proven support for amounts there is no strip, and the null result leaves EditUnit
    // null, so commitLegText falls back to prices. The earlier strip is closed before this test
    // and is gone in either case.
    if (!trading::AmountSupport::Shared().Proven())
        return nullptr;
    StripUnit() = std::make_unique<LegUnitState>(&trading::AmountSupport::Shared(), trading::AmountSupport::TerminalScope);
    // The unique_ptr owns the state. A parentless object handed to QML could otherwise be claimed
    // by the JavaScript garbage collector and be deleted a second time.
    QJSEngine::setObjectOwnership(StripUnit().get(), QJSEngine::CppOwnership);
    connect(StripUnit().get(), &LegUnitState::UnitChangedByUser, this, &PositionsPanelBase::UnitPicked);
    emit EditUnitChanged();
    return StripUnit().get();
}

// The state is gone before the signal goes out, so a handler that reads EditUnit gets null.
// Closing when nothing is open stays silent.
void PositionsPanelBase::closeUnitStrip() {
    if (!StripUnit())
        return;
    StripUnit().reset();
    emit EditUnitChanged();
}

QString PositionsPanelBase::beginGroupLegEdit(QObject* groupObject, const QString& leg) {
    auto* group = qobject_cast<PositionGroupViewModel*>(groupObject);
    if (!group)
        return {};
    // The hint is shown on one group at a time, so notes left on the others are cleared first. The
    // returned text is the group's own level for the chosen leg.
    if (DockViewModel* dock = Dock())
        for (int i = 0; i < dock->Groups().Count(); ++i)
            if (dock->Groups().Raw(i) != group)
                dock->Groups().Raw(i)->SetEditNote({});
    group->SetEditNoteBad(false);
    group->SetEditNote(trading::GroupLevelEdit::Hint(group->Sides()));
    return leg == Sl ? group->Sl() : group->Tp();
}

void PositionsPanelBase::commitGroupLeg(QObject* groupObject, const QString& leg, const QString& text, bool touched) {
    auto* group = qobject_cast<PositionGroupViewModel*>(groupObject);
    if (!group)
        return;
    // An editor left without typing just loses its note. Sending its text would otherwise set one
    // level on a whole group because someone had clicked into the field.
    if (!touched) {
        group->SetEditNote({});
        return;
    }
    emit GroupLegEditRequested(group->Symbol(), leg == Sl, text);
}

void PositionsPanelBase::cancelGroupLeg(QObject* groupObject) {
    if (auto* group = qobject_cast<PositionGroupViewModel*>(groupObject))
        group->SetEditNote({});
}

void PositionsPanelBase::onCommentEntered(QObject* rowObject, const QString& text) {
    if (auto* row = qobject_cast<PositionRowViewModel*>(rowObject))
        emit CommentChanged(row->Id(), text);
}

void PositionsPanelBase::onCommentLeft(QObject* rowObject, const QString& text) {
    auto* row = qobject_cast<PositionRowViewModel*>(rowObject);
    // Leaving the field raises a change just when the text differs from the row's comment, so a
    // visit without an edit sends nothing. onCommentEntered makes no such comparison.
    if (row && text != row->Comment())
        emit CommentChanged(row->Id(), text);
}

}  // namespace ondel::app
