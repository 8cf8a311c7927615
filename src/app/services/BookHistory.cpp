/*
 * Keeps the account's trade history as one merged book, newest first, and derives from it what the
 * history tab, its footer and the exported statements show. Server answers come in through
 * MergeRead and SetHistory, while trading events put single rows in directly; a changed book then
 * runs through ApplyHistoryRange, which filters, sorts, patches the visible lines and writes the
 * totals. The coroutines share the state in _s, so before touching it after a wait they check that
 * the object still lives, and counters drawn before the request tell whether the answer is still
 * wanted. The version counters are part of the key under which a server summary is held, so a
 * changed book or ledger makes that summary stale.
 */
#include "app/services/Books.h"

#include "app/app/Brand.h"
#include "app/services/MarketDataService.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/PositionCloses.h"
#include "app/services/TradingEvents.h"
#include "app/services/ServiceState.h"
#include "app/services/MarketSide.h"
#include "app/services/StatusProbes.h"
#include "app/viewmodels/CollectionPatch.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/api/ApiClient.h"
#include "shared/core/Decimal.h"
#include "shared/core/DisplayTime.h"
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/history/HistoryDeals.h"
#include "shared/trading/history/HistoryMerge.h"
#include "shared/trading/history/HistorySort.h"
#include "shared/trading/history/HistorySummary.h"
#include "shared/trading/history/HistoryTotals.h"
#include "shared/trading/positions/FooterText.h"
#include "shared/trading/schedule/PeriodPnl.h"
#include "shared/trading/statement/HistoryCsv.h"
#include "app/viewmodels/HistoryRowViewModel.h"

#include <QHash>

#include <algorithm>

namespace ondel::app {

namespace {

// The smallest moment the book works with: a range without a start.
QDateTime MinMoment() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }
// Lower bound for the start of an older-history request: a window that begins earlier is asked
// from 1970-01-01 UTC.
QDateTime EpochFloor() { return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC); }

// Row limit handed to CoveredFrom for reads that carry a start. Reads without one use
// ServerDefaultLimit instead.
constexpr int BoundedHistoryLimit = 5000;
// Requests for a full reload that come within this delay share one fetch.
constexpr qint64 FullReloadDelayMs = 600;
// Once the view is this old, even an identical answer rebuilds it, because the start of a range
// such as 1W moves with the clock.
constexpr qint64 HistoryViewMaxAgeMs = 60'000;

// The comparison is strict, so rows with the same moment count as sorted and keep their relative
// order, in the check as in the stable sort. LastAt is text, so the order is by time as long as
// the texts share one form.
void SortNewestFirst(QList<trading::HistoryRows::Shared>& rows) {
    const auto newer = [](const trading::HistoryRows::Shared& a, const trading::HistoryRows::Shared& b) {
        return a->LastAt() > b->LastAt();
    };
    // Merged pages arrive in order already; checking is linear, sorting is not.
    if (!std::is_sorted(rows.begin(), rows.end(), newer))
        std::stable_sort(rows.begin(), rows.end(), newer);
}

}  // namespace

// ---- history ------------------------------------------------------------------------------------------------

