/*
 * Times the chart's calculations without a window or a renderer: the studies from scratch, one
 * live tick, the layout of the axes, and the hit test over drawings. Each benchmark builds its own
 * series from the same sine waves before its loop, so the ticks of one cannot change the data of
 * another. For the hit test, a map over the series turns times and prices into pixels, and the
 * drawing shapes are built through it. Results go to DoNotOptimize, which keeps the compiler from
 * dropping the work.
 */
#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/CandleSeries.h"
#include "shared/charting/ChartMath.h"
#include "shared/charting/ChartModel.h"
#include "shared/charting/ChartViewport.h"
#include "shared/charting/PriceGrid.h"
#include "shared/charting/TimeAxisLabels.h"
#include "shared/charting/drawings/DrawingShapes.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

using namespace ondel::charting;

namespace {
// The map's left edge and the first bar of the drawings are both counted back from this number, so
// they stay over the newest bars when it changes.
constexpr int Candles = 10'000;
constexpr qint64 M1 = 60'000;
const qint64 T0 = QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();

// A weekday series of 10,000 M1 candles with a slow wave in the prices.
CandleSeries MakeSeries() {
    CandleSeries series("EURUSD", "M1");
    CandleSeries::Rows rows;
    rows.reserve(Candles);
    for (int i = 0; i < Candles; ++i) {
        // The slow wave takes about 251 candles a turn and the ripple under 4, so neighbouring
        // bars differ while opens stay between 1.0977 and 1.1023.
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
        // Nothing changes between rounds, so each one repeats the same work over the full series.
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
        // The time runs from 1,000 to 50,999 ms after the start of the last candle, less than its
        // 60,000 ms, so a tick always moves that candle and never opens a new one.
        series.ApplyTick(bid, last + 1000 + (n % 50'000));
        // Comes after the tick, because the last values follow from the candle the tick has just
        // changed.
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
        // The left edge can lie between two bars or before the first one: it is rounded down and
        // held at 0, and the right end is held at the last candle, so the look-ups below stay in
        // the list.
        const int first = std::max(0, int(std::floor(viewport.LeftmostGlobalIndex)));
        const int last = std::min(Candles - 1, first + viewport.VisibleCount(width) - 1);
        double lo = candles[first].L, hi = candles[first].H;
        for (int i = first; i <= last; ++i) {
            lo = std::min(lo, candles[i].L);
            hi = std::max(hi, candles[i].H);
        }
        // The grid and the refit check both need this padded range, so it is worked out first.
        const auto [bottom, top] = ChartMath::AutoRange(lo, hi, 10, 8);
        const auto grid = PriceGrid::Nice(bottom, top, paneHeight, 5, 50);
        const bool refit = ChartMath::NeedsRefit(candles[last].H, candles[last].L, bottom, top, 10, 8);
        // The labels are asked for by index in the whole series, while the viewport places bars
        // counted from its left edge; the second callback subtracts that edge.
        const auto labels = TimeAxisLabels::Build(
            [&](int i) { return QDateTime::fromMSecsSinceEpoch(starts[i], Qt::UTC); },
            [&](int i) { return viewport.XForLocalIndex(i - viewport.LeftmostGlobalIndex); }, first, last, "M1", 70);
        benchmark::DoNotOptimize(grid);
        benchmark::DoNotOptimize(refit);
        benchmark::DoNotOptimize(labels.data());
    }
}
BENCHMARK(BM_ViewportAndAxisLayout)->Unit(benchmark::kMicrosecond);

// The chart map of the drawing tools over the series: bars 7 px apart from the left edge, the prices of the
// series across a 700 px pane, bar look-ups by binary search and the live checks over the bars.
class SeriesMap final : public IDrawingMap {
public:
    // Keeps a reference, so the series must outlive the map, and it needs at least one candle. The
    // price range is taken over the whole series, not just the visible bars.
    explicit SeriesMap(const CandleSeries& series) : _series(series) {
        for (const Candle& c : series.Candles()) {
            _lo = std::min(_lo, c.L);
            _hi = std::max(_hi, c.H);
        }
    }
    double X(qint64 time) const override {
        const auto& starts = _series.BucketStarts();
        const qint64 first = starts.front();
        // Counts bars from the first candle, then from the left edge at 9,790: candle 9,800 gives
        // (9,800 - 9,790) * 7 + 4 = 74.
        return (double(time - first) / double(M1) - Leftmost) * PitchPx + 4;
    }
    // The highest price lands at 12 and the lowest at 672, both above the plot's bottom at 680.
    double Y(double price) const override { return 12 + (700 - 40) * (_hi - price) / (_hi - _lo); }
    double PlotRight() const override { return 1538; }
    double PlotBottom() const override { return 680; }
    int Digits() const override { return 5; }
    double Pitch() const override { return PitchPx; }
    QString TimeText(qint64 time) const override { return QString::number(time / M1); }
    std::optional<double> PointValuePerLot() const override { return 1; }
    std::optional<double> LastPrice() const override { return _series.LastClose(); }
    std::optional<double> DefaultLots() const override { return 0.1; }
    std::optional<qint64> LastBarTime() const override { return _series.LastBucketStartMs(); }
    std::optional<double> CloseAtX(double x) const override {
        const auto& starts = _series.BucketStarts();
        // Finds the first bar more than half a pixel right of x and takes the one before it; this
        // relies on X growing with time. For x = 80, bar 9,801 at 81 is that first one, so the
        // close of 9,800 is returned. Past the right end the last close is returned, and left of
        // the first bar there is none.
        const auto at = std::upper_bound(starts.begin(), starts.end(), x, [this](double px, qint64 t) { return px + 0.5 < X(t); });
        if (at == starts.begin())
            return std::nullopt;
        return _series.Candles()[int(at - starts.begin()) - 1].C;
    }
    bool PriceReachedSince(qint64 since, double price) const override {
        const auto& starts = _series.BucketStarts();
        const auto& candles = _series.Candles();
        // Goes back from the newest bar, so a recent touch ends the search early. The price is
        // tested before the time, so the bar that holds `since` counts with its whole range,
        // including what it traded before that moment.
        for (qsizetype i = candles.size() - 1; i >= 0; --i) {
            if (candles[i].L <= price && price <= candles[i].H)
                return true;
            if (starts[i] <= since)
                return false;
        }
        return candles.isEmpty();
    }

    static constexpr double PitchPx = 7;
    static constexpr double Leftmost = Candles - 210;

private:
    const CandleSeries& _series;
    double _lo = 1e9, _hi = -1e9;
};

// 100 drawings on the visible part of the chart, among them a 2,000-point brush and two position tools.
DrawingList HundredDrawings() {
    const auto bar = [](int i) { return T0 + i * M1; };
    const int from = Candles - 200;
    DrawingList list;
    QList<DrawingPoint> stroke;
    // Starts at 2 because the drawing's own two points are the first two of the stroke: 1,998 more
    // make 2,000. At 3 seconds apart, 20 points share one bar and the stroke spans about 100 bars.
    for (int i = 2; i < 2000; ++i)
        stroke.append({bar(from) + i * 3'000, 1.1 + 0.001 * std::sin(i / 100.0)});
    list.append(ChartDrawing::New(DrawingKind::Brush, bar(from), 1.1, bar(from) + 3'000, 1.1).WithPoints(stroke));
    list.append(ChartDrawing::New(DrawingKind::LongPosition, bar(from + 20), 1.1, bar(from + 60), 1.099).WithLots(0.5));
    list.append(ChartDrawing::New(DrawingKind::ShortPosition, bar(from + 80), 1.1005, bar(from + 140), 1.1015));
    const DrawingKind kinds[] = {DrawingKind::TrendLine, DrawingKind::Fibonacci, DrawingKind::Rectangle,
                                 DrawingKind::HorizontalLine, DrawingKind::ParallelChannel, DrawingKind::Text,
                                 DrawingKind::PriceRange, DrawingKind::Ray, DrawingKind::FibExtension,
                                 DrawingKind::ArrowUp, DrawingKind::Pitchfork};
    // Runs until the list is full, so the three drawings above leave 97 to add. Steps of 7 within
    // 180 bars give each of these its own start bar, and the latest end is bar 9,994, still inside
    // the series.
    for (int i = 0; list.size() < 100; ++i) {
        const int at = from + (i * 7) % 180;
        const ChartDrawing d = ChartDrawing::New(kinds[i % std::size(kinds)], bar(at), 1.1 + 0.0002 * (i % 9), bar(at + 15),
                                                 1.099 + 0.0002 * (i % 7));
        // Every kind gets a text and one extra point, so the loop needs no case for the kinds that
        // use them.
        list.append(d.WithText(QStringLiteral("note %1").arg(i)).WithPoints(QList<DrawingPoint>{{bar(at + 8), 1.1012}}));
    }
    return list;
}

// One pointer move over the chart: every drawing's shape, built for the hit test, and its distance.
static void BM_DrawingHitTestOnPointerMove(benchmark::State& state) {
    const CandleSeries series = MakeSeries();
    // Declared after the series it refers to, so it is destroyed first.
    const SeriesMap map(series);
    const DrawingList drawings = HundredDrawings();
    double x = 400, y = 300;
    for (auto _ : state) {
        double nearest = 1e300;
        // No shape is kept from one round to the next: each move pays for building all 100.
        for (const ChartDrawing& d : drawings)
            nearest = std::min(nearest, DrawingShapes::Build(d, map, true).Distance(x, y));
        benchmark::DoNotOptimize(nearest);
        // x wraps after 498 moves and y after 631, so the pointer keeps crossing the drawings
        // along new paths instead of repeating one line.
        x = x < 1500 ? x + 3 : 10;
        y = y < 650 ? y + 1 : 20;
    }
}
BENCHMARK(BM_DrawingHitTestOnPointerMove)->Unit(benchmark::kMicrosecond);

// The library's own main is enough: nothing here needs a Qt application object.
BENCHMARK_MAIN();
