#include "BusyChart.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace ondel::charting;

// The GUI-thread cost of pointer input on a busy chart: 1600 × 900, 10,000 candles, 3 indicators, 50 positions,
// 20 pending orders and 300 drawings. The frame the input asks for is the renderer's and is measured there.
namespace {

struct BusyChart {
    std::unique_ptr<ChartControl> chart;
    double lo = 0, hi = 0;

    BusyChart() {
        chart = std::make_unique<ChartControl>(nullptr, ChartControl::Clock(), [](int, std::function<void()>) {});
        QObject::connect(chart.get(), &ChartControl::CloseRequested, [](const ChartCloseRequest&) {});
        QObject::connect(chart.get(), &ChartControl::PositionLegDragCommitted, [](auto&&...) {});
        chart->SetSize(1600, 900);
        lo = 1.097;
        hi = 1.103;
        ondel::bench::FeedBusyChart(*chart, 1.098, lo, hi);
        ChartControl::FrameLayout layout;
        layout.Hi = layout.AutoHi = hi;
        layout.Lo = layout.AutoLo = lo;
        layout.MainH = float(900 - 96);
        layout.LeftGlobal = chart->Viewport().LeftmostGlobalIndex;
        layout.Pitch = chart->Viewport().PitchPx;
        chart->PublishFrame(layout, {});
    }
    static ChartControl::PointerInput Input(double x, double y, bool leftDown) {
        ChartControl::PointerInput e;
        e.Pos = QPointF(x, y);
        e.Buttons = leftDown ? Qt::LeftButton : Qt::NoButton;
        return e;
    }
};
}  // namespace

// A pointer move over the plot: label, line, drawing, note and bar hovers; goal ≤ 0.3 ms.
static void BM_HoverMove(benchmark::State& state) {
    BusyChart b;
    int n = 0;
    for (auto _ : state) {
        const double x = 200 + (n % 1200);
        const double y = 100 + (n * 7 % 600);
        ++n;
        b.chart->PointerMoved(BusyChart::Input(x, y, false));
    }
}
BENCHMARK(BM_HoverMove)->Unit(benchmark::kMicrosecond);

// A move while a stop-loss line is dragged: one rounded preview price; goal ≤ 0.5 ms.
static void BM_LineDragMove(benchmark::State& state) {
    BusyChart b;
    const double y = b.chart->YForPrice(*b.chart->Position()->SlPrice);
    b.chart->PointerMoved(BusyChart::Input(400, y, false));
    b.chart->PointerPressed(BusyChart::Input(400, y, true));
    b.chart->PointerPressed(BusyChart::Input(400, y, true));
    if (b.chart->Dragging() != ChartControl::DragHandle::StopLoss)
        state.SkipWithError("no drag started");
    int n = 0;
    for (auto _ : state)
        b.chart->PointerMoved(BusyChart::Input(400, y + (n++ % 200) - 100, true));
}
BENCHMARK(BM_LineDragMove)->Unit(benchmark::kMicrosecond);

// The drawing under the pointer among 300; goal ≤ 0.5 ms.
static void BM_DrawingNear(benchmark::State& state) {
    BusyChart b;
    int n = 0;
    for (auto _ : state) {
        const auto d = b.chart->DrawingNear(QPointF(300 + (n % 1200), 100 + (n * 13 % 600)));
        ++n;
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_DrawingNear)->Unit(benchmark::kMicrosecond);

// The first hit test after the view moved (a pan or zoom frame, a price range eased): every drawing's hit shape is
// built again.
static void BM_DrawingNearNewView(benchmark::State& state) {
    BusyChart b;
    ChartControl::FrameLayout layout = b.chart->Layout();
    const double left = layout.LeftGlobal;
    int n = 0;
    for (auto _ : state) {
        layout.LeftGlobal = left + (n % 2);
        b.chart->PublishFrame(layout, b.chart->Hits());
        const auto d = b.chart->DrawingNear(QPointF(300 + (n % 1200), 100 + (n * 13 % 600)));
        ++n;
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_DrawingNearNewView)->Unit(benchmark::kMicrosecond);

// The handle under the pointer among 300 drawings; goal ≤ 0.5 ms.
static void BM_HandleAt(benchmark::State& state) {
    BusyChart b;
    int n = 0;
    for (auto _ : state) {
        const int h = b.chart->HandleAt(QPointF(300 + (n % 1200), 100 + (n * 13 % 600)));
        ++n;
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_HandleAt)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
