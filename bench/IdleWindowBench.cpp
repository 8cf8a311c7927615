// The terminal's window left alone, on the renderer the terminal picks for itself (PerfMonitor::ChooseRenderer, as
// main() calls it before the first window) and Qt's default render loop, on the platform the benchmark runs on: under
// Xvfb that is xcb, where Qt's own choice would be OpenGL through llvmpipe. The window is the product's MainWindow
// (MainWindow::Show), signed in through SessionFlow::LoginAndGoLiveAsync on a dev server whose market stands still.
// CPU is read for the whole process (CLOCK_PROCESS_CPUTIME_ID: every thread, the render loop's and the GL driver's
// too) while the event loop runs as the program runs it.
//   BM_IdleSignInCard: the first window as the program opens it (SessionController::StartLaunch), the sign-in card
//   with its caret blinking. Goal: process_cores <= 0.05.
//   BM_IdleSignedInWindow: the signed-in window, the tape scrolling. Goal: process_cores <= 0.10; the tape steps on
//   its 33 ms timer (tape_steps_per_s about 30) and not at all while the window is inactive (inactive_*).
//   BM_IdleLiveMarket: the signed-in window with two open positions on a live market (the dev server's own tick
//   cadence, 250 ms a step), left alone for 60 s: what a trader's idle terminal costs, the price stream, the tick
//   flush, the account panel, the dock's rows, the chart's live bar and the tape all running as the product wires
//   them, in the window size the product gives a first window on the screen (run it at 1920x1080:
//   `xvfb-run -a -s '-screen 0 1920x1080x24'`), the pointer resting over the window. The positions are opened
//   through the window's own order send. Goal: process_cores <= 0.10, every thread counted; each thread's share is
//   printed beside it (from /proc/self/task), with the frames drawn. ONDEL_BENCH_IDLE_MS shortens the minute.
// Run under xvfb-run for the figures that count; ONDEL_SOFTWARE_RENDERING=1 asks for the software renderer, and
// QSG_RHI_BACKEND=opengl keeps Qt's own choice (the terminal's path before it picked a renderer). On a loaded machine,
// count instructions: under `valgrind --tool=callgrind` each measured run is dumped by its name (signed-in, inactive,
// still, sign-in-card), with the frames it drew beside it in the counters.
#include "app/app/PerfMonitor.h"
#include "WindowBenchApp.h"
#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/OrderSend.h"
#include "app/services/TickPipeline.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/services/SessionFlow.h"
#include "app/viewmodels/TapeScroll.h"
#include "app/window/MainWindow.h"
#include "app/window/SessionController.h"
#include "app/window/SignInController.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/io/TlsTrust.h"
#include "shared/settings/TerminalSettings.h"
#include "shared_ui/Theme.h"
#include "BenchDevServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QCursor>
#include <QFile>
#include <QHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

#include <time.h>
#include <unistd.h>

// Under callgrind each measured run is dumped by its name (instructions of every thread); elsewhere a no-op.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#define RUNNING_ON_VALGRIND 0
#endif

Q_IMPORT_QML_PLUGIN(Ondel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_AppPlugin)

using namespace ondel;

