/*
 * Turns the account's positions, orders, past trades and alert markers into the overlay objects
 * that each slot's chart draws. BindPositions copies one position into each slot, and the push
 * methods work from that copy and from the shared service state. A position push also refreshes
 * the trade history, which a stored key skips when nothing relevant changed. The last position
 * overlays stay in the slot's cache and are shared with the chart, so a tick can patch the profits
 * in place. Alert and trade markers are shared pointers, so comparing pointers shows whether a
 * chart already has the current ones.
 */
#include "app/services/ChartOverlays.h"

#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingJournal.h"
#include "shared/charting/LevelPnl.h"
#include "shared/trading/quotes/FxMoney.h"

#include <cmath>

namespace ondel::app {

namespace {

bool OverlaySameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

ChartOverlays::ChartOverlays(ServiceState& state, MarketDataService& service, ChartFeed& feed)
    : ServiceConcern(state, service), _feed(feed) {}

// Must run again when the positions or a slot's symbol change: slot->Position is a copy, and the
// push methods do not look it up anew.
void ChartOverlays::BindPositions() {
    for (ChartSlot* slot : _feed.AllSlots()) {
        // Cleared first, so that a slot whose symbol no longer has a position loses the old one.
        slot->Position.reset();
        for (const api::PositionInfo& p : std::as_const(_s.Positions)) {
            if (OverlaySameText(p.Symbol, slot->Symbol)) {
                slot->Position = p;
                // The first match in list order becomes the primary position; PushPositionOverlay
                // collects the rest of the same symbol itself.
                break;
            }
        }
        PushPositionOverlay(slot);
        PushPendingOverlay(slot);
    }
}

void ChartOverlays::PushAllOverlays() {
    for (ChartSlot* slot : _feed.AllSlots()) {
        PushPositionOverlay(slot);
        PushPendingOverlay(slot);
    }
}

double ChartOverlays::OverlayPnl(const api::PositionInfo& p, const api::PositionInfo& primary, bool hasQuote, double bid,
                             double closeAsk, std::optional<double> rate) const {
    // Without a quote the profit shows as 0 rather than being worked out from a zero price.
    if (!hasQuote || p.Symbol != primary.Symbol)
        return 0;
    return trading::FxMoney::Pnl(p.IsBuy, p.OpenPrice, bid, closeAsk, p.ContractSize, p.Volume, rate).value_or(0);
}

// Copies the position's fields and settles its stop and target: a stored price wins, and an amount
// of money is turned into a price level only when there is no price.
charting::PositionOverlay ChartOverlays::BuildOverlay(const api::PositionInfo& p, const api::PositionInfo& primary,
                                                  bool hasQuote, double bid, double closeAsk,
                                                  std::optional<double> rate, const QString& currency) const {
    charting::PositionOverlay o;
    o.PositionId = p.Id;
    o.IsBuy = p.IsBuy;
    o.Volume = p.Volume;
    o.OpenPrice = p.OpenPrice;
    o.ContractSize = p.ContractSize;
    o.Digits = p.Digits;
    o.Ticket = p.Ticket;
    o.Currency = currency;
    o.FxRate = rate;
    o.SlPrice = p.SlPrice;
    // The second argument of LevelForAmount is true for the stop and false for the target below.
    if (!p.SlPrice && p.SlAmount) {
        o.SlPrice = charting::LevelPnl::LevelForAmount(p.IsBuy, true, p.OpenPrice, p.Volume, p.ContractSize, rate,
                                                      *p.SlAmount, p.Digits);
        // Marked as coming from an amount only when the conversion gave a level; otherwise the
        // overlay has no stop at all.
        o.SlFromAmount = o.SlPrice.has_value();
    }
    o.TpPrice = p.TpPrice;
    if (!p.TpPrice && p.TpAmount) {
        o.TpPrice = charting::LevelPnl::LevelForAmount(p.IsBuy, false, p.OpenPrice, p.Volume, p.ContractSize, rate,
                                                      *p.TpAmount, p.Digits);
        o.TpFromAmount = o.TpPrice.has_value();
    }
    o.LivePnl = OverlayPnl(p, primary, hasQuote, bid, closeAsk, rate);
    return o;
}

void ChartOverlays::PushPositionOverlay(ChartSlot* slot) {
    CandleChartControl* chart = slot->Chart.data();
    // Without a position the cache goes too, and the chart gets a null primary and an empty list,
    // which replace the overlays of a closed position.
    if (!slot->Position) {
        slot->Ov.reset();
        if (chart)
            chart->SetPositions(nullptr, std::make_shared<QList<charting::PositionOverlay>>());
        PushTradeHistory(slot);
        return;
    }
    const api::PositionInfo& primary = *slot->Position;
    TickPipeline& ticks = _service.Ticks();
    const auto quote = ticks.TickFor(primary.Symbol);
    // A bid of 0 means there is no quote yet; bid and closeAsk then stay 0 and OverlayPnl returns
    // 0.
    const bool hasQuote = quote.Bid > 0;
    double bid = 0, closeAsk = 0;
    if (hasQuote) {
        bid = quote.Bid;
        // The ask a sell closes at: the raw ask plus the account's ask markup.
        const double markup = ticks.AskMarkupFor(primary.Symbol, quote.Bid, quote.Ask);
        // A raw ask of 1.1002 with a markup of 0.0003 closes at 1.1005. When the ask is not a
        // positive finite number or the markup is not finite, the ask passes through unchanged.
        closeAsk = std::isfinite(quote.Ask) && quote.Ask > 0 && std::isfinite(markup) ? quote.Ask + markup : quote.Ask;
    }
    const std::optional<double> rate = ticks.RateFor(primary.Symbol);
    const QString currency = ticks.AccountCurrency();

    // The other positions on the primary's symbol, told apart by Id. It scans the whole list, so
    // the reuse test below calls it last, after the cheaper checks have passed.
    const auto others = [&] {
        QList<api::PositionInfo> list;
        for (const api::PositionInfo& p : std::as_const(_s.Positions))
            if (p.Id != primary.Id && OverlaySameText(p.Symbol, primary.Symbol))
                list.append(p);
        return list;
    };

    OverlayCache* ov = slot->Ov.get();
    // Patching is enough only if nothing but the quote changed. Rate and currency count because
    // levels made from amounts depend on the rate and the overlays carry both. The chart must also
    // still hold the very objects in the cache, or the patch would go to overlays it does not
    // draw; a newly attached chart therefore gets a full build.
    const bool reuse = ov && chart && ov->Primary == primary && ov->Rate == rate && ov->Currency == currency &&
                       !chart->IsDraggingLine() && chart->Position() == ov->PrimaryOverlay &&
                       chart->OtherPositions() == ov->OtherOverlays && others() == ov->OtherInfos;
    if (reuse) {
        // The chart shares these objects, so writing the profit is enough and SetPositions is not
        // called; MarkTickOnly tells the chart about the change.
        ov->PrimaryOverlay->LivePnl = OverlayPnl(ov->Primary, ov->Primary, hasQuote, bid, closeAsk, rate);
        // Both lists were filled in the same order, so an index names the same position in each.
        for (qsizetype i = 0; i < ov->OtherInfos.size() && i < ov->OtherOverlays->size(); ++i)
            (*ov->OtherOverlays)[i].LivePnl = OverlayPnl(ov->OtherInfos[i], ov->Primary, hasQuote, bid, closeAsk, rate);
        chart->MarkTickOnly();
        PushTradeHistory(slot);
        return;
    }

    auto cache = std::make_shared<OverlayCache>();
    cache->Primary = primary;
    cache->Rate = rate;
    cache->Currency = currency;
    cache->OtherInfos = others();
    cache->OtherOverlays = std::make_shared<QList<charting::PositionOverlay>>();
    for (const api::PositionInfo& p : cache->OtherInfos)
        cache->OtherOverlays->append(BuildOverlay(p, primary, hasQuote, bid, closeAsk, rate, currency));
    cache->PrimaryOverlay =
        std::make_shared<charting::PositionOverlay>(BuildOverlay(primary, primary, hasQuote, bid, closeAsk, rate, currency));
    // Kept even when the slot has no chart; the reuse test fails without one, so the next push
    // builds again.
    slot->Ov = cache;
    if (chart)
        chart->SetPositions(cache->PrimaryOverlay, cache->OtherOverlays);
    PushTradeHistory(slot);
}

// Builds the slot's order list from scratch on each call, without a cache. It also hands over the
// alert and trade markers, which is how a chart attached later receives them.
void ChartOverlays::PushPendingOverlay(ChartSlot* slot) {
    CandleChartControl* chart = slot->Chart.data();
    if (!chart)
        return;
    // Compares pointers, not contents: SetAlertMarkers makes a new list each time, so a replaced
    // list is noticed.
    if (chart->AlertMarkers() != _alertMarkers) {
        chart->SetAlertMarkers(_alertMarkers);
        chart->MarkTickOnly();
    }
    if (chart->TradeMarker() != _tradeMarker) {
        chart->SetTradeMarker(_tradeMarker);
        chart->MarkTickOnly();
    }
    TickPipeline& ticks = _service.Ticks();
    const QString currency = ticks.AccountCurrency();
    QList<charting::PendingOverlay> list;
    for (const api::OrderInfo& o : _s.Orders) {
        if (!OverlaySameText(o.Symbol, slot->Symbol) || !OverlaySameText(o.Status, QStringLiteral("pending")))
            continue;
        const bool isLimit = OverlaySameText(o.Type, QStringLiteral("LIMIT"));
        // Only limit and stop orders are drawn; an order of another type is left out.
        if (!isLimit && !OverlaySameText(o.Type, QStringLiteral("stop")))
            continue;
        const auto info = _s.Symbols.constFind(o.Symbol.toUpper());
        // The contract size comes from the symbol table, looked up in capitals; a symbol that is
        // not listed gives 0.
        const double contract = info != _s.Symbols.cend() ? info->ContractSize : 0;
        const std::optional<double> rate = ticks.RateFor(o.Symbol);
        charting::PendingOverlay p;
        p.OrderId = o.Id;
        p.IsBuy = o.IsBuy;
        p.IsLimit = isLimit;
        p.Volume = o.Volume;
        p.EntryPrice = o.Price;
        p.Digits = o.Digits;
        p.ContractSize = contract;
        p.FxRate = rate;
        p.Currency = currency;
        p.SlPrice = o.SlPrice;
        // Same rule as in BuildOverlay, but the level is measured from the order's entry price.
        if (!o.SlPrice && o.SlAmount) {
            p.SlPrice = charting::LevelPnl::LevelForAmount(o.IsBuy, true, o.Price, o.Volume, contract, rate, *o.SlAmount,
                                                          o.Digits);
            p.SlFromAmount = p.SlPrice.has_value();
        }
        p.TpPrice = o.TpPrice;
        if (!o.TpPrice && o.TpAmount) {
            p.TpPrice = charting::LevelPnl::LevelForAmount(o.IsBuy, false, o.Price, o.Volume, contract, rate,
                                                          *o.TpAmount, o.Digits);
            p.TpFromAmount = p.TpPrice.has_value();
        }
        list.append(std::move(p));
    }
    // Handed over even when empty, so that filled or cancelled orders leave the chart.
    chart->SetPendingOrders(std::move(list));
    chart->MarkTickOnly();
}

void ChartOverlays::PushTradeHistory(ChartSlot* slot) {
    CandleChartControl* chart = slot->Chart.data();
    if (!chart)
        return;
    const QString currency = _service.Ticks().AccountCurrency();
    // Covers what the marks are built from: the symbol, the history, the positions and the
    // currency. A new input to the build needs a field here, or the chart keeps its old marks.
    const HistoryKey key{slot->Symbol, _s.HistoryVersion, _s.PositionsApplied, _s.Positions.size(), currency};
    const auto stored = _tradeHistoryKeys.constFind(chart);
    if (stored != _tradeHistoryKeys.cend() && *stored == key)
        return;
    _tradeHistoryKeys.insert(chart, key);
    chart->SetTradeHistoryCurrency(currency);
    if (slot->Symbol.isEmpty()) {
        chart->SetTradeHistory({});
    } else {
        QList<api::HistoryRow> rows;
        rows.reserve(_s.HistoryAll.size());
        for (const api::HistoryRow& r : _s.HistoryAll)
            rows.append(r);
        chart->SetTradeHistory(charting::TradeHistoryMarks::Build(slot->Symbol, rows, _s.Positions));
    }
    chart->MarkTickOnly();
}

void ChartOverlays::PushTradeHistoryAll() {
    for (ChartSlot* slot : _feed.AllSlots())
        PushTradeHistory(slot);
}

// Also 0 when the symbol is listed without a stop level.
int ChartOverlays::StopLevelFor(const QString& symbol) const {
    const auto info = _s.Symbols.constFind(symbol.toUpper());
    return info != _s.Symbols.cend() ? info->StopLevel.value_or(0) : 0;
}

// Takes row and close by value, because the coroutine can outlive the caller's objects while a
// chart loads.
QCoro::Task<void> ChartOverlays::ShowTradeOnChartAsync(api::HistoryRow row, std::optional<api::HistoryClose> close) {
    const auto marker = charting::TradeMarker::From(row, close);
    // A trade that cannot be marked leaves a marker shown earlier in place.
    if (!marker) {
        _service.Journal().Add(QStringLiteral("local"), QStringLiteral("Show on chart: this trade has no open time or price."));
        co_return;
    }
    // Lets the code after the await find out whether this object still exists before it touches a
    // member.
    const std::weak_ptr<int> life = _life;
    _tradeMarker = std::make_shared<const charting::TradeMarker>(*marker);
    // Reads _tradeMarker when it is called, so the second call below hands out whatever marker is
    // current after the load.
    const auto hand = [this] {
        for (ChartSlot* slot : _feed.AllSlots()) {
            if (slot->Chart) {
                slot->Chart->SetTradeMarker(_tradeMarker);
                slot->Chart->MarkTickOnly();
            }
        }
    };
    hand();
    const ChartSlot* active = _feed.ActiveSlot();
    // Loads the trade's symbol only when the active chart shows another one, and keeps the current
    // timeframe.
    if (active && !OverlaySameText(active->Symbol, marker->Symbol)) {
        try {
            co_await _feed.SelectChartAsync(marker->Symbol, _feed.ChartTf());
        } catch (...) {
            // The marker stays shown on whatever the chart shows.
        }
        if (life.expired())
            co_return;
    }
    // Again after the load, since the slots' charts or the marker may have changed while it ran.
    hand();
    // Charts on other symbols are not moved, including the active one when its load failed.
    for (ChartSlot* slot : _feed.AllSlots())
        if (slot->Chart && OverlaySameText(slot->Symbol, marker->Symbol))
            slot->Chart->RevealTradeMarker();
    emit _feed.TradeShownChanged();
}

void ChartOverlays::ClearTradeOnChart() {
    if (!_tradeMarker)
        return;
    // Dropped before the charts are told, and also so that a later PushPendingOverlay does not
    // bring the marker back.
    _tradeMarker.reset();
    for (ChartSlot* slot : _feed.AllSlots()) {
        if (slot->Chart) {
            slot->Chart->SetTradeMarker(nullptr);
            slot->Chart->MarkTickOnly();
        }
    }
    emit _feed.TradeShownChanged();
}

std::optional<charting::TradeMarker> ChartOverlays::ShownTrade() const {
    return _tradeMarker ? std::optional<charting::TradeMarker>(*_tradeMarker) : std::nullopt;
}

void ChartOverlays::SetAlertMarkers(QList<charting::AlertMarker> markers) {
    // A fresh object instead of an edit in place: charts still holding the old list keep it intact
    // until the push below replaces it.
    _alertMarkers = std::make_shared<const QList<charting::AlertMarker>>(std::move(markers));
    for (ChartSlot* slot : _feed.AllSlots())
        PushPendingOverlay(slot);
}

}  // namespace ondel::app
