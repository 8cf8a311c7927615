#pragma once

#include "shared/api/PriceTickEvent.h"
#include "shared/api/records/CandleRow.h"
#include "shared/charting/Candle.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ondel::charting {

// The candles of one symbol on one timeframe: loaded from a server page, grown by live bid ticks, extended
// backwards by older pages and reconciled with fresh answers. Every page is normalised first: dead candles
// of closed market time go, candles off the series' bucket grid are dropped or merged.
// The two lists are shared with the chart model that shows the series, so a tick is visible there at once.
class CandleSeries {
public:
    enum class TickEffect { Ignored = 0, PatchedLast = 1, RolledNew = 2 };
    enum class ReconcileEffect { None = 0, Patched = 1, Appended = 2, Inserted = 3, ServerBehind = 4 };

    using Rows = QList<api::CandleRow>;
    using ClosedAtFn = std::function<bool(qint64)>;
    using CandleList = std::shared_ptr<QList<Candle>>;
    using StartList = std::shared_ptr<QList<qint64>>;

    static constexpr double MinTradingFraction = 0.25;
    static constexpr int ReconcileTail = 8;

    // Throws for a timeframe outside the table.
    CandleSeries(QString symbol, QString tf);
    // A copy would share the candle lists with its source; a series moves instead.
    CandleSeries(const CandleSeries&) = delete;
    CandleSeries& operator=(const CandleSeries&) = delete;
    CandleSeries(CandleSeries&&) = default;
    CandleSeries& operator=(CandleSeries&&) = default;

    const QString& Symbol() const { return _symbol; }
    const QString& Tf() const { return _tf; }
    qint64 BucketMs() const { return _bucketMs; }
    const QList<Candle>& Candles() const { return *_candles; }
    const QList<qint64>& BucketStarts() const { return *_starts; }
    const CandleList& SharedCandles() const { return _candles; }
    const StartList& SharedBucketStarts() const { return _starts; }

    qint64 GridOffsetMs = 0;
    qint64 LastTickMs = 0;
    bool TradesWeekends = true;
    ClosedAtFn ClosedAt;
    int LastRollBuckets = 0;

    qint64 LastBucketStartMs() const { return _starts->isEmpty() ? -1 : _starts->last(); }
    double LastClose() const { return _candles->isEmpty() ? 0 : _candles->last().C; }

    void Load(const Rows& rows, bool tradesWeekends = true, ClosedAtFn closedAt = {});
    int PrependOlder(const Rows& rows);
    Rows Normalize(const Rows& rows) const;
    qint64 BucketStartOf(qint64 unixMs) const;
    TickEffect ApplyTick(double bid, qint64 tickAtMs, const api::PriceTickEvent* tick = nullptr);
    ReconcileEffect Reconcile(const Rows& rows);
    int IndexOfBucket(qint64 bucketStartMs) const;

    static Rows WithoutDeadCandles(const Rows& rows, bool skipFxWeekend = false, qint64 bucketMs = 0,
                                   const ClosedAtFn& closedAt = {});
    static Rows WithoutOverlapping(const Rows& rows, qint64 bucketMs);
    static Rows MergeSamePeriod(const Rows& rows, qint64 bucketMs);
    static double TradingFraction(qint64 startMs, qint64 bucketMs);
    static double ClosedFraction(qint64 startMs, qint64 bucketMs, const ClosedAtFn& closedAt);
    static bool IsFxWeekend(qint64 unixMs);

    static Candle ToCandle(const api::CandleRow& r) { return {r.Open, r.High, r.Low, r.Close, double(r.Volume)}; }

private:
    std::optional<ReconcileEffect> Rephase(const Rows& clean, qint64 windowStart);

    QString _symbol;
    QString _tf;
    qint64 _bucketMs;
    CandleList _candles = std::make_shared<QList<Candle>>();
    StartList _starts = std::make_shared<QList<qint64>>();
    std::optional<qint64> _offPhase;  // the other phase the previous answer's newest row sat on
};

}  // namespace ondel::charting