QString Books::UtcText(const QDateTime& t) {
    // The Z in the pattern is a literal, so the conversion has to come first: 14:00 at +02:00 is
    // written as 12:00:00.000Z.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// Turns a range code into its start in UTC. The answer depends on the current time, so two calls
// with 1W differ by the time between them; HistorySummaryKey allows for that by cutting the start
// to the hour.
QDateTime Books::HistoryRangeSince(const QString& range) const {
    const QDateTime now = _s.Ui->Time().UtcNow().toUTC();
    const QString zone = core::DisplayTime::Mode();
    // Today begins at midnight in the zone chosen for display, which can fall on another UTC date.
    if (range == u"1D")
        return core::DisplayTime::StartOfToday(now, zone).toUTC();
    if (range == u"1W")
        return now.addDays(-7);
    // addMonths stays within the target month: one month before 31 March is the last day of
    // February.
    if (range == u"1M")
        return now.addMonths(-1);
    if (range == u"3M")
        return now.addMonths(-3);
    if (range == u"6M")
        return now.addMonths(-6);
    // Unlike 1W, which rolls back seven days from now, this starts at the boundary of the running
    // week.
    if (range == u"WEEK")
        return ThisWeekStart(range);
    if (range == u"CUSTOM" && _s.Vm)
        if (const auto day = HistoryDay(_s.Vm->Dock()->HistoryFrom()))
            return core::DisplayTime::DayStart(*day, zone).toUTC();
    // Reached for ALL, for an empty or unknown code, and for CUSTOM when its first day is blank or
    // unreadable.
    return MinMoment();
}

// Reads a typed day in one of four layouts, tried in turn. "05.03.2024" fails the first three and
// is 5 March by the last. Blank or unreadable text gives nullopt, which callers treat as an open
// end.
std::optional<QDate> Books::HistoryDay(const QString& text) {
    const QString t = text.trimmed();
    for (const char* format : {"yyyy-MM-dd", "yyyy.MM.dd", "yyyy/MM/dd", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// Takes the second moment of the pair the account's own data yields, and works the windows out
// from the current time when there is no account or it yields none.
QDateTime Books::ThisWeekStart(const QString& range) const {
    Q_UNUSED(range);
    if (_s.Account)
        if (const auto starts = trading::PeriodPnl::Starts(_s.Account->Raw))
            return starts->second.toUTC();
    return trading::AccountMath::PnlWindows(_s.Ui->Time().UtcNow().toUTC()).second;
}

// Light refresh: with a loaded book it asks from the newest row on and merges the answer as a
// partial one. An empty or unloaded book has no such starting point and takes the full read. A
// failed or cancelled read leaves the book as it was.
QCoro::Task<void> Books::RefreshHistoryAsync(std::stop_token ct) {
    // Held in the coroutine's own frame, so it can still be asked after this object is gone. Once
    // it has expired, neither members nor _s may be touched, which is why this check comes first
    // after a wait.
    const std::weak_ptr<int> life = _life;
    if (!_s.IsLive.load())
        co_return;
    const QString newest = trading::HistoryMerge::Newest(_s.HistoryAll);
    if (_s.HistoryLoaded && !newest.isEmpty()) {
        // Taken before the wait and compared after it, so an answer asked for one account is not
        // merged into the book of another.
        const Scope account = ScopeNow();
        // Numbered before the request goes out. A row that an event adds during the wait gets a
        // higher number, which tells the merge that this answer is older than the row.
        const quint64 read = ++_s.HistoryReads;
        auto answer = co_await _s.Api->FetchHistoryAsync(newest, std::nullopt, std::nullopt, ct);
        if (life.expired())
            co_return;
        if (answer.Ok() && !ct.stop_requested() && StillFor(account))
            MergeRead(answer.Value(), read, false);
        co_return;
    }
    co_await RefreshHistoryFullAsync(ct);
}

// Reads without bounds and merges the answer as a whole one. Besides the read number it draws a
// HistorySeq ticket, which puts whole reads in order among themselves.
QCoro::Task<void> Books::RefreshHistoryFullAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (!_s.IsLive.load())
        co_return;
    const quint32 seq = ++_s.HistorySeq;
    const Scope account = ScopeNow();
    const quint64 read = ++_s.HistoryReads;
    auto answer = co_await _s.Api->FetchHistoryAsync(std::nullopt, std::nullopt, std::nullopt, ct);
    if (life.expired())
        co_return;
    // Drops an answer that a later one has overtaken: if reads 4 and 5 are under way and 5 lands
    // first, HistoryApplied is 5 and read 4 is ignored. Code that sets HistoryApplied to
    // HistorySeq + 1 drops the whole reads now under way in the same way, while the next one draws
    // exactly that number and passes.
    if (!answer.Ok() || ct.stop_requested() || seq < _s.HistoryApplied || !StillFor(account))
        co_return;
    _s.HistoryApplied = seq;
    // Set outright, not just moved back as the partial reads do, because a whole answer defines
    // anew how far the book reaches.
    _s.HistoryCoveredFrom =
        trading::HistoryMerge::CoveredFrom(answer.Value(), trading::HistoryMerge::ServerDefaultLimit, MinMoment());
    _s.HistoryLoaded = true;
    MergeRead(answer.Value(), read, true);
}

// Loads just the range on display, so the tab fills without waiting for the full history. A range
// without a start has nothing to narrow and goes to the full read.
QCoro::Task<void> Books::RefreshHistoryVisibleFirstAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const QDateTime since = HistoryRangeSince(_s.Vm ? _s.Vm->Dock()->HistoryRange() : QString());
    if (since == MinMoment()) {
        co_await RefreshHistoryFullAsync(ct);
        co_return;
    }
    if (!_s.IsLive.load())
        co_return;
    const quint32 seq = ++_s.HistorySeq;
    const Scope account = ScopeNow();
    const quint64 read = ++_s.HistoryReads;
    auto answer = co_await _s.Api->FetchHistoryAsync(UtcText(since), std::nullopt, std::nullopt, ct);
    if (life.expired())
        co_return;
    if (!answer.Ok() || seq < _s.HistoryApplied || !StillFor(account))
        co_return;
    _s.HistoryApplied = seq;
    // The book now counts as covered from the start of the range at best. RefreshHistoryRestAsync
    // or FetchOlderHistoryAsync can move this further back.
    _s.HistoryCoveredFrom = trading::HistoryMerge::CoveredFrom(answer.Value(), BoundedHistoryLimit, since);
    _s.HistoryLoaded = true;
    MergeRead(answer.Value(), read, true);
}

// Completes the book after a read of the visible range. With ALL on display there is nothing left
// to do, since RefreshHistoryVisibleFirstAsync takes the full read for that range.
QCoro::Task<void> Books::RefreshHistoryRestAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (!_s.IsLive.load() || (_s.Vm && _s.Vm->Dock()->HistoryRange() == u"ALL"))
        co_return;
    const Scope account = ScopeNow();
    const quint64 read = ++_s.HistoryReads;
    auto answer = co_await _s.Api->FetchHistoryAsync(std::nullopt, std::nullopt, std::nullopt, ct);
    if (life.expired())
        co_return;
    if (!answer.Ok() || !StillFor(account))
        co_return;
    const QDateTime covered =
        trading::HistoryMerge::CoveredFrom(answer.Value(), trading::HistoryMerge::ServerDefaultLimit, MinMoment());
    // This read holds no HistorySeq ticket, so another may have reached further back meanwhile;
    // coverage moves earlier here, not later.
    if (covered < _s.HistoryCoveredFrom)
        _s.HistoryCoveredFrom = covered;
    MergeRead(answer.Value(), read, false);
}

// Confirms closes that events have already put in the book, reading from the earliest one noted in
// ClosesFrom. Without a usable time or a loaded book it falls back to the ordinary refresh.
QCoro::Task<void> Books::RefreshHistoryClosesAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (!_s.IsLive.load())
        co_return;
    // Taken and cleared before the wait, so a close noted while the request is under way starts a
    // fresh value and is not wiped by this read.
    const QString from = std::exchange(_s.ClosesFrom, QString());
    QDateTime at = from.isEmpty() ? QDateTime() : QDateTime::fromString(from, Qt::ISODateWithMs);
    // Text without a zone mark is parsed as local time. It is relabelled as UTC, not converted:
    // 10:00 stays 10:00.
    if (at.isValid() && at.timeSpec() == Qt::LocalTime)
        at.setTimeSpec(Qt::UTC);
    if (_s.HistoryLoaded && at.isValid()) {
        const Scope account = ScopeNow();
        const quint64 read = ++_s.HistoryReads;
        // Starts one second early so that the noted close itself falls inside the window: 10:00:00
        // is asked from 09:59:59.
        auto answer = co_await _s.Api->FetchHistoryAsync(UtcText(at.addSecs(-1)), std::nullopt, std::nullopt, ct);
        if (life.expired())
            co_return;
        if (answer.Ok() && !ct.stop_requested()) {
            // After a switch of account the noted time is dropped with the answer, as it belonged
            // to the former book.
            if (StillFor(account))
                MergeRead(answer.Value(), read, false);
            co_return;
        }
        // The read failed or was cancelled, so its start is put back for the next try. If another
        // close was noted meanwhile, the earlier of the two stays and one read covers both.
        if (_s.ClosesFrom.isEmpty() || from < _s.ClosesFrom)
            _s.ClosesFrom = from;
        co_return;
    }
    co_await RefreshHistoryAsync(ct);
}