namespace {

constexpr int SettleMs = 4000;
constexpr int MeasureMs = 6000;

QGuiApplication& IdleApp() { return bench::WindowBenchApp(bench::BenchScreen::DisplayIfAny); }

double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool PumpIdleUntil(const std::function<bool()>& done, int ms) {
    // Everything runs some fifty times slower under valgrind.
    if (RUNNING_ON_VALGRIND)
        ms *= 30;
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
    int TapeSteps = 0;      // moves of the tape's strip
};

// The event loop as the program runs it, for ms.
IdleRun RunIdle(QQuickWindow* w, int ms, app::TapeScroll* tape = nullptr, const char* dumpAs = nullptr) {
    IdleRun run;
    // The threaded render loop swaps on its own thread.
    std::atomic<int> frames{0};
    const auto counted = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&frames] { ++frames; },
                                          Qt::DirectConnection);
    QMetaObject::Connection stepped;
    if (tape)
        stepped = QObject::connect(tape, &app::TapeScroll::OffsetChanged, w, [&run] { ++run.TapeSteps; });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (dumpAs)
        CALLGRIND_ZERO_STATS;
    const double ui = CpuMs(CLOCK_THREAD_CPUTIME_ID), process = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    loop.exec();
    run.UiMs = CpuMs(CLOCK_THREAD_CPUTIME_ID) - ui;
    run.ProcessMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process;
    if (dumpAs)
        CALLGRIND_DUMP_STATS_AT(dumpAs);
    QObject::disconnect(counted);
    QObject::disconnect(stepped);
    run.Frames = frames.load();
    return run;
}

void Report(benchmark::State& state, const char* prefix, const IdleRun& run, double wallMs) {
    const std::string p(prefix);
    state.counters[p + "process_cores"] = run.ProcessMs / wallMs;
    state.counters[p + "ui_cores"] = run.UiMs / wallMs;
    state.counters[p + "frames_per_s"] = 1000.0 * run.Frames / wallMs;
}

void ReportRenderer(benchmark::State& state, QQuickWindow* w) {
    state.counters["software_renderer"] = w->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    state.SetLabel(qPrintable(QGuiApplication::platformName()));
}

struct IdleWindow {
    bool live = false;
    QTemporaryDir dir;
    bench::DevServer server;
    QQmlEngine engine;
    std::unique_ptr<app::MainWindow> window;

    // A still market (the clock stopped) unless live.
    explicit IdleWindow(bool live = false)
        : live(live), server(live ? QStringList{"--seed", bench::SeedWithOneAccount(dir, 10000), "--always-open"}
                      : QStringList{"--seed", bench::SeedWithOneAccount(dir, 10000), "--always-open", "--tick-ms", "0"}) {}

    bool Open(benchmark::State& state) {
        if (server.port == 0) {
            state.SkipWithError("the dev server did not start");
            return false;
        }
        io::TlsTrust::ApplyToQtDefaults();
        charting::ChartAccountScope::SetDefaultDirectory(dir.filePath(QStringLiteral("app")));
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        app::MarketDataService::Options options;
        settings::TerminalSettings settings;
        settings.SavePath = dir.filePath("settings.json");
        options.Settings = settings;
        window = std::make_unique<app::MainWindow>(engine, std::move(options));
        window->Show();
        // The live window keeps the size the product gives a first window on this screen.
        if (!live)
            window->Window()->resize(1600, 1000);
        window->Window()->requestActivate();
        if (!PumpIdleUntil([&] { return window->PanelsReady() && window->Window()->isActive(); }, 10000)) {
            state.SkipWithError("the window was not built or not activated");
            return false;
        }
        return true;
    }
};

// The program's first window as App opens it (SessionController::StartLaunch): the sign-in card over the shell.
void BM_IdleSignInCard(benchmark::State& state) {
    IdleApp();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    app::SessionController session(engine);
    app::MainWindow* window = session.StartLaunch(app::LoginOptions{}, true, nullptr);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    QQuickWindow* w = window->Window();
    w->resize(1600, 1000);
    w->requestActivate();
    const auto shown = [&] {
        auto* card = qobject_cast<app::SignInController*>(session.SignIn());
        return card && card->Vm() && w->isActive() && w->activeFocusItem();
    };
    if (!PumpIdleUntil(shown, 10000)) {
        state.SkipWithError("the sign-in card did not show with a focused field");
        return;
    }
    RunIdle(w, SettleMs);
    IdleRun total;
    double wall = 0;
    for (auto _ : state) {
        const IdleRun run = RunIdle(w, MeasureMs, nullptr, "sign-in-card");
        total.UiMs += run.UiMs;
        total.ProcessMs += run.ProcessMs;
        total.Frames += run.Frames;
        wall += MeasureMs;
    }
    Report(state, "", total, wall);
    ReportRenderer(state, w);
    window->Close();
    PumpIdleUntil([] { return false; }, 200);
}

