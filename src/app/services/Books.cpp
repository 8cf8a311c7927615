/*
 * Fetches positions, orders, transactions, the audit log and account figures, stores most of them
 * in the shared ServiceState and patches the dock's rows to match. A refresh is a coroutine: it
 * notes what it asks for, awaits the answer, and applies it only if this object still lives and
 * the answer passes the checks made after the wait. List requests are numbered by a Seq counter
 * and compared with an Applied counter, so a late answer cannot undo a newer one. New positions
 * run through PositionsToUi(), which redraws the dock, recomputes the account panel, informs the
 * rules and then signals. The panel is revalued from cached indexes, terms and ticks, so a
 * recompute touches only what moved.
 */
#include "app/services/Books.h"

#include "app/services/MarketDataService.h"
#include "app/services/OrderSend.h"
#include "app/services/OrderChanges.h"
#include "app/services/PositionIndex.h"
#include "app/services/SmartRulesEngine.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingEvents.h"
#include "app/services/WindowClock.h"
#include "app/services/OrderProf.h"
#include "app/services/ServiceState.h"
#include "app/services/MarketSide.h"
#include "app/services/StatusProbes.h"
#include "app/viewmodels/CollectionPatch.h"
#include "app/viewmodels/DockLayouts.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderRowViewModel.h"
#include "app/viewmodels/PositionGroupViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/api/ApiClient.h"
#include "shared/diagnostics/UiOps.h"
#include "shared/api/PlainError.h"
#include "shared/core/NumberFormat.h"
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/positions/FooterText.h"
#include "app/viewmodels/LogRowViewModel.h"
#include "app/viewmodels/TransactionRowViewModel.h"
#include "shared/api/records/AccountDetails.h"
#include "shared/api/records/JournalTime.h"
#include "shared/trading/journal/LogSource.h"
#include "shared/trading/journal/TradeLog.h"
#include "shared/trading/quotes/ClientQuote.h"
#include "shared/trading/positions/GroupedPositions.h"
#include "shared/trading/positions/PositionsFooter.h"
#include "shared/trading/ticket/AmountSlTp.h"
#include "shared/trading/journal/TradeNotePrune.h"

#include <QCoroFuture>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace ondel::app {

namespace {

// An audit line without a readable time sorts first.
QDateTime LogMinMoment() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }

// Up to 15 significant digits without trailing zeros, so 1.1 reads "1.1". A missing level gives
// empty text, which tells it apart from a level of 0.
QString BookLevelText(const std::optional<double>& level) {
    return level ? QString::number(*level, 'g', 15) : QString();
}

// The sort is stable: orders with the same CreatedAt keep the order they came in, so reading the
// same list again does not shuffle them.
QList<api::OrderInfo> NewestFirst(QList<api::OrderInfo> orders) {
    std::stable_sort(orders.begin(), orders.end(),
                     [](const api::OrderInfo& a, const api::OrderInfo& b) { return a.CreatedAt > b.CreatedAt; });
    return orders;
}

// A row drawn as before keeps its object and its delegate: a press on its chip while the list is read again
// still reaches its order, and nothing is built again for an unchanged list.
void PatchOrderRows(ObjectList<OrderRowViewModel>& rows, const QList<api::OrderInfo>& orders,
                    const std::shared_ptr<TableLayout>& layout) {
    // Holds a shared pointer to each row on show, so a row that is kept survives while the list is
    // patched.
    QHash<QString, std::shared_ptr<OrderRowViewModel>> shown;
    for (int i = 0; i < rows.Count(); ++i)
        shown.insert(rows.Raw(i)->Id(), rows.At(i));
    QList<std::shared_ptr<OrderRowViewModel>> wanted;
    wanted.reserve(orders.size());
    for (const auto& o : orders) {
        // A new row is made for each order just to compare faces. If the held row looks the same,
        // the new one is dropped; otherwise it takes the held row's place as a different object.
        auto fresh = std::make_shared<OrderRowViewModel>(o, layout);
        const auto held = shown.constFind(o.Id);
        wanted.append(held != shown.cend() && (*held)->SameFace(*fresh) ? *held : std::move(fresh));
    }
    // Rows are compared by address, not by content. A changed order therefore counts as another
    // row and is replaced, while a kept row is left where it is or moved.
    CollectionPatch::Sync(rows, wanted, [](const auto& a, const auto& b) { return a.get() == b.get(); });
}

// The orders tab's rows as a worker builds them, newest first: the id of a row to keep (no row), or a new row.
struct AllOrdersBuild {
    // A null row means "unchanged": the worker sends back only the id, and the caller finds the
    // row it already holds. The list order is the order of the tab.
    QList<std::pair<QString, std::shared_ptr<OrderRowViewModel>>> Rows;
    // Handed back so that the layout is never let go on the worker.
    std::shared_ptr<TableLayout> Layout;
};

}  // namespace

Books::Books(ServiceState& state, MarketDataService& service) : QObject(nullptr), ServiceConcern(state, service) {}

const QList<api::PositionInfo>& Books::Positions() const { return _s.Positions; }
// Edits through this reference neither redraw anything nor outdate a request on its way.
// PositionsApplied() does both, so it belongs after the edit.
QList<api::PositionInfo>& Books::Positions() { return _s.Positions; }
const QList<api::OrderInfo>& Books::Orders() const { return _s.Orders; }

// Taken before a request goes out and handed to StillFor() when the answer is in. The generation
// is needed beside the account, as the same account can be left and entered again during one wait.
Books::Scope Books::ScopeNow() const { return {_s.LiveAccount, _s.AccountScope.load()}; }

// An answer applies only to the books it was asked for: the same live account, not emptied since.
bool Books::StillFor(const Scope& asked) const {
    return _s.IsLive.load() && _s.LiveAccount == asked.Account && _s.AccountScope.load() == asked.Gen;
}

// ---- positions ----------------------------------------------------------------------------------------------

