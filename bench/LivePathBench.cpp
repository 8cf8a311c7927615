// The terminal's live path: 500 symbols at 20 ticks a second each from the dev server's price stream, through
// the stream client, the tick buffer, the 16 ms flush and the fan-out into quotes, the market-watch rows and the
// ticket. Reports the UI-thread time per flush and the delay from the server's step to the view model (median and
// 99th percentile).
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/SessionFlow.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/io/TlsTrust.h"
#include "BenchDevServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace ondel;

namespace {

constexpr int Symbols = 500;
constexpr int TicksPerSecond = 20;
constexpr int RunMs = 5000;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct Surface : app::ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_LivePath500x20(benchmark::State& state) {
    App();
    QTemporaryDir dir;
    // Every load symbol moves on every step: one step each 50 ms is 20 ticks a second per symbol.
    bench::DevServer server({"--seed", bench::SeedWithOneAccount(dir, 100000), "--always-open", "--tick-ms", QString::number(1000 / TicksPerSecond),
                             "--load-symbols", QString::number(Symbols)});
    if (server.port == 0) {
        state.SkipWithError("the dev server did not start");
        return;
    }
    io::TlsTrust::ApplyToQtDefaults();  // the streams are Qt sockets: trust the dev server's CA as the program does

    Surface surface;
    app::MainViewModel vm(surface, {"Ondel", "OND> ", "Ondel", false}, QDateTime::currentDateTimeUtc());
    settings::TerminalSettings settings;
    settings.SavePath = dir.filePath("settings.json");
    app::MarketDataService service(vm, {.Settings = settings});
    app::ServiceState& s = service.State();
    // A full sign-in: the service goes live and opens its streams as the terminal does.
    const auto signedIn = QCoro::waitFor(service.Session().SignInAsync(server.Host(), "100200", "pass-100200"));
    if (signedIn.Kind != app::SignInKind::Success) {
        state.SkipWithError(("sign-in failed: " + signedIn.Message).toStdString().c_str());
        return;
    }
    service.Ticks().StopFlush();  // the bench drives the 16 ms flush itself, to time it
    vm.SetChartSymbol(QStringLiteral("S0000"));
    QElapsedTimer connecting;
    connecting.start();
    while (s.Stream->State() != api::StreamState::Connected && connecting.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (s.Stream->State() != api::StreamState::Connected) {
        state.SkipWithError("the price stream did not connect");
        return;
    }

    QStringList names;
    for (int i = 0; i < Symbols; ++i)
        names.append(QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')));
    // Every symbol has a market-watch row, ten groups of fifty.
    for (int g = 0; g < 10; ++g) {
        auto group = std::make_shared<app::MwLiveGroupViewModel>(QStringLiteral("GROUP %1").arg(g));
        for (int i = g * 50; i < (g + 1) * 50; ++i)
            group->Rows().Append(std::make_shared<app::MwLiveRowViewModel>(names[i], names[i].toLower(), 5));
        vm.MarketWatch()->Groups().Append(group);
    }
    service.Market().IndexWatchRows();
    std::vector<double> flushUs, busyFlushUs, delayMs;
    std::vector<double> lastBid(Symbols, 0);

    for (auto _ : state) {
        QElapsedTimer run;
        run.start();
        qint64 nextFlush = 0;
        while (run.elapsed() < RunMs) {
            if (run.elapsed() >= nextFlush) {
                nextFlush += 16;
                const qint64 appliedBefore = s.TicksApplied.load();
                const auto a = std::chrono::steady_clock::now();
                service.Ticks().FlushTicks();
                const auto b = std::chrono::steady_clock::now();
                const double us = std::chrono::duration<double, std::micro>(b - a).count();
                if (s.TicksApplied.load() > 0)
                    flushUs.push_back(us);
                // Most flushes find nothing (the server steps every 50 ms): the busy ones show the fan-out's cost.
                if (s.TicksApplied.load() > appliedBefore)
                    busyFlushUs.push_back(us);
                // A load symbol's bid carries the last five digits of its step's milliseconds.
                const qint64 now = QDateTime::currentMSecsSinceEpoch() % 100000;
                for (int i = 0; i < Symbols; ++i) {
                    const double bid = s.Quotes.value(names[i]).Bid;
                    if (bid != lastBid[i] && bid > 0) {
                        lastBid[i] = bid;
                        const qint64 stamp = std::llround((bid - 1.0) / 1e-5);
                        delayMs.push_back(double((now - stamp + 100000) % 100000));
                    }
                }
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
    state.counters["flush_median_us"] = Percentile(flushUs, 0.5);
    state.counters["flush_p99_us"] = Percentile(flushUs, 0.99);
    state.counters["busy_flush_median_us"] = Percentile(busyFlushUs, 0.5);
    state.counters["busy_flush_p99_us"] = Percentile(busyFlushUs, 0.99);
    state.counters["delay_median_ms"] = Percentile(delayMs, 0.5);
    state.counters["delay_p99_ms"] = Percentile(delayMs, 0.99);
    state.counters["ticks_in"] = double(s.TicksIn.load());
    state.counters["ticks_applied"] = double(s.TicksApplied.load());
    state.counters["watch_bid_last"] = vm.MarketWatch()->Find(names.last())->BidValue();
    s.Stream->Stop();
}

}  // namespace

BENCHMARK(BM_LivePath500x20)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
