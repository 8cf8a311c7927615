// Start-up figures of the terminal, under a display (xvfb-run): process start to the first painted frame of the
// first window (the real program, ondel-terminal: main, App::Initialize, SessionController::StartLaunch's sign-in
// card) beside a bare Qt Quick window with one text item (ondel_bench_bare_window, Qt Quick alone), like for like
// on each renderer (both forced to the software scene graph, then both to OpenGL), runs alternated, with the
// memory held at that frame; the terminal on its own renderer choice; the choice itself
// (PerfMonitor::ChooseRenderer) timed in a process of its own; and sign-in to live prices on loopback (the real
// main window and the dev server). Prints medians and every run.
// Goals: start to painted card within 1.5x the bare window on each renderer and within 0.5 s, resident memory
// within 1.3x; the renderer choice within 10 ms and 5 MiB.
#include "BenchDevServer.h"

#include "app/app/PerfMonitor.h"
#include "app/services/MarketDataService.h"
#include "app/services/SessionFlow.h"
#include "app/window/MainWindow.h"
#include "shared/diagnostics/ResidentMemory.h"
#include "shared/io/TlsTrust.h"

#include <QCoroTask>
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
};

const char* const RendererVariables[] = {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "ONDEL_RENDER", "ONDEL_SOFTWARE_RENDERING"};

// One run of a program told to leave after its first frame, which prints "first frame after N ms, resident K KiB".
void FirstFrame(const QString& exe, const QHash<QString, QString>& vars, FirstFrameRuns& r) {
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : RendererVariables)
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ONDEL_EXIT_AFTER_START"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(exe, {});
    QByteArray out;
    while (!out.contains("KiB") && p.waitForReadyRead(20000))
        out += p.readAllStandardOutput();
    const double wall = clock.nsecsElapsed() / 1e6;
    p.waitForFinished(10000);
    out += p.readAllStandardOutput();
    const int at = out.indexOf("first frame after ");
    const int rss = out.indexOf("resident ");
    if (at < 0 || rss < 0) {
        std::printf("%s: no frame (%s)\n", qPrintable(exe), p.readAllStandardError().constData());
        return;
    }
    r.inside.push_back(out.mid(at + 18).split(' ').first().toDouble());
    r.resident.push_back(out.mid(rss + 9).split(' ').first().toDouble() / 1024.0);
    r.outside.push_back(wall);
}

QString Terminal() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/ondel-terminal"); }
QString Bare() { return QCoreApplication::applicationDirPath() + QStringLiteral("/ondel_bench_bare_window"); }

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

// The terminal and the bare window in turn, both on the renderer the variables name.
void LikeForLike(const char* renderer, const QHash<QString, QString>& vars, int runs) {
    FirstFrameRuns bare, term;
    std::vector<double> pairs;
    for (int i = 0; i < runs; ++i) {
        FirstFrame(Bare(), vars, bare);
        FirstFrame(Terminal(), vars, term);
        if (bare.outside.size() == term.outside.size() && !bare.outside.empty())
            pairs.push_back(Ratio(term.outside.back(), bare.outside.back()));
    }
    std::printf("-- %s, both forced to it\n", renderer);
    Print("bare window: first frame, wall time from spawning the process", bare.outside);
    Print("terminal:    first frame, wall time from spawning the process", term.outside);
    Print("bare window: first frame, measured by the program from its main()", bare.inside);
    Print("terminal:    first frame, measured by the program from its main()", term.inside);
    Print("bare window: resident memory at the first frame", bare.resident, "MiB");
    Print("terminal:    resident memory at the first frame", term.resident, "MiB");
    std::printf("%s: terminal / bare window, wall %.2fx (pair by pair %.2fx; goal <= 1.5x and <= 500 ms: %.0f ms), "
                "resident %.2fx (goal <= 1.3x)\n",
                renderer, Ratio(Median(term.outside), Median(bare.outside)), Median(pairs), Median(term.outside),
                Ratio(Median(term.resident), Median(bare.resident)));
}

// The terminal on its own choice (no variable names a renderer) beside itself forced to software, in turn: what
// the choice adds to the start where it picks software.
void OwnChoice(int runs) {
    FirstFrameRuns own, forced;
    for (int i = 0; i < runs; ++i) {
        FirstFrame(Terminal(), {}, own);
        FirstFrame(Terminal(), {{QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")}}, forced);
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
    LikeForLike("software", {{QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")}}, runs);
    LikeForLike("OpenGL", {{QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl")}}, runs);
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