QCoro::Task<void> Books::RefreshPositionsAsync(std::stop_token ct) {
    // The coroutine can resume after this object is destroyed. The weak pointer lives in the
    // coroutine's own frame, so it can be asked before any member is touched.
    const std::weak_ptr<int> life = _life;
    if (!_s.IsLive.load())
        co_return;
    // Each request takes the next number before it is sent. If 5 and 6 are both out and 6 answers
    // first, the applied number becomes 6 and answer 5 is dropped because 5 < 6.
    const quint32 seq = ++_s.PositionsSeq;
    const Scope account = ScopeNow();
    auto answer = co_await _s.Api->FetchPositionsAsync(ct);
    if (life.expired())
        co_return;
    // The trader is told of a failure only if it concerns the books now on show: an answer for an
    // account already left, or a request that was stopped, stays silent.
    if (!answer.Ok() && !ct.stop_requested() && StillFor(account))
        TellIfUnreadable(answer.Error());
    if (!answer.Ok() || ct.stop_requested())
        co_return;
    // Counts every good answer for these books, also one that the sequence check below then drops
    // as outdated.
    if (StillFor(account))
        ++_s.PositionsReads;
    // An answer for another account (switched meanwhile) never lands in this one's book.
    if (seq < _s.PositionsApplied || !StillFor(account))
        co_return;
    _s.PositionsApplied = seq;
    const QList<api::PositionInfo>& fresh = answer.Value();
    // The comparison runs only while a raw log is set, and it must come before the new list
    // replaces the old one, since it needs both.
    if (auto log = api::PlainError::RawLog()) {
        QHash<QString, const api::PositionInfo*> held;
        for (const auto& p : _s.Positions)
            held.insert(p.Id, &p);
        for (const auto& p : fresh) {
            const auto* old = held.value(p.Id);
            if (!old)
                continue;
            // Only a level that goes from none to some on a position already held is logged. A
            // level that changes its value, or one on a new position, is not.
            if ((!old->SlPrice && p.SlPrice) || (!old->TpPrice && p.TpPrice))
                log(QStringLiteral("position %1: level arrived on a refresh (SL %2->%3, TP %4->%5, opened %6)")
                        .arg(p.Id, BookLevelText(old->SlPrice), BookLevelText(p.SlPrice), BookLevelText(old->TpPrice),
                             BookLevelText(p.TpPrice), p.OpenedAt));
        }
    }
    _s.Positions = fresh;
    PositionsToUi();
}

void Books::TellIfUnreadable(const QString& error) {
    // The books keep what they showed; the trader learns why they did not change.
    if (error == api::ApiClient::UnreadableAnswer)
        emit _service.Notice(api::PlainError::Unreadable, false);
}

// For a list changed here rather than by an answer. The applied number goes one past the last
// request: with request 7 still out it becomes 8, so answer 7 is dropped as 7 < 8, while the next
// request takes number 8 and is let through.
void Books::PositionsApplied() {
    _s.PositionsApplied = _s.PositionsSeq + 1;
    PositionsToUi();
}

// Takes a position out without waiting for the server. An unknown id changes nothing, and then
// running requests are not outdated either.
void Books::DropClosedLocally(const QString& positionId) {
    const auto removed = _s.Positions.removeIf([&](const api::PositionInfo& p) { return p.Id == positionId; });
    if (removed > 0)
        PositionsApplied();
}

// The single way from the stored positions to everything that depends on them. PositionsChanged
// comes last, so its listeners find the dock rows and the account panel already up to date.
void Books::PositionsToUi() {
    OrderProf::Scope total("PositionsToUi(total)");
    // Tickets are only added here, not removed with their position, so CloseRef() can still name a
    // position that has left the list.
    for (const auto& p : _s.Positions)
        if (p.Ticket > 0 && !p.Id.isEmpty())
            _s.TicketById.insert(p.Id, p.Ticket);
    BindDockPositions();
    PruneTradeNotes();
    {
        OrderProf::Scope stage("RecomputeAccountPanel");
        RecomputeAccountPanel();
    }
    {
        OrderProf::Scope stage("Rules.OnPositionsRefreshed");
        _service.Rules().OnPositionsRefreshed(_s.Positions);
    }
    OrderProf::Scope stage("PositionsChanged event");
    emit PositionsChanged();
}

void Books::PruneTradeNotes() {
    // Notes of positions gone for 45 days are forgotten; the open ones are stamped as seen today.
    QSet<QString> open;
    for (const auto& p : _s.Positions)
        open.insert(p.Id);
    // The settings keep ordered maps while the pruning works on hashes, so the three maps are
    // copied out and, if something changed, copied back.
    const auto toHash = [](const auto& map) {
        QHash<QString, typename std::decay_t<decltype(map)>::mapped_type> out;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out.insert(it.key(), it.value());
        return out;
    };
    auto origins = toHash(_s.Settings.TradeOrigins);
    auto comments = toHash(_s.Settings.TradeComments);
    auto seen = toHash(_s.Settings.TradeNotesSeen);
    const qint64 today = trading::TradeNotePrune::DayOf(_s.Ui->Time().UtcNow());
    // This runs on every change of the positions. Leaving here when nothing changed saves the
    // settings from being rewritten each time.
    if (!trading::TradeNotePrune::Apply(origins, comments, seen, open, today, TradeNoteKeepDays))
        return;
    const auto back = [](const auto& hash, auto& map) {
        map.clear();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
    };
    back(origins, _s.Settings.TradeOrigins);
    back(comments, _s.Settings.TradeComments);
    back(seen, _s.Settings.TradeNotesSeen);
    _s.Settings.Save();
}

