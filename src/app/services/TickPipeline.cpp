/*
 * Takes price ticks from the stream, applies them to the shared state and passes them on to
 * position rows, tickets, rules, charts and the market watch. EnqueueTick puts ticks in the
 * buffer, and the pump hands each one to OnTick and then calls AfterFlush, where the costly
 * footer, panel and full reprice work is held to a minimum gap. Price snapshots enter by
 * ApplyPricesSnapshot and end in the same full reprice. The const lookups below OnTick turn a raw
 * quote, a spread rule and a conversion rate into the prices shown, so rows, tickets and orders
 * agree. Symbol keys are upper case throughout the shared maps.
 */
#include "app/services/TickPipeline.h"

#include "app/services/MarketSide.h"
#include "app/services/SmartRulesEngine.h"

#include "app/services/FeedState.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "app/services/DayLevels.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MarketWatchViewModel.h"
#include "app/viewmodels/MwLiveGroupViewModel.h"
#include "app/viewmodels/MwLiveRowViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/PositionGroupViewModel.h"
#include "shared/client/FeedStaleness.h"
#include "shared/diagnostics/UiOps.h"
#include "shared/trading/quotes/ClientQuote.h"
#include "shared/trading/quotes/FxRates.h"
#include "shared/trading/schedule/MarketSchedule.h"
#include "shared/trading/ticket/ClientRefusal.h"

#include <cmath>
#include <limits>

