// The terminal's live path: 500 symbols at 20 ticks a second each through the price-stream client, the tick
// buffer, the 16 ms flush and the fan-out into quotes, the market-watch rows and the ticket. Reports the UI-thread time per flush and
// the delay from the feed's send to the view model (median and 99th percentile).
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>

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

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

void BM_LivePath500x20(benchmark::State& state) {
    App();
    QTemporaryDir dir;
    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    server.listen(QHostAddress::LocalHost, 0);
    QWebSocket* socket = nullptr;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] { socket = server.nextPendingConnection(); });

    Surface surface;
    app::MainViewModel vm(surface, {"Ondel", "OND> ", "Ondel", false}, QDateTime::currentDateTimeUtc());
    settings::TerminalSettings settings;
    settings.SavePath = dir.filePath("settings.json");
    app::MarketDataService service(vm, {.Settings = settings});
    app::ServiceState& s = service.State();
    service.Ticks().StopFlush();  // the bench drives the 16 ms flush itself, to time it
    s.IsLive = true;
    vm.SetChartSymbol(QStringLiteral("S0000"));
    s.Stream->SetEndpointOverride(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/prices/stream").arg(server.serverPort())));
    s.Stream->Start(QStringLiteral("bench.local"));
    while (!socket || s.Stream->State() != api::StreamState::Connected)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);

    QStringList names;
    for (int i = 0; i < Symbols; ++i)
        names.append(QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')));
    // The bid carries the tick's sequence number, so the delay of each applied quote is known.
    // Every symbol has a market-watch row, ten groups of fifty.
    for (int g = 0; g < 10; ++g) {
        auto group = std::make_shared<app::MwLiveGroupViewModel>(QStringLiteral("GROUP %1").arg(g));
        for (int i = g * 50; i < (g + 1) * 50; ++i)
            group->Rows().Append(std::make_shared<app::MwLiveRowViewModel>(names[i], names[i].toLower(), 5));
        vm.MarketWatch()->Groups().Append(group);
    }
    service.Market().IndexWatchRows();
    std::vector<qint64> sentAt;
    std::vector<double> flushUs, busyFlushUs, delayMs;
    std::vector<double> lastBid(Symbols, 0);

    for (auto _ : state) {
        QElapsedTimer run;
        run.start();
        qint64 nextSend = 0, nextFlush = 0;
        int seq = 0;
        while (run.elapsed() < RunMs) {
            const qint64 t = run.elapsed();
            if (t >= nextSend) {
                nextSend += 1000 / TicksPerSecond;
                ++seq;
                sentAt.push_back(NowMs());
                const double bid = 1.0 + seq * 1e-5;
                for (const QString& n : names)
                    socket->sendTextMessage(QStringLiteral(R"({"symbol":"%1","bid":%2,"ask":%3,"tick_ms":%4})")
                                                .arg(n)
                                                .arg(bid, 0, 'f', 5)
                                                .arg(bid + 2e-4, 0, 'f', 5)
                                                .arg(sentAt.back()));
            }
            if (t >= nextFlush) {
                nextFlush += 16;
                const qint64 appliedBefore = s.TicksApplied.load();
                const auto a = std::chrono::steady_clock::now();
                service.Ticks().FlushTicks();
                const auto b = std::chrono::steady_clock::now();
                const double us = std::chrono::duration<double, std::micro>(b - a).count();
                if (s.TicksApplied.load() > 0)
                    flushUs.push_back(us);
                // Most flushes find nothing (the feed sends every 50 ms): the busy ones show the fan-out's cost.
                if (s.TicksApplied.load() > appliedBefore)
                    busyFlushUs.push_back(us);
                const qint64 now = NowMs();
                for (int i = 0; i < Symbols; ++i) {
                    const double bid = s.Quotes.value(names[i]).Bid;
                    if (bid != lastBid[i] && bid > 0) {
                        lastBid[i] = bid;
                        const int q = int(std::lround((bid - 1.0) / 1e-5));
                        if (q >= 1 && q <= int(sentAt.size()))
                            delayMs.push_back(double(now - sentAt[size_t(q - 1)]));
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
