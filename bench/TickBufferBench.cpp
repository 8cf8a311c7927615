// 500 symbols at 20 ticks/s each written into the tick buffer from a stream thread while the UI thread drains
// it every 16 ms: UI-thread time per drain (median, 99th percentile) and whether any symbol's latest tick was lost.
#include "shared/api/TickBuffer.h"
#include "shared/api/TickPump.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace ondel::api;

namespace {

// A writer thread enqueues ticks in rounds over the symbols while this thread's event loop flushes
// the pump on a timer for three seconds, noting how long each flush took. The bid carries the
// round number, so a symbol whose last delivered bid is below the last full round is behind. The
// closing order matters: stop the writer, join it, then flush once more, so that ticks still
// waiting are not counted as lost.
void BM_TickBufferDrain(benchmark::State& state) {
    const int symbols = int(state.range(0));
    const int ticksPerSecond = 20;
    QStringList names;
    for (int s = 0; s < symbols; ++s)
        names << QStringLiteral("SYM%1").arg(s, 3, 10, QLatin1Char('0'));

    for (auto _ : state) {
        TickBuffer buffer;
        QHash<QString, double> latest;
        std::vector<double> drainUs;
        TickPump pump(buffer, [&](const PriceTickEvent& t) { latest[t.Symbol] = t.Bid; });

        std::atomic<bool> stop{false};
        std::atomic<int> lastRound{0};
        // With 500 symbols a pass writes 500 * 20 / 1000 = 10 ticks, so a round takes 50 passes;
        // with 50 symbols it writes one. The floor of 1 keeps smaller counts ticking.
        std::thread writer([&] {
            // Every millisecond a slice of the symbols ticks, so each symbol ticks ticksPerSecond times a second.
            const int perMs = std::max(1, symbols * ticksPerSecond / 1000);
            int next = 0, round = 1;
            while (!stop.load()) {
                for (int i = 0; i < perMs; ++i) {
                    PriceTickEvent t;
                    t.Symbol = names[next];
                    t.Bid = round;
                    t.Ask = round + 0.0001;
                    buffer.Enqueue(t);
                    if (++next == symbols) {
                        next = 0;
                        // Stored only once the last symbol has ticked, so each symbol has been
                        // sent at least this round. Some may already be one round further, hence
                        // the check for less than, not for inequality.
                        lastRound.store(round);
                        ++round;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

        QTimer flush;
        flush.setTimerType(Qt::PreciseTimer);
        flush.setInterval(TickPump::FlushMs);
        QObject::connect(&flush, &QTimer::timeout, [&] {
            QElapsedTimer t;
            t.start();
            pump.Flush();
            drainUs.push_back(double(t.nsecsElapsed()) / 1000.0);
        });
        flush.start();
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        stop.store(true);
        writer.join();
        pump.Flush();

        const int finalRound = lastRound.load();
        int lost = 0;
        for (const QString& n : names) {
            // A symbol never delivered reads as 0 and counts as behind once one round is complete.
            if (latest.value(n, 0) < finalRound)
                ++lost;
        }
        std::sort(drainUs.begin(), drainUs.end());
        state.counters["drains"] = double(drainUs.size());
        state.counters["median_us"] = drainUs[drainUs.size() / 2];
        // The index is a rank in the sorted times: of 187 drains it takes number 185, counting
        // from 0.
        state.counters["p99_us"] = drainUs[std::min(drainUs.size() - 1, drainUs.size() * 99 / 100)];
        state.counters["max_us"] = drainUs.back();
        state.counters["ticks_in"] = double(buffer.TicksIn());
        state.counters["symbols_behind"] = lost;
    }
}

}  // namespace

BENCHMARK(BM_TickBufferDrain)->Arg(500)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The timers and the event loop in the benchmark need the application object, so it comes
    // first.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
