/*
 * Checks how server candle rows are merged into a loaded chart series, how an answer is accepted
 * or rejected, and how the delayed fetch run drives both waiting and merging. The merge tests load
 * ten one-minute candles, hand rows to Reconcile and compare the returned effect with the candles
 * left behind. The run tests replace the delay and the fetch with fakes that finish at once, so no
 * real time passes and the waits can be read back as numbers. Bucket times are UTC milliseconds
 * counted from one fixed start.
 */
#include "ChartTestSupport.h"
#include "shared/api/ApiClient.h"
#include "shared/charting/CandleAnswerRule.h"
#include "shared/charting/CandleReconcile.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <functional>

using namespace ondel::charting;
using namespace ondel::charting::test;
using ondel::api::CandleRow;
using Effect = CandleSeries::ReconcileEffect;
using Verdict = CandleAnswerRule::Verdict;

namespace {
constexpr qint64 ReconcileMin = 60'000;
const qint64 T0 = Utc(2024, 7, 3, 10);
qint64 At(int i) { return T0 + i * ReconcileMin; }

// Ten M1 candles at T0 … T0 + 9 min, optionally with one bucket missing.
CandleSeries Loaded(int missing = -1) {
    // With missing = 5 the series holds nine candles and index 5 is the bucket of At(6), which is
    // the gap that the insert cases fill. The default of -1 matches no index, so ten rows are
    // loaded.
    CandleSeries s("EURUSD", "M1");
    CandleSeries::Rows rows;
    for (int i = 0; i < 10; ++i)
        if (i != missing)
            rows << Bar(At(i));
    s.Load(rows);
    return s;
}
}  // namespace

