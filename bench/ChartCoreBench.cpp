#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/CandleSeries.h"
#include "shared/charting/ChartMath.h"
#include "shared/charting/ChartModel.h"
#include "shared/charting/ChartViewport.h"
#include "shared/charting/PriceGrid.h"
#include "shared/charting/TimeAxisLabels.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace ondel::charting;

namespace {
constexpr int Candles = 10'000;
constexpr qint64 M1 = 60'000;
const qint64 T0 = QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();

// A weekday series of 10,000 M1 candles with a slow wave in the prices.
CandleSeries MakeSeries() {
    CandleSeries series("EURUSD", "M1");
    CandleSeries::Rows rows;
    rows.reserve(Candles);
    for (int i = 0; i < Candles; ++i) {
        const double p = 1.1 + 0.002 * std::sin(i / 40.0) + 0.0003 * std::sin(i * 1.7);
        rows.append({T0 + i * M1, p, p + 0.0002, p - 0.0002, p + 0.00005, T0 + i * M1 + 59'000, 20});
    }
    series.Load(rows);
    return series;
}

QList<ActiveIndicator> ThreeStudies() {
    return {ActiveIndicator::WithDefaults(IndicatorKind::EMA), ActiveIndicator::WithDefaults(IndicatorKind::BOLL),
            ActiveIndicator::WithDefaults(IndicatorKind::RSI)};
}
}  // namespace

// Load, a new candle or a reconcile: the two built-in averages and every study from scratch.
static void BM_FullRecompute(benchmark::State& state) {
    CandleSeries series = MakeSeries();
    ChartModel model;
    model.SetStudies(ThreeStudies());
    model.LoadSeries(series, 5);
    for (auto _ : state) {
        model.RecomputeEma();
        benchmark::DoNotOptimize(model.StudyResults().data());
    }
}
BENCHMARK(BM_FullRecompute)->Unit(benchmark::kMicrosecond);

// One live tick that moves the last candle: the series patch and the model's last-value update.
static void BM_TickUpdatesLastCandle(benchmark::State& state) {
    CandleSeries series = MakeSeries();
    ChartModel model;
    model.SetStudies(ThreeStudies());
    model.LoadSeries(series, 5);
    const qint64 last = series.LastBucketStartMs();
    int n = 0;
    for (auto _ : state) {
        const double bid = 1.1 + 0.0001 * (n++ % 17);
        series.ApplyTick(bid, last + 1000 + (n % 50'000));
        model.PatchLastEma();
        benchmark::DoNotOptimize(model.StudyResults().data());
    }
}
BENCHMARK(BM_TickUpdatesLastCandle)->Unit(benchmark::kMicrosecond);

// What one frame lays out before painting: the visible bars, the price range and grid, the time labels.
static void BM_ViewportAndAxisLayout(benchmark::State& state) {
    CandleSeries series = MakeSeries();
    ChartViewport viewport;
    const double width = 1600, paneHeight = 700;
    viewport.ResetToLatest(Candles, width, 0);
    const auto& candles = series.Candles();
    const auto& starts = series.BucketStarts();
    for (auto _ : state) {
        viewport.FollowLatest(Candles, width);
        const int first = std::max(0, int(std::floor(viewport.LeftmostGlobalIndex)));
        const int last = std::min(Candles - 1, first + viewport.VisibleCount(width) - 1);
        double lo = candles[first].L, hi = candles[first].H;
        for (int i = first; i <= last; ++i) {
            lo = std::min(lo, candles[i].L);
            hi = std::max(hi, candles[i].H);
        }
        const auto [bottom, top] = ChartMath::AutoRange(lo, hi, 10, 8);
        const auto grid = PriceGrid::Nice(bottom, top, paneHeight, 5, 50);
        const bool refit = ChartMath::NeedsRefit(candles[last].H, candles[last].L, bottom, top, 10, 8);
        const auto labels = TimeAxisLabels::Build(
            [&](int i) { return QDateTime::fromMSecsSinceEpoch(starts[i], Qt::UTC); },
            [&](int i) { return viewport.XForLocalIndex(i - viewport.LeftmostGlobalIndex); }, first, last, "M1", 70);
        benchmark::DoNotOptimize(grid);
        benchmark::DoNotOptimize(refit);
        benchmark::DoNotOptimize(labels.data());
    }
}
BENCHMARK(BM_ViewportAndAxisLayout)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
