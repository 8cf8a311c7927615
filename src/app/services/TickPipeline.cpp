#include "app/services/TickPipeline.h"

#include "app/services/MarketSide.h"
#include "app/services/SmartRulesEngine.h"

#include "app/services/FeedState.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/trading/quotes/ClientQuote.h"

#include <cmath>

namespace ondel::app {

TickPipeline::TickPipeline(ServiceState& state, MarketDataService& service)
    : ServiceConcern(state, service),
      _pump(std::make_unique<api::TickPump>(
          _s.Ticks, [this](const api::PriceTickEvent& t) { OnTick(t); }, [this] { AfterFlush(); })) {}

void TickPipeline::EnqueueTick(const api::PriceTickEvent& tick) {
    if (!_s.IsLive.load(std::memory_order_relaxed))
        return;
    _s.TicksIn.fetch_add(1, std::memory_order_relaxed);
    _s.Ticks.Enqueue(tick);
}

void TickPipeline::FlushTicks() { _pump->Flush(); }

QString TickPipeline::Fmt(double price, int digits) {
    return QString::number(price, 'f', digits > 0 ? digits : 0);
}

TickPipeline::Sides TickPipeline::SidesOf(const QString& symbol, double bid, double ask) const {
    const trading::SpreadRule rule = _s.SpreadRules.value(symbol.toUpper());
    const double buy = trading::ClientQuote::BuyPrice(bid, ask, rule);
    return {trading::ClientQuote::MarkedBid(bid, trading::ClientQuote::EffectiveBidMarkup(bid, ask, rule)),
            std::isfinite(buy) && buy > 0 ? buy : ask};
}

int TickPipeline::DigitsOf(const QString& symbol) const {
    const auto it = _s.Symbols.constFind(symbol.toUpper());
    if (it != _s.Symbols.cend())
        return it->Digits;
    const int d = _s.SpreadRules.value(symbol.toUpper()).Digits;
    return d >= 0 ? d : 5;
}

void TickPipeline::OnTick(const api::PriceTickEvent& t) {
    if (!_s.IsLive.load())
        return;
    _s.TicksApplied.fetch_add(1, std::memory_order_relaxed);
    const QString key = t.Symbol.toUpper();
    // The first tick after an outage clears the stale marks at once.
    if (_s.Staleness.Stale)
        _service.Feed().TickArrived();
    // A quote without a bid values nothing: no row, ticket or rule takes it.
    if (!(t.Bid > 0) || !std::isfinite(t.Bid))
        return;
    _s.Quotes.insert(key, {t.Bid, t.Ask});
    if (!_s.Seeded.isEmpty())
        _s.Seeded.remove(key);
    _s.TickAppliedAt.insert(key, _s.Ui->Time().UtcNow().toMSecsSinceEpoch());

    // Every position is valued at the price it would close at: the row picks the side.
    const Sides sides = SidesOf(t.Symbol, t.Bid, t.Ask);
    ObjectList<PositionRowViewModel>& rows = _s.Vm->Dock()->Positions();
    for (int i = 0; i < rows.Count(); ++i) {
        PositionRowViewModel* row = rows.Raw(i);
        if (row && row->Symbol().compare(t.Symbol, Qt::CaseInsensitive) == 0)
            row->Tick(sides.Sell, sides.Buy, std::nullopt);
    }
    _service.Rules().OnTick(t.Symbol, t.Bid, sides.Buy);

    if (_s.Vm->ChartSymbol().compare(t.Symbol, Qt::CaseInsensitive) == 0) {
        const int digits = DigitsOf(t.Symbol);
        _s.Vm->SetTicketSellPrice(Fmt(sides.Sell, digits));
        _s.Vm->SetTicketBuyPrice(Fmt(sides.Buy, digits));
    }
}

void TickPipeline::RefreshTicket() {
    const QString symbol = _s.Vm->ChartSymbol();
    const auto it = _s.Quotes.constFind(symbol.toUpper());
    if (symbol.isEmpty() || it == _s.Quotes.cend() || !(it->Bid > 0))
        return;
    const Sides sides = SidesOf(symbol, it->Bid, it->Ask);
    const int digits = DigitsOf(symbol);
    _s.Vm->SetTicketSellPrice(Fmt(sides.Sell, digits));
    _s.Vm->SetTicketBuyPrice(Fmt(sides.Buy, digits));
}

QCoro::Task<void> TickPipeline::RefreshPricesSnapshotAsync(std::stop_token ct) {
    const auto answer = co_await _s.Api->FetchPricesAsync(ct);
    if (!answer.Ok() || !_s.IsLive.load())
        co_return;
    const io::JsonElement list = answer.Value().Get(u"prices");
    for (int i = 0, n = list.Size(); i < n; ++i) {
        const io::JsonElement p = list.At(i);
        const QString key = p.Get(u"symbol").String().toUpper();
        if (key.isEmpty())
            continue;
        trading::SpreadRule rule;
        rule.AskMarkup = p.Get(u"askMarkup").Double().value_or(0);
        rule.BidMarkup = p.Get(u"bidMarkup").Double().value_or(0);
        rule.Digits = int(p.Get(u"digits").Int64().value_or(-1));
        _s.SpreadRules.insert(key, rule);
        // A live tick that came first is newer than the snapshot.
        if (!_s.TickAppliedAt.contains(key)) {
            const double bid = p.Get(u"bid").Double().value_or(0);
            if (bid > 0)
                _s.Quotes.insert(key, {bid, p.Get(u"ask").Double().value_or(0)});
        }
    }
    RefreshTicket();
    // A watchlist that failed to load tries again with each prices refresh.
    _service.Market().RetryFailedWatchlist();
}

void TickPipeline::AfterFlush() {}

void TickPipeline::StartFlush() { _pump->Start(); }
void TickPipeline::StopFlush() { _pump->Stop(); }
bool TickPipeline::FlushRunning() const { return _pump->IsRunning(); }

// The order path prices from the same latest quote and spread rule the rows and the ticket show.
double TickPipeline::BuyPriceFor(const QString& symbol) const {
    const auto it = _s.Quotes.constFind(symbol.toUpper());
    if (it == _s.Quotes.cend() || !(it->Bid > 0))
        return 0;
    return SidesOf(symbol, it->Bid, it->Ask).Buy;
}

double TickPipeline::SellPriceFor(const QString& symbol) const {
    const auto it = _s.Quotes.constFind(symbol.toUpper());
    if (it == _s.Quotes.cend() || !(it->Bid > 0))
        return 0;
    return SidesOf(symbol, it->Bid, it->Ask).Sell;
}

}  // namespace ondel::app
