/*
 * Checks the candle series itself: which rows are filtered out before display, how loaded, older
 * and live data change the lists, and how the bucket grid follows the server. The filters are
 * called as plain functions on row lists, while the stateful tests send rows and ticks to one
 * series and follow its last bucket, last tick time and grid offset from step to step. Two smaller
 * tests cover the gate that decides whether a price event may touch a candle, and the pixel
 * snapping of candle bodies. Times are UTC milliseconds.
 */
#include "ChartTestSupport.h"
#include "shared/charting/CandleGeometry.h"
#include "shared/charting/CandleSeries.h"
#include "shared/charting/LiveCandleGate.h"

#include <gtest/gtest.h>

using namespace ondel::charting;
using namespace ondel::charting::test;
using ondel::api::CandleRow;

namespace {
constexpr qint64 Min = 60'000;
constexpr qint64 Hour = 3'600'000;

QList<qint64> Starts(const CandleSeries::Rows& rows) {
    QList<qint64> s;
    for (const auto& r : rows)
        s << r.BucketStartMs;
    return s;
}
}  // namespace

TEST(CandleSeries, DeadCandlesAcrossWeekendsAndDst) {
    // The closure is fixed in New York time, so its UTC hour moves with daylight saving. A
    // constant UTC hour would cut off an open hour in winter or keep a closed one in summer.
    const qint64 summerFriClose = Utc(2024, 7, 5, 21);   // New York 17:00 in summer time
    const qint64 winterFriClose = Utc(2024, 1, 5, 22);   // and in winter time
    struct Case {
        const char* name;
        CandleRow row;
        // When true, rows that fall into the weekend closure are dropped even if their prices
        // moved; when false, a moving Saturday candle stays.
        bool skipWeekend;
        qint64 bucketMs;
        bool kept;
    };
    // A bucket across the closure is judged by its open share. An H4 row from 20:00 with the
    // closure at 21:00 has 1 of 4 hours open, exactly a quarter, and stays; one minute later it
    // has 59 of 240 minutes and goes.
    const Case cases[] = {
        {"flat M1 on Saturday, weekend symbol", Row(Utc(2024, 7, 6, 12), 1, 1, 1, 1), false, Min, false},
        {"flat M1 on Wednesday", Row(Utc(2024, 7, 3, 12), 1, 1, 1, 1), false, Min, true},
        {"flat D1 on Wednesday", Row(Utc(2024, 7, 3), 1, 1, 1, 1), false, 86'400'000, false},
        {"moving M1 on Saturday, weekend symbol", Bar(Utc(2024, 7, 6, 12)), false, Min, true},
        {"H1 at the summer closure hour", Bar(summerFriClose), true, Hour, false},
        {"H1 the hour before, summer", Bar(summerFriClose - Hour), true, Hour, true},
        {"H1 at the winter closure hour", Bar(winterFriClose), true, Hour, false},
        {"H1 at 21:00 UTC in winter is open", Bar(winterFriClose - Hour), true, Hour, true},
        {"H4 with exactly a quarter open", Bar(summerFriClose - Hour), true, 4 * Hour, true},
        {"H4 with less than a quarter open", Bar(summerFriClose - Hour + Min), true, 4 * Hour, false},
        {"H1 at the Sunday reopen", Bar(Utc(2024, 7, 7, 21)), true, Hour, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One row goes in, so the size of the result says directly whether it was kept.
        EXPECT_EQ(CandleSeries::WithoutDeadCandles({c.row}, c.skipWeekend, c.bucketMs).size(), c.kept ? 1 : 0);
    }
}

TEST(CandleSeries, ScheduleDropsFlatCandlesOfClosedTime) {
    const qint64 wed = Utc(2024, 7, 3, 10);
    // The end is exclusive, so the closed span is exactly 50 minutes.
    const auto closed = [wed](qint64 t) { return t >= wed && t < wed + 50 * Min; };   // 50 of 60 minutes closed
    // Mostly closed time alone does not remove a candle. The flat row goes, while the moving row
    // of the same hour stays, because prices that moved show that there was trading.
    EXPECT_TRUE(CandleSeries::WithoutDeadCandles({Row(wed, 1, 1, 1, 1)}, true, Hour, closed).isEmpty());
    EXPECT_EQ(CandleSeries::WithoutDeadCandles({Bar(wed)}, true, Hour, closed).size(), 1);
    EXPECT_DOUBLE_EQ(CandleSeries::ClosedFraction(wed, Hour, closed), 50.0 / 60.0);
}

TEST(CandleSeries, OffGridCandlesAreDroppedOnlyWhereAnOnGridBucketOverlaps) {
    const qint64 t10 = Utc(2024, 7, 3, 10);
    const qint64 m5 = 5 * Min;
    struct Case { const char* name; QList<qint64> in; QList<qint64> out; };
    // The lone row starts at 09:32 and ends at 09:37, well before the 10:00 bucket, so nothing on
    // the grid overlaps it and it is kept. The 10:02 row lies inside 10:00 to 10:05 and goes.
    const Case cases[] = {
        {"10:02 between 10:00 and 10:05", {t10, t10 + 2 * Min, t10 + m5}, {t10, t10 + m5}},
        {"lone off-grid row stays", {t10 - 30 * Min + 2 * Min, t10, t10 + m5}, {t10 - 28 * Min, t10, t10 + m5}},
        {"repeated start: first wins", {t10, t10, t10 + m5}, {t10, t10 + m5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CandleSeries::Rows rows;
        for (qint64 s : c.in)
            rows << Bar(s, 1.0 + double(rows.size()));
        EXPECT_EQ(Starts(CandleSeries::WithoutOverlapping(rows, m5)), c.out);
    }
    // The starts alone cannot tell which duplicate survived, so the two rows carry different
    // opens.
    CandleSeries::Rows dup{Bar(t10, 1.0), Bar(t10, 2.0), Bar(t10 + m5)};
    EXPECT_EQ(CandleSeries::WithoutOverlapping(dup, m5).first().Open, 1.0);
}

TEST(CandleSeries, WeeklyRowsOfOnePeriodMerge) {
    const qint64 sun22 = Utc(2024, 3, 10, 22);
    CandleSeries s("EURUSD", "W1");
    // The last two rows start two hours apart within one week and must become one candle: open
    // 1.05 from the first, high 1.3 and low 0.95 as the extremes of both, close 1.15 from the
    // second, and volume 7 + 3 = 10.
    s.Load({Row(sun22 - 604'800'000, 1.0, 1.1, 0.9, 1.05, 5), Row(sun22, 1.05, 1.2, 1.0, 1.1, 7, 100),
            Row(sun22 + 2 * Hour, 1.1, 1.3, 0.95, 1.15, 3, 50)});
    ASSERT_EQ(s.Candles().size(), 2);
    EXPECT_EQ(s.Candles().last(), Candle(1.05, 1.3, 0.95, 1.15, 10));
    // The merged candle keeps the earlier start, which also sets the grid offset. With the later
    // start the grid would be two hours off.
    EXPECT_EQ(s.LastBucketStartMs(), sun22);
    EXPECT_EQ(s.GridOffsetMs, sun22 % 604'800'000);
    // A tick on the following Monday belongs to that candle.
    EXPECT_EQ(s.ApplyTick(1.16, Utc(2024, 3, 11, 8)), CandleSeries::TickEffect::PatchedLast);
    EXPECT_EQ(s.Candles().size(), 2);
    EXPECT_EQ(s.LastClose(), 1.16);
}

TEST(CandleSeries, TicksPatchRollAndIgnore) {
    const qint64 t0 = Utc(2024, 7, 3, 10);
    CandleSeries s("EURUSD", "M1");
    // The first tick on an empty series opens a candle. There is no earlier bucket to count from,
    // hence a roll distance of 0.
    EXPECT_EQ(s.ApplyTick(1.1, t0 + 5000), CandleSeries::TickEffect::RolledNew);
    EXPECT_EQ(s.LastRollBuckets, 0);
    EXPECT_EQ(s.ApplyTick(0, t0 + 6000), CandleSeries::TickEffect::Ignored);
    EXPECT_EQ(s.ApplyTick(1.2, t0 + 7000), CandleSeries::TickEffect::PatchedLast);
    EXPECT_EQ(s.ApplyTick(1.0, t0 + 8000), CandleSeries::TickEffect::PatchedLast);
    // Volume counts accepted ticks: three, since the tick with price 0 was ignored.
    EXPECT_EQ(s.Candles().last(), Candle(1.1, 1.2, 1.0, 1.0, 3));
    // One millisecond into the bucket two minutes on, so the distance is 2 although just one
    // candle is added.
    EXPECT_EQ(s.ApplyTick(1.05, t0 + 2 * Min + 1), CandleSeries::TickEffect::RolledNew);
    EXPECT_EQ(s.LastRollBuckets, 2);
    EXPECT_EQ(s.Candles().size(), 2);   // the skipped bucket is not filled
    EXPECT_EQ(s.LastTickMs, t0 + 2 * Min + 1);
    // This time belongs to a bucket before the last one. Such a tick changes no candle and must
    // not move the last tick time backwards.
    EXPECT_EQ(s.ApplyTick(1.07, t0 + 30'000), CandleSeries::TickEffect::Ignored);
    EXPECT_EQ(s.LastTickMs, t0 + 2 * Min + 1);

    // The streamed bar of the live bucket corrects open, low and volume; the close stays the bid.
    ondel::api::PriceTickEvent tick;
    tick.Bid = 1.06;
    // The bar carries open, high, low and volume but no close. Its high of 1.055 is below the bid
    // of 1.06, so the candle's high remains 1.06; its volume of 40 replaces the tick count instead
    // of being added.
    tick.Bars = QList<ondel::api::BrokerBar>{{"M1", t0 + 2 * Min, 1.04, 1.055, 1.01, 40}};
    EXPECT_EQ(s.ApplyTick(1.06, t0 + 2 * Min + 500, &tick), CandleSeries::TickEffect::PatchedLast);
    EXPECT_EQ(s.Candles().last(), Candle(1.04, 1.06, 1.01, 1.06, 40));
}

TEST(CandleSeries, LoadAndPrependOlder) {
    const qint64 t0 = Utc(2024, 7, 3, 10);
    CandleSeries s("EURUSD", "M1");
    // Older rows need a first candle to go in front of. An empty series takes none, so Load has to
    // come first.
    EXPECT_EQ(s.PrependOlder({Bar(t0)}), 0);
    s.Load({Bar(t0 + 2 * Min), Bar(t0 + 3 * Min)});
    EXPECT_EQ(s.LastTickMs, 0);
    // Neither row is older than the first candle, so nothing is added.
    EXPECT_EQ(s.PrependOlder({Bar(t0 + 3 * Min), Bar(t0 + 4 * Min)}), 0);
    // Taken before the prepend on purpose: the list must grow in place, since a holder of this
    // pointer would otherwise keep showing the old candles.
    const auto shared = s.SharedCandles();
    // The rows arrive out of order and one repeats the first candle. They are sorted, the repeat
    // is skipped, and the return value counts the two that were added.
    EXPECT_EQ(s.PrependOlder({Bar(t0 + Min, 1.2), Bar(t0, 1.3), Bar(t0 + 2 * Min)}), 2);
    EXPECT_EQ(s.BucketStarts(), QList<qint64>({t0, t0 + Min, t0 + 2 * Min, t0 + 3 * Min}));
    EXPECT_EQ(shared->size(), 4);   // the same list object the chart model holds
    EXPECT_EQ(s.Candles().first().C, 1.3);
}

TEST(CandleSeries, LiveGateLetsOnlyRealQuotesThrough) {
    ondel::api::PriceTickEvent t;
    t.Bid = 1.1;
    t.ReceivedAtMs = 500;
    // The receive time is used as long as the event has no tick time of its own; once TickMs is
    // set, it takes precedence.
    EXPECT_EQ(LiveCandleGate::CandleTime(t, false, true), 500);
    t.TickMs = 400;
    EXPECT_EQ(LiveCandleGate::CandleTime(t, false, true), 400);
    // The result is empty, not a time of 0, when the event may not touch a candle. Either flag, a
    // heartbeat or a bid of 0 is enough for that, so each is changed on its own.
    EXPECT_FALSE(LiveCandleGate::CandleTime(t, true, true));
    EXPECT_FALSE(LiveCandleGate::CandleTime(t, false, false));
    t.IsHeartbeat = true;
    EXPECT_FALSE(LiveCandleGate::CandleTime(t, false, true));
    t.IsHeartbeat = false;
    t.Bid = 0;
    EXPECT_FALSE(LiveCandleGate::CandleTime(t, false, true));
}

TEST(CandleGeometry, SnapsBodiesToOddDevicePixels) {
    using Box = CandleGeometry::Box;
    // A width of 4 becomes 3 pixels, because an odd width leaves the same number of pixels on both
    // sides of the one-pixel wick. The border box is inset by half a pixel, so that a one-pixel
    // stroke covers whole pixels.
    const auto r = CandleGeometry::Snap(10.4f, 5, 40, 12.2f, 30.6f, 4, 1);
    EXPECT_EQ(r.Body, (Box{9, 12, 12, 31}));   // 3 px wide, wick column 10 in the middle
    EXPECT_EQ(r.Wick, (Box{10, 5, 11, 40}));
    EXPECT_EQ(r.Border, (Box{9.5f, 12.5f, 11.5f, 30.5f}));
    EXPECT_TRUE(r.HasBorder);
    EXPECT_EQ(CandleGeometry::Snap(10.4f, 5, 40, 12.2f, 30.6f, 4, 0), r);   // scale 0 counts as 1

    // At scale 2 one device pixel is 0.5 units. A body with equal open and close would have no
    // height and vanish, so it gets one device pixel; the width of 1 unit is two device pixels and
    // shrinks to one.
    const auto flat = CandleGeometry::Snap(10, 20, 20, 20, 20, 1, 2);
    EXPECT_EQ(flat.Body.H(), 0.5f);   // at least one device pixel high
    EXPECT_EQ(flat.Body.W(), 0.5f);
    EXPECT_FALSE(flat.HasBorder);
    EXPECT_FALSE(CandleGeometry::Snap(10, 20, 22, 20, 22, 5, 1).HasBorder);   // 2 px high
}

TEST(CandleSeries, ADaylightSavingShiftOfTheServersBucketsRephasesTheLiveSeries) {
    // Four-hour buckets at 02:00 UTC + 4n before the change; the server starts them an hour earlier after it.
    CandleSeries::Rows before;
    // Eleven candles, the last covering 18:00 to 22:00.
    for (qint64 t = Utc(2024, 3, 7, 2); t <= Utc(2024, 3, 8, 18); t += 4 * Hour)
        before << Bar(t);
    const CandleSeries::Rows after = {Bar(Utc(2024, 3, 8, 21), 1.2), Bar(Utc(2024, 3, 9, 1), 1.3)};

    CandleSeries series("EURUSD", "H4");
    series.Load(before);
    // The offset is the bucket start modulo the bucket length: 02:00 within four hours gives two
    // hours, and 21:00 or 01:00 gives one.
    ASSERT_EQ(series.GridOffsetMs, 2 * Hour);
    const qsizetype loaded = series.Candles().size();
    // Both rows share the new phase, and that is enough to move the grid within a single answer.
    EXPECT_EQ(series.Reconcile(after), CandleSeries::ReconcileEffect::Appended);
    EXPECT_EQ(series.GridOffsetMs, Hour);
    // The 18:00 candle overlaps the new 21:00 bucket and gives way; the server's two rows follow.
    EXPECT_EQ(series.Candles().size(), loaded + 1);
    EXPECT_EQ(series.BucketStarts().mid(series.BucketStarts().size() - 3),
              QList<qint64>({Utc(2024, 3, 8, 14), Utc(2024, 3, 8, 21), Utc(2024, 3, 9, 1)}));
    // Live ticks now land in the server's bucket.
    EXPECT_EQ(series.ApplyTick(1.31, Utc(2024, 3, 9, 3)), CandleSeries::TickEffect::PatchedLast);
    EXPECT_EQ(series.LastBucketStartMs(), Utc(2024, 3, 9, 1));

    // One odd row does not move the grid; the same phase in the next answer does.
    CandleSeries daily("EURUSD", "D1");
    CandleSeries::Rows days;
    for (int d = 4; d <= 8; ++d)
        days << Bar(Utc(2024, 3, d, 22));
    daily.Load(days);
    const CandleSeries::Rows shifted = {Bar(Utc(2024, 3, 9, 21), 1.2)};
    // The refused row leaves candles and offset as they were, but its phase is remembered;
    // otherwise the identical second call could not give a different result.
    EXPECT_EQ(daily.Reconcile(shifted), CandleSeries::ReconcileEffect::None);
    EXPECT_EQ(daily.GridOffsetMs, 22 * Hour);
    EXPECT_EQ(daily.LastBucketStartMs(), Utc(2024, 3, 8, 22));
    EXPECT_EQ(daily.Reconcile(shifted), CandleSeries::ReconcileEffect::Appended);
    EXPECT_EQ(daily.GridOffsetMs, 21 * Hour);
    EXPECT_EQ(daily.LastBucketStartMs(), Utc(2024, 3, 9, 21));
}
