// Start-up figures of the terminal, under a display (xvfb-run): process start to the first painted frame of the
// first window (the real program, ondel-terminal: main, App::Initialize, SessionController::StartLaunch's sign-in
// card) beside a bare Qt Quick window with one text item (ondel_bench_bare_window, Qt Quick alone), like for like:
// the same renderer (both forced to the software scene graph, then both to OpenGL), the same window size on the same
// screen (the bare window takes the terminal's first-start size; each run prints both and a mismatch is reported),
// runs alternated, with the memory held at that frame.
// Each renderer is timed on the two starts a user meets:
//   first start: data, config, cache and runtime folders empty for both programs, as after an install. Qt's
//   pipeline and shader caches and Mesa's shader cache live in the cache folder, so on OpenGL this start compiles
//   every shader it draws with.
//   warm start: each program keeps its own folders from an untimed start before (the terminal its data folder and
//   settings, both their caches), as every later start of the day.
// Then the terminal on its own renderer choice; the choice itself (PerfMonitor::ChooseRenderer) timed in a process of
// its own; and sign-in to live prices on loopback (the real main window and the dev server). Prints medians and
// every run. Run it on the screen sizes users have, e.g. `xvfb-run -a -s '-screen 0 1920x1080x24'` beside
// xvfb-run's default 1280x1024; pin it (`taskset -c A,B`).
// Goals: start to painted card within 1.5x the bare window on each renderer and start, and within 0.5 s; resident
// memory within 1.3x; the renderer choice within 10 ms and 5 MiB.
#include "BenchDevServer.h"

#include "app/app/PerfMonitor.h"
#include "app/services/MarketDataService.h"
#include "app/services/SessionFlow.h"
#include "app/window/MainWindow.h"
#include "shared/diagnostics/ResidentMemory.h"
#include "shared/io/TlsTrust.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace ondel;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Print(const char* what, const std::vector<double>& runs, const char* unit = "ms") {
    std::printf("%s: median %.1f %s (runs:", what, Median(runs), unit);
    for (double r : runs)
        std::printf(" %.1f", r);
    std::printf(")\n");
}

struct FirstFrameRuns {
    std::vector<double> inside;    // ms, measured by the program from its main()
    std::vector<double> outside;   // ms, wall time from spawning the process
    std::vector<double> resident;  // MiB held at the first frame
    QByteArray window, screen;     // "WxH" of the last run
};

const char* const RendererVariables[] = {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "ONDEL_RENDER", "ONDEL_SOFTWARE_RENDERING"};
// Cache switches a developer's shell may hold; a user's has none of them.
const char* const CacheVariables[] = {"MESA_SHADER_CACHE_DIR", "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DIR",
                                      "MESA_GLSL_CACHE_DISABLE", "MESA_SHADER_CACHE_MAX_SIZE",
                                      "QT_DISABLE_SHADER_DISK_CACHE", "QSG_RHI_DISABLE_DISK_CACHE",
                                      "QSG_RHI_DISABLE_SHADER_DISK_CACHE", "QML_DISABLE_DISK_CACHE"};

