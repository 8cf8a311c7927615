/*
 * Keeps the candles of one symbol and timeframe in two parallel lists, values and start times,
 * which must change together and stay in ascending order. Load fills them, PrependOlder extends
 * them to the left, and ApplyTick patches or adds the newest candle. Reconcile then corrects the
 * recent tail from server rows. Server rows pass through Normalize first, and GridOffsetMs, taken
 * from the newest loaded candle, ties ticks and server rows to the same bucket grid.
 */
#include "shared/charting/CandleSeries.h"

#include "shared/charting/Timeframe.h"
#include "shared/trading/schedule/MarketSchedule.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace ondel::charting {

using api::CandleRow;

namespace {
constexpr qint64 DayMs = 86'400'000;

bool IsFlat(const CandleRow& r) { return r.Open == r.High && r.High == r.Low && r.Low == r.Close; }

void SortByStart(CandleSeries::Rows& rows) {
    std::sort(rows.begin(), rows.end(),
              [](const CandleRow& a, const CandleRow& b) { return a.BucketStartMs < b.BucketStartMs; });
}
}  // namespace

// The bucket length is read from the member, since the parameter has been moved from; _tf must
// therefore be declared before _bucketMs.
CandleSeries::CandleSeries(QString symbol, QString tf)
    : _symbol(std::move(symbol)), _tf(std::move(tf)), _bucketMs(Timeframe::BucketMs(_tf)) {}

bool CandleSeries::IsFxWeekend(qint64 unixMs) {
    return trading::MarketSchedule::IsDefaultFxSessionClosed(QDateTime::fromMSecsSinceEpoch(unixMs, Qt::UTC));
}

// Share of the bucket that lies outside the weekly FX closures, from 0 to 1: a daily bucket with
// twelve closed hours gives 0.5. Without a bucket length just the start moment is tested.
double CandleSeries::TradingFraction(qint64 startMs, qint64 bucketMs) {
    if (bucketMs <= 0)
        return IsFxWeekend(startMs) ? 0 : 1;
    const qint64 end = startMs + bucketMs;
    // Starting from a Friday at least three days back catches a closure that began before the
    // bucket. A closure that ended earlier has a negative overlap and adds nothing.
    QDate friday = QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC).date().addDays(-3);
    while (friday.dayOfWeek() != Qt::Friday)
        friday = friday.addDays(-1);
    qint64 closed = 0;
    for (;;) {
        const auto [from, to] = trading::MarketSchedule::WeeklyClosure(friday);
        const qint64 cs = from.toMSecsSinceEpoch();
        const qint64 ce = to.toMSecsSinceEpoch();
        if (cs >= end)
            break;
        const qint64 overlap = std::min(ce, end) - std::max(cs, startMs);
        if (overlap > 0)
            closed += overlap;
        friday = friday.addDays(7);
    }
    return 1.0 - double(closed) / double(bucketMs);
}

