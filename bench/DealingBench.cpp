// Dealing desk: a live grid kept in line with fresh lists.
// Goals: LiveRowSync.Apply of 5,000 rows with 1 % moved ≤ 1 ms; 10,000 rows reversed (a reset) ≤ 5 ms.
#include "shared/backoffice/dealing/LiveRowSync.h"

#include <QSharedPointer>

#include <benchmark/benchmark.h>

namespace {

using ondel::backoffice::LiveRowSync;
using DealRow = QSharedPointer<int>;

QList<DealRow> DealRows(int n) {
    QList<DealRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.append(DealRow::create(i));
    return rows;
}

// 50 of 5,000 rows move 40 places up.
void LiveRowSyncFewMoved(benchmark::State& state) {
    const QList<DealRow> rows = DealRows(5'000);
    QList<DealRow> moved = rows;
    for (int k = 0; k < 50; ++k)
        moved.move(100 * k + 60, 100 * k + 20);
    for (auto _ : state) {
        state.PauseTiming();
        QList<DealRow> view = rows;
        view.detach();
        state.ResumeTiming();
        benchmark::DoNotOptimize(LiveRowSync::Apply(view, moved));
    }
}
BENCHMARK(LiveRowSyncFewMoved)->Unit(benchmark::kMillisecond);

void LiveRowSyncReversed(benchmark::State& state) {
    const QList<DealRow> rows = DealRows(10'000);
    const QList<DealRow> reversed(rows.crbegin(), rows.crend());
    for (auto _ : state) {
        state.PauseTiming();
        QList<DealRow> view = rows;
        view.detach();
        state.ResumeTiming();
        benchmark::DoNotOptimize(LiveRowSync::Apply(view, reversed));
    }
}
BENCHMARK(LiveRowSyncReversed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