// Brings the dock's rows in line with the stored positions: changed rows are updated in place, new
// ones built, gone ones removed. Row objects are reused by position id, so what the view holds on
// to stays the same object.
void Books::BindDockPositions() {
    OrderProf::Scope whole("BindDockPositions");
    if (!_s.Vm)
        return;
    DockViewModel& dock = *_s.Vm->Dock();
    auto& rows = dock.Positions();
    QHash<QString, DockViewModel::PositionRow> byId;
    for (int i = 0; i < rows.Count(); ++i)
        byId.insert(rows.Raw(i)->Info().Id, rows.At(i));

    // Rows already shown keep their order across a refresh (a trader never acts on a row that moved);
    // new ones come first, newest first as the server lists them.
    QList<DockViewModel::PositionRow> wanted;
    wanted.reserve(_s.Positions.size());
    QList<PositionRowViewModel*> changed;
    {
        // The batch spans all row updates and the patching of the list. It ends with this block,
        // before SyncGroups() runs.
        auto batch = PositionGroupViewModel::Batch();
        QSet<QString> present;
        for (const auto& p : _s.Positions) {
            present.insert(p.Id);
            if (auto row = byId.value(p.Id)) {
                // An unchanged position is skipped altogether: no update, no repricing, and no
                // place in the list of rows whose clock is set below.
                if (!(row->Info() == p)) {
                    row->Update(p);
                    // A part close changes the lots on a still market too: priced now, not at the next tick.
                    if (const auto sides = _service.Ticks().LatestCloseTick(p.Symbol); sides.Sell > 0)
                        row->Tick(sides.Sell, sides.Buy, _service.Ticks().RateFor(p.Symbol));
                    changed.append(row.get());
                }
                continue;
            }
            auto row = std::make_shared<PositionRowViewModel>(p);
            row->SetIsStale(dock.PricesStale());
            // Symbols are keyed in upper case. A symbol whose terms are not known yet gets a
            // smallest lot of 0.01.
            const auto info = _s.Symbols.constFind(p.Symbol.toUpper());
            row->SetMinLot(info != _s.Symbols.constEnd() ? info->SymbolMinLot() : 0.01);
            row->SetLayout(dock.PositionsLayout());
            row->SetLocalOrigin(_s.Settings.TradeOrigins.value(p.Id));
            // Priced at once from the last tick, as the account panel already is: not at the symbol's next tick.
            if (const auto sides = _service.Ticks().LatestCloseTick(p.Symbol); sides.Sell > 0)
                row->Tick(sides.Sell, sides.Buy, _service.Ticks().RateFor(p.Symbol));
            changed.append(row.get());
            // Entered at once, so a second entry with the same id in one list updates this row
            // instead of adding another.
            byId.insert(p.Id, row);
            wanted.append(row);
        }
        // The kept rows are added after the new ones, in the order now on show rather than the
        // server's. Rows whose id is gone are left out, which is what removes them below.
        for (int i = 0; i < rows.Count(); ++i)
            if (present.contains(rows.Raw(i)->Info().Id))
                wanted.append(rows.At(i));

        // When the rows and their order are already right, which is the case when only values
        // changed, the list itself is not touched.
        bool same = wanted.size() == rows.Count();
        for (int i = 0; same && i < wanted.size(); ++i)
            same = rows.Raw(i) == wanted.at(i).get();
        if (!same) {
            OrderProf::Scope patch("Dock.Positions patch");
            QSet<PositionRowViewModel*> keep;
            for (const auto& r : wanted)
                keep.insert(r.get());
            // From the end to the start, so that a removal does not shift the rows still to be
            // looked at.
            for (int i = rows.Count() - 1; i >= 0; --i)
                if (!keep.contains(rows.Raw(i)))
                    rows.RemoveAt(i);
            // After step k the first k + 1 rows are the wanted ones. Example: A, B, C are shown, B
            // is gone and D is new, so D, A, C is wanted. The removal leaves A, C; at k = 0 D is
            // not found and is inserted; at k = 1 and 2 the rows already match. Nothing is left
            // over at the end, as unwanted rows went first.
            for (int k = 0; k < wanted.size(); ++k) {
                if (k < rows.Count() && rows.Raw(k) == wanted.at(k).get())
                    continue;
                int found = -1;
                for (int j = k + 1; j < rows.Count(); ++j)
                    if (rows.Raw(j) == wanted.at(k).get()) {
                        found = j;
                        break;
                    }
                if (found >= 0)
                    rows.Move(found, k);
                else
                    rows.Insert(k, wanted.at(k));
            }
        }

        auto inner = PositionGroupViewModel::Batch();
        // New and changed rows get their clock now, all from one moment, instead of waiting for
        // the next TickDurations().
        const QDateTime now = _s.Ui->Time().UtcNow();
        for (auto* row : changed)
            row->TickClock(now);
    }
    {
        OrderProf::Scope stage("Dock.SyncGroups");
        dock.SyncGroups();
    }
    dock.SetCount(QStringLiteral("POS"), rows.Count());
    OrderProf::Scope stage("RefreshDockFooter");
    RefreshDockFooter();
}

// Sums the footer anew from all rows and rebuilds the profit per symbol on the way.
// RefreshDockFooterPnl() relies on those sums later, so this has to run whenever the rows are no
// longer the ones summed.
void Books::RefreshDockFooter() {
    if (!_s.Vm)
        return;
    DockViewModel& dock = *_s.Vm->Dock();
    auto& rows = dock.Positions();
    double buy = 0, sell = 0, swap = 0, commission = 0, pnl = 0;
    _s.FooterPnlBySymbol.clear();
    for (int i = 0; i < rows.Count(); ++i) {
        const auto* row = rows.Raw(i);
        const auto& p = row->Info();
        (p.IsBuy ? buy : sell) += p.Volume;
        swap += p.Swap;
        commission += p.Commission;
        // A row counts only once priced; a row is priced only once its conversion rate is known.
        double& symbolPnl = _s.FooterPnlBySymbol[row->Symbol().toUpper()];
        if (row->Priced()) {
            pnl += row->Pnl();
            symbolPnl += row->Pnl();
        }
    }
    const auto cells = trading::PositionsFooter::Cells(rows.Count(), buy, sell, swap, commission);
    // Lots, swap and commission seldom change between calls, so the left text is built again only
    // when a cell differs. With no rows it is empty.
    if (cells != dock.FooterCells()) {
        dock.SetFooterCells(cells);
        dock.SetFooterLeft(rows.Count() > 0 ? trading::PositionsFooter::Text(cells) : QString());
    }
    dock.SetFooterSwap(core::NumberFormat::Unsigned(swap, 2, true));
    dock.SetFooterPnl(core::NumberFormat::Unsigned(pnl, 2, true));
    dock.SetFooterPnlUp(core::NumberFormat::Direction(pnl, 2));
    // Notes which list, at which revision, the sums belong to. It is set last, after the sums are
    // complete.
    _footerRows = FooterRows{&rows, rows.Revision()};
}

// The short way for a price change: only the profit is set, from the sums per symbol. Sums of
// 12.50 and -4.00 show 8.50 without a walk through the rows.
void Books::RefreshDockFooterPnl() {
    if (!_s.Vm)
        return;
    DockViewModel& dock = *_s.Vm->Dock();
    const auto& rows = dock.Positions();
    // Rows added, removed or replaced since the last full pass make the sums per symbol
    // incomplete, so the whole footer is done again. The same happens before the first pass, when
    // nothing is noted yet.
    if (!_footerRows || _footerRows->List != &rows || _footerRows->Revision != rows.Revision()) {
        RefreshDockFooter();
        return;
    }
    const double pnl = _s.FooterPnlBySymbol.Total();
    dock.SetFooterPnl(core::NumberFormat::Unsigned(pnl, 2, true));
    dock.SetFooterPnlUp(core::NumberFormat::Direction(pnl, 2));
}

void Books::TickDurations() {
    diagnostics::UiScope scope("TickDurations");
    if (!_s.Vm)
        return;
    auto& rows = _s.Vm->Dock()->Positions();
    // One moment is read for all rows, so durations shown together agree, and one batch covers the
    // whole pass.
    const QDateTime now = _s.Ui->Time().UtcNow();
    auto batch = PositionGroupViewModel::Batch();
    for (int i = 0; i < rows.Count(); ++i)
        rows.Raw(i)->TickClock(now);
}