// Estimates the closed share by asking closedAt once a minute: an hour has 60 samples, and 45
// closed ones give 0.75. Buckets shorter than a minute are sampled once, at their start. Without a
// callback the result is 0.
double CandleSeries::ClosedFraction(qint64 startMs, qint64 bucketMs, const ClosedAtFn& closedAt) {
    if (bucketMs < 1)
        return closedAt && closedAt(startMs) ? 1 : 0;
    const qint64 step = std::min<qint64>(bucketMs, 60'000);
    int samples = 0, closed = 0;
    for (qint64 t = startMs; t < startMs + bucketMs; t += step) {
        ++samples;
        if (closedAt && closedAt(t))
            ++closed;
    }
    return samples == 0 ? 0 : double(closed) / samples;
}

CandleSeries::Rows CandleSeries::WithoutDeadCandles(const Rows& rows, bool skipFxWeekend, qint64 bucketMs,
                                                    const ClosedAtFn& closedAt) {
    // Sorted here because the later steps of Normalize compare neighbours and take the last row as
    // the newest.
    Rows sorted = rows;
    SortByStart(sorted);
    const bool intraday = bucketMs < DayMs;
    // The symbol's own schedule is used for intraday buckets of symbols that pause at weekends;
    // the other cases fall through to the plain rules below.
    const bool useSchedule = closedAt && skipFxWeekend && bucketMs > 0 && intraday;
    Rows out;
    out.reserve(sorted.size());
    for (const CandleRow& r : sorted) {
        const bool flat = IsFlat(r);
        if (useSchedule) {
            if (TradingFraction(r.BucketStartMs, bucketMs) < MinTradingFraction)
                continue;
            // Just flat candles are judged by the symbol's schedule: one with price movement is
            // kept even if the schedule calls the time closed.
            if (flat && 1.0 - ClosedFraction(r.BucketStartMs, bucketMs, closedAt) < MinTradingFraction)
                continue;
            out.append(r);
            continue;
        }
        if (skipFxWeekend && TradingFraction(r.BucketStartMs, bucketMs) < MinTradingFraction)
            continue;
        // Without a schedule, a flat candle of a day or longer is dropped, and a flat intraday one
        // stays unless it starts in the FX weekend.
        if (!flat || (intraday && !IsFxWeekend(r.BucketStartMs)))
            out.append(r);
    }
    return out;
}

// Removes rows that overlap the grid of the newest row. With four-hour buckets at 01:00, 05:00 and
// so on, a row at 04:00 is dropped, while one at 20:00 the evening before ends before the first
// grid row and stays. Expects ascending rows.
CandleSeries::Rows CandleSeries::WithoutOverlapping(const Rows& rows, qint64 bucketMs) {
    if (rows.isEmpty() || bucketMs <= 0)
        return rows;
    const qint64 phase = Timeframe::Mod(rows.last().BucketStartMs, bucketMs);
    QList<qint64> onGrid;
    for (const CandleRow& r : rows)
        if (Timeframe::Mod(r.BucketStartMs, bucketMs) == phase)
            onGrid.append(r.BucketStartMs);
    Rows out;
    qsizetype cursor = 0;
    for (const CandleRow& r : rows) {
        const qint64 m = r.BucketStartMs;
        if (Timeframe::Mod(m, bucketMs) == phase) {
            if (out.isEmpty() || out.last().BucketStartMs != m)
                out.append(r);
            continue;
        }
        // The rows ascend, so the cursor moves forward only and the whole pass stays linear.
        while (cursor < onGrid.size() && onGrid[cursor] <= m - bucketMs)
            ++cursor;
        if (cursor < onGrid.size() && onGrid[cursor] < m + bucketMs)
            continue;
        out.append(r);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CandleRow& a, const CandleRow& b) { return a.BucketStartMs < b.BucketStartMs; });
    return out;
}

// Joins rows that start less than half a bucket after the last kept one. For weekly bars that is
// three and a half days: Sunday 21:00 and Monday 00:00 become one bar, the next week stays
// separate. The first row gives start and open, the last gives the close, and volumes add up.
CandleSeries::Rows CandleSeries::MergeSamePeriod(const Rows& rows, qint64 bucketMs) {
    Rows out;
    for (const CandleRow& r : rows) {
        if (!out.isEmpty() && r.BucketStartMs - out.last().BucketStartMs < bucketMs / 2) {
            CandleRow& k = out.last();
            k.High = std::max(k.High, r.High);
            k.Low = std::min(k.Low, r.Low);
            k.Close = r.Close;
            k.UpdatedAtMs = std::max(k.UpdatedAtMs, r.UpdatedAtMs);
            k.Volume += r.Volume;
            continue;
        }
        out.append(r);
    }
    return out;
}