namespace ondel::app {

// The base class is constructed first, so _s is ready when the pump is given the tick buffer.
TickPipeline::TickPipeline(ServiceState& state, MarketDataService& service)
    : ServiceConcern(state, service),
      _pump(std::make_unique<api::TickPump>(
          _s.Ticks, [this](const api::PriceTickEvent& t) { OnTick(t); }, [this] { AfterFlush(); })) {}

// For callers that keep no buffer place between ticks: a fresh one is made for the call and thrown
// away.
void TickPipeline::EnqueueTick(api::PriceTickEvent tick) {
    api::TickBuffer::Place place;
    EnqueueTick(std::move(tick), place);
}

// The caller keeps the place and passes it again with its next tick. Ticks that arrive while the
// session is not live are dropped before they are counted.
void TickPipeline::EnqueueTick(api::PriceTickEvent&& tick, api::TickBuffer::Place& place) {
    if (!_s.IsLive.load(std::memory_order_relaxed))
        return;
    // The stream thread is the one writer: a plain store, no locked add per tick.
    _s.TicksIn.store(_s.TicksIn.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    _s.Ticks.Enqueue(std::move(tick), place);
}

void TickPipeline::FlushTicks() { _pump->Flush(); }

// A negative digit count is treated as 0, so Fmt(99.6, -1) gives "100" and Fmt(1.08505, 5) gives
// "1.08505".
QString TickPipeline::Fmt(double price, int digits) {
    return QString::number(price, 'f', digits > 0 ? digits : 0);
}

TickPipeline::Sides TickPipeline::SidesOf(const QString& symbol, double bid, double ask) const {
    const trading::SpreadRule rule = SpreadRuleFor(symbol);
    return {trading::ClientQuote::SellPrice(bid, ask, rule), trading::ClientQuote::BuyPrice(bid, ask, rule)};
}

// The symbol list decides first, then the digits of the spread rule. A negative count there means
// unknown and gives 5.
int TickPipeline::DigitsOf(const QString& symbol) const {
    const auto it = _s.Symbols.constFind(symbol.toUpper());
    if (it != _s.Symbols.cend())
        return it->Digits;
    const int d = _s.SpreadRules.value(symbol.toUpper()).Digits;
    return d >= 0 ? d : 5;
}

// Applies one tick. The quote, its time and the conversion rates are stored before anything is
// told of the tick, because the lookups used further down read that state. Work that spans all
// symbols is only marked dirty here and done once in AfterFlush.
void TickPipeline::OnTick(const api::PriceTickEvent& t) {
    // A real tick not applied leaves its symbol's queued candle ticks for the next one (a heartbeat has none).
    const auto keepCandles = [this, &t] {
        if (!t.IsHeartbeat)
            _s.Ticks.KeepCandleTicks(t.Symbol);
    };
    if (!_s.IsLive.load()) {
        keepCandles();
        return;
    }
    _s.TicksApplied.fetch_add(1, std::memory_order_relaxed);
    const QString key = api::TickBuffer::Key(t.Symbol);
    // The first tick after an outage clears the stale marks at once.
    if (_s.Staleness.Stale)
        _service.Feed().TickArrived();
    // A quote without a bid values nothing: no row, ticket or rule takes it.
    if (!(t.Bid > 0) || !std::isfinite(t.Bid)) {
        keepCandles();
        return;
    }
    // From here on the quote counts as live: with its seeded mark gone, a prices snapshot will not
    // overwrite it.
    _s.Quotes.insert(key, {t.Bid, t.Ask});
    if (!_s.Seeded.isEmpty())
        _s.Seeded.remove(key);
    _s.TickAppliedAt.insert(key, _s.Ui->Time().UtcNow().toMSecsSinceEpoch());
    // A live quote of a currency pair moves the conversion rates of every row in that currency.
    const bool fxChanged = _s.Fx.Observe(t.Symbol, t.Bid, t.Ask, t.TickMs > 0 ? t.TickMs : t.ReceivedAtMs);
    MarketSide& market = _service.Market();
    if (MwLiveRowViewModel* row = market.WatchRow(key))
        market.WatchTick(*row, t.Symbol, t.Bid, t.Ask);
    _service.Market().Days().TapeTick(t.Symbol, t.Bid);

    // Every position is valued at the price it would close at: the row picks the side. Its P/L needs the
    // symbol's rate into the account currency; without it the row would show no P/L at all.
    const Sides sides = SidesOf(t.Symbol, t.Bid, t.Ask);
    ObjectList<PositionRowViewModel>& rows = _s.Vm->Dock()->Positions();
    if (rows.Count() > 0) {
        diagnostics::UiScope rowsScope("OnTick.rows");
        // The symbol's groups are recomputed once, after all its rows.
        const auto batch = PositionGroupViewModel::Batch();
        // The outer optional says whether the rate has been looked up, the inner one whether there
        // is a rate. A symbol without rows costs no lookup, and a missing rate is not looked up
        // again for each row.
        std::optional<std::optional<double>> rate;
        // A copy of the indexed list, not a reference: if the index is rebuilt while rows are
        // being updated, this loop still walks its own list.
        const QList<PositionRowViewModel*> symbolRows = DockRowsOf(key);
        double symbolPnl = 0;
        for (PositionRowViewModel* row : symbolRows) {
            if (!rate)
                rate = RateFor(t.Symbol);
            row->Tick(sides.Sell, sides.Buy, *rate);
            // Rows without a price are left out of the sum, so they do not enter the footer as a
            // false zero.
            if (row->Priced())
                symbolPnl += row->Pnl();
            _s.PanelDirty = true;
            _s.FooterDirty = true;
        }
        // Replaces this symbol's share of the footer total and leaves the shares of other symbols
        // as they are.
        if (!symbolRows.isEmpty())
            _s.FooterPnlBySymbol.insert(key, symbolPnl);
    }
    // A moved currency rate can change the value of rows in other symbols, so the tick's own rows
    // are not enough. The full pass is skipped when no row, order or bound ticket could depend on
    // it.
    if (fxChanged && (rows.Count() > 0 || !_s.Orders.isEmpty() || !_s.BoundTickets.isEmpty()))
        _s.RepriceDirty = true;
    _service.Rules().OnTick(t.Symbol, t.Bid, sides.Buy);
    _service.Charts().OnTick(t);
    emit _service.PositionTick(t.Symbol, sides.Sell, sides.Buy);

    const auto sameSymbol = [&t](const QString& symbol) { return symbol.compare(t.Symbol, Qt::CaseInsensitive) == 0; };
    if (!_s.BoundTickets.isEmpty()) {
        const double markup = AskMarkupFor(t.Symbol, t.Bid, t.Ask);
        const bool closed = IsMarketClosed(t.Symbol);
        // Walks a copy of the list, so a ticket may be bound or released while prices are set. The
        // QPointer reads as null for a ticket already deleted.
        for (const QPointer<OrderTicketViewModel>& ticket : QList(_s.BoundTickets))
            if (ticket && sameSymbol(ticket->Symbol()))
                ticket->SetPrices(sides.Sell, t.Ask, markup, closed, MarketClosedText());
    }

    if (sameSymbol(_s.Vm->ChartSymbol())) {
        // A real quote is taken as proof that the market is open; a heartbeat is not. The mark
        // matters only for symbols without sessions and category, as IsMarketClosed shows.
        if (!t.IsHeartbeat)
            _s.MarketClosed.remove(key);
        OrderTicketViewModel& ticket = *_s.Vm->Ticket();
        if (sameSymbol(ticket.Symbol())) {
            ticket.SetPrices(sides.Sell, t.Ask, AskMarkupFor(t.Symbol, t.Bid, t.Ask), IsMarketClosed(t.Symbol),
                             MarketClosedText());
            _s.Vm->SetTicketSellPrice(ticket.SellText());
            _s.Vm->SetTicketBuyPrice(ticket.BuyText());
        } else {
            const int digits = DigitsOf(t.Symbol);
            _s.Vm->SetTicketSellPrice(Fmt(sides.Sell, digits));
            _s.Vm->SetTicketBuyPrice(Fmt(sides.Buy, digits));
        }
    }
}

// Groups the dock's rows by upper-case symbol and records what the grouping was built from: the
// list, its revision and the global count of symbol changes. DockRowsOf compares these to tell
// whether the index still holds.
void TickPipeline::IndexDockRows() {
    ObjectList<PositionRowViewModel>& rows = _s.Vm->Dock()->Positions();
    _dockRows.BySymbol.clear();
    for (int i = 0; i < rows.Count(); ++i)
        if (PositionRowViewModel* row = rows.Raw(i))
            _dockRows.BySymbol[row->Symbol().toUpper()].append(row);
    _dockRows.List = &rows;
    _dockRows.Revision = rows.Revision();
    _dockRows.SymbolMoves = PositionRowViewModel::SymbolMoves();
    _dockRows.Made = true;
}

const QList<PositionRowViewModel*>& TickPipeline::DockRowsOf(const QString& key) {
    static const QList<PositionRowViewModel*> none;
    const ObjectList<PositionRowViewModel>& rows = _s.Vm->Dock()->Positions();
    // A row can change its symbol without the list itself changing, so the revision alone is not
    // enough and the symbol counter is compared too.
    if (!_dockRows.Made || _dockRows.List != &rows || _dockRows.Revision != rows.Revision() ||
        _dockRows.SymbolMoves != PositionRowViewModel::SymbolMoves())
        IndexDockRows();
    const auto it = _dockRows.BySymbol.constFind(key);
    // The reference is good until the next rebuild, which clears the map; callers that run other
    // code in between should copy the list.
    return it == _dockRows.BySymbol.cend() ? none : *it;
}

void TickPipeline::RefreshTicket() {
    const QString symbol = _s.Vm->ChartSymbol();
    if (!_s.IsLive.load() || symbol.isEmpty())
        return;
    OrderTicketViewModel& ticket = *_s.Vm->Ticket();
    const auto info = SymbolInfoFor(symbol);
    const int digits = DigitsOf(symbol);
    // Symbol and terms are set again only when the symbol or its digits differ. They go in before
    // the prices, so the ticket does not price a new symbol with the old digits.
    if (ticket.Symbol().compare(symbol, Qt::CaseInsensitive) != 0 || ticket.Digits() != digits) {
        ticket.SetSymbol(symbol);
        ticket.SetDigits(digits);
        if (info) {
            ticket.SetContractSize(info->ContractSize);
            ticket.SetStopLevel(info->StopLevel);
            ticket.SetLotTerms(info->MinLot, info->MaxLot, info->LotStep);
        }
    }
    // Terms can change while the symbol stays.
    if (info && (ticket.MinLot() != info->MinLot || ticket.MaxLot() != info->MaxLot || ticket.LotStep() != info->LotStep))
        ticket.SetLotTerms(info->MinLot, info->MaxLot, info->LotStep);
    const RawQuote q = TickFor(symbol);
    ticket.SetPrices(SellPriceFor(symbol, q.Bid, q.Ask), q.Ask, AskMarkupFor(symbol, q.Bid, q.Ask), IsMarketClosed(symbol),
                     MarketClosedText());
    // Without a bid the ticket still receives the empty quote, but the price texts of the main
    // view are left alone.
    if (q.Bid > 0) {
        _s.Vm->SetTicketSellPrice(ticket.SellText());
        _s.Vm->SetTicketBuyPrice(ticket.BuyText());
    }
}

QCoro::Task<void> TickPipeline::RefreshPricesSnapshotAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const auto answer = co_await _s.Api->GetJsonAsync(QStringLiteral("/api/trade/prices?fx=1"), ct);
    // All three can change during the wait: the object may be gone, the request may have failed,
    // or the session may have ended.
    if (life.expired() || !answer.Ok() || !_s.IsLive.load())
        co_return;
    ApplyPricesSnapshot(answer.Value());
}

void TickPipeline::ApplyPricesSnapshot(const io::JsonElement& answer) {
    io::JsonElement rows, fx;
    if (!api::PricesResponse::TrySplit(answer, rows, fx))
        return;
    // Server rates are loaded before the rows, so the RepriceAll below already converts with them.
    if (fx.IsObject())
        _s.Fx.LoadServer(fx);
    for (int i = 0, n = rows.Size(); i < n; ++i) {
        const io::JsonElement row = rows.At(i);
        const io::JsonElement name = row.Get(u"symbol");
        if (!name.IsString() || name.String().isEmpty())
            continue;
        const QString key = name.String().toUpper();
        // Spread rule and market mark are taken for every named row, even when its quote is
        // skipped below because a live one exists.
        _s.SpreadRules.insert(key, trading::SpreadRule::FromPriceRow(row));
        if (row.Get(u"marketClosed").Bool() == true)
            _s.MarketClosed.insert(key);
        else
            _s.MarketClosed.remove(key);
        // A live quote is never overwritten by a snapshot; a seeded one is.
        if (_s.Quotes.contains(key) && !_s.Seeded.contains(key))
            continue;
        // Prices may come as numbers or as strings: "1.0850" and 1.0850 give the same value.
        // Anything unreadable becomes 0, and a bid of 0 leaves the stored quote untouched.
        const auto number = [](const io::JsonElement& e) {
            if (e.IsString())
                return io::ParseInvariantDouble(e.String()).value_or(0);
            return e.Double().value_or(0);
        };
        const double bid = number(row.Get(u"bid"));
        if (bid > 0) {
            _s.Quotes.insert(key, {bid, number(row.Get(u"ask"))});
            _s.Seeded.remove(key);
        }
    }
    // The watch and the charts take the snapshot's quotes as they take a tick's.
    MarketSide& market = _service.Market();
    ObjectList<MwLiveGroupViewModel>& groups = _s.Vm->MarketWatch()->Groups();
    for (int g = 0; g < groups.Count(); ++g) {
        ObjectList<MwLiveRowViewModel>& watchRows = groups.Raw(g)->Rows();
        for (int r = 0; r < watchRows.Count(); ++r) {
            MwLiveRowViewModel& row = *watchRows.Raw(r);
            const RawQuote q = TickFor(row.Symbol());
            if (q.Bid > 0)
                market.WatchTick(row, row.Symbol(), q.Bid, q.Ask);
        }
    }
    RepriceAll();
    for (ChartFeed::ChartSlot* slot : _service.Charts().AllSlots())
        if (slot->Series)
            _service.Charts().SeedChartQuote(slot);
    // A watchlist that failed to load tries again with each prices refresh.
    _service.Market().RetryFailedWatchlist();
}

void TickPipeline::AfterFlush() {
    // Footer and account panel follow the ticks at most every PanelMinGapMs; a flush with nothing pending still
    // catches up, so the last tick of a burst is never left out.
    if (_s.RepriceDirty) {
        // Too early: the dirty flag stays set and a later flush does the work.
        if (_s.Ui->Time().MonotonicMs() - _s.LastPanelMs < PanelMinGapMs)
            return;
        // Cleared before the pass, so a mark set while it runs survives for the next flush. The
        // panel and footer flags go too, because RepriceAll refreshes both.
        _s.RepriceDirty = false;
        _s.PanelDirty = false;
        _s.FooterDirty = false;
        RepriceAll();
        return;
    }
    if (!_s.PanelDirty && !_s.FooterDirty)
        return;
    if (_s.Ui->Time().MonotonicMs() - _s.LastPanelMs < PanelMinGapMs)
        return;
    if (_s.FooterDirty) {
        _s.FooterDirty = false;
        _service.Book().RefreshDockFooterPnl();
    }
    if (_s.PanelDirty)
        _service.Book().RecomputeAccountPanel();
}

void TickPipeline::StartFlush() { _pump->Start(); }
void TickPipeline::StopFlush() { _pump->Stop(); }
bool TickPipeline::FlushRunning() const { return _pump->IsRunning(); }

trading::SpreadRule TickPipeline::SpreadRuleFor(const QString& symbol) const {
    const QString key = symbol.toUpper();
    // A symbol with no rule of its own gets a markup of zero. A rule without digits borrows them
    // from the symbol list, and stays at -1 when the symbol is not there either.
    trading::SpreadRule rule = _s.SpreadRules.value(key, trading::SpreadRule::Markup(0));
    if (rule.Digits < 0) {
        const auto it = _s.Symbols.constFind(key);
        rule.Digits = it != _s.Symbols.cend() ? it->Digits : -1;
    }
    return rule;
}

// An unknown symbol gives a default quote, so callers test the bid for a value above 0 before they
// trust the price.
TickPipeline::RawQuote TickPipeline::TickFor(const QString& symbol) const {
    const auto it = _s.Quotes.constFind(symbol.toUpper());
    return it == _s.Quotes.cend() ? RawQuote{} : RawQuote{it->Bid, it->Ask};
}

double TickPipeline::BuyPriceFor(const QString& symbol, double bid, double ask) const {
    return trading::ClientQuote::BuyPrice(bid, ask, SpreadRuleFor(symbol));
}

double TickPipeline::SellPriceFor(const QString& symbol, double bid, double ask) const {
    return trading::ClientQuote::SellPrice(bid, ask, SpreadRuleFor(symbol));
}

double TickPipeline::ClosePriceFor(const QString& symbol, bool isBuy, double bid, double ask) const {
    return trading::ClientQuote::ClosePrice(isBuy, bid, ask, SpreadRuleFor(symbol));
}

// Does not test for a missing quote itself; RepriceAll checks the sell side of the result before
// it uses it.
TickPipeline::Sides TickPipeline::LatestCloseTick(const QString& symbol) const {
    const RawQuote q = TickFor(symbol);
    return SidesOf(symbol, q.Bid, q.Ask);
}

double TickPipeline::BuyReference(const QString& symbol) const { return LatestCloseTick(symbol).Buy; }

// The order path prices from the same latest quote and spread rule the rows and the ticket show.
double TickPipeline::BuyPriceFor(const QString& symbol) const {
    const RawQuote q = TickFor(symbol);
    // 0 means that there is no price, not a price of zero; the sell side below follows the same
    // rule.
    return q.Bid > 0 ? SidesOf(symbol, q.Bid, q.Ask).Buy : 0;
}

double TickPipeline::SellPriceFor(const QString& symbol) const {
    const RawQuote q = TickFor(symbol);
    return q.Bid > 0 ? SidesOf(symbol, q.Bid, q.Ask).Sell : 0;
}

double TickPipeline::AskMarkupFor(const QString& symbol, double bid, double ask) const {
    return trading::ClientQuote::EffectiveAskMarkup(bid, ask, SpreadRuleFor(symbol));
}

double TickPipeline::AskMarkupFor(const QString& symbol) const {
    const RawQuote q = TickFor(symbol);
    return AskMarkupFor(symbol, q.Bid, q.Ask);
}

double TickPipeline::BidMarkupFor(const QString& symbol, double bid, double ask) const {
    return trading::ClientQuote::EffectiveBidMarkup(bid, ask, SpreadRuleFor(symbol));
}

trading::PriceTick TickPipeline::ValuationTick(const QString& symbol, double bid, double ask) const {
    return trading::ClientQuote::TickFor(bid, ask, SpreadRuleFor(symbol), false, 0);
}

bool TickPipeline::IsMarketClosed(const QString& symbol) const {
    const QString key = symbol.toUpper();
    const auto it = _s.Symbols.constFind(key);
    // A symbol with sessions or a category is judged by the schedule, and the server's closed mark
    // is then not consulted. The mark decides only for symbols that have neither.
    if (it != _s.Symbols.cend() && (it->Sessions || !it->Category.isEmpty())) {
        const QDateTime now = _s.Ui->Time().UtcNow();
        const qint64 ms = now.toMSecsSinceEpoch();
        // Rounds down for negative times as well: -1 ms divided by 60000 gives 0 in C++, and the
        // correction makes it minute -1.
        const qint64 minute = ms / 60000 - (ms % 60000 < 0 ? 1 : 0);
        MarketVerdict& verdict = _verdicts[key];
        // The schedule is worked out at most once a minute per symbol, because this is asked on
        // ticks; the verdict is kept for the rest of that minute.
        if (verdict.Minute != minute) {
            verdict.Closed = trading::MarketSchedule::IsClosed(it->Sessions, it->Category, now);
            verdict.Minute = minute;
        }
        return verdict.Closed;
    }
    return _s.MarketClosed.contains(key);
}

QString TickPipeline::MarketClosedText() {
    return trading::ClientRefusal::TextOf(trading::ClientRefusal::MarketClosed).value_or(QStringLiteral("Market closed"));
}

// Picks the reason by rank: a stale feed first, since it affects every symbol, then a closed
// market, then plain missing quotes.
QString TickPipeline::PriceProblem(const QString& symbol) const {
    if (_s.Staleness.Stale)
        return client::FeedStaleness::TradingPausedText(_s.Staleness.Since.value_or(_s.Ui->Time().UtcNow()));
    if (IsMarketClosed(symbol))
        return MarketClosedText();
    return trading::ClientRefusal::TextOf(trading::ClientRefusal::OffQuotes).value_or(QStringLiteral("Off quotes - try again"));
}

QString TickPipeline::FriendlyFor(const QString& code, const QString& raw) const {
    const QString text = trading::ClientRefusal::Message(400, code, raw);
    // While the feed is stale, an off-quotes refusal is explained by the pause instead; other
    // refusals keep their own text.
    if (_s.Staleness.Stale && text == trading::ClientRefusal::TextOf(trading::ClientRefusal::OffQuotes))
        return client::FeedStaleness::TradingPausedText(_s.Staleness.Since.value_or(_s.Ui->Time().UtcNow()));
    return text;
}

QString TickPipeline::AccountCurrency() const {
    return _s.Account && !_s.Account->Currency.isEmpty() ? _s.Account->Currency : QStringLiteral("USD");
}

QString TickPipeline::QuoteCurrencyOf(const QString& symbol) const {
    const auto it = _s.Symbols.constFind(symbol.toUpper());
    if (it != _s.Symbols.cend() && !it->QuoteCurrency.isEmpty())
        return it->QuoteCurrency;
    return trading::FxRates::QuoteCurrencyFromName(symbol);
}

std::optional<double> TickPipeline::RateFor(const QString& symbol) const {
    qint64 holdsUntilMs = 0;
    return RateFor(symbol, holdsUntilMs);
}

// Returns the rate from the symbol's quote currency into the account currency and tells the caller
// how long it holds, on the monotonic clock. Results are kept per symbol, missing rates included,
// until they expire or one of the inputs changes.
std::optional<double> TickPipeline::RateFor(const QString& symbol, qint64& holdsUntilMs) const {
    const quint64 fx = _s.Fx.Generation();
    const QString currency = AccountCurrency();
    // Any write to the symbol list parts it from the copy kept here, so a changed list is seen at once.
    if (fx != _heldFx || currency != _heldCurrency || !_heldSymbols.isSharedWith(_s.Symbols)) {
        _heldRates.clear();
        _heldFx = fx;
        _heldCurrency = currency;
        // Keeping this copy is what makes the sharing test work: the next write to the list
        // detaches it from the copy, and no hash contents need comparing.
        _heldSymbols = _s.Symbols;
    }
    const qint64 nowMs = _s.Ui->Time().MonotonicMs();
    const auto held = _heldRates.constFind(symbol);
    if (held != _heldRates.cend() && nowMs < held->UntilMs) {
        holdsUntilMs = held->UntilMs;
        return held->Rate;
    }
    const qint64 utcMs = _s.Ui->Time().UtcNow().toMSecsSinceEpoch();
    qint64 freshUntilMs = 0;
    const std::optional<double> rate = _s.Fx.Rate(QuoteCurrencyOf(symbol), currency, utcMs, freshUntilMs);
    constexpr qint64 never = std::numeric_limits<qint64>::max();
    // Moves the expiry from UTC to the monotonic clock. With UTC at 1000000, freshness until
    // 1030000 and the monotonic clock at 5000, the rate holds until 35000. The second test keeps
    // the sum from overflowing.
    holdsUntilMs = freshUntilMs == never || freshUntilMs - utcMs >= never - nowMs ? never : nowMs + (freshUntilMs - utcMs);
    _heldRates.insert(symbol, {rate, holdsUntilMs});
    return rate;
}

std::pair<double, std::optional<double>> TickPipeline::AmountLookup(const QString& symbol) const {
    const auto it = _s.Symbols.constFind(symbol.toUpper());
    // An unknown symbol gives a contract size of 0, and the rate may be empty on its own; the
    // caller has to handle both.
    return {it != _s.Symbols.cend() ? it->ContractSize : 0, RateFor(symbol)};
}

std::optional<api::SymbolInfo> TickPipeline::SymbolInfoFor(const QString& symbol) const {
    const auto it = _s.Symbols.constFind(symbol.toUpper());
    if (it == _s.Symbols.cend())
        return std::nullopt;
    return *it;
}

qint64 TickPipeline::TickAgeMs(const QString& symbol) const {
    const auto it = _s.TickAppliedAt.constFind(symbol.toUpper());
    // -1 means that no tick was applied for the symbol. A real age is never negative: if the wall
    // clock was set back, it is cut to 0.
    if (it == _s.TickAppliedAt.cend())
        return -1;
    return std::max<qint64>(0, _s.Ui->Time().UtcNow().toMSecsSinceEpoch() - *it);
}

// Values everything again from the stored quotes and rates, without a new tick. The inner block
// ends the group batch before the footer and the panel are refreshed.
void TickPipeline::RepriceAll() {
    diagnostics::UiScope scope("RepriceAll");
    {
        diagnostics::UiScope rowsScope("RepriceAll.rows");
        const auto batch = PositionGroupViewModel::Batch();
        ObjectList<PositionRowViewModel>& rows = _s.Vm->Dock()->Positions();
        QString previous;
        Sides sides;
        std::optional<double> rate;
        for (int i = 0; i < rows.Count(); ++i) {
            PositionRowViewModel* row = rows.Raw(i);
            if (!row)
                continue;
            const QString symbol = row->Symbol();
            // Neighbouring rows of one symbol share a lookup. The test for the first row is needed
            // because a null QString equals an empty one, so an empty symbol would otherwise skip
            // its lookup.
            if (i == 0 || symbol != previous) {
                sides = LatestCloseTick(symbol);
                rate = RateFor(symbol);
                previous = symbol;
            }
            // Rows without a usable quote keep their last values instead of being priced at zero.
            if (sides.Sell > 0)
                row->Tick(sides.Sell, sides.Buy, rate);
        }
    }
    _service.Book().RefreshDockFooter();
    _service.Book().RecomputeAccountPanel();
    _service.Charts().PushAllOverlays();
    {
        diagnostics::UiScope ticketsScope("RepriceAll.tickets");
        ReapplyTicketPrices();
        OrderTicketViewModel& main = *_s.Vm->Ticket();
        // Rates are set apart from the prices, so a ticket gets its rate even when its symbol has
        // no quote.
        main.SetRate(RateFor(main.Symbol()));
        for (const QPointer<OrderTicketViewModel>& ticket : QList(_s.BoundTickets))
            if (ticket)
                ticket->SetRate(RateFor(ticket->Symbol()));
    }
    diagnostics::UiScope changedScope("RepriceAll.RatesChanged");
    emit _service.RatesChanged();
}

void TickPipeline::ReapplyTicketPrices() {
    if (!_s.IsLive.load())
        return;
    // Returns false and leaves the ticket untouched when its symbol has no bid; the main ticket
    // uses this to decide whether its texts may be copied.
    const auto apply = [this](OrderTicketViewModel& ticket) {
        const QString symbol = ticket.Symbol();
        const RawQuote q = TickFor(symbol);
        if (!(q.Bid > 0))
            return false;
        ticket.SetPrices(SellPriceFor(symbol, q.Bid, q.Ask), q.Ask, AskMarkupFor(symbol, q.Bid, q.Ask),
                         IsMarketClosed(symbol), MarketClosedText());
        return true;
    };
    for (const QPointer<OrderTicketViewModel>& ticket : QList(_s.BoundTickets))
        if (ticket)
            apply(*ticket);
    OrderTicketViewModel& main = *_s.Vm->Ticket();
    const QString active = _s.Vm->ChartSymbol();
    // The main view shows prices of the chart's symbol, so the texts are copied only when the
    // ticket is on that symbol. The call to apply comes last and runs only if the other tests
    // pass.
    if (!active.isEmpty() && main.Symbol().compare(active, Qt::CaseInsensitive) == 0 && apply(main)) {
        _s.Vm->SetTicketSellPrice(main.SellText());
        _s.Vm->SetTicketBuyPrice(main.BuyText());
    }
}

}  // namespace ondel::app