// Names a position in a message from whatever is known. With ticket 4711, 0.5 lots and a buy of
// EURUSD it gives "#4711 0.50 BUY EURUSD"; without a ticket "0.50 BUY EURUSD"; with the ticket
// alone "#4711"; with nothing the word "position".
QString Books::CloseRef(const QString& positionId, const std::optional<api::PositionInfo>& position) const {
    qint64 ticket = 0;
    if (position && position->Ticket >= 1)
        ticket = position->Ticket;
    else
        ticket = _s.TicketById.value(positionId, 0);
    const QString ref = ticket > 0 ? QStringLiteral("#%1").arg(ticket) : QString();
    if (!position)
        return ref.isEmpty() ? QStringLiteral("position") : ref;
    QString text = ref.isEmpty() ? QString() : ref + QLatin1Char(' ');
    // The C locale keeps the decimal point whatever language the system is set to.
    text += QLocale::c().toString(position->Volume, 'f', 2) + QLatin1Char(' ') +
            (position->IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + QLatin1Char(' ') + position->Symbol;
    return text;
}

void Books::BindColumns() {
    if (!_s.Vm)
        return;
    DockViewModel& dock = *_s.Vm->Dock();
    // Saved layouts are restored, never wiped: they are the trader's own column widths and order.
    DockLayouts::Restore(dock, _s.Settings);
    // Set before the connection below is made, so restoring the view does not write the settings
    // again. The stored value is normalized first, as it may hold something this view does not
    // know.
    dock.SetPositionsView(trading::GroupedPositions::Normalize(_s.Settings.PositionsView));
    // The lambda is bound to this object, and the signal comes from the dock, so the connection
    // ends with whichever goes first. Every call of BindColumns() adds another connection.
    connect(&dock, &DockViewModel::PositionsViewChanged, this, [this, &dock] {
        _s.Settings.PositionsView = dock.PositionsView();
        _s.Settings.Save();
    });
}

// ---- orders -------------------------------------------------------------------------------------------------

QCoro::Task<void> Books::RefreshOrdersAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (!_s.IsLive.load())
        co_return;
    // Same numbering as for positions, but with its own counters: a positions answer does not
    // outdate an orders answer.
    const quint32 seq = ++_s.OrdersSeq;
    const Scope account = ScopeNow();
    auto answer = co_await _s.Api->FetchOrdersAsync(false, ct);
    if (life.expired())
        co_return;
    if (!answer.Ok() && !ct.stop_requested() && StillFor(account))
        TellIfUnreadable(answer.Error());
    // Counted before the sequence check, so OrdersReads also rises for a good answer that is then
    // dropped as outdated.
    if (answer.Ok() && !ct.stop_requested() && StillFor(account))
        ++_s.OrdersReads;
    // The newest request wins, so an old answer never brings back a cancelled order.
    if (!answer.Ok() || ct.stop_requested() || seq < _s.OrdersApplied || !StillFor(account))
        co_return;
    _s.OrdersApplied = seq;
    _s.Orders = answer.Value();
    // Ids are only added here. An order that is later filled or cancelled leaves the list, yet its
    // id stays known as one that was pending.
    for (const auto& o : _s.Orders)
        _s.KnownPendingIds.insert(o.Id);
    BindDockOrders();
}

// The rows are drawn again, and OrdersChanged sent, only if the id was in the list.
void Books::RemoveOrder(const QString& orderId) {
    if (_s.Orders.removeIf([&](const api::OrderInfo& o) { return o.Id == orderId; }) > 0)
        BindDockOrders();
}

bool Books::HistoryHolds(const QString& positionId) const {
    return std::any_of(_s.HistoryAll.begin(), _s.HistoryAll.end(),
                       [&](const api::HistoryRow& row) { return row.Id == positionId; });
}

// Shows the stored pending orders and then signals, so listeners find the tab already patched.
// Without a view model it neither draws nor signals.
void Books::BindDockOrders() {
    if (!_s.Vm)
        return;
    DockViewModel& dock = *_s.Vm->Dock();
    auto& rows = dock.Pending();
    PatchOrderRows(rows, _s.Orders, dock.PendingLayout());
    dock.SetCount(QStringLiteral("PENDING"), rows.Count());
    emit OrdersChanged();
}

// Reads all orders, not just the pending ones, and fills the orders tab. As that list can be long,
// the sorting and the building of rows are done on a worker, and only the patching is done here.
QCoro::Task<void> Books::RefreshAllOrdersAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (!_s.IsLive.load())
        co_return;
    const quint32 seq = ++_s.AllOrdersSeq;
    const Scope account = ScopeNow();
    auto answer = co_await _s.Api->FetchOrdersAsync(true, ct);
    if (life.expired())
        co_return;
    if (!answer.Ok() || ct.stop_requested() || seq < _s.AllOrdersApplied || !StillFor(account) || !_s.Vm)
        co_return;
    DockViewModel& dock = *_s.Vm->Dock();
    // Two maps with the same ids: the rows stay on this thread, and only plain copies of their
    // orders go to the worker. So the worker does not touch a row that is on show.
    QHash<QString, std::shared_ptr<OrderRowViewModel>> byId;
    QHash<QString, api::OrderInfo> held;
    {
        diagnostics::UiScope scope("RefreshAllOrders.apply");
        const auto& rows = dock.AllOrders();
        for (int i = 0; i < rows.Count(); ++i) {
            byId.insert(rows.Raw(i)->Info().Id, rows.At(i));
            held.insert(rows.Raw(i)->Info().Id, rows.Raw(i)->Info());
        }
    }
    // Sorted and built on a worker from copies; new rows are handed to this thread before they come back.
    QFuture<AllOrdersBuild> building = QtConcurrent::run(
        [orders = answer.Value(), held = std::move(held), layout = dock.OrdersLayout(), ui = QThread::currentThread()]() mutable {
            AllOrdersBuild out;
            out.Layout = std::move(layout);
            for (const auto& o : NewestFirst(std::move(orders))) {
                // An order equal to the one on show goes back as an id with no row, so no object
                // is built for it.
                const auto it = held.constFind(o.Id);
                if (it != held.cend() && *it == o) {
                    out.Rows.append({o.Id, nullptr});
                    continue;
                }
                auto row = std::make_shared<OrderRowViewModel>(o, out.Layout);
                // Qt lets an object be pushed to another thread only from the thread it lives in,
                // so the move has to happen here on the worker and not after the wait.
                row->moveToThread(ui);
                out.Rows.append({o.Id, std::move(row)});
            }
            return out;
        });
    co_await building;
    // Taken out of the future here, so that no row or layout is let go on the worker.
    const AllOrdersBuild built = building.takeResult();
    // The building was a second wait, during which the account can change, a newer answer can land
    // or the view model can go. So every check is made once more, and the dock is looked up again
    // below.
    if (life.expired() || ct.stop_requested() || seq < _s.AllOrdersApplied || !StillFor(account) || !_s.Vm)
        co_return;
    diagnostics::UiScope scope("RefreshAllOrders.apply");
    // Marked as applied only now. Had it been set before the building, a run stopped halfway would
    // count as shown.
    _s.AllOrdersApplied = seq;
    QList<std::shared_ptr<OrderRowViewModel>> wanted;
    wanted.reserve(built.Rows.size());
    // A row made by the worker is used as it is; a null one is looked up by id. Both maps were
    // filled from the same rows, so an id sent back without a row has its row in byId.
    for (const auto& [id, made] : built.Rows) {
        // The kept rows stay alive in byId, also when the tab let them go meanwhile.
        if (auto row = made ? made : byId.value(id))
            wanted.append(std::move(row));
    }
    auto& rows = _s.Vm->Dock()->AllOrders();
    CollectionPatch::Sync(rows, wanted, [](const auto& a, const auto& b) { return a.get() == b.get(); });
    _s.Vm->Dock()->SetCount(QStringLiteral("ORDERS"), rows.Count());
    // A dealer's rejection the stream did not bring shows here.
    _service.Changes().ReportQueuedRejects(answer.Value());
    // So does an order held after "No response" that the stream showed filled.
    _service.Send().SettleHeldFrom(answer.Value());
}