// Dead candles go first, so that a dead newest row can't decide which grid WithoutOverlapping
// keeps. Weekly rows are merged instead, because their start hours may differ.
CandleSeries::Rows CandleSeries::Normalize(const Rows& rows) const {
    Rows clean = WithoutDeadCandles(rows, !TradesWeekends, _bucketMs, ClosedAt);
    return _tf == u"W1" ? MergeSamePeriod(clean, _bucketMs) : WithoutOverlapping(clean, _bucketMs);
}

// ClosedAt and TradesWeekends must be set before Normalize, which reads both. A symbol that trades
// weekends drops its schedule callback. Tick time, roll count and pending phase are reset, so
// nothing from the previous content affects the next reconcile.
void CandleSeries::Load(const Rows& rows, bool tradesWeekends, ClosedAtFn closedAt) {
    ClosedAt = tradesWeekends ? ClosedAtFn() : std::move(closedAt);
    _candles->clear();
    _starts->clear();
    TradesWeekends = tradesWeekends;
    LastTickMs = 0;
    LastRollBuckets = 0;
    _offPhase.reset();
    const Rows clean = Normalize(rows);
    _candles->reserve(clean.size());
    _starts->reserve(clean.size());
    for (const CandleRow& r : clean) {
        _candles->append(ToCandle(r));
        _starts->append(r.BucketStartMs);
    }
    GridOffsetMs = _starts->isEmpty() ? 0 : Timeframe::GridOffset(LastBucketStartMs(), _tf);
}

// Returns how many candles were put in front; 0 also when the series is empty, as there is then no
// first candle to be older than.
int CandleSeries::PrependOlder(const Rows& rows) {
    if (_starts->isEmpty())
        return 0;
    const qint64 first = _starts->first();
    Rows older;
    // Newer rows are removed before Normalize, which would otherwise take its grid from them.
    for (const CandleRow& r : rows)
        if (r.BucketStartMs < first)
            older.append(r);
    Rows clean;
    for (const CandleRow& r : Normalize(older))
        if (r.BucketStartMs < first)
            clean.append(r);
    if (clean.isEmpty())
        return 0;
    QList<Candle> candles;
    QList<qint64> starts;
    candles.reserve(clean.size() + _candles->size());
    starts.reserve(clean.size() + _starts->size());
    for (const CandleRow& r : clean) {
        candles.append(ToCandle(r));
        starts.append(r.BucketStartMs);
    }
    // Filled in place: the chart model holds these very lists.
    candles.append(*_candles);
    starts.append(*_starts);
    _candles->swap(candles);
    _starts->swap(starts);
    return int(clean.size());
}

// Rounds down to the grid: with four-hour buckets and an offset of one hour, 06:30 belongs to
// 05:00.
qint64 CandleSeries::BucketStartOf(qint64 unixMs) const {
    return unixMs - Timeframe::Mod(unixMs - GridOffsetMs, _bucketMs);
}

