/*
 * Loads candles into chart slots (the single chart, the correlated one and four grid cells), keeps
 * them live and copies the active slot's figures into the window's view models. A selection ends
 * in SelectSlotCoreAsync, which fetches history, judges it, builds a new series and gives the same
 * series to slot and chart. OnTick then feeds prices into it; a newly opened candle schedules a
 * reconcile with the server, and refused history schedules a retry. The candle cache, last ticks
 * and symbol list live in the shared service state. Work resumed after a wait must first check
 * _life, then LoadGeneration or the series, because the object or the selection may have changed
 * meanwhile.
 */
#include "app/services/ChartFeed.h"

#include "app/services/DayLevels.h"
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/ChartGridCellViewModel.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "shared/charting/HoverBar.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/api/Friendly.h"
#include "shared/api/PlainError.h"
#include "shared/async/Await.h"
#include "shared/charting/CandleReconcile.h"
#include "shared/core/DisplayTime.h"
#include "shared/diagnostics/PerfLog.h"
#include "shared/trading/schedule/MarketSchedule.h"
#include "shared/charting/LiveCandleGate.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace ondel::app {

namespace {

bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

ChartFeed::ChartFeed(ServiceState& state, MarketDataService& service)
    : QObject(nullptr), ServiceConcern(state, service), _grid(std::make_unique<ChartGrid>(state, service, *this)),
      _overlays(std::make_unique<ChartOverlays>(state, service, *this)),
      _visuals(std::make_unique<ChartVisuals>(state, service, *this)),
      _drawings(std::make_unique<ChartDrawings>(state, service, *this)) {}

// The slots still exist while this body runs, which CancelPending needs. Coroutines it does not
// stop find _life expired after their wait and return without touching members.
ChartFeed::~ChartFeed() { CancelPending(); }

// Builds a slot and connects its chart before handing over ownership. The drawings get the raw
// pointer here; it stays good when the unique_ptr is returned, since only the pointer moves and
// not the slot.
std::unique_ptr<ChartFeed::ChartSlot> ChartFeed::MakeSlot(int index, CandleChartControl* chart,
                                                          ChartGridCellViewModel* cell) {
    auto slot = std::make_unique<ChartSlot>();
    slot->Index = index;
    slot->Chart = chart;
    slot->Cell = cell;
    HookOlderBars(chart);
    _drawings->HookDrawings(slot.get());
    return slot;
}

ChartPanelViewModel* ChartFeed::Panel() const { return _s.Vm ? _s.Vm->ChartPanel() : nullptr; }

// The feed owns the slot and the caller only borrows the pointer. Index -1 sets the single chart
// apart from the grid cells, and a second call destroys the slot of the first.
ChartFeed::ChartSlot* ChartFeed::AttachChart(CandleChartControl* chart) {
    _single = MakeSlot(-1, chart, nullptr);
    return _single.get();
}

// Lists the slots in use; a correlated slot counts only while its chart is open. CancelPending
// keeps its own list because it must also reach a correlated slot that is closed.
QList<ChartFeed::ChartSlot*> ChartFeed::AllSlots() const {
    QList<ChartSlot*> all;
    if (_single)
        all.append(_single.get());
    if (ChartSlot* corr = _grid->CorrSlot(); corr && _grid->CorrOpen())
        all.append(corr);
    for (int i = 0; i < 4; ++i)
        if (ChartSlot* cell = _grid->GridSlot(i))
            all.append(cell);
    return all;
}

QList<ChartFeed::ChartTarget> ChartFeed::ChartTargets() const {
    QList<ChartTarget> targets;
    for (ChartSlot* slot : AllSlots())
        targets.append({slot->Chart.data(), slot->Symbol, slot->Key()});
    return targets;
}

// The correlated chart is never the active one outside grid mode: the single chart is. The result
// is null until a chart is attached, so callers have to test it.
ChartFeed::ChartSlot* ChartFeed::ActiveSlot() const {
    return _grid->IsGridMode() ? GridSlot(_grid->FocusedCell()) : _single.get();
}

QString ChartFeed::ChartSymbol() const {
    const ChartSlot* slot = ActiveSlot();
    if (slot && !slot->Symbol.isEmpty())
        return slot->Symbol;
    // Before a chart is attached the window's chart symbol is the one picked last.
    const QString picked = _s.Vm->ChartSymbol();
    return picked.isEmpty() ? QStringLiteral("XAUUSD") : picked;
}

QString ChartFeed::ChartTf() const {
    const ChartSlot* slot = ActiveSlot();
    return slot && !slot->Tf.isEmpty() ? slot->Tf : QStringLiteral("H1");
}

int ChartFeed::ChartDigits() const {
    const ChartSlot* slot = ActiveSlot();
    return slot ? slot->Digits : _s.Vm->ChartDigits();
}

// The first selected row of the market watch wins, in group order; with no row selected the
// chart's symbol stands in, so the answer is not empty.
QString ChartFeed::FocusSymbol() const {
    MarketWatchViewModel& watch = *_s.Vm->MarketWatch();
    for (int g = 0; g < watch.Groups().Count(); ++g) {
        const auto& rows = watch.Groups().Raw(g)->Rows();
        for (int r = 0; r < rows.Count(); ++r)
            if (rows.Raw(r)->IsSelected())
                return rows.Raw(r)->Symbol();
    }
    return ChartSymbol();
}

// Looks the text up trimmed and in capitals, then goes on with the listed spelling in info->Name.
// True means the symbol is known and the choice was taken, not that its candles have arrived;
// false changes nothing.
bool ChartFeed::SelectSymbol(const QString& symbol) {
    const auto info = _s.Symbols.constFind(symbol.trimmed().toUpper());
    if (info == _s.Symbols.cend())
        return false;
    if (ActiveSlot()) {
        // QCoro tasks start at once, so the slot already carries the new symbol when this returns;
        // only the part after the first wait runs later. The coroutine takes its strings by value,
        // so it does not depend on the lookup iterator.
        QCoro::connect(SelectChartAsync(info->Name, ChartTf()), this, [] {});
        return true;
    }
    // No chart is attached yet: the texts and the ticket follow the choice all the same.
    _s.Vm->SetChartSymbol(info->Name);
    _s.Vm->SetChartDigits(info->Digits);
    OnActiveChanged();
    return true;
}

// Publishes the active slot, or the window's own symbol when there is no slot, to the market
// watch, the chart texts and the ticket. The signal goes out last, so its listeners find the view
// models already updated.
void ChartFeed::OnActiveChanged() {
    const ChartSlot* slot = ActiveSlot();
    const QString symbol = slot ? slot->Symbol : _s.Vm->ChartSymbol();
    if (symbol.isEmpty())
        return;
    MarketWatchViewModel& watch = *_s.Vm->MarketWatch();
    for (int g = 0; g < watch.Groups().Count(); ++g) {
        const auto& rows = watch.Groups().Raw(g)->Rows();
        // Each row is written, not just the matching one: this clears the old selection, and a
        // symbol listed in several groups is marked in all of them.
        for (int r = 0; r < rows.Count(); ++r)
            rows.Raw(r)->SetIsSelected(SameText(rows.Raw(r)->Symbol(), symbol));
    }
    _s.Vm->SetChartSymbol(symbol);
    _s.Vm->SetChartSymbolDescription(_service.Market().DescribeSymbol(symbol));
    if (slot) {
        _s.Vm->SetChartDigits(slot->Digits);
    } else {
        const auto info = _s.Symbols.constFind(symbol.toUpper());
        if (info != _s.Symbols.cend())
            _s.Vm->SetChartDigits(info->Digits);
    }
    _service.Ticks().RefreshTicket();
    RefreshChartHeader();
    emit ActiveChartChanged();
}

// Loads the active chart and then brings the correlated chart in line with it. The strings are
// taken by value because the coroutine may outlive the caller's copies.
QCoro::Task<void> ChartFeed::SelectChartAsync(QString symbol, QString tf, std::stop_token ct) {
    ChartSlot* active = ActiveSlot();
    if (!active)
        co_return;
    const std::weak_ptr<int> life = _life;
    // Copied before the load, which overwrites both fields at its start; the comparison below
    // would otherwise find no difference.
    const QString oldSymbol = active->Symbol, oldTf = active->Tf;
    co_await SelectSlotAsync(active, symbol, tf, ct);
    if (life.expired())
        co_return;
    ChartSlot* corr = _grid->CorrSlot();
    // The correlated chart follows only the single chart, and only on a real change. Going from
    // XAUUSD H1 to XAUUSD M15 keeps its symbol and reloads it on M15; going from XAUUSD to another
    // symbol reopens it, since its pairing belonged to the old one.
    if (_grid->CorrOpen() && active == _single.get() && corr && (symbol != oldSymbol || tf != oldTf)) {
        if (SameText(oldSymbol, symbol))
            co_await SelectSlotAsync(corr, corr->Symbol, _single->Tf);
        else
            co_await _grid->ReopenCorrelatedAsync();
    }
}

// A missing symbol or timeframe keeps the cell's present one. The focus moves before the load,
// because the load compares the slot with ActiveSlot() to decide whether the window's texts follow
// it.
QCoro::Task<void> ChartFeed::SelectCellAsync(int index, std::optional<QString> symbol, std::optional<QString> tf,
                                             std::stop_token ct) {
    ChartSlot* slot = GridSlot(index);
    if (!slot)
        co_return;
    _grid->FocusCell(index);
    co_await SelectSlotAsync(slot, symbol.value_or(slot->Symbol), tf.value_or(slot->Tf), ct);
}

// Times a whole selection, including one that ended early because its answer failed or was
// overtaken. History retries call the core directly and are therefore not timed.
QCoro::Task<void> ChartFeed::SelectSlotAsync(ChartSlot* slot, QString symbol, QString tf, std::stop_token ct) {
    const auto clock = diagnostics::ActionClock::Begin();
    co_await SelectSlotCoreAsync(slot, std::move(symbol), std::move(tf), ct);
    clock.Done(QStringLiteral("symbol"), true);
}

void ChartFeed::SetChartStatus(ChartSlot* slot, bool isActive, const QString& text) {
    if (isActive)
        _s.Vm->SetChartStatus(text);
    if (slot->Cell)
        slot->Cell->SetStatus(text);
}

// The slot lets go of its series before the chart is asked to clear. Even if the chart throws,
// OnTick then skips this slot, so ticks of the new symbol cannot reach the old candles.
void ChartFeed::ClearChartSeries(ChartSlot* slot) {
    slot->Series.reset();
    if (!slot->Chart)
        return;
    try {
        slot->Chart->ClearSeries();
    } catch (const std::exception&) {
        // A chart that fails to clear keeps its old picture; the load goes on.
    }
}

// Everything up to the fetch runs without a wait, so symbol, timeframe, texts and drawings switch
// at once. What follows is applied only if no newer load of the slot has started.
QCoro::Task<void> ChartFeed::SelectSlotCoreAsync(ChartSlot* slot, QString symbol, QString tf, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    // Both values describe the chart as it was and must be read before the fields are overwritten.
    // The old candles go into the cache with the old digits.
    const bool symbolChanged = !SameText(slot->Symbol, symbol);
    const int previousDigits = slot->Digits;
    slot->Symbol = symbol;
    slot->Tf = tf;
    // A symbol missing from the list keeps the slot's former digits instead of falling to zero.
    if (const auto found = _s.Symbols.constFind(symbol.toUpper()); found != _s.Symbols.cend())
        slot->Digits = found->Digits;
    if (slot->Cell) {
        slot->Cell->SetSymbol(slot->Symbol);
        slot->Cell->SetTimeframe(slot->Tf);
        slot->Cell->SetDigits(slot->Digits);
        if (symbolChanged) {
            slot->Cell->SetHighLowText(QString());
            slot->Cell->SetPriceText(QString());
            slot->Cell->SetPriceLive(false);
        }
        _grid->SaveGridPrefs();
    }
    // The position belongs to the former symbol. Its overlay is cleared now, since waiting for the
    // answer would leave its lines standing on the new symbol's chart.
    if (symbolChanged && slot->Position) {
        slot->Position.reset();
        slot->Ov.reset();
        if (slot->Chart)
            slot->Chart->SetPositions(nullptr, std::make_shared<QList<charting::PositionOverlay>>());
    }
    // A pending reconcile works for the series this load is about to replace, so it is stopped
    // rather than left to spend a request.
    if (slot->Reconcile) {
        slot->Reconcile->request_stop();
        slot->Reconcile.reset();
        slot->ReconcileLimit = 0;
    }
    if (slot->HistoryRetry) {
        slot->HistoryRetry->request_stop();
        slot->HistoryRetry.reset();
    }
    // The order matters: the old series must be cached before ClearChartSeries drops it. A change
    // of timeframe alone skips this block, so the old candles stay in view until the new ones
    // arrive.
    if (symbolChanged) {
        _overlays->PushPendingOverlay(slot);
        RememberChart(slot->Series, previousDigits);
        ClearChartSeries(slot);
        // Edits made while the candles load act on the new symbol's drawings, which they are noted under.
        _drawings->BindSlotDrawings(slot);
    }
    const bool isActive = slot == ActiveSlot();
    if (isActive) {
        _s.Vm->SetChartSymbol(symbol);
        _s.Vm->SetChartSymbolDescription(_service.Market().DescribeSymbol(symbol));
        MarketWatchViewModel& watch = *_s.Vm->MarketWatch();
        for (int g = 0; g < watch.Groups().Count(); ++g) {
            const auto& rows = watch.Groups().Raw(g)->Rows();
            for (int r = 0; r < rows.Count(); ++r)
                rows.Raw(r)->SetIsSelected(SameText(rows.Raw(r)->Symbol(), symbol));
        }
        RefreshChartHeader();
        emit ActiveChartChanged();
    }
    // Offline, the selection ends here: the slot and texts have changed, but nothing is requested
    // and LoadGeneration stays as it was.
    if (!_s.IsLive.load())
        co_return;
    // Numbers this load so that late answers can be told apart. If load 5 is still waiting when
    // the user picks again, the new one becomes 6; answer 5 then finds 6 in the slot and is
    // dropped.
    const int gen = ++slot->LoadGeneration;
    if (isActive)
        _s.Vm->SetChartStatus(QStringLiteral("loading ") + symbol + QLatin1Char(' ') + tf + QChar(0x2026));
    if (slot->Cell)
        slot->Cell->SetStatus(QStringLiteral("loading") + QChar(0x2026));
    const auto answer = co_await _s.Api->FetchCandlesAsync(symbol, tf, 0, std::nullopt, ct);
    // The life test must come first: the slot belongs to this object, and its generation may only
    // be read while the object exists.
    if (life.expired() || gen != slot->LoadGeneration)
        co_return;
    // A failed request shows its error and arms no retry; only an answer that came back but was
    // refused does that. The test also has to precede the judging, which reads the answer's rows.
    if (!answer.Result.Ok()) {
        SetChartStatus(slot, isActive, QStringLiteral("Chart not loaded: ") + api::Friendly(answer.Result.Error()));
        co_return;
    }
    QList<api::CandleRow> rows;
    qint64 gapStart = 0;
    // Accepted rows are shown and cached. Refused ones arm a retry and leave three ways on: keep
    // the matching series already shown, fall back to cached rows and mark the gap after them, or
    // clear the chart and say history is unavailable.
    if (charting::CandleAnswerRule::Accepted(JudgeCandles(symbol, tf, answer.Result, slot->Series))) {
        rows = answer.Result.Value();
        RememberChart(symbol, tf, slot->Digits, rows);
    } else {
        ScheduleHistoryRetry(slot, symbol, tf, HistoryRetryMs);
        if (slot->Series && SameText(slot->Series->Symbol(), symbol) && slot->Series->Tf() == tf) {
            // The chart keeps the candles it shows: the load is over, so its "loading" text goes.
            SetChartStatus(slot, isActive, QString());
            co_return;
        }
        const auto cached = _s.ChartCache.constFind(ChartKey(symbol, tf));
        if (cached != _s.ChartCache.cend() && !cached->Rows.isEmpty()) {
            rows = cached->Rows;
            // The gap begins at the newest cached candle. Zero, as after an accepted answer, means
            // there is no gap.
            gapStart = cached->Rows.last().BucketStartMs;
        } else {
            ClearChartSeries(slot);
            SetChartStatus(slot, isActive, HistoryUnavailableRetrying);
            co_return;
        }
    }
    // Each load makes a new series instead of refilling the old one. A reconcile still running for
    // the old series sees that the slot's pointer differs and leaves the new candles alone.
    auto series = std::make_shared<charting::CandleSeries>(symbol, tf);
    // Looked up after the answer: the symbol list may have been read again while the candles were on their way.
    const auto info = _s.Symbols.constFind(symbol.toUpper());
    const bool known = info != _s.Symbols.cend();
    const bool weekends = known && info->Category.compare(QLatin1String("crypto"), Qt::CaseInsensitive) == 0;
    charting::CandleSeries::ClosedAtFn closedAt;
    if (known && (info->Sessions || !info->Category.isEmpty())) {
        // Sessions and category are captured by value, because the series keeps this function
        // longer than the lookup iterator stays valid. The function stays empty for an unlisted
        // symbol or one with neither sessions nor category.
        closedAt = [sessions = info->Sessions, category = info->Category](qint64 ms) {
            return trading::MarketSchedule::IsClosed(sessions, category, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
        };
    }
    series->Load(rows, weekends, closedAt);
    auto effect = charting::CandleSeries::TickEffect::Ignored;
    const auto last = _s.LastTick.constFind(symbol.toUpper());
    // The last tick goes on top of the history so that the newest candle ends at the latest price.
    // A closed market's tick is left out, as it would add to a candle that is no longer trading.
    // The time of receipt stands in when the tick has no time of its own.
    if (!_service.Ticks().IsMarketClosed(symbol) && last != _s.LastTick.cend() && last->Bid > 0)
        effect = series->ApplyTick(last->Bid, last->TickMs > 0 ? last->TickMs : last->ReceivedAtMs, &*last);
    slot->Series = series;
    if (slot->Chart) {
        slot->Chart->Model().SetVisual(_visuals->Visual());
        slot->Chart->SetSeries(series, slot->Digits);
        // Called on every load, also without a gap: the zero and the empty text remove a mark left
        // by an earlier load from the cache.
        slot->Chart->SetHistoryGap(gapStart, gapStart > 0 ? HistoryGapText(gapStart) : QString());
    }
    SeedChartQuote(slot);
    // The last tick opened a candle the fetched history does not have, so the server is asked
    // again for the recent ones. ScheduleReconcile works on slot->Series, which therefore has to
    // be set by now.
    if (effect == charting::CandleSeries::TickEffect::RolledNew)
        ScheduleReconcile(slot, charting::CandleReconcile::AfterRollDelayMs,
                          charting::CandleReconcile::RollLimit(series->LastRollBuckets, !_service.Ticks().IsMarketClosed(symbol)));
    // Needed a second time because a change of timeframe alone skipped the earlier bind, and
    // drawings depend on the timeframe too.
    _drawings->BindSlotDrawings(slot);
    emit ChartSlotBound(slot->Chart.data(), slot->Symbol, slot->Key());
    const QString status = rows.isEmpty() ? QStringLiteral("no candles") : QString();
    if (isActive) {
        _s.Vm->SetChartDigits(slot->Digits);
        _s.Vm->SetChartStatus(status);
    }
    if (slot->Cell)
        slot->Cell->SetStatus(status);
    RefreshSlotHeader(slot);
    // The chart shows first while going live; its day levels follow in the background.
    DayLevels& days = _service.Market().Days();
    // The deferred path gets the generation along, so that it can tell whether the slot has moved
    // on. The direct path waits here and therefore repeats the life and generation tests before
    // going on.
    if (_s.DeferDayLevels) {
        days.DayLevelsLaterAsync(slot, symbol, gen);
    } else {
        const auto daily = co_await days.EnsureD1Async(symbol, ct);
        if (life.expired() || gen != slot->LoadGeneration)
            co_return;
        days.ApplyDayLevels(symbol, daily);
    }
    // Looked up after the last wait, so it reflects the positions as they are now. When a symbol
    // has several, the first in the list is the one shown.
    slot->Position.reset();
    for (const api::PositionInfo& p : std::as_const(_s.Positions)) {
        if (SameText(p.Symbol, slot->Symbol)) {
            slot->Position = p;
            break;
        }
    }
    _overlays->PushPositionOverlay(slot);
    if (isActive)
        _service.Ticks().RefreshTicket();
}

// Refreshes the window's legend if the slot is active and the cell's own texts if it has a cell; a
// focused grid cell gets both.
void ChartFeed::RefreshSlotHeader(ChartSlot* slot) {
    if (slot == ActiveSlot())
        RefreshChartHeader();
    if (!slot->Cell)
        return;
    const auto quote = _service.Ticks().TickFor(slot->Symbol);
    // The cell shows the symbol's bid as the feed sends it, as every tick does: the price must not jump when
    // the first tick comes in on a symbol with a bid markup.
    if (quote.Bid > 0) {
        slot->Cell->SetPriceText(TickPipeline::Fmt(quote.Bid, slot->Digits));
        // A newly picked cell's price is as live as the feed, not dim until its next tick.
        slot->Cell->SetPriceLive(!_s.Staleness.Stale);
    }
    double high = slot->DayHigh, low = slot->DayLow;
    // A day level of zero means not known yet. If either is missing, both are taken from the
    // loaded candles, so the two never mix sources: highs 10, 12, 11 and lows 9, 8, 10 give 12 and
    // 8. The infinities let the first candle set both.
    if ((!(high > 0) || !(low > 0)) && slot->Series && !slot->Series->Candles().isEmpty()) {
        high = -std::numeric_limits<double>::infinity();
        low = std::numeric_limits<double>::infinity();
        for (const charting::Candle& c : slot->Series->Candles()) {
            high = std::max(high, c.H);
            low = std::min(low, c.L);
        }
    }
    slot->Cell->SetHighLowText(high > 0 && low > 0 && high >= low
                                   ? QStringLiteral("H ") + TickPipeline::Fmt(high, slot->Digits) + QStringLiteral("  L ") +
                                         TickPipeline::Fmt(low, slot->Digits)
                                   : QString());
}

void ChartFeed::RefreshChartHeader() {
    ChartPanelViewModel* panel = Panel();
    const ChartSlot* slot = ActiveSlot();
    if (!panel || !slot)
        return;
    // The figures of one refresh reach the legend together.
    const ChartPanelViewModel::FigureBatch batch(*panel);
    panel->SetChartTf(slot->Tf);
    const QList<charting::Candle>* candles = slot->Series ? &slot->Series->Candles() : nullptr;
    if (!candles || candles->isEmpty() || !SameText(slot->Series->Symbol(), slot->Symbol)) {
        // Another symbol's prices must never stand under this one's name while it loads.
        for (auto set : {&ChartPanelViewModel::SetChartLast, &ChartPanelViewModel::SetChartOpen, &ChartPanelViewModel::SetChartHigh,
                         &ChartPanelViewModel::SetChartLow, &ChartPanelViewModel::SetChartCandleChange,
                         &ChartPanelViewModel::SetChartChg, &ChartPanelViewModel::SetChartVol})
            (panel->*set)(QString());
        return;
    }
    const int d = slot->Digits;
    const charting::Candle& last = candles->last();
    // The candle's change is measured from the previous close: closes of 1.1000 and 1.1025 are
    // compared with each other. A lone candle has no previous close and is measured from its own
    // open.
    const double previous = candles->size() > 1 ? (*candles)[candles->size() - 2].C : last.O;
    const auto [candleChange, candleUp] = charting::HoverBar::ChangeText(last.C, previous, d);
    const auto [dayChange, dayUp] = DayChangeText(last.C, slot->DayOpen, d);
    // Each setter compares first: a tick that moves nothing notifies nothing.
    panel->SetChartOpen(TickPipeline::Fmt(last.O, d));
    panel->SetChartHigh(TickPipeline::Fmt(last.H, d));
    panel->SetChartLow(TickPipeline::Fmt(last.L, d));
    panel->SetChartCandleChangeUp(candleUp);
    panel->SetChartCandleChange(candleChange);
    panel->SetChartLast(TickPipeline::Fmt(last.C, d));
    panel->SetChartChgUp(dayUp);
    panel->SetChartChg(dayChange);
    panel->SetChartVol(QString());
}

// Joins the day's change in price and in percent. When ChangeParts yields nothing the text is
// empty, and the direction is given as up so that callers still get a defined value.
std::pair<QString, bool> ChartFeed::DayChangeText(double close, double dayOpen, int digits) {
    const auto c = charting::HoverBar::ChangeParts(close, dayOpen, digits);
    if (!c)
        return {QString(), true};
    return {c->Amount + u' ' + c->Percent, c->Up};
}

// An empty answer does not overwrite candles remembered earlier. Rows run from oldest to newest,
// so cutting from the front keeps the most recent CacheRows of them.
void ChartFeed::RememberChart(const QString& symbol, const QString& tf, int digits, const QList<api::CandleRow>& rows) {
    if (rows.isEmpty())
        return;
    client::CachedChart cached;
    cached.Symbol = symbol;
    cached.Tf = tf;
    cached.Digits = digits;
    cached.Rows = rows.size() > CacheRows ? rows.mid(rows.size() - CacheRows) : rows;
    _s.ChartCache.insert(ChartKey(symbol, tf), std::move(cached));
}

// Caches what a chart shows, ticks included, as it leaves the symbol. Symbol and timeframe come
// from the series, since the slot already carries the new ones.
void ChartFeed::RememberChart(const SeriesPtr& series, int digits) {
    if (auto cached = CachedChartOf(series, digits))
        _s.ChartCache.insert(ChartKey(cached->Symbol, cached->Tf), std::move(*cached));
}

std::optional<client::CachedChart> ChartFeed::CachedChartOf(const SeriesPtr& series, int digits) {
    if (!series || series->Candles().isEmpty())
        return std::nullopt;
    const auto& candles = series->Candles();
    const auto& starts = series->BucketStarts();
    // Candles and their start times are two lists matched by position; the shorter one bounds the
    // loop so that neither is read past its end. With 500 candles and a limit of 200, from is 300
    // and the newest 200 are kept.
    const qsizetype n = std::min(candles.size(), starts.size());
    const qsizetype from = std::max<qsizetype>(0, n - client::ShellCache::CandlesPerChart);
    client::CachedChart cached;
    cached.Symbol = series->Symbol();
    cached.Tf = series->Tf();
    cached.Digits = digits;
    cached.Rows.reserve(n - from);
    for (qsizetype i = from; i < n; ++i) {
        const charting::Candle& c = candles[i];
        cached.Rows.append({starts[i], c.O, c.H, c.L, c.C, 0, qint64(c.V)});
    }
    return cached;
}

// Draws cached candles straight on a chart without giving the series to a slot. OnTick does not
// move these candles by itself, as it works only on slots that have a series. They are loaded
// without session or weekend knowledge.
void ChartFeed::ShowCachedCandles(CandleChartControl& chart, const client::CachedChart& cached) {
    auto series = std::make_shared<charting::CandleSeries>(cached.Symbol, cached.Tf);
    series->Load(cached.Rows);
    chart.Model().SetVisual(_visuals->Visual());
    chart.SetSeries(series, cached.Digits);
}

// ---- candle history judging and retry

qint64 ChartFeed::CandleReferenceMs(const QString& symbol, const QString& tf, const SeriesPtr& series) const {
    // Finds the newest moment known for this symbol, against which an answer's age is judged. A
    // shown candle at 10:00, a cached one at 11:00 and a tick at 11:20 give 11:20; with none of
    // them the result is zero.
    qint64 ref = 0;
    // The slot may still hold the series of another timeframe while a new one loads; its last
    // candle says nothing about this request, so it counts only if both match.
    if (series && !series->BucketStarts().isEmpty() && SameText(series->Symbol(), symbol) && series->Tf() == tf)
        ref = series->LastBucketStartMs();
    const auto cached = _s.ChartCache.constFind(ChartKey(symbol, tf));
    if (cached != _s.ChartCache.cend() && !cached->Rows.isEmpty())
        ref = std::max(ref, cached->Rows.last().BucketStartMs);
    const auto last = _s.LastTick.constFind(symbol.toUpper());
    if (last != _s.LastTick.cend()) {
        const qint64 at = last->TickMs > 0 ? last->TickMs : last->ReceivedAtMs;
        if (at > 0)
            ref = std::max(ref, at);
    }
    return ref;
}

// Decides whether fetched rows may replace or amend what is shown, and logs a refusal. The answer
// must already be known to be Ok, because its rows are read here without a test.
ChartFeed::Verdict ChartFeed::JudgeCandles(const QString& symbol, const QString& tf,
                                           const api::ApiResult<QList<api::CandleRow>>& answer, const SeriesPtr& series) {
    const QString source = charting::CandleAnswerRule::SourceOf(answer);
    const qint64 ref = CandleReferenceMs(symbol, tf, series);
    const Verdict verdict = charting::CandleAnswerRule::Judge(true, source, answer.Value(), ref, tf,
                                                              _s.Ui->Time().UtcNow().toMSecsSinceEpoch());
    if (verdict != Verdict::Accept)
        StreamLog(QStringLiteral("candles ") + symbol + QLatin1Char(' ') + tf + QStringLiteral(" refused: ") +
                  charting::CandleAnswerRule::Name(verdict));
    return verdict;
}

// The feed's own sink takes precedence, then the general raw log. With neither set, the line is
// dropped.
void ChartFeed::StreamLog(const QString& line) const {
    if (_streamLog) {
        _streamLog(line);
    } else if (const auto sink = api::PlainError::RawLog()) {
        sink(line);
    }
}

QString ChartFeed::HistoryGapText(qint64 ms) const {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    const QDateTime now = _s.Ui->Time().UtcNow();
    const QString day = QStringLiteral("yyyy-MM-dd");
    // Both moments are turned into days by the same display formatting as the text itself, so
    // today means the day the user sees. A gap from today shows only its time; an older one also
    // shows day and month.
    const bool today = core::DisplayTime::Format(at, day) == core::DisplayTime::Format(now, day);
    return QStringLiteral("history unavailable since ") +
           core::DisplayTime::Format(at, today ? QStringLiteral("HH:mm") : QStringLiteral("dd MMM HH:mm"));
}

void ChartFeed::ScheduleHistoryRetry(ChartSlot* slot, const QString& symbol, const QString& tf, int delayMs) {
    if (!_s.IsLive.load())
        return;
    // A slot has at most one pending retry: the older one is stopped before the new one takes its
    // place. The present generation goes along, so a later load makes this retry void.
    if (slot->HistoryRetry)
        slot->HistoryRetry->request_stop();
    auto source = std::make_shared<std::stop_source>();
    slot->HistoryRetry = source;
    QCoro::connect(RunHistoryRetryAsync(slot, source, symbol, tf, delayMs, slot->LoadGeneration), this, [] {});
}

QCoro::Task<void> ChartFeed::RunHistoryRetryAsync(ChartSlot* slot, std::shared_ptr<std::stop_source> source,
                                                  QString symbol, QString tf, int delayMs, int gen) {
    const std::weak_ptr<int> life = _life;
    try {
        const auto ending = co_await async::DelayAsync(*_s.Ui, delayMs, source->get_token());
        if (life.expired() || ending == async::Ending::Cancelled)
            co_return;
        // During the wait the connection may have dropped or another load may have started.
        // Fetching then would put an outdated symbol or timeframe back on the slot.
        if (!_s.IsLive.load() || source->stop_requested() || slot->LoadGeneration != gen)
            co_return;
        // The retry takes itself off the slot before loading, so the load finds nothing of its own
        // to stop and can arm a fresh retry if the answer is refused again. The comparison
        // protects a newer retry stored there.
        if (slot->HistoryRetry == source)
            slot->HistoryRetry.reset();
        co_await SelectSlotCoreAsync(slot, symbol, tf);
    } catch (...) {
        // A retry that fails ends quietly; the next load or reconnect arms another one.
    }
}

void ChartFeed::HookOlderBars(CandleChartControl* chart) {
    if (!chart)
        return;
    // The guarded pointer turns null if the chart is destroyed while older bars are being fetched,
    // which a raw pointer would not show.
    connect(chart, &CandleChartControl::OlderBarsNeeded, this,
            [this, chart = QPointer<CandleChartControl>(chart)](SeriesPtr series, qint64 beforeMs) {
                QCoro::connect(FetchOlderAsync(chart, std::move(series), beforeMs), this, [] {});
            });
}

// Fetches the candles before a given moment for the series that asked. A failure leaves the page
// without a value, which differs from an empty list of rows, and is reported too, so the chart
// learns that its request has ended.
QCoro::Task<void> ChartFeed::FetchOlderAsync(QPointer<CandleChartControl> chart, SeriesPtr series, qint64 beforeMs) {
    const std::weak_ptr<int> life = _life;
    std::optional<QList<api::CandleRow>> page;
    try {
        const auto answer = co_await _s.Api->FetchCandlesAsync(series->Symbol(), series->Tf(), 0, beforeMs);
        if (answer.Result.Ok())
            page = answer.Result.Value();
    } catch (...) {
        page.reset();
    }
    if (life.expired() || !chart)
        co_return;
    chart->AddOlderBars(series, std::move(page));
}

// ---- candle reconcile

void ChartFeed::SeedChartQuote(ChartSlot* slot) {
    if (!slot->Chart)
        return;
    // Fills the chart's quote before the next tick arrives. Bid and Ask hold the prices to sell
    // and buy at, RawAsk the feed's own ask. A quote without a bid zeroes all three; a bid without
    // an ask zeroes only the two asks.
    const auto quote = _service.Ticks().TickFor(slot->Symbol);
    charting::ChartModel& model = slot->Chart->Model();
    model.Bid = quote.Bid > 0 ? _service.Ticks().SellPriceFor(slot->Symbol, quote.Bid, quote.Ask) : 0;
    model.Ask = quote.Bid > 0 && quote.Ask > 0 ? _service.Ticks().BuyPriceFor(slot->Symbol, quote.Bid, quote.Ask) : 0;
    model.RawAsk = quote.Bid > 0 && quote.Ask > 0 ? quote.Ask : 0;
    slot->Chart->MarkDirty();
}

// Replaces a pending reconcile with one new wait, so a burst of requests ends in a single fetch.
// The larger count survives: with 50 candles pending, a request for 3 still fetches 50, since the
// older need has not been met yet.
void ChartFeed::ScheduleReconcile(ChartSlot* slot, int delayMs, int candles) {
    if (!_s.IsLive.load() || !slot->Series)
        return;
    if (slot->Reconcile)
        candles = std::max(candles, slot->ReconcileLimit);
    slot->ReconcileLimit = candles;
    if (slot->Reconcile)
        slot->Reconcile->request_stop();
    auto source = std::make_shared<std::stop_source>();
    slot->Reconcile = source;
    QCoro::connect(RunReconcileAsync(slot, source, delayMs, candles, slot->LoadGeneration, slot->Series), this, [] {});
}

QCoro::Task<void> ChartFeed::RunReconcileAsync(ChartSlot* slot, std::shared_ptr<std::stop_source> source, int delayMs,
                                               int candles, int gen, SeriesPtr series) {
    const std::weak_ptr<int> life = _life;
    api::ApiClient* api = _s.Api.get();
    // These lambdas are locals of a coroutine that waits for RunAsync, so their captures live as
    // long as it uses them. The series parameter likewise keeps alive the object that is passed as
    // a raw pointer below.
    auto fetch = [this, life, api, series, candles](std::stop_token ct) -> QCoro::Task<charting::CandleReconcile::Answer> {
        const auto answer = co_await api->FetchCandlesAsync(series->Symbol(), series->Tf(), candles, std::nullopt, ct);
        if (life.expired())
            co_return charting::CandleReconcile::Answer::Fail(QStringLiteral("history unavailable"), 0, QString());
        // A refused answer is turned into a failure, so that RunAsync sees no rows to merge into
        // the shown candles.
        if (answer.Result.Ok() &&
            !charting::CandleAnswerRule::Accepted(JudgeCandles(series->Symbol(), series->Tf(), answer.Result, series)))
            co_return charting::CandleReconcile::Answer::Fail(QStringLiteral("history unavailable"), 0, QString());
        co_return answer.Result;
    };
    // Tells RunAsync whether its result is still wanted: the same load and the same series. The
    // life test stands first because the slot may be gone with the feed.
    auto current = [slot, gen, series, life] { return !life.expired() && slot->LoadGeneration == gen && slot->Series == series; };
    async::Dispatcher* ui = _s.Ui;
    auto delay = [ui](std::chrono::milliseconds ms, std::stop_token ct) -> QCoro::Task<void> {
        // The delay returns no value, so a cancelled wait is reported by an exception, which stops
        // the run instead of letting it go on to fetch.
        if (co_await async::DelayAsync(*ui, ms.count(), ct) == async::Ending::Cancelled)
            throw api::RequestCancelled();
    };
    auto effect = charting::CandleSeries::ReconcileEffect::None;
    try {
        effect = co_await charting::CandleReconcile::RunAsync(series.get(), fetch, current, delayMs, source->get_token(),
                                                             charting::CandleReconcile::RetryDelayMs, delay);
    } catch (...) {
        co_return;  // superseded, cancelled or failed: the slot keeps its candles
    }
    if (life.expired())
        co_return;
    // A newer reconcile may have put its own source in the slot during the waits; only the entry
    // that belongs to this run is cleared.
    if (slot->Reconcile == source) {
        slot->Reconcile.reset();
        slot->ReconcileLimit = 0;
    }
    if (effect != charting::CandleSeries::ReconcileEffect::None && slot->Series == series) {
        if (slot->Chart)
            slot->Chart->ApplyReconcile(effect);
        RefreshSlotHeader(slot);
    }
}

// After a reconnect the candles missed offline are fetched. Slots without a series are passed over
// by ScheduleReconcile and depend on their history retry, which is set again here with the
// reconcile's delay.
void ChartFeed::ReconcileAfterReconnect() {
    for (ChartSlot* slot : AllSlots()) {
        ScheduleReconcile(slot, charting::CandleReconcile::AfterRollDelayMs, charting::CandleReconcile::ReconnectRows);
        if (slot->HistoryRetry)
            ScheduleHistoryRetry(slot, slot->Symbol, slot->Tf, charting::CandleReconcile::AfterRollDelayMs);
    }
}

// Stops the reconciles of every slot, the closed correlated one included, and leaves the candles
// in place. Pending history retries are not touched here.
void ChartFeed::CancelPending() {
    for (ChartSlot* slot : {_single.get(), _grid->CorrSlot(), GridSlot(0), GridSlot(1), GridSlot(2), GridSlot(3)}) {
        if (!slot)
            continue;
        if (slot->Reconcile) {
            slot->Reconcile->request_stop();
            slot->Reconcile.reset();
            slot->ReconcileLimit = 0;
        }
    }
}

void ChartFeed::OnTick(const api::PriceTickEvent& t) {
    // Written as a negation so that a bid that is not a number is turned away along with zero and
    // negative ones.
    if (!(t.Bid > 0))
        return;
    const QString key = t.Symbol.toUpper();
    TickPipeline& ticks = _service.Ticks();
    // Candles take no heartbeat, no tick of a closed market and none of a symbol the account does not list. The
    // ticks taken here are all of one symbol and one moment: the market is looked up once, and only when asked.
    const bool known = _s.Symbols.isEmpty() || _s.Symbols.contains(key);
    std::optional<bool> closed;
    const auto candleTime = [&](const api::PriceTickEvent& tick) -> std::optional<qint64> {
        if (!known || tick.IsHeartbeat || !(tick.Bid > 0))
            return std::nullopt;
        if (!closed)
            closed = ticks.IsMarketClosed(t.Symbol);
        return charting::LiveCandleGate::CandleTime(tick, *closed, known);
    };
    const std::optional<qint64> at = candleTime(t);
    // Only a tick that may move candles becomes the last tick. Heartbeats and ticks of a closed
    // market still update the quote on the charts below, but a later load will not apply them to
    // its candles.
    if (at) {
        const auto last = _s.LastTick.find(key);
        if (last == _s.LastTick.end()) {
            _s.LastTick.insert(key, t);
        } else {
            // The tick it replaces goes back to the stream thread to be freed.
            _spentTicks.push_back(std::exchange(*last, t));
            if (_spentTicks.size() >= SpentTicksBatch)
                _s.Ticks.Retire(_spentTicks);
        }
    }
    // Runs for every tick: walk the slots without building a list, against their symbols in capitals.
    std::array<ChartSlot*, 6> all{_single.get(), _grid->CorrOpen() ? _grid->CorrSlot() : nullptr, GridSlot(0),
                                  GridSlot(1), GridSlot(2), GridSlot(3)};
    bool shown = false;
    // Slots that show another symbol or are not ready are struck from the array, so the work below
    // needs no further comparison of names.
    for (ChartSlot*& slot : all) {
        if (slot && !(slot->Series && slot->Chart && slot->UpperSymbol() == key))
            slot = nullptr;
        shown |= slot != nullptr;
    }
    // A symbol no chart shows is done: the buffer lets its queued real ticks go once they are spent.
    if (!shown)
        return;
    // Every real tick since the last flush reaches the candles, in arrival order, not only the newest.
    std::vector<std::pair<qint64, api::PriceTickEvent>> queued;
    for (const api::PriceTickEvent& q : _s.Ticks.TakeCandleTicks(t.Symbol))
        if (const auto qt = candleTime(q))
            queued.emplace_back(*qt, q);
    const ChartSlot* active = ActiveSlot();
    // The plates, lines and the chart's own trade checks read the live quote from the model.
    const auto sides = ticks.SidesOf(t.Symbol, t.Bid, t.Ask);
    for (ChartSlot* slot : all) {
        if (!slot || !slot->Series || !slot->Chart)
            continue;
        charting::ChartModel& model = slot->Chart->Model();
        // Compared before the model is overwritten. A moved quote without a candle tick has to be
        // marked here, while a candle tick reaches the chart through ApplyTick.
        const bool quoteMoved = model.Bid != sides.Sell || model.Ask != sides.Buy;
        model.Bid = sides.Sell;
        model.Ask = sides.Buy;
        model.RawAsk = t.Ask > 0 ? t.Ask : 0;
        if (quoteMoved && !at)
            slot->Chart->MarkTickOnly();
        if (at) {
            bool rolled = false;
            // The current tick is applied last, so queued ones stamped after it are passed over to
            // keep time from running backwards. The |= operator evaluates its right side every
            // time; with || the ticks after the first roll would not be applied.
            for (const auto& [qt, q] : queued)
                if (qt <= *at)
                    rolled |= slot->Chart->ApplyTick(q.Bid, qt, &q) == charting::CandleSeries::TickEffect::RolledNew;
            rolled |= slot->Chart->ApplyTick(t.Bid, *at, &t) == charting::CandleSeries::TickEffect::RolledNew;
            // One reconcile covers the whole batch, however many of its ticks opened a candle.
            if (rolled)
                ScheduleReconcile(slot, charting::CandleReconcile::AfterRollDelayMs,
                                  charting::CandleReconcile::RollLimit(slot->Series->LastRollBuckets,
                                                                       !ticks.IsMarketClosed(slot->Symbol)));
            // A known day range only widens: a high of 1.1050 becomes 1.1060 on a bid of 1.1060.
            // An unknown level stays zero, so the header goes on using the candles rather than
            // taking one tick for the whole day.
            if (slot->DayHigh > 0 && slot->DayHigh < t.Bid)
                slot->DayHigh = t.Bid;
            if (slot->DayLow > 0 && slot->DayLow > t.Bid)
                slot->DayLow = t.Bid;
        }
        if (slot->Cell) {
            slot->Cell->SetPriceText(TickPipeline::Fmt(t.Bid, slot->Digits));
            slot->Cell->SetPriceLive(!_s.Staleness.Stale);
        }
        if (slot == active)
            RefreshChartHeader();
        if (slot->Ov)
            _overlays->PushPositionOverlay(slot);
    }
}

// ---- terms

QList<ChartFeed::SlotDigits> ChartFeed::LoadedSlotDigits() const {
    // Records the digits before the symbol terms change, keyed by slot index, for AfterTermsChange
    // to compare. Slots without candles are left out, as they have nothing drawn with the old
    // digits.
    QList<SlotDigits> out;
    for (ChartSlot* slot : AllSlots())
        if (slot->Series)
            out.append({slot->Index, slot->Digits});
    return out;
}

void ChartFeed::AfterTermsChange(const QList<SlotDigits>& before) {
    for (ChartSlot* slot : AllSlots()) {
        const auto was = std::find_if(before.cbegin(), before.cend(), [slot](const SlotDigits& d) { return d.Slot == slot->Index; });
        const auto info = _s.Symbols.constFind(slot->Symbol.toUpper());
        // Changed digits, for instance from 2 to 3, call for a reload, as the chart got its digits
        // together with its series. The symbol stays the same, so the old candles remain visible
        // meanwhile. In all other cases new overlays are enough.
        if (was != before.cend() && info != _s.Symbols.cend() && info->Digits != was->Digits) {
            QCoro::connect(SelectSlotAsync(slot, slot->Symbol, slot->Tf), this, [] {});
        } else {
            _overlays->PushPositionOverlay(slot);
            _overlays->PushPendingOverlay(slot);
        }
    }
    // The reloads above have already run up to their first wait, so the active slot holds its new
    // digits when they are copied to the window here.
    OnActiveChanged();
}

}  // namespace ondel::app