// A user's folders: data, config, cache (Qt's and Mesa's shader caches) and runtime. Fresh, it is a first start.
struct UserHome {
    QTemporaryDir dir;
    UserHome() {
        for (const char* sub : {"data", "config", "cache", "run"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(dir.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void Into(QProcessEnvironment& env) const {
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath("data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath("config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath("run"));
    }
};

QByteArray Word(const QByteArray& out, const char* after) {
    const int at = out.indexOf(after);
    if (at < 0)
        return {};
    return out.mid(at + int(std::strlen(after))).split('\n').first().split(' ').first().split(',').first();
}

// One run of a program told to leave after its first frame, in home, which prints
// "first frame after N ms, resident K KiB, window WxH, screen WxH".
void FirstFrame(const QString& exe, const QHash<QString, QString>& vars, const UserHome& home, FirstFrameRuns* r) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : RendererVariables)
        env.remove(QString::fromLatin1(name));
    for (const char* name : CacheVariables)
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ONDEL_EXIT_AFTER_START"), QStringLiteral("1"));
    home.Into(env);
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(exe, {});
    QByteArray out;
    while (!(out.contains("first frame after ") && out.indexOf('\n', out.indexOf("first frame after ")) > 0) &&
           p.waitForReadyRead(20000))
        out += p.readAllStandardOutput();
    const double wall = clock.nsecsElapsed() / 1e6;
    p.waitForFinished(10000);
    out += p.readAllStandardOutput();
    if (!out.contains("first frame after ") || !out.contains("resident ")) {
        std::printf("%s: no frame (%s)\n", qPrintable(exe), p.readAllStandardError().constData());
        return;
    }
    if (!r)
        return;
    r->inside.push_back(Word(out, "first frame after ").toDouble());
    r->resident.push_back(Word(out, "resident ").toDouble() / 1024.0);
    r->outside.push_back(wall);
    r->window = Word(out, "window ");
    r->screen = Word(out, "screen ");
}

QString Terminal() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/ondel-terminal"); }
QString Bare() { return QCoreApplication::applicationDirPath() + QStringLiteral("/ondel_bench_bare_window"); }

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

enum class Start { First, Warm };

// The terminal and the bare window in turn, both on the renderer the variables name, both on the same start.
void LikeForLike(const char* renderer, const QHash<QString, QString>& vars, Start start, int runs) {
    FirstFrameRuns bare, term;
    std::vector<double> pairs, residentPairs;
    // A warm start's folders are each program's own, kept from an untimed start before the timed ones.
    UserHome bareHome, termHome;
    if (start == Start::Warm) {
        FirstFrame(Bare(), vars, bareHome, nullptr);
        FirstFrame(Terminal(), vars, termHome, nullptr);
    }
    for (int i = 0; i < runs; ++i) {
        std::unique_ptr<UserHome> fresh;
        if (start == Start::First)
            fresh = std::make_unique<UserHome>();
        FirstFrame(Bare(), vars, fresh ? *fresh : bareHome, &bare);
        if (start == Start::First)
            fresh = std::make_unique<UserHome>();
        FirstFrame(Terminal(), vars, fresh ? *fresh : termHome, &term);
        if (bare.outside.size() == term.outside.size() && !bare.outside.empty()) {
            pairs.push_back(Ratio(term.outside.back(), bare.outside.back()));
            residentPairs.push_back(Ratio(term.resident.back(), bare.resident.back()));
        }
    }
    const char* what = start == Start::First ? "first start" : "warm start";
    std::printf("-- %s, %s, both forced to it; screen %s, terminal's window %s, bare window %s%s\n", renderer, what,
                term.screen.constData(), term.window.constData(), bare.window.constData(),
                term.window == bare.window && term.screen == bare.screen ? "" : "  ** NOT LIKE FOR LIKE **");
    Print("bare window: first frame, wall time from spawning the process", bare.outside);
    Print("terminal:    first frame, wall time from spawning the process", term.outside);
    Print("bare window: first frame, measured by the program from its main()", bare.inside);
    Print("terminal:    first frame, measured by the program from its main()", term.inside);
    Print("bare window: resident memory at the first frame", bare.resident, "MiB");
    Print("terminal:    resident memory at the first frame", term.resident, "MiB");
    std::printf("%s, %s: terminal / bare window, wall %.2fx (pair by pair %.2fx; goal <= 1.5x and <= 500 ms: %.0f ms "
                "beside %.0f ms), resident %.2fx (pair by pair %.2fx; goal <= 1.3x: %.1f MiB beside %.1f MiB)\n",
                renderer, what, Ratio(Median(term.outside), Median(bare.outside)), Median(pairs), Median(term.outside),
                Median(bare.outside), Ratio(Median(term.resident), Median(bare.resident)), Median(residentPairs),
                Median(term.resident), Median(bare.resident));
}

// The terminal on its own choice (no variable names a renderer) beside itself forced to software, in turn, both
// first starts: what the choice adds to the start where it picks software.
void OwnChoice(int runs) {
    FirstFrameRuns own, forced;
    for (int i = 0; i < runs; ++i) {
        FirstFrame(Terminal(), {}, UserHome(), &own);
        FirstFrame(Terminal(), {{QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")}}, UserHome(), &forced);
    }
    std::printf("-- the terminal on its own renderer choice\n");
    Print("terminal, own choice: first frame, wall time from spawning the process", own.outside);
    Print("terminal, own choice: resident memory at the first frame", own.resident, "MiB");
    std::printf("own choice - forced software: %+.1f ms wall, %+.1f MiB resident\n",
                Median(own.outside) - Median(forced.outside), Median(own.resident) - Median(forced.resident));
}

// PerfMonitor::ChooseRenderer as main() calls it, after the application object, in a process of its own.
int RendererChoice(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const long long before = diagnostics::ResidentMemory::KiB();
    QElapsedTimer clock;
    clock.start();
    const bool software = app::PerfMonitor::ChooseRenderer();
    const double ms = clock.nsecsElapsed() / 1e6;
    std::printf("renderer choice %.3f ms, resident %lld KiB, software %d\n", ms,
                diagnostics::ResidentMemory::KiB() - before, software ? 1 : 0);
    return 0;
}

void RendererChoices(int runs) {
    std::vector<double> ms, mib;
    int software = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : RendererVariables)
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--renderer-choice")});
        p.waitForFinished(20000);
        const QByteArray out = p.readAllStandardOutput();
        const QList<QByteArray> words = out.simplified().split(' ');
        if (words.size() < 9 || !out.startsWith("renderer choice ")) {
            std::printf("renderer choice: no answer (%s)\n", p.readAllStandardError().constData());
            continue;
        }
        ms.push_back(words[2].toDouble());
        mib.push_back(words[5].toDouble() / 1024.0);
        software += words[8].toInt();
    }
    std::printf("-- PerfMonitor::ChooseRenderer (software picked in %d of %zu runs)\n", software, ms.size());
    Print("renderer choice: time", ms);
    Print("renderer choice: resident memory it adds", mib, "MiB");
    std::printf("renderer choice: %.3f ms (goal <= 10 ms), %+.2f MiB (goal <= 5 MiB)\n", Median(ms), Median(mib));
}

void FirstFrames(int runs) {
    const QHash<QString, QString> software{{QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")}};
    const QHash<QString, QString> opengl{{QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl")}};
    for (Start start : {Start::First, Start::Warm}) {
        LikeForLike("software", software, start, runs);
        LikeForLike("OpenGL", opengl, start, runs);
    }
    OwnChoice(runs);
    RendererChoices(runs);
}

// Sign-in to the first repricing with live prices, in a real main window.
void SignInToLive(int runs) {
    QTemporaryDir seedDir;
    QFile seed(seedDir.filePath("seed.json"));
    seed.open(QIODevice::WriteOnly);
    seed.write(R"({"accounts":[{"accountNumber":"1001","password":"bench-1001","accountMode":"DEMO","balance":10000}]})");
    seed.close();
    bench::DevServer server({QStringLiteral("--seed"), seed.fileName(), QStringLiteral("--always-open")});
    io::TlsTrust::ApplyToQtDefaults();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir dir;
        app::MarketDataService::Options options;
        settings::TerminalSettings s;
        s.SavePath = dir.filePath("settings.json");
        options.Settings = s;
        app::MainWindow window(engine, std::move(options));
        window.Show();
        (void)QTest::qWaitForWindowExposed(window.Window());
        QElapsedTimer clock;
        bool priced = false;
        QObject::connect(&window.Market(), &app::MarketDataService::RatesChanged, &window.Market(), [&] {
            if (window.Market().IsLive())
                priced = true;
        });
        clock.start();
        auto error = QCoro::waitFor(window.Market().Session().LoginAndGoLiveAsync(server.Host(), "1001", "bench-1001"));
        if (error) {
            std::printf("run %d: %s\n", i, qPrintable(*error));
            continue;
        }
        if (QTest::qWaitFor([&] { return priced; }, 10000))
            times.push_back(clock.nsecsElapsed() / 1e6);
        window.Close();
    }
    Print("sign-in to live prices", times);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--renderer-choice") == 0)
        return RendererChoice(argc, argv);
    QGuiApplication app(argc, argv);
    const int runs = qEnvironmentVariableIntValue("ONDEL_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("ONDEL_BENCH_RUNS") : 7;
    FirstFrames(runs);
    if (qEnvironmentVariable("ONDEL_BENCH_FIRST_FRAME_ONLY") != u"1")
        SignInToLive(runs);
    return 0;
}