// Takes a full list of orders that is already at hand and renews both tabs from it, with no
// request. The statuses of all orders are kept by id, while the pending list gets only those
// marked PENDING or REQUOTED.
void Books::ApplyAllOrders(const QList<api::OrderInfo>& all) {
    ++_s.OrdersReads;
    ++_s.AllOrdersReads;
    _s.Orders.clear();
    // Emptied first, so an order missing from the new list does not keep an old status.
    _s.OrderStatusById.clear();
    for (const auto& o : all)
        _s.OrderStatusById.insert(o.Id, o.Status);
    for (const auto& o : all)
        if (o.Status == u"PENDING" || o.Status == u"REQUOTED") {
            _s.Orders.append(o);
            _s.KnownPendingIds.insert(o.Id);
        }
    // Outdates pending-order answers still on their way.
    _s.OrdersApplied = _s.OrdersSeq + 1;
    // The same for answers with all orders: with request 3 still out the applied number becomes 4,
    // so answer 3 is dropped and the next request, number 4, is accepted.
    _s.AllOrdersApplied = _s.AllOrdersSeq + 1;
    BindDockOrders();
    if (!_s.Vm)
        return;
    DockViewModel& dock = *_s.Vm->Dock();
    auto& rows = dock.AllOrders();
    // Built on this thread, unlike in RefreshAllOrdersAsync(), so the tab is complete when this
    // call returns.
    PatchOrderRows(rows, NewestFirst(all), dock.OrdersLayout());
    dock.SetCount(QStringLiteral("ORDERS"), rows.Count());
    _service.Send().SettleHeldFrom(all);
}

// ---- balance, audit and account figures -------------------------------------------------------------------

QCoro::Task<void> Books::RefreshBalanceAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (!_s.IsLive.load())
        co_return;
    const quint32 seq = ++_s.BalanceSeq;
    auto answer = co_await _s.Api->FetchTransactionsAsync(ct);
    // The life check stands first in the condition: the members after it may be read only if this
    // object is still there.
    if (!life.expired() && !answer.Ok() && !ct.stop_requested() && _s.IsLive.load())
        TellIfUnreadable(answer.Error());
    if (life.expired() || !answer.Ok() || ct.stop_requested() || seq < _s.BalanceApplied)
        co_return;
    _s.BalanceApplied = seq;
    const QList<api::TransactionRow>& fresh = answer.Value();
    if (_s.Vm) {
        DockViewModel& dock = *_s.Vm->Dock();
        auto& rows = dock.Balance();
        QHash<QString, std::shared_ptr<TransactionRowViewModel>> byId;
        for (int i = 0; i < rows.Count(); ++i)
            byId.insert(rows.Raw(i)->Info().Id, rows.At(i));
        QList<std::shared_ptr<TransactionRowViewModel>> wanted;
        wanted.reserve(fresh.size());
        for (const auto& t : fresh) {
            // A transaction equal to the one on show keeps its row. A changed one gets a new row,
            // which the comparison by address below then sees as a replacement.
            auto held = byId.value(t.Id);
            wanted.append(held && held->Info() == t ? held
                                                    : std::make_shared<TransactionRowViewModel>(t, dock.BalanceLayout()));
        }
        CollectionPatch::Sync(rows, wanted, [](const auto& x, const auto& y) { return x.get() == y.get(); });
        dock.SetCount(QStringLiteral("BALANCE"), int(fresh.size()));
    }
    // The ledger is stored even when there is no view model to show it, and its version goes up
    // with it so that a reader can notice the change.
    _s.CashLedger = fresh;
    ++_s.LedgerVersion;
    // The history summary is made again only if a history is loaded, and only after the new ledger
    // is in place.
    if (_s.HistoryLoaded)
        ApplyHistorySummary();
}

// Runs the parts one after another: the next request goes out only when the one before has been
// applied or dropped. A failed part does not stop the rest; the result is false only if this
// object went away on the way. The list is taken by value, so it lives as long as the coroutine
// does.
QCoro::Task<bool> Books::RefreshInOrderAsync(QList<BookPart> parts, std::weak_ptr<int> life, std::stop_token ct) {
    for (const BookPart part : parts) {
        if (part == BookPart::Positions)
            co_await RefreshPositionsAsync(ct);
        else if (part == BookPart::Orders)
            co_await RefreshOrdersAsync(ct);
        else if (part == BookPart::History)
            co_await RefreshHistoryAsync(ct);
        else if (part == BookPart::Balance)
            co_await RefreshBalanceAsync(ct);
        else
            co_await RefreshAccountAsync(ct);
        // Asked after each part through the caller's weak pointer, before the next step uses a
        // member again.
        if (life.expired())
            co_return false;
    }
    co_return true;
}

QCoro::Task<void> Books::RefreshHistoryThenBalanceAsync() {
    const std::weak_ptr<int> life = _life;
    // History comes first because RefreshBalanceAsync() redoes the history summary only when a
    // history is already loaded.
    co_await RefreshAsync(life, {}, BookPart::History, BookPart::Balance);
}