void Books::ResetHistory() {
    // Nothing of the history book is kept: the next account's first fetch is a full one, never a merge.
    _fullReloadTimer.Cancel();
    _s.HistoryAll = {};
    _s.HistoryReadOf.clear();
    _s.HistoryFiltered = {};
    _s.HistoryTotalsDeals.clear();
    _s.HistoryLoaded = false;
    // One past the last ticket: whole reads still under way are discarded when they land, and the
    // next one started is accepted.
    _s.HistoryApplied = _s.HistorySeq + 1;
    // The far future stands for nothing covered yet.
    _s.HistoryCoveredFrom = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    _s.HistoryOlderInFlight = false;
    _s.FullHistoryQueued = false;
    _s.ClosesFrom.clear();
    _s.HistorySummary.reset();
    _s.HistorySummaryKey.clear();
    _s.HistorySummaryWanted.clear();
    // Makes a summary answer still under way fail its sequence check, so it is not stored for the
    // new account.
    ++_s.HistorySummarySeq;
    _s.CashLedger.clear();
    ++_s.LedgerVersion;
    ++_s.HistoryVersion;
}

void Books::ScheduleFullHistoryReload() {
    // While a reload is queued, further requests join it and do not push it back.
    if (_s.FullHistoryQueued || !_s.IsLive.load())
        return;
    _s.FullHistoryQueued = true;
    _fullReloadTimer = _s.Ui->Schedule(FullReloadDelayMs, [this] {
        // Cleared before the reload starts, so a request that arrives during the fetch queues
        // another one.
        _s.FullHistoryQueued = false;
        // The object is passed as a parameter, not captured: a coroutine copies its parameters
        // into its frame, while captures would die with the temporary lambda at the first wait.
        // The other inline coroutines here follow the same rule.
        [](Books* self) -> QCoro::Task<void> { co_await self->RefreshHistoryFullAsync(); }(this);
    });
}

// Fills the gap between the start of a range and what the book covers, one request at a time. A
// call made while another is under way returns without queuing; since every run of
// ApplyHistoryRange on a loaded book calls again, a gap that remains is asked for then.
QCoro::Task<void> Books::FetchOlderHistoryAsync(QDateTime since, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    if (!_s.IsLive.load() || _s.HistoryOlderInFlight)
        co_return;
    const auto window = trading::HistoryMerge::OlderWindow(since, _s.HistoryCoveredFrom);
    if (!window)
        co_return;
    _s.HistoryOlderInFlight = true;
    // The service may be gone by the time the answer comes: the flag then went with it.
    struct Clear {
        bool& flag;
        // Refers to the coroutine's local above. Locals are destroyed in reverse order, so it is
        // still there when this destructor runs, on each of the return paths below.
        const std::weak_ptr<int>& life;
        ~Clear() {
            if (!life.expired())
                flag = false;
        }
    } clear{_s.HistoryOlderInFlight, life};
    const QDateTime from = std::max(window->first, EpochFloor());
    const Scope account = ScopeNow();
    const quint64 read = ++_s.HistoryReads;
    auto answer = co_await _s.Api->FetchHistoryAsync(UtcText(from), UtcText(window->second), std::nullopt, ct);
    if (life.expired())
        co_return;
    if (!answer.Ok() || !StillFor(account))
        co_return;
    // A window from 2024-01-01 passes that day on. One from the year 1 was asked from 1970, and
    // passes MinMoment so that the time before 1970 is not left as a gap.
    const QDateTime fallback = window->first > EpochFloor() ? window->first : MinMoment();
    const QDateTime covered = trading::HistoryMerge::CoveredFrom(answer.Value(), BoundedHistoryLimit, fallback);
    if (covered < _s.HistoryCoveredFrom)
        _s.HistoryCoveredFrom = covered;
    MergeRead(answer.Value(), read, false);
}

