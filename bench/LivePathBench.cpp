// The terminal's live path: 500 symbols at 20 ticks a second each from the dev server's price stream, through
// the stream client, the tick buffer, the 16 ms flush and the fan-out into quotes, the market-watch rows and the
// ticket. Reports the UI-thread time per flush and the delay from the server's step to the view model (median and
// 99th percentile).
// With the chart panel live: the real main window (offscreen, the single-threaded render loop, so every figure is
// wall time of the UI thread) on the same load, its chart on a ticking symbol, alone, split with the correlated
// chart, or as the 2x2 grid. Per 16 ms slot it reports the UI time from the flush until the frame is synchronised
// (goal: median 4 ms, p99 10 ms), and in the grid the cost of a crosshair move on one cell that the three others
// follow (goal: 1 ms). The UI time is the UI thread's own CPU time: between the flush and the frame Qt waits for
// its update timer (QT_QPA_UPDATE_IDLE_TIME, 5 ms), in which the thread is free for other work. The wall time,
// that wait included, is reported beside it as ui_wall_*. For the slots whose flush applied ticks, the medians
// of the flush, of the time from it until the frame synchronises (events, polish) and of the synchronisation
// itself are reported apart (busy_*).
#include "WindowBenchApp.h"
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/SessionFlow.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/services/ChartFeed.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/window/ChartHost.h"
#include "app/window/MainWindow.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/ChartControl.h"
#include "shared/io/TlsTrust.h"
#include "shared_ui/Theme.h"
#include "BenchDevServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <time.h>

Q_IMPORT_QML_PLUGIN(Ondel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_AppPlugin)

using namespace ondel;

namespace {

constexpr int Symbols = 500;
constexpr int TicksPerSecond = 20;
constexpr int RunMs = 5000;

// A GUI application: the panel's cases draw the real window (offscreen, rendered on this thread).
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QSG_RENDER_LOOP", "basic");
        auto* made = new QGuiApplication(argc, argv);
        ui::UiFonts::Register();
        return made;
    }();
    return *app;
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

// The dev server with one account and the load symbols: every one moves on every step, and one step each 50 ms
// is 20 ticks a second per symbol.
std::unique_ptr<bench::DevServer> LoadServer(QTemporaryDir& dir) {
    auto server = std::make_unique<bench::DevServer>(QStringList{
        "--seed", bench::SeedWithOneAccount(dir, 100000), "--always-open", "--tick-ms", QString::number(1000 / TicksPerSecond),
        "--load-symbols", QString::number(Symbols)});
    io::TlsTrust::ApplyToQtDefaults();  // the streams are Qt sockets: trust the dev server's CA as the program does
    return server;
}

