// The signed-in main window left alone: the real window (offscreen, the software renderer, the single-threaded
// render loop, so painting is the UI thread's own work) on a dev server whose market stands still. Once the window
// has settled, the event loop runs for a few seconds and the UI thread's own CPU time is read over them. Goal: under
// a tenth of a core (ui_cores < 0.1). Beside it: frames drawn per second (frames_per_s) and, once the tape has been
// stopped, the same two figures without it (still_*), so the tape's own share shows.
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

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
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

// The event loop as the program runs it, for ms; gives the UI thread's CPU milliseconds and the frames drawn.
std::pair<double, int> RunIdle(QQuickWindow* w, int ms) {
    int frames = 0;
    const auto counted = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&frames] { ++frames; });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const double before = ThreadCpuMs();
    loop.exec();
    const double cpu = ThreadCpuMs() - before;
    QObject::disconnect(counted);
    return {cpu, frames};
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

    double cpu = 0, wall = 0;
    int frames = 0;
    for (auto _ : state) {
        const auto [ms, drawn] = RunIdle(w, MeasureMs);
        cpu += ms;
        frames += drawn;
        wall += MeasureMs;
    }
    state.counters["ui_cores"] = cpu / wall;
    state.counters["frames_per_s"] = 1000.0 * frames / wall;

    // The same window with the tape held: what remains is everything else that paints while nothing changes.
    if (QQuickItem* tape = FindItem(w->contentItem(), QStringLiteral("TapeView"))) {
        tape->setVisible(false);
        RunIdle(w, 500);
        const auto [ms, drawn] = RunIdle(w, MeasureMs);
        state.counters["still_ui_cores"] = ms / MeasureMs;
        state.counters["still_frames_per_s"] = 1000.0 * drawn / MeasureMs;
    }
}

}  // namespace

BENCHMARK(BM_IdleSignedInWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