// Puts a closed position into the book straight from its event, so the tab and the account panel
// change before the server's history is read. An event that is not a position row is ignored.
void Books::AddClosedToHistory(const io::JsonElement& position) {
    const auto symbol = position.Get(u"symbol");
    const bool complete = !position.Get(u"closedAt").String().isEmpty() && symbol.IsObject() &&
                          !symbol.Get(u"name").String().isEmpty();
    if (!complete) {
        // A close without a usable row: the next history refresh brings it.
        ScheduleFullHistoryReload();
        return;
    }
    if (!api::HistoryRow::IsPositionRow(position))
        return;
    api::HistoryRow row = api::HistoryRow::FromJson(position);
    // Whole reads already under way may lack this close, so their answers are discarded.
    _s.HistoryApplied = _s.HistorySeq + 1;
    if (const auto reason = _s.CloseReasons.constFind(row.Id); reason != _s.CloseReasons.constEnd())
        row.EventReason = *reason;
    // Partial closes gathered earlier are carried over from the held row, which the new one
    // replaces below.
    for (const auto& held : _s.HistoryAll)
        if (held.Id == row.Id && !held.Closes.isEmpty()) {
            row.Closes = held.Closes;
            row.ClosedVolume = held.ClosedVolume;
            break;
        }
    // Copied now because the row is moved into the book before this time is needed.
    const QString closed = row.ClosedAt;
    // Newer than any read already on its way: a late answer's copy of the row does not replace it.
    _s.HistoryReadOf.insert(row.Id, ++_s.HistoryReads);
    // The list is new but the other rows keep their shared objects. ApplyHistoryRange recognises
    // shown lines by those objects, so copying the rows would cost it the quick match.
    QList<trading::HistoryRows::Shared> book;
    book.reserve(_s.HistoryAll.size() + 1);
    for (const auto& held : _s.HistoryAll.Shares())
        if (held->Id != row.Id)
            book.append(held);
    book.append(std::make_shared<const api::HistoryRow>(std::move(row)));
    SortNewestFirst(book);
    _s.HistoryAll = trading::HistoryRows(std::move(book));
    // The version has to rise before the range is applied, since it is part of the summary key;
    // otherwise a summary from before this close would still pass as current.
    OnHistoryChanged();
    ApplyHistoryRange(_s.Vm ? _s.Vm->Dock()->HistoryRange() : QString());
    RecomputeAccountPanel();
    // Keeps the earliest close not yet confirmed, as RefreshHistoryClosesAsync reads from there
    // on.
    if (_s.ClosesFrom.isEmpty() || closed < _s.ClosesFrom)
        _s.ClosesFrom = closed;
    // The day and week figures count every close: fetch them now, not at the next history load.
    [](Books* self) -> QCoro::Task<void> { co_await self->RefreshPeriodsAsync(true); }(this);
    // The row was built from the event: the server's history confirms it.
    _service.Config().RequestRefetch(Refetch::HistoryCloses);
}

// Records a partial close on the position's row, which stays open, creating the row at the first
// one. The close's time doubles as its identity: a second report with the same time is recognised
// and not added again.
void Books::AddPartialToHistory(const api::PositionInfo& p, const io::JsonElement& position, const io::JsonElement& deal) {
    QString at = TradingEvents::Field(deal, u"createdAt");
    if (at.isEmpty())
        at = _s.Ui->Time().UtcNow().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
    // Missing volume counts as nothing left.
    const double remaining = core::Decimal::RoundHalfEven(TradingEvents::FieldNum(position, u"volume").value_or(0), 2);
    // When the deal does not state its volume, it is what the position lost: 1.00 held before and
    // 0.60 left gives 0.40. This relies on p still carrying the volume from before the close. The
    // floor at zero covers a p that was already reduced.
    const double closedLots =
        core::Decimal::RoundHalfEven(TradingEvents::FieldNum(deal, u"closeVolume").value_or(std::max(0.0, p.Volume - remaining)), 2);
    const api::HistoryClose close{at, closedLots, TradingEvents::FieldNum(deal, u"closePrice"),
                                  TradingEvents::FieldNum(deal, u"amount").value_or(0), 0, false};

    std::optional<api::HistoryRow> row;
    for (const auto& held : _s.HistoryAll)
        if (held.Id == p.Id) {
            row = held;
            break;
        }
    // An answer that lands after the position ended, or after a read that lists this close, is older than the
    // book: the row stays as it is, and the server's closes are read again.
    const bool known = row && std::any_of(row->Closes.cbegin(), row->Closes.cend(), [&](const api::HistoryClose& c) {
        return c.At == at;
    });
    if (row && (!row->IsOpen() || known)) {
        _service.Closes().NotePartialClose(at);
        return;
    }
    if (!row) {
        // The first partial close of this position: the fields that do not change with a close
        // come from the position itself.
        row.emplace();
        row->Id = p.Id;
        row->Symbol = p.Symbol;
        row->IsBuy = p.IsBuy;
        row->Volume = remaining;
        row->OpenPrice = p.OpenPrice;
        row->Digits = p.Digits;
        row->Ticket = p.Ticket;
        row->OpenedAt = p.OpenedAt;
        row->SlPrice = p.SlPrice;
        row->TpPrice = p.TpPrice;
    }
    row->Status = QStringLiteral("OPEN");
    row->Volume = remaining;
    row->Closes.append(close);
    // Summed afresh from the list of closes, so the totals cannot drift from it. Rounding removes
    // binary residue: 0.10 and 0.20 add up to 0.30000000000000004 and are stored as 0.30.
    double closedVolume = 0, closedPnl = 0;
    for (const auto& c : row->Closes) {
        closedVolume += c.Volume;
        closedPnl += c.Pnl;
    }
    row->ClosedVolume = core::Decimal::RoundHalfEven(closedVolume, 2);
    row->RemainingVolume = remaining;
    row->ClosedPnl = closedPnl;
    row->LastCloseAt = at;
    // Every history load already on its way would drop the new close: its answer is discarded.
    _s.HistoryApplied = _s.HistorySeq + 1;
    // Does for partial reads what the line above does for whole ones: the row now carries a higher
    // number than any read already sent.
    _s.HistoryReadOf.insert(p.Id, ++_s.HistoryReads);

    QList<trading::HistoryRows::Shared> book;
    book.reserve(_s.HistoryAll.size() + 1);
    for (const auto& held : _s.HistoryAll.Shares())
        if (held->Id != p.Id)
            book.append(held);
    book.append(std::make_shared<const api::HistoryRow>(std::move(*row)));
    SortNewestFirst(book);
    _s.HistoryAll = trading::HistoryRows(std::move(book));
    OnHistoryChanged();
    ApplyHistoryRange(_s.Vm ? _s.Vm->Dock()->HistoryRange() : QString());
    RecomputeAccountPanel();
    _service.Closes().NotePartialClose(at);
    [](Books* self) -> QCoro::Task<void> { co_await self->RefreshPeriodsAsync(true); }(this);
}