namespace {

// A member's value as text: a string's own text, a number as written, true or false; empty otherwise.
QString JsonText(const io::JsonElement& e) {
    if (e.IsString())
        return e.String();
    if (e.IsNumber())
        return e.RawNumber();
    if (e.IsBool())
        return e.Bool().value_or(false) ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// Reads a number written as a number or as text, so 50 and "50" both give 50. True, false, empty
// or other text give no value rather than 0.
std::optional<double> JsonNumber(const io::JsonElement& e) {
    bool ok = false;
    const double v = JsonText(e).toDouble(&ok);
    return ok && !e.IsBool() ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

QString Books::BrokerLabel() const { return _service.Market().Probes().BrokerLabel(); }

// ---- audit --------------------------------------------------------------------------------------------------

QCoro::Task<void> Books::RefreshAuditAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (!_s.IsLive.load())
        co_return;
    auto answer = co_await _s.Api->FetchAuditAsync(ct);
    // A failed read is passed over without a notice. The log keeps the rows it has.
    if (life.expired() || !answer.Ok() || ct.stop_requested())
        co_return;
    MergeAudit(answer.Value());
}

// Leaves out only server rows labelled as network messages. A row from any other source is shown
// whatever its label.
bool Books::InLog(const QString& source, const QString& message) {
    return source != u"server" || trading::LogSource::Label(source, message) != trading::LogSource::Network;
}

// Joins server rows to the log on show instead of replacing it, so rows from other sources stay.
// The steps are: drop rows already there, sort newest first, let TradeLog choose and word them,
// filter, cut to 200, patch.
void Books::MergeAudit(const QList<api::AuditRow>& rows) {
    if (!_s.Vm)
        return;
    DockViewModel& dock = *_s.Vm->Dock();
    auto& log = dock.Log();
    QSet<QString> keys;
    QList<LogRowViewModel> list;
    list.reserve(log.Count() + rows.size());
    for (int i = 0; i < log.Count(); ++i) {
        // Time and message together identify a row. The same message at another time is a row of
        // its own.
        keys.insert(log.At(i).Time + QLatin1Char('|') + log.At(i).Message);
        list.append(log.At(i));
    }
    const QDateTime now = _s.Ui->Time().UtcNow().toUTC();
    for (const auto& row : rows) {
        // A time that cannot be read becomes empty text. Such a row is still shown, but sorts
        // behind all rows with a time.
        const QString time = api::JournalTime::FromServer(row.At, row.Time, now).value_or(QString());
        const QString key = time + QLatin1Char('|') + row.Message;
        if (keys.contains(key))
            continue;
        keys.insert(key);
        LogRowViewModel added(time, row.Message, QStringLiteral("server"));
        added.Layout = dock.LogLayout();
        list.append(added);
    }
    // Times are compared as text, which gives the right order as long as they are written in the
    // same ISO form. Rows with equal times keep their order, those already shown first.
    std::stable_sort(list.begin(), list.end(),
                     [](const LogRowViewModel& a, const LogRowViewModel& b) { return a.Time > b.Time; });
    QList<trading::TradeLog::Row> keepIn;
    keepIn.reserve(list.size());
    for (const auto& r : list) {
        // A time without a zone is read by Qt as local. Here it is taken as UTC with the same
        // clock reading: 10:00 stays 10:00 and is not shifted by the computer's offset.
        QDateTime at = QDateTime::fromString(r.Time, Qt::ISODateWithMs);
        if (at.isValid() && at.timeSpec() == Qt::LocalTime)
            at.setTimeSpec(Qt::UTC);
        // One entry for each row of the list, in the same order, also when the time is unreadable.
        // The indexes that come back from TradeLog::Keep() depend on it.
        keepIn.append({at.isValid() ? at.toUTC() : LogMinMoment(), r.Message, r.Source});
    }
    QList<LogRowViewModel> shown;
    for (const auto& [text, index] : trading::TradeLog::Keep(keepIn)) {
        LogRowViewModel r = list.at(index);
        // The new wording is set before InLog() is asked, so the label is judged by the text that
        // will be shown.
        r.Message = text;
        if (!InLog(r.Source, r.Message))
            continue;
        shown.append(r);
        // Counted after the filter, so rows left out do not use up places among the 200.
        if (shown.size() == 200)
            break;
    }
    CollectionPatch::Sync(log, shown);
    dock.SetCount(QStringLiteral("LOG"), log.Count());
}

// ---- account ------------------------------------------------------------------------------------------------

QCoro::Task<void> Books::RefreshAccountAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    // The account is noted before the request, as the trader can switch while the answer is on its
    // way.
    const QString account = _s.LiveAccount;
    auto answer = co_await _s.Api->FetchAccountAsync(ct);
    if (!life.expired() && !answer.Ok() && !ct.stop_requested() && _s.LiveAccount == account)
        TellIfUnreadable(answer.Error());
    // An answer for another account never sets this one's figures.
    if (life.expired() || !answer.Ok() || ct.stop_requested() || _s.LiveAccount != account)
        co_return;
    const QString answered = answer.Value().AccountNumber;
    // The answer's own account number is checked too. An answer that carries none, or a moment
    // when no live account is set, passes this check.
    if (!answered.isEmpty() && !_s.LiveAccount.isEmpty() && answered != _s.LiveAccount)
        co_return;
    const quint32 seq = ++_s.AccountSeq;
    _s.AccountApplied = seq;
    const api::AccountInfo& snapshot = answer.Value();
    diagnostics::UiScope scope("RefreshAccount.apply");
    // The new figures are stored first; the trading state and the repricing that follow then work
    // with the new account.
    SetAccount(snapshot);
    _service.TradeEvents().ApplyTradingState(snapshot.TradingState());
    _service.Ticks().RepriceAll();
}

void Books::SetAccount(const api::AccountInfo& snapshot) {
    _s.Account = snapshot;
    // Money stop-losses and take-profits become levels through this window's terms and rates.
    trading::AmountSlTp::SetLookup([self = QPointer<MarketDataService>(&_service)](const QString& symbol) {
        return self ? self->Ticks().AmountLookup(symbol) : std::pair<double, std::optional<double>>{0, std::nullopt};
    });
    // An answer without a currency leaves the display currency as it was.
    if (!snapshot.Currency.isEmpty())
        trading::AmountSlTp::SetDisplayCurrency(snapshot.Currency);
    RememberAccountHeader(snapshot.Raw);
    // Recomputed before the signal, so whoever listens finds the summary of the new account.
    RecomputeAccountPanel();
    // The window's ticket binding hands the account to every ticket.
    emit _service.AccountChanged();
}

// Keeps plan and name for each host and account in the settings. Without a host, an account or a
// readable answer nothing is touched, so saved values are not lost to an incomplete one.
void Books::RememberAccountHeader(const io::JsonElement& raw) {
    if (_s.LiveHost.isEmpty() || _s.LiveAccount.isEmpty() || !raw.IsObject())
        return;
    // The host is put in lower case, so different spellings share an entry: "HOST" with account
    // 1001 gives "host|1001".
    const QString key = _s.LiveHost.toLower() + QLatin1Char('|') + _s.LiveAccount;
    const QString plan = api::AccountDetails::AccountPlan(raw);
    const auto fullName = raw.Get(u"fullName");
    const QString name = fullName.IsString() ? fullName.String().trimmed() : QString();
    bool changed = false;
    // A value that is present is stored, an empty one removes the old entry. Only a real
    // difference marks the settings as changed, which spares a save on every account refresh.
    const auto put = [&](auto& map, const QString& value) {
        if (!value.isEmpty()) {
            if (map.value(key) != value) {
                map.insert(key, value);
                changed = true;
            }
        } else if (map.remove(key) > 0) {
            changed = true;
        }
    };
    put(_s.Settings.AccountPlans, plan);
    put(_s.Settings.AccountNames, name);
    if (changed)
        _s.Settings.Save();
}

// Changes the balance alone, between two account answers. Equity, free margin and margin level
// follow from the recompute. Before the first account there is nothing to change and the call does
// nothing.
void Books::SetBalance(double balance) {
    if (!_s.Account)
        return;
    api::AccountInfo copy = *_s.Account;
    copy.Balance = balance;
    _s.Account = copy;
    RecomputeAccountPanel();
    emit _service.AccountChanged();
}

// One fetch at a time. Unforced calls are held to one in ten seconds, counted from the start of
// the last fetch: 4 seconds after it a plain call returns at once, while a forced one goes out.
// During a fetch a plain call is dropped, and a forced one is remembered.
QCoro::Task<void> Books::RefreshPeriodsAsync(bool force) {
    const std::weak_ptr<int> life = _life;
    const QDateTime now = _s.Ui->Time().UtcNow();
    if (_s.PeriodsBusy) {
        // A close landed while a fetch is out: that answer may predate it. No time of the last fetch means
        // "ask once more" when the answer is in.
        if (force)
            _s.PeriodsAt = QDateTime();
        co_return;
    }
    if (!force && _s.PeriodsAt.isValid() && _s.PeriodsAt.msecsTo(now) < 10'000)
        co_return;
    _s.PeriodsBusy = true;
    // Set before the wait, so a forced call in the meantime can clear it. A failed fetch leaves it
    // set as well, so the next plain try also waits out the ten seconds.
    _s.PeriodsAt = now;
    auto answer = co_await _s.Api->FetchTradePeriodsAsync();
    if (life.expired())
        co_return;
    _s.PeriodsBusy = false;
    if (answer.Ok())
        _s.Periods = answer.Value();
    // After a failure the last known periods stay on show and are marked stale.
    _s.PeriodsStale = !answer.Ok();
    RecomputeAccountPanel();
    // However many forced calls came during the fetch, they lead to one more fetch, not to one
    // each.
    if (!_s.PeriodsAt.isValid())
        co_await RefreshPeriodsAsync(true);
}

// Sets the conversion rate and hedged margin for each symbol of the valuation. The work is skipped
// while nothing it depends on has changed: the index, the exchange rates, the account currency,
// the symbol terms, and the time until which the rates hold.
void Books::ValuePanelTerms(bool reindexed, qint64 nowMs) {
    const quint64 fx = _s.Fx.Generation();
    const QString currency = _service.Ticks().AccountCurrency();
    if (!reindexed && fx == _termsFx && currency == _termsCurrency && _termsSymbols.isSharedWith(_s.Symbols) && nowMs < _termsUntilMs)
        return;
    _termsFx = fx;
    _termsCurrency = currency;
    // This copy shares its data with the original until one of them is changed. A change makes the
    // original detach, so isSharedWith() above turns false: a test for change without comparing
    // the entries.
    _termsSymbols = _s.Symbols;
    _termsUntilMs = std::numeric_limits<qint64>::max();
    const QStringList& symbols = _valuation.Symbols();
    for (int i = 0; i < symbols.size(); ++i) {
        qint64 holdsUntilMs = 0;
        _valuation.SetRate(i, _service.Ticks().RateFor(symbols[i], holdsUntilMs));
        // The earliest end among all rates decides when they are read again: ends at 5000 and 8000
        // give 5000. With no symbols the time stays at the maximum, and only another change brings
        // new work.
        _termsUntilMs = std::min(_termsUntilMs, holdsUntilMs);
        const auto it = _s.Symbols.constFind(_valuedKeys[i]);
        _valuation.SetHedgedPct(i, it == _s.Symbols.constEnd() ? 200.0 : it->HedgedMarginPct);
    }
}

// Hands the closing prices to the valuation. Usually only symbols whose quote moved are set; all
// are set after a new index or new spread rules, or when the table of rules does not fit the
// symbols.
void Books::ValuePanelTicks(bool reindexed) {
    bool all = reindexed;
    _s.Quotes.TakeMoved(_movedQuotes, all);
    // A snapshot's spread rules change every symbol's valuation tick.
    if (!_ticksRules.isSharedWith(_s.SpreadRules)) {
        // Keeping a shared copy makes the next change of the rules visible in the same way as for
        // the symbol terms.
        _ticksRules = _s.SpreadRules;
        all = true;
    }
    if (_valuedRules.size() != static_cast<size_t>(_valuedKeys.size()))
        all = true;
    const auto setTick = [this](int i, const ServiceState::Quote* q) {
        // With no quote, or a bid that is not above 0, the symbol loses its tick, so an old price
        // is not used on.
        if (!q || q->Bid <= 0) {
            _valuation.ClearTick(i);
        } else {
            // A markup rule's parts are the same for every quote: made once with the rules.
            const std::optional<trading::ClientQuote::Split>& fixed = _valuedParts[static_cast<size_t>(i)];
            const auto close = fixed ? trading::ClientQuote::CloseFor(q->Bid, q->Ask, *fixed)
                                     : trading::ClientQuote::CloseFor(q->Bid, q->Ask, _valuedRules[static_cast<size_t>(i)]);
            _valuation.SetClose(i, q->Bid > 0, close.Bid, close.Ask);
        }
    };
    // The table from quote number to index holds for one index and one round of numbering. When
    // either changes, the numbers may mean other symbols, so it is built anew as quotes move.
    if (reindexed || _valuedNumbers != _s.Quotes.NumbersRound()) {
        _valuedByNumber.clear();
        _valuedByNumberIndexes.clear();
        _valuedNumbers = _s.Quotes.NumbersRound();
    }
    if (all) {
        _valuedRules.resize(static_cast<size_t>(_valuedKeys.size()));
        _valuedParts.resize(_valuedRules.size());
        for (int i = 0; i < _valuedKeys.size(); ++i) {
            _valuedRules[static_cast<size_t>(i)] = _s.SpreadRules.value(_valuedKeys[i]);
            _valuedParts[static_cast<size_t>(i)] = trading::ClientQuote::FixedParts(_valuedRules[static_cast<size_t>(i)]);
            const auto q = _s.Quotes.constFind(_valuedKeys[i]);
            setTick(i, q == _s.Quotes.constEnd() ? nullptr : &*q);
        }
    } else {
        // Each moved symbol carries its quote, and its number finds its indexes: no look-up by its text.
        for (const ServiceState::QuoteMap::Moved& moved : std::as_const(_movedQuotes)) {
            // The table grows to the highest number seen: number 5 on an empty table makes six
            // entries, five of which stay unknown until their own symbol moves.
            if (static_cast<size_t>(moved.Number) >= _valuedByNumber.size())
                _valuedByNumber.resize(static_cast<size_t>(moved.Number) + 1);
            ValuedSymbol& valued = _valuedByNumber[static_cast<size_t>(moved.Number)];
            // Looked up by name once, at the symbol's first move. A symbol without a position gets
            // a count of 0 and is known from then on, so its later moves cost no look-up.
            if (!valued.Known) {
                valued.Known = true;
                valued.First = static_cast<int>(_valuedByNumberIndexes.size());
                const auto it = _valuedIndexes.constFind(_s.Quotes.KeyOf(moved.Number));
                if (it != _valuedIndexes.constEnd())
                    _valuedByNumberIndexes.insert(_valuedByNumberIndexes.end(), it->cbegin(), it->cend());
                // The indexes of all symbols lie one after another in a single list. First 3 and
                // count 2 mean entries 3 and 4.
                valued.Count = static_cast<int>(_valuedByNumberIndexes.size()) - valued.First;
            }
            for (int k = valued.First; k < valued.First + valued.Count; ++k)
                setTick(_valuedByNumberIndexes[static_cast<size_t>(k)], moved.Now ? &*moved.Now : nullptr);
        }
    }
    // Emptied only at the end, since the loop above reads the quotes out of it.
    _movedQuotes.clear();
}

// Computes equity, margin and open profit and shows them. The order matters: positions are indexed
// first, then rates and ticks are set for those indexes, and only then does Revalue() add up.
// Without an account there is nothing to value.
void Books::RecomputeAccountPanel() {
    if (!_s.Account)
        return;
    ++_s.PanelRecomputes;
    _s.PanelDirty = false;
    const qint64 nowMs = _s.Ui->Time().MonotonicMs();
    _s.LastPanelMs = nowMs;
    const bool reindexed = IndexPositions(_valuation, _valuedFrom, _valued, _s.Positions);
    if (reindexed) {
        _valuedKeys.clear();
        _valuedIndexes.clear();
        const QStringList& symbols = _valuation.Symbols();
        for (int i = 0; i < symbols.size(); ++i) {
            _valuedKeys.append(symbols[i].toUpper());
            // One key can have several indexes, because symbols that differ only in case become
            // the same key. A quote then has to reach each of them.
            _valuedIndexes[_valuedKeys.last()].append(i);
        }
    }
    ValuePanelTerms(reindexed, nowMs);
    ValuePanelTicks(reindexed);
    const api::AccountInfo& account = *_s.Account;
    // The values read from the raw JSON are kept along with the account they came from, so a
    // recompute caused by a price does not read them again.
    if (!_rawFor || !(*_rawFor == account)) {
        _rawMarginCall.reset();
        _rawMode.clear();
        _rawGroup.clear();
        _rawCredit = 0;
        _rawStopOut = account.StopOutLevel();
        if (account.Raw.IsObject()) {
            _rawMarginCall = JsonNumber(account.Raw.Get(u"marginCallLevel"));
            _rawMode = JsonText(account.Raw.Get(u"accountMode"));
            _rawGroup = JsonText(account.Raw.Get(u"groupName"));
            // Shown as 0 when the answer has no credit member. The credit that goes into the
            // valuation is taken separately, from the account's Credit().
            _rawCredit = JsonNumber(account.Raw.Get(u"credit")).value_or(0);
        }
        _rawAccountCredit = account.Credit();
        _rawFor = account;
    }
    const auto summary = _valuation.Revalue(account.Balance, account.Leverage, _rawAccountCredit);
    AccountViewModel::Figures f;
    f.Balance = summary.Balance;
    f.Credit = _rawCredit;
    f.Equity = summary.Equity;
    f.OpenPnl = summary.FloatingPnl;
    f.MarginUsed = summary.UsedMargin;
    f.FreeMargin = summary.FreeMargin;
    f.HasMarginLevel = summary.HasMarginLevel;
    f.MarginLevel = summary.MarginLevel;
    // Before the first good periods answer the day and week figures are left as the struct sets
    // them.
    if (_s.Periods) {
        f.DayPnl = _s.Periods->DayRealizedPnl;
        f.WeekPnl = _s.Periods->WeekRealizedPnl;
    }
    f.MarginCallLevel = _rawMarginCall;
    f.Currency = account.Currency;
    f.StopOutLevel = _rawStopOut;
    f.PeriodsStale = _s.PeriodsStale;
    if (_s.Vm)
        _s.Vm->AccountPanel()->Set(f);
    // Stored also without a view model, and before the command bar is refreshed.
    _s.LastSummary = summary;
    if (_s.Vm)
        _service.Clock().RefreshCommandBar();
}

// In upper case, so callers can compare without regard to how the server writes it. Empty when
// there is no account, no raw object or no such member.
QString Books::AccountModeFlag() const {
    if (!_s.Account || !_s.Account->Raw.IsObject())
        return QString();
    return JsonText(_s.Account->Raw.Get(u"accountMode")).toUpper();
}

// Makes a name from the host's first part: " broker.host " gives "BROKER". A host without a dot,
// or with one at the very start, is used whole.
QString Books::BrandFallback(const QString& host) {
    QString h = host.trimmed();
    const qsizetype dot = h.indexOf(QLatin1Char('.'));
    if (dot > 0)
        h = h.left(dot);
    return h.toUpper();
}

}  // namespace ondel::app