CandleSeries::TickEffect CandleSeries::ApplyTick(double bid, qint64 tickAtMs, const api::PriceTickEvent* tick) {
    // Written as a negation so that NaN is refused along with zero and negative prices.
    if (!(bid > 0))
        return TickEffect::Ignored;
    const qint64 bucket = BucketStartOf(tickAtMs);
    TickEffect effect;
    if (_starts->isEmpty()) {
        _candles->append(Candle(bid, bid, bid, bid, 1));
        _starts->append(bucket);
        LastRollBuckets = 0;
        effect = TickEffect::RolledNew;
    } else if (bucket < LastBucketStartMs()) {
        // A late tick for a finished candle changes nothing, not even LastTickMs.
        return TickEffect::Ignored;
    } else if (bucket == LastBucketStartMs()) {
        Candle& k = _candles->last();
        k.H = std::max(k.H, bid);
        k.L = std::min(k.L, bid);
        k.C = bid;
        k.V += 1;
        effect = TickEffect::PatchedLast;
    } else {
        // Counts the buckets moved: from 10:00 to 10:05 on one-minute bars gives 5. The four
        // between get no candles here; Reconcile can insert them from server rows.
        const qint64 jumped = (bucket - LastBucketStartMs()) / std::max<qint64>(_bucketMs, 1);
        LastRollBuckets = int(std::min<qint64>(jumped, std::numeric_limits<int>::max()));
        _candles->append(Candle(bid, bid, bid, bid, 1));
        _starts->append(bucket);
        effect = TickEffect::RolledNew;
    }
    // Ticks may arrive out of order within a bucket; the latest time must not move back, since
    // Reconcile compares it with the server's update time.
    LastTickMs = std::max(LastTickMs, tickAtMs);
    if (tick) {
        // The tick may carry the server's bar for this bucket. Its open replaces the local one,
        // which is merely the first price seen here. High, low and volume can only grow, and the
        // close stays the bid.
        if (const auto bar = tick->BarFor(_tf, LastBucketStartMs())) {
            Candle& k = _candles->last();
            k.O = bar->O;
            k.H = std::max(k.H, bar->H);
            k.L = std::min(k.L, bar->L);
            k.V = std::max(k.V, double(bar->V));
        }
    }
    return effect;
}

// Searches the newest ReconcileTail candles, so -1 means absent from that tail, not from the whole
// series.
int CandleSeries::IndexOfBucket(qint64 bucketStartMs) const {
    const qsizetype n = _starts->size();
    for (qsizetype i = n - 1; i >= 0 && i >= n - ReconcileTail; --i)
        if (_starts->at(i) == bucketStartMs)
            return int(i);
    return -1;
}

// Works in a fixed order: follow a moved grid, select usable rows, then patch and insert up to the
// last candle, and append newer ones at the end. Candles before the tail window are left alone.
CandleSeries::ReconcileEffect CandleSeries::Reconcile(const Rows& rows) {
    if (rows.isEmpty() || _starts->isEmpty())
        return ReconcileEffect::None;
    const qint64 lastStart = LastBucketStartMs();
    const qint64 windowStart = _starts->at(std::max<qsizetype>(0, _starts->size() - ReconcileTail));
    const Rows clean = Normalize(rows);
    if (const auto effect = Rephase(clean, windowStart))
        return *effect;
    Rows kept;
    qint64 newest = -1;
    for (const CandleRow& r : clean) {
        // A row off the grid would sit between two buckets, and one before the window could not be
        // matched by IndexOfBucket.
        if (Timeframe::Mod(r.BucketStartMs, _bucketMs) != GridOffsetMs || r.BucketStartMs < windowStart)
            continue;
        kept.append(r);
        newest = std::max(newest, r.BucketStartMs);
    }
    if (kept.isEmpty())
        return ReconcileEffect::None;
    // Returned before any candle is touched, so the caller can fetch again and start from the same
    // state.
    if (newest < lastStart)
        return ReconcileEffect::ServerBehind;

    bool patched = false, inserted = false, appended = false;
    for (const CandleRow& r : kept) {
        const qint64 l = r.BucketStartMs;
        if (l > lastStart)
            continue;
        const int idx = IndexOfBucket(l);
        if (idx < 0) {
            // The last candle is found by IndexOfBucket, so a missing row belongs before it. With
            // candles at 10:00 and 10:03, a row for 10:01 goes to index 1 in both lists.
            qsizetype o = _starts->size() - 1;
            while (o > 0 && _starts->at(o - 1) > l)
                --o;
            if (_starts->at(o) != l) {
                _candles->insert(o, ToCandle(r));
                _starts->insert(o, l);
                inserted = true;
            }
            continue;
        }
        Candle& k = (*_candles)[idx];
        Candle candidate;
        // The candle is still forming on both sides, and either may have seen prices the other has
        // not: the extremes are combined and the larger volume wins. Once the server has a newer
        // row, this candle takes the server's values below.
        if (l == lastStart && newest == lastStart) {
            double high = std::max(r.High, k.H);
            double low = std::min(r.Low, k.L);
            const double volume = std::max(double(r.Volume), k.V);
            // The later source gives the close: a tick at 12:00:05 beats a row updated at
            // 12:00:03. A row without an update time loses to any tick, and without ticks the
            // server's close is used.
            const bool useLocalClose = LastTickMs > 0 && (r.UpdatedAtMs <= 0 || LastTickMs > r.UpdatedAtMs);
            const double close = useLocalClose ? k.C : r.Close;
            if (useLocalClose) {
                high = std::max(high, close);
                low = std::min(low, close);
            }
            candidate = Candle(r.Open, high, low, close, volume);
        } else {
            // A finished candle takes the server's prices; a zero volume keeps the local count.
            candidate = Candle(r.Open, r.High, r.Low, r.Close, r.Volume > 0 ? double(r.Volume) : k.V);
        }
        // Only a real difference counts, so an identical answer ends as None.
        if (!(candidate == k)) {
            k = candidate;
            patched = true;
        }
    }
    for (const CandleRow& r : kept) {
        // Compared with the current last start, which advances with each append, so a repeated
        // start is not added twice.
        if (r.BucketStartMs > LastBucketStartMs()) {
            _candles->append(ToCandle(r));
            _starts->append(r.BucketStartMs);
            appended = true;
        }
    }
    // One effect is reported even if several happened: appending outranks patching, and patching
    // outranks inserting.
    if (appended)
        return ReconcileEffect::Appended;
    if (patched)
        return ReconcileEffect::Patched;
    if (inserted)
        return ReconcileEffect::Inserted;
    return ReconcileEffect::None;
}

