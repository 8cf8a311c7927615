// The chart settings dialogs' own share of a live preview: a burst of chart-settings edits validated and turned
// into new settings (one coalesced preview), and one keystroke in the drawing dialog validated and built into the
// edited drawing. The charts' repaint is measured by the renderer's own benchmark.
#include "shared/charting/drawings/ChartDrawing.h"
#include "shared_ui/chartsettings/ChartSettingsViewModel.h"
#include "shared_ui/chartsettings/DrawingSettingsViewModel.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using ondel::charting::ChartVisualSettings;
using ondel::chartsettings::ChartSettingsViewModel;
using ondel::chartsettings::DrawingSettingsViewModel;

static void CoalescedPreview(benchmark::State& state) {
    const ChartVisualSettings opening;
    ChartSettingsViewModel vm(opening);
    int i = 0;
    for (auto _ : state) {
        vm.MarginTop->SetText(i % 2 ? "12,5" : "11");
        vm.C("candleUpColor")->SetHex(i % 2 ? "#00BCD4" : "#3CC98A");
        ++i;
        if (!vm.InvalidFields()) {
            ChartVisualSettings preview = vm.ToSettings(opening);
            benchmark::DoNotOptimize(preview);
        }
    }
}
BENCHMARK(CoalescedPreview)->Unit(benchmark::kMicrosecond);

static void DrawingKeystroke(benchmark::State& state) {
    const auto fib = ondel::charting::ChartDrawing::New(ondel::charting::DrawingKind::Fibonacci, 1'790'000'000'000,
                                                        1.1, 1'790'010'000'000, 1.2);
    DrawingSettingsViewModel vm(fib);
    int i = 0;
    for (auto _ : state) {
        vm.SetWidth(i++ % 2 ? "2" : "2.5");
        QString message;
        auto built = vm.TryBuild(message);
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(DrawingKeystroke)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