// The one way for a server answer into the book. The read number was drawn before the request, and
// whole is true just for the two reads that also hold a HistorySeq ticket.
void Books::MergeRead(const trading::HistoryRows& answer, quint64 read, bool whole) {
    SetHistory(trading::HistoryMerge::Merge(_s.HistoryAll, _s.HistoryReadOf, answer, read, whole));
}

// Installs a merged book: fills in known close reasons, sorts, and redraws the tab only if
// something changed or the view has aged. The account panel and the period figures are refreshed
// either way.
void Books::SetHistory(trading::HistoryRows incoming) {
    QList<trading::HistoryRows::Shared> rows = incoming.Shares();
    if (!_s.CloseReasons.isEmpty())
        for (auto& r : rows)
            if (r->EventReason.isEmpty())
                if (const auto reason = _s.CloseReasons.constFind(r->Id); reason != _s.CloseReasons.constEnd()) {
                    // Rows are shared and constant, and a shown line may hold this very one, so
                    // the reason goes into a copy.
                    auto copy = std::make_shared<api::HistoryRow>(*r);
                    copy->EventReason = *reason;
                    r = std::move(copy);
                }
    SortNewestFirst(rows);
    const qint64 now = _s.Ui->Time().MonotonicMs();
    // The sizes are compared first because HistoryUnchanged walks both lists by the length of the
    // first. An empty list on display always leads to a redraw.
    const bool unchanged = rows.size() == _s.HistoryAll.size() && _s.Vm && _s.Vm->Dock()->History().Count() > 0 &&
                           now - _s.HistoryAppliedAtMs < HistoryViewMaxAgeMs && HistoryUnchanged(_s.HistoryAll, trading::HistoryRows(rows));
    _s.HistoryAll = trading::HistoryRows(std::move(rows));
    if (!unchanged) {
        OnHistoryChanged();
        ApplyHistoryRange(_s.Vm ? _s.Vm->Dock()->HistoryRange() : QString());
    }
    RecomputeAccountPanel();
    [](Books* self, bool changed) -> QCoro::Task<void> { co_await self->RefreshPeriodsAsync(changed); }(this, !unchanged);
}

// Rebuilds the whole history view for a range, also when the range stays the same but the book,
// the sort or the clock has moved. Without a view model it just records the time.
void Books::ApplyHistoryRange(const QString& range) {
    if (!_s.Vm) {
        _s.HistoryAppliedAtMs = _s.Ui->Time().MonotonicMs();
        return;
    }
    DockViewModel& dock = *_s.Vm->Dock();
    dock.SetHistoryRange(range);
    const QDateTime since = HistoryRangeSince(range);
    // Open at the top unless a custom end day can be read.
    QDateTime until = trading::HistoryDeals::Highest();
    if (range == u"CUSTOM")
        if (const auto day = HistoryDay(dock.HistoryTo()))
            until = core::DisplayTime::DayStart(day->addDays(1), core::DisplayTime::Mode()).toUTC();
    ApplyHistoryRangeRest(range, since, until);
}

