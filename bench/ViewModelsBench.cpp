// The positions dock under live prices: 1,000 open positions on 50 symbols, each symbol ticking 20 times a
// second. Every 16 ms the tick flush hands the symbols that ticked to their rows inside one group batch; this
// measures the UI-thread time of that flush and counts what the list models announce (nothing: rows publish
// their own figures, so a price never resets a list or refreshes a whole row).
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/PositionGroupViewModel.h"
#include "BenchDesk.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <random>

using namespace ondel::app;

namespace {

constexpr int Symbols = 50;
constexpr int RowsPerSymbol = 20;
constexpr double TicksPerSecond = 20;
constexpr double FlushMs = 16;

struct Counts {
    qint64 dataChanged = 0;
    qint64 resets = 0;
    qint64 layoutChanges = 0;
    qint64 rowMoves = 0;  // inserts, removals and moves
    qint64 rowSignals = 0;
    qint64 groupSignals = 0;
};

struct Desk {
    DockViewModel dock;
    QList<QList<PositionRowViewModel*>> bySymbol;
    QList<double> mid;
    Counts counts;
    std::mt19937 rng{7};

    Desk() {
        ondel::bench::FillDesk(dock, Symbols, RowsPerSymbol, mid, bySymbol);
        Watch();
    }

    void Watch() {
        for (ObjectListModel* m : {static_cast<ObjectListModel*>(&dock.Positions()), static_cast<ObjectListModel*>(&dock.Groups())}) {
            QObject::connect(m, &QAbstractItemModel::dataChanged, [this] { ++counts.dataChanged; });
            QObject::connect(m, &QAbstractItemModel::modelReset, [this] { ++counts.resets; });
            QObject::connect(m, &QAbstractItemModel::layoutChanged, [this] { ++counts.layoutChanges; });
            QObject::connect(m, &QAbstractItemModel::rowsInserted, [this] { ++counts.rowMoves; });
            QObject::connect(m, &QAbstractItemModel::rowsRemoved, [this] { ++counts.rowMoves; });
            QObject::connect(m, &QAbstractItemModel::rowsMoved, [this] { ++counts.rowMoves; });
        }
        for (int i = 0; i < dock.Positions().Count(); ++i) {
            PositionRowViewModel* r = dock.Positions().Raw(i);
            r->setShown(true);  // every row as if on screen: each notify is counted
            for (auto sig : {&PositionRowViewModel::LiveTextsChanged, &PositionRowViewModel::PlUpChanged})
                QObject::connect(r, sig, [this] { ++counts.rowSignals; });
        }
        for (int i = 0; i < dock.Groups().Count(); ++i) {
            PositionGroupViewModel* g = dock.Groups().Raw(i);
            for (auto sig : {&PositionGroupViewModel::CurrentChanged, &PositionGroupViewModel::PlUsdChanged})
                QObject::connect(g, sig, [this] { ++counts.groupSignals; });
        }
    }

    // One 16 ms flush: the symbols that ticked since the last one, their newest quote each.
    void Flush(const QList<int>& ticked) {
        auto batch = PositionGroupViewModel::Batch();
        for (int s : ticked) {
            const double bid = mid[s];
            for (PositionRowViewModel* r : bySymbol[s])
                r->Tick(bid, bid + 0.00012, 1.0);
        }
    }

    QList<int> NextTicked(double chance) {
        std::uniform_real_distribution<double> u(0, 1);
        std::normal_distribution<double> step(0, 0.00004);
        QList<int> out;
        for (int s = 0; s < Symbols; ++s) {
            if (u(rng) < chance) {
                mid[s] += step(rng);
                out.append(s);
            }
        }
        return out;
    }
};

void Report(benchmark::State& state, Desk& desk, qint64 flushes) {
    const double n = static_cast<double>(std::max<qint64>(1, flushes));
    state.counters["rows"] = desk.dock.Positions().Count();
    state.counters["groups"] = desk.dock.Groups().Count();
    state.counters["list_dataChanged"] = static_cast<double>(desk.counts.dataChanged);
    state.counters["list_resets"] = static_cast<double>(desk.counts.resets);
    state.counters["list_layoutChanged"] = static_cast<double>(desk.counts.layoutChanges);
    state.counters["list_rowInsertRemoveMove"] = static_cast<double>(desk.counts.rowMoves);
    state.counters["row_notifications_per_flush"] = static_cast<double>(desk.counts.rowSignals) / n;
    state.counters["group_notifications_per_flush"] = static_cast<double>(desk.counts.groupSignals) / n;
}

// 20 ticks/s per symbol: each symbol ticks in a 16 ms window with probability 0.32 (16 of 50 on average).
void BM_PositionsFlush20TicksPerSecond(benchmark::State& state) {
    Desk desk;
    const double chance = TicksPerSecond * FlushMs / 1000;
    qint64 flushes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<int> ticked = desk.NextTicked(chance);
        state.ResumeTiming();
        desk.Flush(ticked);
        ++flushes;
    }
    Report(state, desk, flushes);
}
BENCHMARK(BM_PositionsFlush20TicksPerSecond)->Unit(benchmark::kMicrosecond);

// The worst flush: every symbol ticked, all 1,000 rows move.
void BM_PositionsFlushAllSymbols(benchmark::State& state) {
    Desk desk;
    qint64 flushes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<int> ticked = desk.NextTicked(1.0);
        state.ResumeTiming();
        desk.Flush(ticked);
        ++flushes;
    }
    Report(state, desk, flushes);
}
BENCHMARK(BM_PositionsFlushAllSymbols)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
