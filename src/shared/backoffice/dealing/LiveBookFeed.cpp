/*
 * Ticks, staff events and full loads all end in one step: the book is repriced from _ticks, which
 * holds the last usable bid and ask of a symbol, and Changed tells the screen. The coroutines here
 * can outlive the object, so they hold a copy of the shared _alive flag and test it after an await
 * before they touch a member. Bursts collapse through pairs of marks: _loading with _loadAgain,
 * _fetching with _again, and the running timer with _repricePending. StartAsync opens the streams
 * only after its load succeeded.
 */
#include "shared/backoffice/dealing/LiveBookFeed.h"

#include <QDateTime>

namespace ondel::backoffice {

LiveBookFeed::LiveBookFeed(BackOfficeClient& office, QObject* parent)
    : QObject(parent), _office(office), _staff(std::make_unique<api::AdminEventStreamClient>()),
      _prices(std::make_unique<api::PriceStreamClient>(&office.Api())) {
    // Both streams signal from their own threads; with this object as context the calls arrive queued here.
    connect(_staff.get(), &api::AdminEventStreamClient::EventReceived, this, &LiveBookFeed::OnStaffEvent);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without an
    // owner.
    connect(_staff.get(), &api::AdminEventStreamClient::Reconnected, this, [this](qint64) { (void)ReloadAsync(); });
    connect(_prices.get(), &api::PriceStreamClient::TickReceived, this, &LiveBookFeed::OnTick);
    _repriceTimer.setSingleShot(true);
    _repriceTimer.setInterval(RepriceMs);
    connect(&_repriceTimer, &QTimer::timeout, this, &LiveBookFeed::OnRepriceSpacingEnded);
}

LiveBookFeed::~LiveBookFeed() {
    *_alive = false;
    _stop.request_stop();
    Stop();
}

QCoro::Task<bool> LiveBookFeed::StartAsync() {
    const std::shared_ptr<bool> alive = _alive;
    const bool loaded = co_await LoadAsync();
    if (!*alive || !loaded)
        co_return false;
    const auto cookie = _office.Api().AdminSessionCookie();
    // A missing cookie does not end the start: both streams then get nullopt as their session.
    const std::optional<api::StreamCookie> session =
        cookie ? std::optional<api::StreamCookie>(api::StreamCookie{cookie->Name, cookie->Value}) : std::nullopt;
    const QString host = _office.Api().Host();
    _staff->Start(host, session);
    _prices->SetSessionCookie(session);
    _prices->Start(host);
    co_return true;
}

void LiveBookFeed::Stop() {
    _staff->Stop();
    _prices->Stop();
}

QList<MarginRow> LiveBookFeed::MarginRows() const {
    return _book.MarginRows(Ticks(), _office.ManageFx(), QDateTime::currentMSecsSinceEpoch());
}

std::optional<std::pair<double, double>> LiveBookFeed::LastTick(const QString& symbol) const {
    const auto hit = _ticks.constFind(symbol.toUpper());
    if (hit == _ticks.constEnd())
        return std::nullopt;
    return *hit;
}

LiveBook::TickFor LiveBookFeed::Ticks() const {
    // The lambda holds this and reads _ticks when called, so it must not outlive the feed.
    return [this](const QString& symbol) { return LastTick(symbol); };
}

LiveBookFeed::Wanted LiveBookFeed::WantedFor(const api::AdminEvent& event, const LiveBook& book) {
    if (!api::AdminEventFamilies::IsBookFamily(event.Family()))
        return {};
    // An id in the event wins and is not checked against the book, so an account the book does not
    // hold yet is fetched too.
    if (const QString id = event.Text(u"accountId"); !id.isEmpty())
        return {false, id};
    QString number = event.Text(u"account");
    if (number.isEmpty())
        number = event.Text(u"accountNumber");
    if (!number.isEmpty())
        for (const ManageAccount& a : book.Accounts())
            if (a.AccountNumber == number)
                return {false, a.Id};
    // Example: account "1007" stored with Id "a1" gives {false, "a1"}; with no such stored account
    // the result is {true, ""}.
    return {true, QString()};
}

void LiveBookFeed::OnStaffEvent(const api::AdminEvent& event) {
    const Wanted wanted = WantedFor(event, _book);
    if (!wanted.AccountId.isEmpty())
        (void)RefreshAccountAsync(wanted.AccountId);
    else if (wanted.Load)
        (void)ReloadAsync();
}

void LiveBookFeed::OnTick(const api::PriceTickEvent& tick) {
    // A heartbeat or a tick without both sides leaves the previous prices of the symbol in place.
    if (tick.IsHeartbeat || tick.Bid <= 0 || tick.Ask <= 0)
        return;
    _ticks.insert(tick.Symbol.toUpper(), {tick.Bid, tick.Ask});
    // A tick after a quiet spell reprices at once; ticks within the spacing wait for one reprice at its end.
    if (_repriceTimer.isActive()) {
        // Example with 50 ms: ticks at 0, 10 and 30 reprice at 0 and once more at 50. If nothing
        // follows by 100 the timer stays stopped, and a tick at 120 reprices at once.
        _repricePending = true;
        return;
    }
    RepriceNow();
    _repriceTimer.start();
}

void LiveBookFeed::OnRepriceSpacingEnded() {
    if (!_repricePending)
        return;
    _repricePending = false;
    RepriceNow();
    _repriceTimer.start();
}

void LiveBookFeed::RepriceNow() {
    const int n = _book.Reprice(Ticks(), _office.ManageFx(), QDateTime::currentMSecsSinceEpoch());
    if (n > 0) {
        _repriced += n;
        emit Changed();
    }
}

QCoro::Task<bool> LiveBookFeed::LoadAsync() {
    const std::shared_ptr<bool> alive = _alive;
    const std::stop_token cancel = _stop.get_token();
    // The reads run one after another and the book is touched only when the last has ended, so a
    // failed read of positions or accounts leaves it as it was.
    const auto positions = co_await _office.FetchManagePositionsAsync(cancel);
    if (!*alive)
        co_return false;
    const auto accounts = co_await _office.FetchManageAccountsAsync(cancel);
    if (!*alive)
        co_return false;
    const auto margin = co_await _office.FetchMarginAsync(cancel);
    if (!*alive)
        co_return false;
    const auto symbols = co_await _office.FetchBrokerSymbolsAsync(cancel);
    if (!*alive)
        co_return false;
    // If both reads failed, the accounts error is the one kept. Margin and symbol errors are not
    // recorded, since the load succeeds without them.
    for (const QString& error : {positions.Error(), accounts.Error()})
        if (!error.isEmpty())
            _lastError = error;
    if (!positions.Ok() || !accounts.Ok())
        co_return false;
    // The first load seeds the positions; later ones leave unchanged rows (and their live prices) alone.
    _book.MergePositions(positions.Value());
    _book.SeedAccounts(accounts.Value());
    if (margin.Ok())
        _book.SeedLevels(margin.Value());
    if (symbols.Ok())
        _book.SeedHedged(symbols.Value());
    _book.Reprice(Ticks(), _office.ManageFx(), QDateTime::currentMSecsSinceEpoch());
    ++_loads;
    emit Changed();
    co_return true;
}

QCoro::Task<void> LiveBookFeed::ReloadAsync() {
    if (_loading) {
        // However many calls come during a load, they add up to one more load.
        _loadAgain = true;
        co_return;
    }
    const std::shared_ptr<bool> alive = _alive;
    _loading = true;
    do {
        // Cleared before the await, so that a request made during this load is seen by the loop
        // condition.
        _loadAgain = false;
        co_await LoadAsync();
        if (!*alive)
            co_return;
    } while (_loadAgain);
    _loading = false;
}

QCoro::Task<void> LiveBookFeed::RefreshAccountAsync(QString accountId) {
    if (_fetching.contains(accountId)) {
        _again.insert(accountId);
        co_return;
    }
    const std::shared_ptr<bool> alive = _alive;
    const std::stop_token cancel = _stop.get_token();
    _fetching.insert(accountId);
    do {
        _again.remove(accountId);
        const auto slice = co_await _office.FetchAccountSliceAsync(accountId, cancel);
        if (!*alive)
            co_return;
        if (!slice.Ok()) {
            _lastError = slice.Error();
            // In a do-while, continue goes to the condition: a failed fetch is repeated only if
            // another event for the account came meanwhile.
            continue;
        }
        const AccountSlice& s = slice.Value();
        _book.ApplySlice(accountId, s.Account, s.Positions, s.Margin);
        _book.Reprice(Ticks(), _office.ManageFx(), QDateTime::currentMSecsSinceEpoch());
        emit Changed();
    } while (_again.contains(accountId));
    _fetching.remove(accountId);
}

}  // namespace ondel::backoffice