// Signed in, live, the chart loaded.
bool SignIn(benchmark::State& state, IdleWindow& idle) {
    app::MarketDataService& service = idle.window->Market();
    const auto refused =
        QCoro::waitFor(service.Session().LoginAndGoLiveAsync(idle.server.Host(), "100200", "pass-100200"));
    if (refused || !PumpIdleUntil([&] { return service.IsLive(); }, 10000)) {
        state.SkipWithError(("sign-in failed: " + refused.value_or(QString())).toStdString().c_str());
        return false;
    }
    const auto fed = [&] {
        const app::ChartFeed::ChartSlot* slot = service.Charts().SingleSlot();
        return slot && slot->Series && !slot->Series->Candles().isEmpty();
    };
    if (!PumpIdleUntil(fed, 10000)) {
        state.SkipWithError("the chart did not load");
        return false;
    }
    return true;
}

void BM_IdleSignedInWindow(benchmark::State& state) {
    IdleApp();
    IdleWindow idle;
    if (!idle.Open(state) || !SignIn(state, idle))
        return;
    QQuickWindow* w = idle.window->Window();
    QQuickItem* tape = FindItem(w->contentItem(), QStringLiteral("TapeView"));
    auto* scroll = tape ? qobject_cast<app::TapeScroll*>(tape->property("scroll").value<QObject*>()) : nullptr;
    if (!scroll) {
        state.SkipWithError("no tape");
        return;
    }
    // The sign-in's loads, the first frames and the chart's fetches end here.
    RunIdle(w, SettleMs, scroll);

    IdleRun total;
    double wall = 0;
    for (auto _ : state) {
        const IdleRun run = RunIdle(w, MeasureMs, scroll, "signed-in");
        total.UiMs += run.UiMs;
        total.ProcessMs += run.ProcessMs;
        total.Frames += run.Frames;
        total.TapeSteps += run.TapeSteps;
        wall += MeasureMs;
    }
    Report(state, "", total, wall);
    state.counters["tape_steps_per_s"] = 1000.0 * total.TapeSteps / wall;
    ReportRenderer(state, w);

    // Another window takes the focus: the tape's timer stops.
    QWindow other;
    other.resize(200, 100);
    other.show();
    other.requestActivate();
    if (PumpIdleUntil([&] { return !w->isActive(); }, 3000)) {
        RunIdle(w, 500, scroll);
        const IdleRun inactive = RunIdle(w, MeasureMs, scroll, "inactive");
        Report(state, "inactive_", inactive, MeasureMs);
        state.counters["inactive_tape_steps_per_s"] = 1000.0 * inactive.TapeSteps / MeasureMs;
    }
    other.hide();
    w->requestActivate();
    PumpIdleUntil([&] { return w->isActive(); }, 3000);

    // The same window with the tape hidden: what remains is everything else that paints while nothing changes.
    tape->setVisible(false);
    RunIdle(w, 500);
    const IdleRun still = RunIdle(w, MeasureMs, nullptr, "still");
    Report(state, "still_", still, MeasureMs);
}

// Each thread's CPU time so far (user and system, ms) by thread id, with its name.
struct ThreadTime {
    QString Name;
    double Ms = 0;
};
QHash<QString, ThreadTime> ThreadTimes() {
    QHash<QString, ThreadTime> out;
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // After the name: state is field 3, utime 14 and stime 15.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        out.insert(tid, {QString::fromUtf8(line.mid(open + 1, close - open - 1)),
                         (fields[11].toDouble() + fields[12].toDouble()) * tick});
    }
    return out;
}