// Does the work of ApplyHistoryRange once the bounds are known. The view model must exist; the
// caller has checked it.
void Books::ApplyHistoryRangeRest(const QString& range, const QDateTime& since, const QDateTime& until) {
    Q_UNUSED(range);
    DockViewModel& dock = *_s.Vm->Dock();
    if (_s.HistoryLoaded) {
        // Fetches only when the range reaches before what the book holds.
        [](Books* self, QDateTime from) -> QCoro::Task<void> { co_await self->FetchOlderHistoryAsync(from); }(this, since);
    }

    // Symbol choices: "ALL" and the book's symbols, rebuilt only when they differ.
    QStringList symbols;
    {
        // Most rows repeat a symbol already met as written: only a new spelling is upper-cased.
        QSet<QString> met, seen;
        for (const auto& r : _s.HistoryAll) {
            if (met.contains(r.Symbol))
                continue;
            met.insert(r.Symbol);
            const QString upper = r.Symbol.toUpper();
            // Spellings that differ just in case share one entry, written as first met.
            if (!seen.contains(upper)) {
                seen.insert(upper);
                symbols.append(r.Symbol);
            }
        }
        std::sort(symbols.begin(), symbols.end(),
                  [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    }
    auto& choices = dock.HistorySymbols();
    // The choices hold ALL at index 0, so symbol i sits at i + 1 and the count is one higher.
    bool same = choices.Count() == symbols.size() + 1 && choices.Count() > 0 && choices.At(0) == u"ALL";
    for (qsizetype i = 0; same && i < symbols.size(); ++i)
        same = choices.At(int(i) + 1) == symbols.at(i);
    if (!same) {
        choices.Clear();
        choices.Append(QStringLiteral("ALL"));
        for (const auto& sym : symbols)
            choices.Append(sym);
        const QString chosen = dock.HistorySymbol();
        const bool still = std::any_of(symbols.begin(), symbols.end(),
                                       [&](const QString& x) { return x.compare(chosen, Qt::CaseInsensitive) == 0; });
        // The chosen symbol has left the book, and keeping it as a filter would show an empty
        // list.
        if (!still)
            dock.SetHistorySymbol(QStringLiteral("ALL"));
    }

    const QString filter = dock.HistorySymbol();
    trading::HistoryRows filtered;
    if (filter.isEmpty() || filter == u"ALL") {
        filtered = _s.HistoryAll;
    } else {
        // Appends the shared objects, not copies, so that the lookup by address further down can
        // still match.
        for (const auto& share : _s.HistoryAll.Shares())
            if (share->Symbol.compare(filter, Qt::CaseInsensitive) == 0)
                filtered.append(share);
    }

    const QList<trading::HistoryTotals::Deal> totalsInput = trading::HistoryDeals::TotalsInRange(filtered, since, until);

    const trading::HistoryRows view =
        trading::HistorySort::Apply(trading::HistoryDeals::SingleView(filtered, since, until), dock.HistorySort());

    auto& rows = dock.History();
    // A shown line keeps its object: found by the held row it shares (held rows never change), else by id
    // and time among the lines no row shares any more.
    QHash<const api::HistoryRow*, int> byRecord;
    // Keyed by address, which stays valid because each shown line keeps its record alive.
    byRecord.reserve(rows.Count());
    for (int i = 0; i < rows.Count(); ++i)
        byRecord.insert(rows.Raw(i)->RecordObject().get(), i);
    // Marks lines already placed, so the second lookup cannot offer one of them for another row.
    QList<bool> taken(rows.Count(), false);
    QList<qsizetype> unmatched;
    const auto layout = dock.HistoryLayout();
    QList<std::shared_ptr<HistoryRowViewModel>> wanted;
    wanted.reserve(view.size());
    int n = 0, t = 0;
    for (qsizetype v = 0; v < view.size(); ++v) {
        const api::HistoryRow& row = view[v];
        // n counts every line shown; t leaves out the voided ones and becomes the trade count in
        // the footer.
        ++n;
        if (!row.IsVoided())
            ++t;
        const auto at = byRecord.constFind(&row);
        if (at != byRecord.constEnd()) {
            taken[*at] = true;
            wanted.append(rows.At(*at));
        } else {
            unmatched.append(v);
            // A placeholder that keeps wanted in step with view, so the second pass can fill it by
            // the same index.
            wanted.append(nullptr);
        }
    }
    if (!unmatched.isEmpty()) {
        QHash<QPair<QString, QString>, std::shared_ptr<HistoryRowViewModel>> byKey;
        for (int i = 0; i < rows.Count(); ++i) {
            if (taken[i])
                continue;
            const auto& info = rows.Raw(i)->Info();
            byKey.insert({info.Id, info.LastAt()}, rows.At(i));
        }
        for (const qsizetype v : std::as_const(unmatched)) {
            const api::HistoryRow& row = view[v];
            auto held = byKey.value({row.Id, row.LastAt()});
            // Same content in a new object, as after a server read: the line stays and is pointed
            // at the new record. If any compared field differs, a new line object takes its place.
            if (held && SameHistoryRow(held->Info(), row)) {
                held->ShareRecord(view.SharedAt(v));
                wanted[v] = std::move(held);
            } else {
                wanted[v] = std::make_shared<HistoryRowViewModel>(view.SharedAt(v), layout);
            }
        }
    }
    // Compares by object identity, so reused lines stay put and just the real differences reach
    // the list.
    CollectionPatch::Sync(rows, wanted, [](const auto& a, const auto& b) { return a.get() == b.get(); });

    // Stored before the summary step below, whose key and request read these bounds. StatementRows
    // uses them too, which keeps the exports on the same range.
    _s.HistorySince = since;
    _s.HistoryUntil = until;
    _s.HistoryFiltered = std::move(filtered);
    dock.RebuildHistoryLines();

    auto totals = trading::HistoryTotals::Sum(totalsInput);
    // Replaces the count from the deals with the number of lines shown that are not voided.
    totals.Trades = t;
    _s.HistoryTotalsDeals = totalsInput;
    const QString currency = _s.Account ? _s.Account->Currency : QString();
    const auto parts = trading::HistoryTotals::Parts(totals);
    const QString net = trading::HistoryTotals::NetValue(totals, currency);
    dock.SetHistoryFooter(trading::FooterText::Compose(parts));
    // Amounts are blank for an empty range, so that it does not read as a result of zero.
    dock.SetHistoryNet(n > 0 ? trading::HistoryTotals::NetText(totals, currency) : QString());
    dock.SetHistoryParts(parts);
    dock.SetHistoryNetValue(n > 0 ? net : QString());
    dock.SetHistoryNetUp(totals.Net() >= 0);
    dock.SetHistoryPnlValue(n > 0 ? trading::HistorySummary::MoneyValue(totals.Pnl, currency) : QString());
    dock.SetHistoryPnlUp(totals.Pnl >= 0);
    dock.SetCount(QStringLiteral("HISTORY"), n);
    dock.SetHistorySummary(n > 0 ? trading::FooterText::Compose(parts) + QStringLiteral(" \u00B7 NET ") + net
                                 : QStringLiteral("no closed trades in this range"));

    // Comes last because a held summary overwrites the footer figures just worked out from the
    // rows.
    ApplyHistorySummary();
    _s.HistoryAppliedAtMs = _s.Ui->Time().MonotonicMs();
}

// Stores the choice in the settings as well, then applies the current range again, which is where
// the sort takes effect.
void Books::SetHistorySort(const QString& sort) {
    if (!_s.Vm)
        return;
    _s.Vm->Dock()->SetHistorySort(sort);
    _s.Settings.HistorySort = sort;
    _s.Settings.Save();
    ApplyHistoryRange(_s.Vm->Dock()->HistoryRange());
}

// Names the state a summary belongs to. The start is cut to the hour because rolling ranges move
// with every call: 14:05 and 14:50 give the same key, 15:00 a new one. The symbol filter is left
// out, as the summary request does not carry it.
QString Books::HistorySummaryKey() const {
    const auto* dock = _s.Vm ? _s.Vm->Dock() : nullptr;
    const QString since = _s.HistorySince.isValid() && _s.HistorySince > trading::HistoryDeals::Lowest()
                              ? _s.HistorySince.toUTC().toString(QStringLiteral("yyyyMMddHH"))
                              : QString();
    return QStringList{dock ? dock->HistoryRange() : QString(), dock ? dock->HistoryFrom() : QString(),
                       dock ? dock->HistoryTo() : QString(), core::DisplayTime::Mode(), since,
                       QString::number(_s.HistoryVersion), QString::number(_s.LedgerVersion)}
        .join(QLatin1Char('|'));
}

// Draws the held summary if it fits the present key; otherwise clears the funds part and asks the
// server, unless a request for the same key is already out.
void Books::ApplyHistorySummary() {
    const QString key = HistorySummaryKey();
    if (_s.HistorySummary && _s.HistorySummaryKey == key) {
        RenderHistorySummary(*_s.HistorySummary);
        return;
    }
    if (_s.Vm)
        _s.Vm->Dock()->SetHistoryFundsParts({});
    if (!_s.IsLive.load() || key == _s.HistorySummaryWanted)
        return;
    _s.HistorySummaryWanted = key;
    const quint32 seq = ++_s.HistorySummarySeq;
    [](Books* self, QString k, QDateTime since, QDateTime until, quint32 n) -> QCoro::Task<void> {
        co_await self->FetchHistorySummaryAsync(k, since, until, n);
    }(this, key, _s.HistorySince, _s.HistoryUntil, seq);
}

namespace {

// The server is asked without a bound where the range has none.
QCoro::Task<api::ApiResult<api::PeriodSummary>> FetchSummary(api::ApiClient& client, QDateTime since,
                                                             QDateTime until) {
    const QDateTime from = since > trading::HistoryDeals::Lowest() ? since : QDateTime();
    const QDateTime to = until < trading::HistoryDeals::Highest() ? until : QDateTime();
    co_return co_await client.FetchTradeSummaryAsync(from, to);
}

}  // namespace

QCoro::Task<void> Books::FetchHistorySummaryAsync(QString key, QDateTime since, QDateTime until, quint32 seq) {
    const std::weak_ptr<int> life = _life;
    auto answer = co_await FetchSummary(*_s.Api, since, until);
    // A later request or a reset has raised the counter, so this answer no longer counts.
    if (life.expired() || seq != _s.HistorySummarySeq)
        co_return;
    if (!answer.Ok()) {
        // Forgets the request, so that the next time the view is applied it may ask for the same
        // key again.
        _s.HistorySummaryWanted.clear();
        co_return;
    }
    _s.HistorySummary = answer.Value();
    _s.HistorySummaryKey = key;
    // The answer is kept under the key it was asked for, but drawn only if the view has not moved
    // on during the wait.
    if (key == HistorySummaryKey())
        RenderHistorySummary(answer.Value());
}

// Lays the server's figures over those ApplyHistoryRangeRest worked out from the held rows.
void Books::RenderHistorySummary(const api::PeriodSummary& summary) {
    if (!_s.Vm)
        return;
    DockViewModel& dock = *_s.Vm->Dock();
    const auto figures = trading::HistorySummary::Of(
        summary, trading::InitialFunding::In(_s.CashLedger, _s.HistorySince, _s.HistoryUntil));
    const QString currency = _s.Account ? _s.Account->Currency : QString();
    const QString filter = dock.HistorySymbol();
    // The summary spans all symbols. With a filter set, the trade figures counted from the
    // filtered rows stay, and just the funds part below is drawn.
    if (filter.isEmpty() || filter == u"ALL") {
        const auto parts = trading::HistorySummary::TradeParts(figures);
        dock.SetHistoryParts(parts);
        dock.SetHistoryFooter(trading::FooterText::Compose(parts));
        const QString net =
            figures.Trades != 0 ? trading::HistorySummary::MoneyValue(figures.TradeNet, currency) : QString();
        dock.SetHistoryNetValue(net);
        dock.SetHistoryNet(net.isEmpty() ? QString() : QStringLiteral("NET ") + net);
        dock.SetHistoryNetUp(figures.TradeNet >= 0);
        dock.SetHistoryPnlValue(figures.Trades != 0 ? trading::HistorySummary::MoneyValue(figures.Gross, currency)
                                                    : QString());
        dock.SetHistoryPnlUp(figures.Gross >= 0);
    }
    dock.SetHistoryFundsParts(trading::HistorySummary::FundsParts(
        figures, currency, trading::InitialFunding::OpenedLabel(_s.CashLedger, _s.HistorySince, _s.HistoryUntil)));
    // An empty text clears an earlier warning once the figures agree again.
    dock.SetHistoryFundsWarn(figures.Reconciled ? QString() : trading::HistorySummary::Reconciliation(figures, currency));
}

void Books::OnHistoryChanged() {
    // Raised before the signal, so that a listener asking for the summary key already gets the new
    // one.
    ++_s.HistoryVersion;
    emit HistoryChanged();
}

// Decides both whether a server answer changes the book and whether a shown line may be kept. A
// field whose change has to reach the screen must therefore be listed here. Closes are compared by
// their number, amounts exactly.
bool Books::SameHistoryRow(const api::HistoryRow& a, const api::HistoryRow& b) {
    return a.Id == b.Id && a.LastAt() == b.LastAt() && a.ClosedAt == b.ClosedAt && a.Status == b.Status &&
           a.Volume == b.Volume && a.ClosedVolume == b.ClosedVolume && a.ClosePrice == b.ClosePrice &&
           a.RealizedPnl == b.RealizedPnl && a.ClosedPnl == b.ClosedPnl && a.Swap == b.Swap &&
           a.Commission == b.Commission && a.EventReason == b.EventReason && a.Closes.size() == b.Closes.size() &&
           a.IsVoided() == b.IsVoided() && a.Symbol == b.Symbol;
}

// Compares position by position, so both lists must be sorted alike and the second must be at
// least as long as the first. SetHistory sees to both.
bool Books::HistoryUnchanged(const trading::HistoryRows& a, const trading::HistoryRows& b) {
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!SameHistoryRow(a.at(i), b.at(i)))
            return false;
    return true;
}

// ---- statement ----------------------------------------------------------------------------------------------

QString Books::HistoryCsv() const {
    trading::HistoryCsv::Context context;
    context.Broker = BrokerLabel();
    context.Account = _s.Vm ? _s.Vm->AccountNumber() : _s.LiveAccount;
    context.Range = _s.Vm ? _s.Vm->Dock()->HistoryRange() : QString();
    context.Now = _s.Ui->Time().UtcNow();
    // The summary line exactly as the tab shows it, so file and screen carry the same figures.
    context.Summary = _s.Vm ? _s.Vm->Dock()->HistorySummary() : QString();
    return trading::HistoryCsv::Build(context, trading::StatementExport::ReadingOrder(StatementRows()));
}

QList<api::HistoryRow> Books::StatementRows() const {
    // The rows the history tab shows, before its sort: the CSV, the page and the workbook tell the same rows.
    return trading::HistoryDeals::SingleView(_s.HistoryFiltered, _s.HistorySince, _s.HistoryUntil).ToList();
}

// Words for the range in a statement's header. A code without an entry in the table is printed as
// it stands.
QString Books::StatementPeriod(const QString& range, const QString& from, const QString& to, const QString& symbol) {
    static const QHash<QString, QString> named{
        {QStringLiteral("ALL"), QStringLiteral("all time")},      {QStringLiteral("1D"), QStringLiteral("today")},
        {QStringLiteral("1W"), QStringLiteral("last week")},      {QStringLiteral("1M"), QStringLiteral("last month")},
        {QStringLiteral("3M"), QStringLiteral("last 3 months")},  {QStringLiteral("6M"), QStringLiteral("last 6 months")},
    };
    QString period = named.value(range, range);
    if (range == u"CUSTOM") {
        const auto day = [](const QString& text, const QString& open) {
            const auto d = HistoryDay(text);
            return d ? d->toString(QStringLiteral("yyyy-MM-dd")) : open;
        };
        // A start of "05.03.2024" with a blank end reads "2024-03-05 to now".
        period = day(from, QStringLiteral("start")) + QStringLiteral(" to ") + day(to, QStringLiteral("now"));
    }
    if (!symbol.isEmpty() && symbol != u"ALL")
        period += QStringLiteral(" \u00B7 ") + symbol;
    return period;
}

std::optional<trading::StatementExport> Books::BuildStatement() const { return BuildStatement(std::nullopt); }

// Assembles the statement from what is held now, without a request. A summary passed in is used
// without a look at its key. Without an account there is no statement.
std::optional<trading::StatementExport> Books::BuildStatement(const std::optional<api::PeriodSummary>& fetched) const {
    if (!_s.Account)
        return std::nullopt;
    const DockViewModel* dock = _s.Vm ? _s.Vm->Dock() : nullptr;
    const QString symbol = dock ? dock->HistorySymbol() : QString();
    const QString period = dock ? StatementPeriod(dock->HistoryRange(), dock->HistoryFrom(), dock->HistoryTo(), symbol)
                                : QString();
    // A name made of blanks counts as missing and gives way to the brand's own.
    const QString named = _s.BrokerDisplayName.trimmed();
    const QString broker = named.isEmpty() ? Brand::Current().Name : _s.BrokerDisplayName;
    const auto header = trading::StatementExport::HeaderFor(
        *_s.Account, broker, _s.Vm ? _s.Vm->AccountNumber() : _s.LiveAccount, _s.Vm ? _s.Vm->UserName() : QString(),
        period, _s.Ui->Time().UtcNow().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")));

    std::optional<trading::StatementExport::Period> summary;
    const bool allSymbols = symbol.isEmpty() || symbol == u"ALL";
    // In order of preference: the summary passed in, the held one if its key still fits, or none.
    const api::PeriodSummary* held = fetched                                                                 ? &*fetched
                                     : _s.HistorySummary && _s.HistorySummaryKey == HistorySummaryKey() ? &*_s.HistorySummary
                                                                                                          : nullptr;
    // A summary covers all symbols, so a statement for a single one goes without it.
    if (allSymbols && held) {
        summary = trading::StatementExport::Period{
            *held, trading::InitialFunding::In(_s.CashLedger, _s.HistorySince, _s.HistoryUntil),
            trading::InitialFunding::CashFlow(_s.CashLedger, _s.HistorySince, _s.HistoryUntil)};
    }
    return trading::StatementExport(header, StatementRows(), _s.HistoryTotalsDeals, std::move(summary));
}

// Brings the ledger and the summary up to date before building. Offline, or when a request fails,
// the statement is built from what is held; if the account changes during a wait there is none.
QCoro::Task<std::optional<trading::StatementExport>> Books::BuildStatementAsync() {
    const std::weak_ptr<int> life = _life;
    if (!_s.Account)
        co_return std::nullopt;
    if (!_s.IsLive.load())
        co_return BuildStatement();
    const Scope account = ScopeNow();
    // The balance tab is left to its own refresh; the statement needs only the ledger.
    auto ledger = co_await _s.Api->FetchTransactionsAsync();
    if (life.expired() || !StillFor(account))
        co_return std::nullopt;
    if (ledger.Ok()) {
        _s.CashLedger = ledger.Value();
        ++_s.LedgerVersion;
    }
    // Taken after the ledger read, which raises LedgerVersion on success: a summary held from
    // before then no longer fits and is fetched anew. After a failed ledger read it may still fit.
    const QString key = HistorySummaryKey();
    const QString symbol = _s.Vm ? _s.Vm->Dock()->HistorySymbol() : QString();
    if ((!symbol.isEmpty() && symbol != u"ALL") || (_s.HistorySummary && _s.HistorySummaryKey == key))
        co_return BuildStatement();
    auto answer = co_await FetchSummary(*_s.Api, _s.HistorySince, _s.HistoryUntil);
    if (life.expired() || !StillFor(account))
        co_return std::nullopt;
    if (!answer.Ok())
        co_return BuildStatement();
    _s.HistorySummary = answer.Value();
    // Stored under the key from before the wait, the state the figures were asked for.
    _s.HistorySummaryKey = key;
    RenderHistorySummary(answer.Value());
    // The summary fetched for this statement goes in even when a history refresh landed meanwhile.
    co_return BuildStatement(answer.Value());
}

}  // namespace ondel::app
