#include "shared/async/Clock.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/DrawingsStore.h"
#include "shared/charting/drawings/DrawingSet.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ondel::charting;

namespace {

// An account's drawings file of `count` drawings on one symbol, as a trader's long history of lines, trend lines
// and notes leaves it, written by the product's own writer with its sync stamps.
QByteArray DrawingsFile(int count) {
    DrawingSet set;
    const DrawingListPtr list = set.For(QStringLiteral("EURUSD"));
    list->reserve(count);
    const qint64 t0 = 1'700'000'000'000;
    for (int i = 0; i < count; ++i) {
        const qint64 t = t0 + qint64(i) * 60'000;
        const double y = 1.08 + (i % 500) * 0.0001;
        const QString id = QStringLiteral("d%1").arg(i);
        switch (i % 3) {
        case 0: list->append(ChartDrawing(id, DrawingKind::HorizontalLine, t, y, t, y)); break;
        case 1: list->append(ChartDrawing(id, DrawingKind::TrendLine, t, y, t + 3'600'000, y + 0.002)); break;
        default:
            list->append(ChartDrawing(id, DrawingKind::Text, t, y, t, y).WithText(QStringLiteral("note %1").arg(i)));
            break;
        }
    }
    set.Confirm(QStringLiteral("EURUSD"), t0);
    return set.ToJson();
}

// The account switch's load: the store reads the account's file (what `DrawingsStore::Reload` does on the UI thread
// at every switch). Argument: the drawings in the file.
void BM_DrawingsReloadAtAccountSwitch(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    ChartAccountScope scope(dir.path());
    scope.Use(QStringLiteral("trade.example"), QStringLiteral("1001"));
    {
        QFile file(scope.PathFor(QStringLiteral("drawings.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(DrawingsFile(count)) < 0) {
            state.SkipWithError("the drawings file could not be written");
            return;
        }
    }
    ondel::async::VirtualDispatcher ui;
    DrawingsStore store(QStringLiteral("drawings.json"), scope, ui);
    if (store.Set()->For(QStringLiteral("EURUSD"))->size() != count) {
        state.SkipWithError("the file did not read back whole");
        return;
    }
    for (auto _ : state) {
        store.Reload();
        benchmark::DoNotOptimize(store.Set()->For(QStringLiteral("EURUSD"))->size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DrawingsReloadAtAccountSwitch)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(30'000)
    ->Arg(300'000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
