#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/CandleSeries.h"
#include "shared/charting/ChartControl.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace ondel::charting;

// The GUI-thread cost of pointer input on a busy chart: 1600 × 900, 10,000 candles, 3 indicators, 50 positions,
// 20 pending orders and 300 drawings. The frame the input asks for is the renderer's and is measured there.
namespace {
constexpr int Candles = 10'000;
constexpr qint64 M1 = 60'000;
const qint64 T0 = QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();

struct BusyChart {
    std::unique_ptr<ChartControl> chart;
    double lo = 0, hi = 0;

    BusyChart() {
        chart = std::make_unique<ChartControl>(nullptr, ChartControl::Clock(), [](int, std::function<void()>) {});
        QObject::connect(chart.get(), &ChartControl::CloseRequested, [](const ChartCloseRequest&) {});
        QObject::connect(chart.get(), &ChartControl::PositionLegDragCommitted, [](auto&&...) {});
        chart->SetSize(1600, 900);
        auto series = std::make_shared<CandleSeries>("EURUSD", "M1");
        CandleSeries::Rows rows;
        for (int i = 0; i < Candles; ++i) {
            const double p = 1.1 + 0.002 * std::sin(i / 40.0) + 0.0003 * std::sin(i * 1.7);
            rows.append({T0 + i * M1, p, p + 0.0002, p - 0.0002, p + 0.00005, T0 + i * M1 + 59'000, 20});
        }
        series->Load(rows);
        chart->SetStudies({ActiveIndicator::WithDefaults(IndicatorKind::EMA), ActiveIndicator::WithDefaults(IndicatorKind::BOLL),
                           ActiveIndicator::WithDefaults(IndicatorKind::RSI)});
        chart->SetSeries(series, 5);
        lo = 1.097;
        hi = 1.103;
        ChartControl::FrameLayout layout;
        layout.Hi = layout.AutoHi = hi;
        layout.Lo = layout.AutoLo = lo;
        layout.MainH = float(900 - 96);
        layout.LeftGlobal = chart->Viewport().LeftmostGlobalIndex;
        layout.Pitch = chart->Viewport().PitchPx;
        chart->PublishFrame(layout, {});

        auto others = std::make_shared<QList<PositionOverlay>>();
        for (int i = 0; i < 50; ++i) {
            PositionOverlay p;
            p.PositionId = QStringLiteral("p%1").arg(i);
            p.IsBuy = i % 2 == 0;
            p.Volume = 0.1;
            p.OpenPrice = 1.098 + 0.0001 * i;
            p.SlPrice = p.OpenPrice - 0.0009;
            p.TpPrice = p.OpenPrice + 0.0011;
            p.Digits = 5;
            others->append(p);
        }
        auto primary = std::make_shared<PositionOverlay>(others->takeFirst());
        chart->SetPositions(primary, others);
        QList<PendingOverlay> orders;
        for (int i = 0; i < 20; ++i) {
            PendingOverlay o;
            o.OrderId = QStringLiteral("o%1").arg(i);
            o.EntryPrice = 1.0975 + 0.0002 * i;
            o.SlPrice = o.EntryPrice - 0.0005;
            o.Digits = 5;
            orders.append(o);
        }
        chart->SetPendingOrders(orders);
        auto drawings = std::make_shared<DrawingList>();
        const qint64 first = T0 + qint64(Candles - 200) * M1;
        for (int i = 0; i < 300; ++i) {
            const auto kind = i % 3 == 0 ? DrawingKind::TrendLine : i % 3 == 1 ? DrawingKind::Rectangle : DrawingKind::Fibonacci;
            const double y = lo + (hi - lo) * (i % 60) / 60.0;
            drawings->append(ChartDrawing::New(kind, first + (i % 150) * M1, y, first + (i % 150 + 20) * M1, y + 0.0004));
        }
        chart->SetDrawings(drawings);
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
