// The signed-in main window left alone: the real window (offscreen, the software renderer, the single-threaded
// render loop, so painting is the UI thread's own work) on a dev server whose market stands still. Once the window
// has settled, the event loop runs for a few seconds and the UI thread's own CPU time is read over them. Goal: under
// a tenth of a core (ui_cores < 0.1). Beside it: every thread of the process (process_cores), frames drawn per second
// (frames_per_s) and, once the tape has been stopped, the same without it (still_*), so the tape's own share shows.
#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/SessionFlow.h"
#include "app/window/MainWindow.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/io/TlsTrust.h"
#include "shared/settings/TerminalSettings.h"
#include "shared_ui/Theme.h"
#include "BenchDevServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <functional>

#include <time.h>

Q_IMPORT_QML_PLUGIN(Ondel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_AppPlugin)

using namespace ondel;

namespace {

constexpr int SettleMs = 4000;
constexpr int MeasureMs = 6000;

QGuiApplication& IdleApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QSG_RENDER_LOOP", "basic");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        auto* made = new QGuiApplication(argc, argv);
        ui::UiFonts::Register();
        return made;
    }();
    return *app;
}

double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool PumpIdleUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

QQuickItem* FindItem(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name))
            return found;
    return nullptr;
}

struct IdleRun {
    double UiMs = 0;        // the UI thread's CPU time
    double ProcessMs = 0;   // every thread of the process
    int Frames = 0;
};

// The event loop as the program runs it, for ms.
IdleRun RunIdle(QQuickWindow* w, int ms) {
    IdleRun run;
    const auto counted = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&run] { ++run.Frames; });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const double ui = CpuMs(CLOCK_THREAD_CPUTIME_ID), process = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    loop.exec();
    run.UiMs = CpuMs(CLOCK_THREAD_CPUTIME_ID) - ui;
    run.ProcessMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process;
    QObject::disconnect(counted);
    return run;
}

void BM_IdleSignedInWindow(benchmark::State& state) {
    IdleApp();
    QTemporaryDir dir;
    bench::DevServer server({"--seed", bench::SeedWithOneAccount(dir, 10000), "--always-open", "--tick-ms", "0"});
    if (server.port == 0) {
        state.SkipWithError("the dev server did not start");
        return;
    }
    io::TlsTrust::ApplyToQtDefaults();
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
    if (!PumpIdleUntil([&] { return window.PanelsReady(); }, 10000)) {
        state.SkipWithError("the panels were not built");
        return;
    }
    app::MarketDataService& service = window.Market();
    const auto refused = QCoro::waitFor(service.Session().LoginAndGoLiveAsync(server.Host(), "100200", "pass-100200"));
    if (refused || !PumpIdleUntil([&] { return service.IsLive(); }, 10000)) {
        state.SkipWithError(("sign-in failed: " + refused.value_or(QString())).toStdString().c_str());
        return;
    }
    const auto fed = [&] {
        const app::ChartFeed::ChartSlot* slot = service.Charts().SingleSlot();
        return slot && slot->Series && !slot->Series->Candles().isEmpty();
    };
    if (!PumpIdleUntil(fed, 10000)) {
        state.SkipWithError("the chart did not load");
        return;
    }
    QQuickWindow* w = window.Window();
    // The sign-in's loads, the first frames and the chart's fetches end here.
    RunIdle(w, SettleMs);

    IdleRun total;
    double wall = 0;
    for (auto _ : state) {
        const IdleRun run = RunIdle(w, MeasureMs);
        total.UiMs += run.UiMs;
        total.ProcessMs += run.ProcessMs;
        total.Frames += run.Frames;
        wall += MeasureMs;
    }
    state.counters["ui_cores"] = total.UiMs / wall;
    state.counters["process_cores"] = total.ProcessMs / wall;
    state.counters["frames_per_s"] = 1000.0 * total.Frames / wall;

    // The same window with the tape held: what remains is everything else that paints while nothing changes.
    if (QQuickItem* tape = FindItem(w->contentItem(), QStringLiteral("TapeView"))) {
        tape->setVisible(false);
        RunIdle(w, 500);
        const IdleRun still = RunIdle(w, MeasureMs);
        state.counters["still_ui_cores"] = still.UiMs / MeasureMs;
        state.counters["still_frames_per_s"] = 1000.0 * still.Frames / MeasureMs;
    }
}

}  // namespace

BENCHMARK(BM_IdleSignedInWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