void BM_LivePath500x20(benchmark::State& state) {
    App();
    QTemporaryDir dir;
    const auto server = LoadServer(dir);
    if (server->port == 0) {
        state.SkipWithError("the dev server did not start");
        return;
    }

    Surface surface;
    app::MainViewModel vm(surface, {"Ondel", "OND> ", "Ondel", false}, QDateTime::currentDateTimeUtc());
    settings::TerminalSettings settings;
    settings.SavePath = dir.filePath("settings.json");
    app::MarketDataService service(vm, {.Settings = settings});
    app::ServiceState& s = service.State();
    // A full sign-in: the service goes live and opens its streams as the terminal does.
    const auto signedIn = QCoro::waitFor(service.Session().SignInAsync(server->Host(), "100200", "pass-100200"));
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

enum PanelLayout { Single = 0, Correlated = 1, Grid = 2 };

using ondel::bench::PumpUntil;

void BM_LivePathPanel(benchmark::State& state) {
    App();
    const auto layout = PanelLayout(state.range(0));
    QTemporaryDir dir;
    const auto server = LoadServer(dir);
    if (server->port == 0) {
        state.SkipWithError("the dev server did not start");
        return;
    }
    charting::ChartAccountScope::SetDefaultDirectory(dir.filePath(QStringLiteral("app")));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    app::MarketDataService::Options options;
    settings::TerminalSettings settings;
    settings.SavePath = dir.filePath("settings.json");
    options.Settings = settings;
    app::MainWindow window(engine, std::move(options));
    window.Show();
    window.Window()->resize(1600, 900);
    // The panels are built after the first frame; the chart's slots exist once they are wired.
    if (!PumpUntil([&] { return window.PanelsReady(); }, 10000)) {
        state.SkipWithError("the panels were not built");
        return;
    }
    app::MarketDataService& service = window.Market();
    const auto refused = QCoro::waitFor(service.Session().LoginAndGoLiveAsync(server->Host(), "100200", "pass-100200"));
    if (refused || !PumpUntil([&] { return service.IsLive(); }, 10000)) {
        state.SkipWithError(("sign-in failed: " + refused.value_or(QString())).toStdString().c_str());
        return;
    }
    app::ChartFeed& charts = service.Charts();
    const auto fed = [](const app::ChartFeed::ChartSlot* slot, const QString& symbol) {
        return slot && slot->Series && !slot->Series->Candles().isEmpty() && slot->Series->Symbol() == symbol;
    };
    (void)QCoro::waitFor(charts.SelectChartAsync(QStringLiteral("S0000"), QStringLiteral("M1")));
    if (!PumpUntil([&] { return fed(charts.SingleSlot(), QStringLiteral("S0000")); }, 10000)) {
        state.SkipWithError("the chart did not load S0000");
        return;
    }
    if (layout == Correlated) {
        (void)QCoro::waitFor(charts.OpenCorrelatedAsync());
        (void)QCoro::waitFor(charts.SetCorrelatedSymbolAsync(QStringLiteral("S0001")));
        if (!PumpUntil([&] { return charts.CorrOpen() && fed(charts.CorrSlot(), QStringLiteral("S0001")); }, 10000)) {
            state.SkipWithError("the correlated chart did not load S0001");
            return;
        }
    }
    if (layout == Grid) {
        charts.SetGridMode(true);
        for (int i = 0; i < 4; ++i)
            (void)QCoro::waitFor(charts.SelectCellAsync(i, QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("M1")));
        PumpUntil([] { return false; }, 1000);
    }
    service.Ticks().StopFlush();  // the bench drives the 16 ms flush itself, to time it

    QQuickWindow* w = window.Window();
    QElapsedTimer clock;
    clock.start();
    qint64 synced = 0;
    qint64 syncedCpu = 0;
    bool swapped = false;
    const auto threadCpuNs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    };
    qint64 syncStartCpu = 0;
    QObject::connect(w, &QQuickWindow::beforeSynchronizing, w, [&] { syncStartCpu = threadCpuNs(); });
    QObject::connect(w, &QQuickWindow::afterSynchronizing, w, [&] {
        synced = clock.nsecsElapsed();
        syncedCpu = threadCpuNs();
    });
    QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] { swapped = true; });
    // Waits for the frame by sleeping in the event loop, not spinning, so the thread's CPU time is its work.
    const auto frame = [&] {
        swapped = false;
        w->update();
        QTimer guard;
        guard.start(1000);
        while (!swapped && guard.isActive())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return swapped;
    };
    for (int i = 0; i < 30; ++i)  // warm up: layout, first paints of every layer
        frame();

    std::vector<double> uiMs, wallMs, crossMs;
    // The slots whose flush applied ticks, in three parts.
    std::vector<double> busyFlushMs, busyPolishMs, busySyncMs;
    const QList<charting::ChartControl*> all = window.Host().AllCharts();
    charting::ChartControl* cell0 = layout == Grid && all.size() > 1 ? all[1] : nullptr;
    for (auto _ : state) {
        qint64 slot = clock.nsecsElapsed();
        const qint64 end = slot + qint64(RunMs) * 1'000'000;
        int step = 0;
        while (slot < end) {
            const qint64 start = clock.nsecsElapsed();
            const qint64 startCpu = threadCpuNs();
            const qint64 appliedBefore = service.State().TicksApplied.load();
            service.Ticks().FlushTicks();
            const qint64 flushedCpu = threadCpuNs();
            const bool busy = service.State().TicksApplied.load() > appliedBefore;
            if (cell0) {
                // The pointer crosses the first cell: the other three draw its time.
                const auto a = std::chrono::steady_clock::now();
                cell0->SetHover(QPointF(100 + (step++ % 300), cell0->Height() / 2));
                crossMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
            }
            if (frame()) {
                uiMs.push_back(double(syncedCpu - startCpu) / 1e6);
                wallMs.push_back(double(synced - start) / 1e6);
                if (busy) {
                    busyFlushMs.push_back(double(flushedCpu - startCpu) / 1e6);
                    busyPolishMs.push_back(double(syncStartCpu - flushedCpu) / 1e6);
                    busySyncMs.push_back(double(syncedCpu - syncStartCpu) / 1e6);
                }
            }
            slot += 16'000'000;
            while (clock.nsecsElapsed() < slot)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
    state.counters["ui_median_ms"] = Percentile(uiMs, 0.5);
    state.counters["ui_p99_ms"] = Percentile(uiMs, 0.99);
    state.counters["ui_wall_median_ms"] = Percentile(wallMs, 0.5);
    state.counters["ui_wall_p99_ms"] = Percentile(wallMs, 0.99);
    state.counters["frames"] = double(uiMs.size());
    state.counters["busy_flush_median_ms"] = Percentile(busyFlushMs, 0.5);
    state.counters["busy_polish_median_ms"] = Percentile(busyPolishMs, 0.5);
    state.counters["busy_sync_median_ms"] = Percentile(busySyncMs, 0.5);
    if (!crossMs.empty()) {
        state.counters["crosshair_median_ms"] = Percentile(crossMs, 0.5);
        state.counters["crosshair_p99_ms"] = Percentile(crossMs, 0.99);
    }
    state.counters["ticks_applied"] = double(service.State().TicksApplied.load());
}

}  // namespace

BENCHMARK(BM_LivePath500x20)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LivePathPanel)->ArgName("single_corr_grid")->Arg(Single)->Arg(Correlated)->Arg(Grid)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