// The signed-in window with two positions on the dev server's live market, left alone for a minute.
void BM_IdleLiveMarket(benchmark::State& state) {
    IdleApp();
    IdleWindow idle(true);
    if (!idle.Open(state) || !SignIn(state, idle))
        return;
    app::MarketDataService& service = idle.window->Market();
    const QString first = service.Charts().ChartSymbol();
    QString second;
    for (const QString& symbol : service.Market().GridCandidates())
        if (symbol != first && service.State().Symbols.contains(symbol)) {
            second = symbol;
            break;
        }
    for (const auto& [symbol, side] : {std::pair{first, QStringLiteral("BUY")}, std::pair{second, QStringLiteral("SELL")}}) {
        trading::PreparedOrder order;
        order.Symbol = symbol;
        order.Side = side;
        order.Type = QStringLiteral("MARKET");
        order.Volume = 0.01;
        order.Reference = side == u"BUY" ? service.Ticks().BuyPriceFor(symbol) : service.Ticks().SellPriceFor(symbol);
        order.Digits = service.State().Symbols.value(symbol).Digits;
        const auto sent = QCoro::waitFor(service.Send().PlaceTicketOrderAsync(order));
        if (!sent.second) {
            state.SkipWithError(("the order was not filled: " + sent.first).toStdString().c_str());
            return;
        }
    }
    auto* dock = idle.window->Vm().Dock();
    if (!PumpIdleUntil([&] { return dock->Positions().Count() == 2; }, 10000)) {
        state.SkipWithError("the two positions were not listed");
        return;
    }
    QQuickWindow* w = idle.window->Window();
    QQuickItem* tape = FindItem(w->contentItem(), QStringLiteral("TapeView"));
    auto* scroll = tape ? qobject_cast<app::TapeScroll*>(tape->property("scroll").value<QObject*>()) : nullptr;
    // The pointer rests over the window, as a trader's does between looks: Qt Quick then re-checks hover on every
    // frame that changes something.
    QCursor::setPos(w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)));
    RunIdle(w, SettleMs, scroll);

    const int measureMs = qEnvironmentVariableIntValue("ONDEL_BENCH_IDLE_MS") > 0
                              ? qEnvironmentVariableIntValue("ONDEL_BENCH_IDLE_MS")
                              : 60000;
    IdleRun total;
    double wall = 0;
    const QHash<QString, ThreadTime> before = ThreadTimes();
    for (auto _ : state) {
        const IdleRun run = RunIdle(w, measureMs, scroll, "live");
        total.UiMs += run.UiMs;
        total.ProcessMs += run.ProcessMs;
        total.Frames += run.Frames;
        total.TapeSteps += run.TapeSteps;
        wall += measureMs;
    }
    const QHash<QString, ThreadTime> after = ThreadTimes();
    Report(state, "", total, wall);
    state.counters["tape_steps_per_s"] = 1000.0 * total.TapeSteps / wall;
    state.counters["positions"] = dock->Positions().Count();
    state.counters["window_width"] = w->width();
    state.counters["window_height"] = w->height();
    ReportRenderer(state, w);

    // Each thread's share; a thread that ended meanwhile is counted in the process's total only.
    QList<std::pair<double, QString>> shares;
    double listed = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const double ms = it->Ms - before.value(it.key()).Ms;
        listed += ms;
        if (ms > 0)
            shares.append({ms, it->Name + QLatin1Char('/') + it.key()});
    }
    std::sort(shares.begin(), shares.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::fprintf(stderr, "BM_IdleLiveMarket threads (cores over %.0f s; process %.4f):\n", wall / 1000,
                 total.ProcessMs / wall);
    for (const auto& [ms, name] : shares)
        std::fprintf(stderr, "  %-28s %.4f\n", qPrintable(name), ms / wall);
    std::fprintf(stderr, "  %-28s %.4f\n", "(ended or unlisted)", std::max(0.0, total.ProcessMs - listed) / wall);
}

}  // namespace

BENCHMARK(BM_IdleSignedInWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleLiveMarket)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleSignInCard)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