TEST(CandleReconcile, ReconcileTable) {
    // New prices for a closed bucket with volume 0. The loaded candle has volume 10, and the check
    // below expects the new prices together with that 10, so a zero from the server must not wipe
    // a known volume.
    const CandleRow closedNoVolume = Row(At(8), 1.2, 1.25, 1.15, 1.22, 0);
    struct Case {
        const char* name;
        // Index of the bucket left out of the loaded series, or -1 for a full one.
        int missing;
        CandleSeries::Rows rows;
        Effect effect;
        // Expected number of candles after the merge, not the number added: the insert cases start
        // with nine and end with ten.
        int count;
        std::function<void(const CandleSeries&)> check;
    };
    // One effect is reported for a whole answer, so the order of precedence matters: an insert
    // together with a patch yields Patched. Rows reach back a limited way from the tail: with ten
    // candles the row at index 5 is still taken, while the one at index 1 is ignored even though
    // its prices differ. A new row must also sit on the minute grid, so At(10) + 30 s is refused.
    const Case cases[] = {
        {"answer equal to the tail", -1, {Bar(At(7)), Bar(At(8)), Bar(At(9))}, Effect::None, 10, {}},
        {"empty answer", -1, {}, Effect::None, 10, {}},
        {"server behind the live candle", -1, {Row(At(8), 2, 2, 2, 2.5)}, Effect::ServerBehind, 10,
         [](const CandleSeries& s) { EXPECT_EQ(s.Candles()[8], CandleSeries::ToCandle(Bar(At(8)))); }},
        {"closed candle keeps its volume when the server sends 0", -1, {closedNoVolume, Bar(At(9))}, Effect::Patched, 10,
         [](const CandleSeries& s) { EXPECT_EQ(s.Candles()[8], Candle(1.2, 1.25, 1.15, 1.22, 10)); }},
        {"row older than the window is ignored", -1, {Row(At(1), 5, 5, 5, 5.5), Bar(At(9))}, Effect::None, 10, {}},
        {"missing bucket inside the window", 5, {Bar(At(5), 1.3), Bar(At(9))}, Effect::Inserted, 10,
         [](const CandleSeries& s) {
             // The row has to land in its sorted place. Appending it would also give ten candles,
             // but would break the ascending order of the starts.
             EXPECT_EQ(s.BucketStarts()[5], At(5));
             EXPECT_EQ(s.Candles()[5].C, 1.3);
         }},
        {"insert and patch: patched wins", 5, {Bar(At(5)), closedNoVolume, Bar(At(9))}, Effect::Patched, 10, {}},
        {"newer rows are appended", -1, {Bar(At(9)), Bar(At(10), 1.4), Bar(At(11), 1.5)}, Effect::Appended, 12,
         [](const CandleSeries& s) { EXPECT_EQ(s.LastBucketStartMs(), At(11)); }},
        {"off-grid row is not taken", -1, {Bar(At(9)), Bar(At(10) + 30'000)}, Effect::None, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh series per case, because Reconcile changes it in place.
        CandleSeries s = Loaded(c.missing);
        EXPECT_EQ(s.Reconcile(c.rows), c.effect);
        EXPECT_EQ(s.Candles().size(), c.count);
        // Candles and bucket starts are parallel lists read by the same index, so a merge must
        // grow both together.
        EXPECT_EQ(s.Candles().size(), s.BucketStarts().size());
        if (c.check)
            c.check(s);
    }
}

// The live candle is merged by age: the row's last argument is the time of the server's copy, and
// it is compared with the time of the last local tick.
TEST(CandleReconcile, LiveCandleKeepsANewerLocalClose) {
    CandleSeries s("EURUSD", "M1");
    s.Load({Bar(At(8)), Row(At(9), 1.1000, 1.1002, 1.0998, 1.1001, 5)});
    s.ApplyTick(1.1005, At(9) + 30'000);
    // The server copy is from second 10, the local tick from second 30. Open, low and volume come
    // from the server, the close stays at the local 1.1005, and the high is the larger of 1.1003
    // and 1.1005.
    EXPECT_EQ(s.Reconcile({Row(At(9), 1.0999, 1.1003, 1.0997, 1.1002, 8, At(9) + 10'000)}), Effect::Patched);
    EXPECT_EQ(s.Candles().last(), Candle(1.0999, 1.1005, 1.0997, 1.1005, 8));

    // A server copy newer than the last tick brings its own close.
    EXPECT_EQ(s.Reconcile({Row(At(9), 1.0999, 1.1006, 1.0990, 1.1004, 9, At(9) + 40'000)}), Effect::Patched);
    EXPECT_EQ(s.Candles().last(), Candle(1.0999, 1.1006, 1.0990, 1.1004, 9));
    // A merge does not count as a tick: the copy from second 40 replaced the close, yet the last
    // tick time stays at second 30.
    EXPECT_EQ(s.LastTickMs, At(9) + 30'000);
}

TEST(CandleAnswerRule, JudgesNewestPages) {
    // The current time is passed in, which keeps the age limits independent of the clock of the
    // machine.
    const qint64 now = Utc(2024, 7, 20, 12);
    const qint64 day = 86'400'000;
    // ref is the time that the answer is measured against, and 0 stands for having none. Without
    // it, age is measured against now.
    struct Case { const char* name; bool newest; QString source; QList<CandleRow> rows; qint64 ref; const char* tf; Verdict v; };
    // The pairs bracket each limit: between 9 and 11 days without a reference, between 59 and 61
    // minutes for M1, and between 11 and 13 hours for H4. An empty answer is rejected when a
    // reference exists, because candles were there before; with ref 0 it is accepted as a symbol
    // without data.
    const Case cases[] = {
        {"older pages are never judged", false, "ruze-fallback", {}, 5, "M1", Verdict::Accept},
        {"fallback source in other case and blanks", true, "  RUZE-Fallback ", {Bar(now)}, 0, "M1", Verdict::RejectFallbackSource},
        {"9 days old without reference", true, "primary", {Bar(now - 9 * day)}, 0, "M1", Verdict::Accept},
        {"11 days old without reference", true, QString(), {Bar(now - 11 * day)}, 0, "M1", Verdict::RejectTooOld},
        {"M1 59 minutes behind", true, {}, {Bar(now - 59 * ReconcileMin)}, now, "M1", Verdict::Accept},
        {"M1 61 minutes behind", true, {}, {Bar(now - 61 * ReconcileMin)}, now, "M1", Verdict::RejectTooOld},
        {"H4 11 hours behind", true, {}, {Bar(now - 11 * 60 * ReconcileMin)}, now, "H4", Verdict::Accept},
        {"H4 13 hours behind", true, {}, {Bar(now - 13 * 60 * ReconcileMin)}, now, "H4", Verdict::RejectTooOld},
        {"W1 22 days behind", true, {}, {Bar(now - 22 * day)}, now, "W1", Verdict::RejectTooOld},
        {"empty where candles were", true, {}, {}, now, "M1", Verdict::RejectEmpty},
        {"empty without reference", true, {}, {}, 0, "M1", Verdict::Accept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CandleAnswerRule::Judge(c.newest, c.source, c.rows, c.ref, c.tf, now), c.v);
    }
    ondel::api::ApiResult<QList<CandleRow>> answer;
    // An answer without headers gives a null source, which Judge has to accept like the null
    // QString in the table.
    EXPECT_TRUE(CandleAnswerRule::SourceOf(answer).isNull());
    answer = answer.WithHeaders(std::make_shared<const ondel::api::ApiHeaders>(
        ondel::api::ApiHeaders{{"x-market-data-source", "ruze-fallback"}}));
    EXPECT_EQ(CandleAnswerRule::SourceOf(answer), "ruze-fallback");
}

TEST(CandleReconcile, RollLimitAndTicking) {
    // The limit follows the number of rolled buckets plus 2 (1 gives 3, 5 gives 7) and is capped
    // at 300. With false as the second argument, 5 buckets still give 3.
    EXPECT_EQ(CandleReconcile::RollLimit(1, true), 3);
    EXPECT_EQ(CandleReconcile::RollLimit(5, true), 7);
    EXPECT_EQ(CandleReconcile::RollLimit(500, true), 300);
    EXPECT_EQ(CandleReconcile::RollLimit(5, false), 3);
    CandleSeries s = Loaded();
    // Loaded candles alone do not make a series ticking; it takes a tick.
    EXPECT_FALSE(CandleReconcile::IsTicking(&s, At(10)));
    EXPECT_FALSE(CandleReconcile::IsTicking(nullptr, At(10)));
    s.ApplyTick(1.1, At(9) + 1000);
    // The tick came at second 1, so this is 119,999 ms later. At exactly 120,000 ms the series no
    // longer counts as ticking.
    EXPECT_TRUE(CandleReconcile::IsTicking(&s, At(9) + 120'999));
    EXPECT_FALSE(CandleReconcile::IsTicking(&s, At(9) + 121'000));
}

namespace {
using Answer = CandleReconcile::Answer;

// Stands in for the surroundings of one run and records what the run asked for. The fakes capture
// this, so the object must outlive the run; Go ensures that by blocking until the task is done.
struct ReconcileRun {
    QList<qint64> waits;
    int fetches = 0;
    QList<Answer> answers;
    bool current = true;
    bool loseChartDuringFetch = false;
    std::stop_source stop;

    CandleReconcile::Delay Delay() {
        return [this](std::chrono::milliseconds d, std::stop_token t) -> QCoro::Task<void> {
            // The wait is recorded before the stop check, so a cancelled wait also appears in the
            // list.
            waits << d.count();
            if (t.stop_requested())
                throw ondel::api::RequestCancelled();
            co_return;
        };
    }
    CandleReconcile::Fetch Fetch() {
        return [this](std::stop_token) -> QCoro::Task<Answer> {
            // value() yields a default Answer past the end of the list, so an unexpected extra
            // fetch shows up in the counter instead of failing on an index.
            const Answer a = answers.value(fetches++);
            // Flipped while the fetch is under way, so the run sees the chart as current before
            // the request and as gone when the answer arrives.
            if (loseChartDuringFetch)
                current = false;
            co_return a;
        };
    }
    // Empty when the run ended by cancellation.
    std::optional<Effect> Go(CandleSeries& s) {
        auto task = [&]() -> QCoro::Task<std::optional<Effect>> {
            try {
                co_return co_await CandleReconcile::RunAsync(&s, Fetch(), [this] { return current; }, 1500, stop.get_token(),
                                                             2500, Delay());
            } catch (const ondel::api::RequestCancelled&) {
                // Cancellation arrives as an exception. Mapping it to nullopt keeps it apart from
                // Effect::None, which is a normal end without changes.
                co_return std::nullopt;
            }
        }();
        return QCoro::waitFor(task);
    }
};

Answer Ok(QList<CandleRow> rows) { return Answer::Success(std::move(rows), 200); }
}  // namespace

TEST(CandleReconcile, RunFetchesAtMostTwice) {
    CandleSeries s = Loaded();
    ReconcileRun run;
    // The series ends at At(9), so an answer ending at At(8) is behind and leads to a second try
    // after 2500 ms. The third answer would append a candle, and it must stay unused.
    run.answers = {Ok({Bar(At(8))}), Ok({Bar(At(8))}), Ok({Bar(At(10))})};
    EXPECT_EQ(run.Go(s), Effect::None);
    EXPECT_EQ(run.fetches, 2);
    EXPECT_EQ(run.waits, QList<qint64>({1500, 2500}));

    ReconcileRun second;
    second.answers = {Ok({Bar(At(8))}), Ok({Bar(At(10))})};
    // The first run left the series at ten candles, so the retry's At(10) makes eleven.
    EXPECT_EQ(second.Go(s), Effect::Appended);
    EXPECT_EQ(s.Candles().size(), 11);
}

TEST(CandleReconcile, RunLeavesTheSeriesAloneWhenTheChartMovedOnOrTheFetchFailed) {
    CandleSeries s = Loaded();
    ReconcileRun lost;
    lost.loseChartDuringFetch = true;
    // This row would be appended if it were merged, so the unchanged size of 10 proves that the
    // answer was dropped.
    lost.answers = {Ok({Bar(At(10))})};
    EXPECT_EQ(lost.Go(s), Effect::None);
    EXPECT_EQ(s.Candles().size(), 10);

    ReconcileRun failed;
    failed.answers = {Answer::Fail("boom", 500, "")};
    EXPECT_EQ(failed.Go(s), Effect::None);

    ReconcileRun cancelled;
    // Stopped before the start: the first wait throws, and no request goes out.
    cancelled.stop.request_stop();
    EXPECT_EQ(cancelled.Go(s), std::nullopt);
    EXPECT_EQ(cancelled.fetches, 0);
}