// A daylight-saving change moves the server's daily and four-hour buckets by an hour while the series runs: once its
// newest rows sit on another phase (two of them, or the same phase in two answers running), the series follows
// the server's grid instead of dropping its candles. The candles that overlap the new grid give way to the rows.
std::optional<CandleSeries::ReconcileEffect> CandleSeries::Rephase(const Rows& clean, qint64 windowStart) {
    // Weekly bars start at differing hours by nature; they are merged, not re-phased.
    if (clean.isEmpty() || _tf == u"W1")
        return std::nullopt;
    const qint64 phase = Timeframe::Mod(clean.last().BucketStartMs, _bucketMs);
    // A newest row on the known grid, or a full bucket or more behind the last candle, is no sign
    // of a moved grid and clears the remembered phase.
    if (phase == GridOffsetMs || clean.last().BucketStartMs <= LastBucketStartMs() - _bucketMs) {
        _offPhase.reset();
        return std::nullopt;
    }
    Rows moved;
    for (const CandleRow& r : clean)
        if (Timeframe::Mod(r.BucketStartMs, _bucketMs) == phase && r.BucketStartMs >= windowStart - _bucketMs)
            moved.append(r);
    const bool seenBefore = _offPhase == phase;
    // Stored before the test so that the next answer can confirm it. Until then Reconcile
    // continues and skips the rows off the grid.
    _offPhase = phase;
    if (moved.size() < 2 && !seenBefore)
        return std::nullopt;
    _offPhase.reset();
    // Removes candles that would overlap the first moved row or follow it. With candles at 00:00,
    // 04:00 and 08:00 and rows at 05:00 and 09:00, the limit is 01:00: the last two go and 00:00
    // stays.
    const qint64 from = moved.first().BucketStartMs - _bucketMs;
    while (!_starts->isEmpty() && _starts->last() > from) {
        _starts->removeLast();
        _candles->removeLast();
    }
    for (const CandleRow& r : moved) {
        _candles->append(ToCandle(r));
        _starts->append(r.BucketStartMs);
    }
    // Set together with the new candles, so that the next tick is assigned to a bucket on the same
    // grid.
    GridOffsetMs = phase;
    return ReconcileEffect::Appended;
}

}  // namespace ondel::charting
