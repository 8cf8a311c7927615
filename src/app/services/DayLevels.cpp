/*
 * Fetches daily candles and turns them into the day's figures on charts, market-watch rows and the
 * ticker tape. Loads go through EnsureD1Async, which fills the cache _d1; ApplyDayLevels then
 * spreads the levels to the chart slots, while the tape functions read the open of the last cached
 * candle. The maps are keyed by upper-cased symbol, so a lookup has to upper-case its name first.
 * The object may be destroyed while a coroutine is suspended, so each one checks a weak pointer to
 * _life after an await before touching a member.
 */
#include "app/services/DayLevels.h"

#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/api/PlainError.h"
#include "shared/async/Await.h"
#include "shared/charting/CandleAnswerRule.h"
#include "shared/charting/CandleSeries.h"
#include "shared/charting/Timeframe.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/market/TapeMath.h"

#include <QSet>

#include <cmath>
#include <vector>

namespace ondel::app {

namespace {
const QString D1 = QStringLiteral("D1");
}

DayLevels::DayLevels(ServiceState& state, MarketDataService& service) : ServiceConcern(state, service) {}

// Cache ages and day bounds are both measured on the dispatcher's UTC clock, so they can be
// compared with each other and with candle starts in epoch milliseconds.
qint64 DayLevels::NowMs() const { return _s.Ui->Time().UtcNow().toMSecsSinceEpoch(); }

// A symbol missing from the symbol table counts as not crypto.
bool DayLevels::IsCrypto(const QString& symbol) const {
    const auto info = _s.Symbols.constFind(symbol.toUpper());
    return info != _s.Symbols.cend() && info->Category.compare(QStringLiteral("crypto"), Qt::CaseInsensitive) == 0;
}

qint64 DayLevels::CachedAtMs(const QString& symbol) const {
    const auto it = _d1.constFind(symbol.toUpper());
    return it == _d1.cend() ? -1 : it->AtMs;
}

// The symbol is taken by value because the coroutine still needs it after the caller's string may
// be gone.
QCoro::Task<std::optional<DayLevels::Candles>> DayLevels::EnsureD1Async(QString symbol, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const QString key = symbol.toUpper();
    const qint64 now = NowMs();
    // An entry fetched 299999 ms ago is served from here; at exactly 300000 ms it is requested
    // again. An entry whose AtMs was set to 0 fails this test too but keeps its list as a
    // fallback.
    if (const auto it = _d1.constFind(key); it != _d1.cend() && now - it->AtMs < FreshMs)
        co_return std::optional<Candles>(it->List);
    const auto answer = co_await _s.Api->FetchCandlesAsync(symbol, D1, ct);
    if (life.expired())
        co_return std::nullopt;
    // Looks the entry up anew instead of reusing the iterator from above, since other loads may
    // have changed the hash during the await.
    const auto cached = [this, &key]() -> std::optional<Candles> {
        const auto it = _d1.constFind(key);
        return it == _d1.cend() ? std::nullopt : std::optional<Candles>(it->List);
    };
    if (!answer.Result.Ok())
        co_return cached();
    // The latest tick of the symbol is the reference: a list that ends days before it is refused.
    const qint64 reference = _s.TickAppliedAt.value(key, 0);
    const auto verdict =
        charting::CandleAnswerRule::Judge(true, charting::CandleAnswerRule::SourceOf(answer.Result),
                                          answer.Result.Value(), reference, D1, NowMs());
    if (!charting::CandleAnswerRule::Accepted(verdict))
        co_return cached();
    // Stamped with the time the request began, so a slow answer uses up part of its own five
    // minutes. Failed and refused answers return before this line and leave both the old list and
    // its old stamp, which RefreshDayLevelsAsync relies on to notice a failure.
    _d1.insert(key, D1Entry{answer.Result.Value(), now});
    co_return std::optional<Candles>(answer.Result.Value());
}

QCoro::Task<void> DayLevels::LoadWatchD1Async(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const QStringList symbols = TapeSymbols();
    // The loads hold this gate by shared pointer, so it lasts as long as the last of them.
    auto gate = std::make_shared<async::AsyncSemaphore>(*_s.Ui, WatchLoadsAtOnce);
    std::vector<QCoro::Task<void>> loads;
    loads.reserve(symbols.size());
    for (const QString& symbol : symbols)
        loads.push_back([](DayLevels* self, std::weak_ptr<int> alive, std::shared_ptr<async::AsyncSemaphore> g,
                           QString name, std::stop_token token) -> QCoro::Task<void> {
            // The wait may last a whole day, which in practice means until a slot is free or the
            // load is stopped. Ending any other way than Done means no slot was taken, so none is
            // released.
            if (co_await g->WaitAsync(DayMs, token) != async::Ending::Done)
                co_return;
            // An exception is swallowed here so that one symbol's failure neither skips the
            // release below nor ends the loads of the others.
            try {
                if (!alive.expired())
                    co_await self->EnsureD1Async(name, token);
            } catch (...) {
            }
            // Once the window is gone, so may be the dispatcher the gate wakes its waiters on.
            if (alive.expired())
                co_return;
            g->Release();
        }(this, life, gate, symbol, ct));
    co_await async::WhenAll(std::move(loads));
    if (life.expired() || ct.stop_requested())
        co_return;
    MarketSide& market = _service.Market();
    TickPipeline& ticks = _service.Ticks();
    ObjectList<TapeItemViewModel>& tape = _s.Vm->LiveTape();
    // Runs over the names taken before the loads. Rows and tape items are looked up only now,
    // since either may have changed during the wait.
    for (const QString& symbol : symbols) {
        const QString key = symbol.toUpper();
        const TickPipeline::RawQuote q = ticks.TickFor(symbol);
        const auto entry = _d1.constFind(key);
        if (MwLiveRowViewModel* row = market.WatchRow(key); row && entry != _d1.cend() && !entry->List.isEmpty()) {
            const api::CandleRow& last = entry->List.last();
            // The day's figures go in before the tick, so the tick meets a row that already has
            // its day.
            row->SetDay(last.Open, last.High, last.Low);
            if (q.Bid > 0)
                market.WatchTick(*row, symbol, q.Bid, q.Ask);
        }
        if (q.Bid > 0)
            for (int i = 0; i < tape.Count(); ++i)
                if (tape.Raw(i)->Symbol().compare(symbol, Qt::CaseInsensitive) == 0)
                    UpdateTapeItem(*tape.Raw(i), q.Bid);
    }
}

// Walks from the newest candle back, so the list must be in ascending time order. With now at noon
// of day 10, day 10 gives today's levels, a flat day 9 (high equal to low) is passed over and day
// 8 gives the previous day's. On a day without a candle the Day fields stay 0 while the previous
// day is still found.
DayLevels::Levels DayLevels::LevelsOf(const Candles& candles, qint64 nowMs, bool crypto) {
    Levels out;
    const Candles clean = charting::CandleSeries::WithoutDeadCandles(candles, !crypto, DayMs);
    bool today = false;
    for (qsizetype i = clean.size() - 1; i >= 0; --i) {
        const api::CandleRow& c = clean[i];
        const qint64 end = c.BucketStartMs + DayMs;
        // The day is half open: at the very millisecond a candle ends it no longer counts as
        // today's but can be the previous day. A candle starting after now matches neither branch.
        if (!today && c.BucketStartMs <= nowMs && nowMs < end) {
            today = true;
            out.DayOpen = c.Open;
            out.DayHigh = c.High;
            out.DayLow = c.Low;
        } else if (end <= nowMs && c.High > c.Low) {
            out.PrevDayHigh = c.High;
            out.PrevDayLow = c.Low;
            break;
        }
    }
    return out;
}

// No value and an empty list differ: no value leaves everything as it was, while an empty list
// gives zero levels that overwrite those of the slots and of _levels.
void DayLevels::ApplyDayLevels(const QString& symbol, const std::optional<Candles>& candles) {
    if (!candles)
        return;
    const QString key = symbol.toUpper();
    const Levels levels = candles->isEmpty() ? Levels{} : LevelsOf(*candles, NowMs(), IsCrypto(symbol));
    // Without today's candle the market-watch row keeps what it shows.
    if (levels.DayOpen > 0 || levels.DayHigh > 0 || levels.DayLow > 0)
        if (MwLiveRowViewModel* row = _service.Market().WatchRow(key))
            row->SetDay(levels.DayOpen, levels.DayHigh, levels.DayLow);
    _levels.insert(key, levels);
    ChartFeed& charts = _service.Charts();
    for (ChartFeed::ChartSlot* slot : charts.AllSlots()) {
        if (slot->Symbol.compare(symbol, Qt::CaseInsensitive) != 0)
            continue;
        slot->DayOpen = levels.DayOpen;
        slot->DayHigh = levels.DayHigh;
        slot->DayLow = levels.DayLow;
        // A slot can be without a chart; its own day fields and header are updated all the same.
        if (slot->Chart) {
            slot->Chart->PrevDayHigh = levels.PrevDayHigh;
            slot->Chart->PrevDayLow = levels.PrevDayLow;
            slot->Chart->MarkTickOnly();
        }
        charts.RefreshSlotHeader(slot);
    }
}

// The slot is a bare pointer that may dangle after the await. The checks therefore run in this
// order: this object is alive, the slot is still in the list, and only then is its generation
// read.
QCoro::Task<void> DayLevels::DayLevelsLaterAsync(ChartFeed::ChartSlot* slot, QString symbol, int generation) {
    const std::weak_ptr<int> life = _life;
    try {
        const auto candles = co_await EnsureD1Async(symbol);
        if (life.expired() || !_service.Charts().AllSlots().contains(slot) || slot->LoadGeneration != generation)
            co_return;
        ApplyDayLevels(symbol, candles);
    } catch (const std::exception& e) {
        // Nothing is shown to the trader: the levels come with the next refresh.
        if (const auto sink = api::PlainError::RawLog())
            sink(QStringLiteral("day levels: ") + QString::fromUtf8(e.what()));
    }
}

QStringList DayLevels::ChartSymbols() const {
    // Every chart's symbol once; before a chart is attached, the symbol the charts will show.
    QStringList out;
    for (const ChartFeed::ChartSlot* slot : _service.Charts().AllSlots())
        if (slot && !slot->Symbol.isEmpty() && !out.contains(slot->Symbol, Qt::CaseInsensitive))
            out.append(slot->Symbol);
    if (out.isEmpty()) {
        const QString active = _service.Charts().ChartSymbol();
        if (!active.isEmpty())
            out.append(active);
    }
    return out;
}

QCoro::Task<void> DayLevels::RefreshDayLevelsAsync(std::stop_token ct) {
    if (!_s.IsLive.load())
        co_return;
    const std::weak_ptr<int> life = _life;
    const qint64 bucket = charting::Timeframe::BucketStart(NowMs(), QStringLiteral("H1"));
    if (bucket == _lastDayLevelsBucket)
        co_return;
    // Set before the first await, so a poll arriving while the requests run returns at once
    // instead of starting a second round.
    _lastDayLevelsBucket = bucket;
    bool failed = false;
    for (const QString& symbol : ChartSymbols()) {
        const QString key = symbol.toUpper();
        // Expires the entry without dropping it: EnsureD1Async must ask the server, yet can still
        // fall back on the old list.
        if (auto it = _d1.find(key); it != _d1.end())
            it->AtMs = 0;
        const auto candles = co_await EnsureD1Async(symbol, ct);
        if (life.expired())
            co_return;
        // A successful fetch stamps the entry with the current time, so 0 (expired and not
        // replaced) or -1 (no entry) shows that it failed. Levels are still applied below, because
        // even an old list can give new ones once the day has turned.
        if (CachedAtMs(key) <= 0)
            failed = true;
        ApplyDayLevels(symbol, candles);
    }
    // A failed fetch tries again with the next poll, a minute later.
    if (failed)
        _lastDayLevelsBucket = 0;
}

// -- the tape --

QStringList DayLevels::TapeSymbols() const {
    // Watchlist names absent from the symbol table are left out, so the tape offers no symbol the
    // server did not list.
    QStringList primary;
    for (const QString& name : _service.Market().Watchlist())
        if (_s.Symbols.contains(name.toUpper()))
            primary.append(name);
    QStringList fill;
    if (!_s.SymbolOrder.isEmpty()) {
        for (const QString& name : _s.SymbolOrder)
            if (_s.Symbols.contains(name.toUpper()))
                fill.append(name);
    } else {
        // Without a server order the names come in hash order, which is arbitrary.
        for (auto it = _s.Symbols.cbegin(); it != _s.Symbols.cend(); ++it)
            fill.append(it->Name.isEmpty() ? it.key() : it->Name);
    }
    return trading::TapeMath::Pad(primary, fill, trading::TapeMath::MinSymbols);
}

// Rebuilds the list but reuses the items of symbols that stay, so their price and change survive
// even when no tick is at hand. The shared pointers in the local map keep the items alive across
// Clear.
void DayLevels::BuildTape() {
    ObjectList<TapeItemViewModel>& tape = _s.Vm->LiveTape();
    QHash<QString, ObjectList<TapeItemViewModel>::Item> existing;
    for (int i = 0; i < tape.Count(); ++i)
        existing.insert(tape.Raw(i)->Symbol().toUpper(), tape.At(i));
    tape.Clear();
    TickPipeline& ticks = _service.Ticks();
    for (const QString& name : TapeSymbols()) {
        auto item = existing.value(name.toUpper());
        if (!item) {
            item = std::make_shared<TapeItemViewModel>(name, QString(), QString(), true);
            // Stale marks are otherwise set when the feed's state is redrawn, so an item created
            // during an outage has to take the current one here.
            item->SetIsStale(_s.Staleness.Stale);
        }
        tape.Append(item);
        const TickPipeline::RawQuote q = ticks.TickFor(name);
        if (q.Bid > 0)
            UpdateTapeItem(*item, q.Bid);
    }
}

// The price is always written; the change needs a cached daily open above 0, which also rules out
// a division by zero. With an open of 1.1000 and a bid of 1.0945 the change is -0.0055 / 1.1000 *
// 100, shown as −0.50% and marked down. No change at all counts as up.
void DayLevels::UpdateTapeItem(TapeItemViewModel& item, double bid) {
    const QString key = item.Symbol().toUpper();
    const auto info = _s.Symbols.constFind(key);
    item.SetPrice(core::PriceRounding::Format(bid, info != _s.Symbols.cend() ? info->Digits : TapeUnknownDigits));
    const auto entry = _d1.constFind(key);
    if (entry == _d1.cend() || entry->List.isEmpty() || !(entry->List.last().Open > 0))
        return;
    const double open = entry->List.last().Open;
    const double change = (bid - open) / open * 100;
    // The number is formatted without its sign so that a true minus sign, not a hyphen, can stand
    // before it.
    item.SetChange((change < 0 ? QStringLiteral("\u2212") : QString()) + QString::number(std::abs(change), 'f', 2) +
                   u'%');
    item.SetIsUp(change >= 0);
}

// Gives null when no tape item has the symbol. The key must already be upper-cased.
TapeItemViewModel* DayLevels::TapeItemFor(const QString& key) {
    const ObjectList<TapeItemViewModel>& tape = _s.Vm->LiveTape();
    const auto build = [&] {
        _tapeIndex.clear();
        for (int i = 0; i < tape.Count(); ++i) {
            const QString key = tape.Raw(i)->Symbol().toUpper();
            // The first item of a symbol wins; a later duplicate is not indexed.
            if (!_tapeIndex.contains(key))
                _tapeIndex.insert(key, tape.Raw(i));
        }
        _tapeRevision = tape.Revision();
    };
    // The index holds bare pointers, so it is used only while the tape's revision is the one it
    // was built at. The revision starts at the largest value, which makes the first call build it.
    if (_tapeRevision != tape.Revision())
        build();
    TapeItemViewModel* item = _tapeIndex.value(key);
    // An item renamed in place since the index was built is not taken for its old name.
    if (item && item->Symbol().compare(key, Qt::CaseInsensitive) != 0) {
        build();
        item = _tapeIndex.value(key);
    }
    return item;
}

void DayLevels::TapeTick(const QString& symbol, double bid) {
    // Called for every tick: one lookup, not a walk over the tape.
    if (TapeItemViewModel* item = TapeItemFor(symbol.toUpper()))
        UpdateTapeItem(*item, bid);
}

}  // namespace ondel::app
