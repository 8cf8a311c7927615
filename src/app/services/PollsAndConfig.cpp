/*
 * Keeps a signed-in session's data fresh by timed polls, gathered refetches of the books and
 * re-reads of the broker's trading settings. A heartbeat that re-arms itself drives the poll
 * scheduler, while trading events only set bits in a pending mask or add names to a pending list,
 * which a short delay turns into one run. These masks, lists and timer handles live in the shared
 * ServiceState, so they are reset there and not with this object. Timer callbacks and coroutines
 * hold a weak reference to _life and test it before they touch members again.
 */
#include "app/services/PollsAndConfig.h"


#include "app/services/Books.h"
#include "app/services/CalendarFeed.h"
#include "app/services/ChartFeed.h"
#include "app/services/DayLevels.h"
#include "app/services/FeedState.h"
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/services/TickPipeline.h"
#include "app/services/WindowClock.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "shared/async/Await.h"
#include "shared/backoffice/framework/ReferenceData.h"

#include <QSet>

#include <algorithm>

namespace ondel::app {

// The scheduler takes its time from the dispatcher's clock, and the lambda captures that
// dispatcher alone, so it does not depend on this object.
PollsAndConfig::PollsAndConfig(ServiceState& state, MarketDataService& service) : ServiceConcern(state, service) {
    _s.Polls->Clock = [ui = _s.Ui] { return ui->Time().UtcNow(); };
    const std::weak_ptr<int> life = _life;
    // Qt drops the connection when the service is destroyed. The life test covers the time in
    // which this object is gone and the service still exists.
    QObject::connect(_s.Vm->Dock(), &DockViewModel::ActiveTabChanged, &_service, [this, life] {
        if (!life.expired())
            OnDockTabChanged();
    });
}

PollsAndConfig::~PollsAndConfig() = default;

void PollsAndConfig::TickClock() { _service.Clock().TickClock(); }

// -- polls ------------------------------------------------------------------------------------------------

void PollsAndConfig::RegisterPolls(api::PollScheduler& polls, std::function<void()> positionsAndOrders,
                                   std::function<void()> pricesAndAccount, std::function<void()> calendar,
                                   std::function<void()> dayLevels, std::function<bool()> isLive,
                                   std::function<bool()> pollingEnabled) {
    using namespace std::chrono;
    // Emptied first, so that a second start replaces the polls instead of registering them twice.
    polls.Clear();
    // The two periods are 30 s with the trading stream up and 5 s without it, since the poll then
    // has to stand in for the events. This is also the one poll that pollingEnabled can hold back;
    // the others ask only whether the session is live.
    polls.Add(QStringLiteral("positions+orders"), PositionsPollStreaming, PositionsPollOffline,
              std::move(positionsAndOrders), [isLive, pollingEnabled] { return pollingEnabled() && isLive(); });
    polls.Add(QStringLiteral("prices+account"), seconds(30), seconds(30), std::move(pricesAndAccount), isLive);
    polls.Add(QStringLiteral("calendar"), minutes(15), minutes(15), std::move(calendar), isLive);
    polls.Add(QStringLiteral("day-levels"), seconds(60), seconds(60), std::move(dayLevels), isLive);
}

// The actions start their fetches and drop the returned tasks: a QCoro task runs from the call on
// and goes on without its handle, so a slow answer does not hold up the heartbeat.
void PollsAndConfig::StartPolls() {
    ServiceState& s = _s;
    MarketDataService& m = _service;
    RegisterPolls(
        *s.Polls,
        [&m] {
            m.Book().RefreshPositionsAsync();
            m.Book().RefreshOrdersAsync();
        },
        [&m] {
            m.Ticks().RefreshPricesSnapshotAsync();
            m.Book().RefreshAccountAsync();
        },
        [&m] { m.Market().EcoCalendar().RefreshCalendarAsync(); }, [&m] { m.Market().Days().RefreshDayLevelsAsync(); },
        [&s] { return s.IsLive.load(); }, [&s] { return s.PollingEnabled; });
    // Set before Restart, so that the positions poll begins with the period that fits the stream's
    // present state.
    s.Polls->StreamConnected = s.Events->State() == api::StreamState::Connected;
    s.Polls->Restart();
    // A heartbeat still armed is kept; arming another would start a second chain of timers.
    if (!HeartbeatRunning())
        Heartbeat();
}

// Each timer fires once and arms its successor, so the beat lasts until StopPolls cancels the one
// that is waiting.
void PollsAndConfig::Heartbeat() {
    const std::weak_ptr<int> life = _life;
    _s.PollHeartbeat = _s.Ui->Schedule(HeartbeatMs, [this, life] {
        if (life.expired())
            return;
        _s.PollHeartbeat.Release();
        // Re-armed first: a poll's action may stop the polls.
        Heartbeat();
        // Should an action call StopPolls here, it cancels the timer armed just above. Armed after
        // this call instead, the heartbeat would outlive the stop.
        _s.Polls->Heartbeat();
    });
}

bool PollsAndConfig::HeartbeatRunning() const { return _s.PollHeartbeat.Armed(); }

void PollsAndConfig::StopPolls() {
    _s.PollHeartbeat.Cancel();
    _s.Polls->Clear();
}

// -- configuration changes ------------------------------------------------------------------------------

void PollsAndConfig::OnConfigChanged(const api::TradingEvent& event) {
    // A missing scope, or one that is not text, counts as empty; if it passes the filter it is
    // queued under the name "settings".
    const io::JsonElement field = event.Payload.Get(u"scope");
    const QString scope = field.IsString() ? field.String() : QString();
    if (!backoffice::ReferenceScopes::TerminalMatters(scope))
        return;
    QueueConfigReread(scope.isEmpty() ? QStringLiteral("settings") : scope);
}

// A scope already queued in any letter case is not added again, but the delay restarts all the
// same: changes at 0 ms and 200 ms lead to one re-read at 450 ms.
void PollsAndConfig::QueueConfigReread(const QString& scope) {
    if (!_s.PendingConfigScopes.contains(scope, Qt::CaseInsensitive))
        _s.PendingConfigScopes.append(scope);
    ArmConfigReread(ConfigDebounceMs);
}

// Only fills the list; the caller decides whether a timer has to be armed for it.
void PollsAndConfig::RequeueScopes(const QStringList& scopes) {
    for (const QString& scope : scopes)
        if (!_s.PendingConfigScopes.contains(scope, Qt::CaseInsensitive))
            _s.PendingConfigScopes.append(scope);
}

// The gathering delay and the retry after a failure share this one handle, so a new change takes
// the place of a waiting retry and carries its scopes along.
void PollsAndConfig::ArmConfigReread(qint64 delayMs) {
    const std::weak_ptr<int> life = _life;
    _s.ConfigDebounce = _s.Ui->Schedule(delayMs, [this, life] {
        if (life.expired())
            return;
        _s.ConfigDebounce.Release();
        ApplyConfigChangeAsync();
    });
}

void PollsAndConfig::ClearConfigQueue() {
    _s.ConfigDebounce.Cancel();
    _s.PendingConfigScopes.clear();
}

QStringList PollsAndConfig::PendingConfigScopes() const { return _s.PendingConfigScopes; }

QCoro::Task<void> PollsAndConfig::ApplyConfigChangeAsync(std::stop_token ct) {
    if (!_s.IsLive.load())
        co_return;   // the scopes stay queued for the next change
    // Taken before the first co_await. A scope that arrives during the re-read goes into the
    // emptied list and gets a run of its own.
    QStringList scopes = _s.PendingConfigScopes;
    _s.PendingConfigScopes.clear();
    std::sort(scopes.begin(), scopes.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QString list = scopes.join(QStringLiteral(", "));
    const std::weak_ptr<int> life = _life;
    // Lets a failure that comes back after another sign-in be told from one of this session; its
    // scopes must not enter the new session's queue.
    const qint32 gen = _s.GoLiveGen;
    // A re-read that could not read the terms is not reported as done: its scopes wait for the next try.
    const auto failed = [&] {
        if (life.expired() || gen != _s.GoLiveGen)
            return;
        RequeueScopes(scopes);
        // A timer already armed belongs to a newer change and is left alone: it fires sooner than
        // the 5 s retry and takes the requeued scopes with it.
        if (!_s.ConfigDebounce.Armed())
            ArmConfigReread(ConfigRetryMs);
    };
    try {
        // Read before the terms are replaced, because AfterTermsChange needs the old digits to
        // compare with.
        const auto before = _service.Charts().LoadedSlotDigits();
        const bool read = co_await RefreshTermsAsync(ct);
        if (life.expired())
            co_return;
        if (!read) {
            failed();
            co_return;
        }
        if (!co_await _service.Book().RefreshAsync(life, ct, BookPart::Account))
            co_return;
        ApplySymbolTerms(*_s.Vm->Ticket(), _s.Vm->Ticket()->Symbol());
        // Walks a copy, so a change to the list during the loop does not disturb it. The QPointer
        // turns null when its ticket is destroyed.
        for (const QPointer<OrderTicketViewModel>& ticket : QList(_s.BoundTickets))
            if (ticket)
                ApplySymbolTerms(*ticket, ticket->Symbol());
        _service.Charts().AfterTermsChange(before);
        _service.Ticks().ReapplyTicketPrices();
        _service.Journal().Add(QStringLiteral("event"),
                               list.isEmpty() ? QStringLiteral("Trading settings updated by the broker")
                                              : QStringLiteral("Trading settings updated by the broker (") + list +
                                                    QStringLiteral(")"));
    } catch (const std::exception&) {
        // An exception is retried like unreadable terms.
        failed();
    }
}

// The map's keys are upper case. An unlisted symbol leaves the ticket's terms as they were.
void PollsAndConfig::ApplySymbolTerms(OrderTicketViewModel& ticket, const QString& symbol) {
    const auto it = _s.Symbols.constFind(symbol.toUpper());
    if (it == _s.Symbols.cend())
        return;
    ticket.SetDigits(it->Digits);
    ticket.SetContractSize(it->ContractSize);
    ticket.SetStopLevel(it->StopLevel);
    ticket.SetLotTerms(it->MinLot, it->MaxLot, it->LotStep);
    ticket.Recompute();
}

QCoro::Task<bool> PollsAndConfig::RefreshTermsAsync(std::stop_token ct) {
    if (!_s.IsLive.load())
        co_return false;
    const std::weak_ptr<int> life = _life;
    const auto answer = co_await _s.Api->FetchAllSymbolsAsync(ct);
    if (life.expired())
        co_return false;
    // Live is tested again, since the session may have ended while the answer was on its way.
    if (answer.Ok() && _s.IsLive.load()) {
        const QList<api::SymbolInfo>& symbols = answer.Value();
        // Must run before RebuildSymbols replaces the old set. Equal sizes are not enough: going
        // from EURUSD, XAUUSD to EURUSD, BTCUSD keeps the size at 2, and only the name test finds
        // the change that calls for a new watchlist.
        bool changed = symbols.size() != _s.Symbols.size();
        for (qsizetype i = 0; !changed && i < symbols.size(); ++i)
            changed = !_s.Symbols.contains(symbols[i].Name.toUpper());
        _service.Session().RebuildSymbols(symbols);
        if (changed) {
            co_await _service.Market().LoadWatchlistAsync(ct);
            if (life.expired())
                co_return false;
        }
    }
    // Prices and positions are read even when the symbols could not be; the result speaks for the
    // symbols alone.
    co_await _service.Ticks().RefreshPricesSnapshotAsync(ct);
    if (life.expired())
        co_return false;
    co_await _service.Book().RefreshPositionsAsync(ct);
    co_return answer.Ok();
}

// -- refetch scheduling ---------------------------------------------------------------------------------

int PollsAndConfig::TabFlag(const QString& tab) {
    if (tab == u"HISTORY")
        return Refetch::History;
    if (tab == u"BALANCE")
        return Refetch::Transactions;
    if (tab == u"ORDERS")
        return Refetch::AllOrders;
    return Refetch::None;
}

int PollsAndConfig::StaleTabs() const { return _s.StaleTabs; }

// The first request starts the delay and later ones only add bits, without extending it. Positions
// (1) and Orders (2) at 0 ms and Account (4) at 100 ms give one run at 150 ms with flags 7.
void PollsAndConfig::RequestRefetch(int flags) {
    _s.PendingRefetch |= flags;
    if (_s.RefetchArmed)
        return;
    _s.RefetchArmed = true;
    RunRefetchAsync();
}

QCoro::Task<void> PollsAndConfig::RunRefetchAsync() {
    const std::weak_ptr<int> life = _life;
    co_await async::DelayAsync(*_s.Ui, RefetchDebounceMs);
    if (life.expired())
        co_return;
    // Disarmed before the flags are taken, so a request made by one of the fetches starts a new
    // run.
    _s.RefetchArmed = false;
    const int flags = std::exchange(_s.PendingRefetch, int(Refetch::None));
    if (flags == Refetch::None || !_s.IsLive.load())
        co_return;
    StartRefetches(flags);
}

void PollsAndConfig::StartRefetches(int flags) {
    Books& books = _service.Book();
    // Started, not awaited: each fetch reports its own failure.
    if (flags & Refetch::Positions)
        books.RefreshPositionsAsync();
    if (flags & Refetch::Orders)
        books.RefreshOrdersAsync();
    if (flags & Refetch::Account)
        books.RefreshAccountAsync();
    // HistoryCloses takes the place of History: with both bits set, only the first fetch starts.
    if (flags & Refetch::HistoryCloses)
        books.RefreshHistoryClosesAsync();
    else if (flags & Refetch::History)
        books.RefreshHistoryAsync();
    if (flags & Refetch::Transactions)
        books.RefreshBalanceAsync();
    if (flags & Refetch::AllOrders)
        books.RefreshAllOrdersAsync();
    if (flags & Refetch::Audit)
        books.RefreshAuditAsync();
}

// Splits the flags by the tab in view. With BALANCE shown, Transactions | AllOrders (48) requests
// 16 now and remembers 32; a tab that maps to None remembers all 48.
void PollsAndConfig::MarkStale(int tabs) {
    const int visible = TabFlag(_s.Vm->Dock()->ActiveTab());
    if (tabs & visible)
        RequestRefetch(tabs & visible);
    _s.StaleTabs |= tabs & ~visible;
}

void PollsAndConfig::OnDockTabChanged() {
    const int due = TabFlag(_s.Vm->Dock()->ActiveTab()) & _s.StaleTabs;
    if (due == Refetch::None)
        return;
    // Cleared on request, so switching back and forth does not fetch again until something marks
    // the tab stale once more.
    _s.StaleTabs &= ~due;
    RequestRefetch(due);
}

// Events may have been missed while the stream was down, so the books are asked for without
// waiting for a sign of change. The settings scope is queued directly, past the filter that
// OnConfigChanged applies.
void PollsAndConfig::OnEventsReconnected() {
    RequestRefetch(Refetch::Positions | Refetch::Orders | Refetch::Account | Refetch::History | Refetch::AllOrders |
                   Refetch::Audit);
    QueueConfigReread(QStringLiteral("reconnect"));
}

}  // namespace ondel::app
