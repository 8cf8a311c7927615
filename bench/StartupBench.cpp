// Start-up figures of the terminal: process start to the first painted frame of the first window (the real
// program, several runs) beside a bare Qt Quick window with one text item from the same Qt (this program run
// with --bare-window), time and memory at that frame; and sign-in to live prices on loopback (the real main
// window and the dev server). Prints the median and every run.
#include "BenchDevServer.h"

#include "app/services/MarketDataService.h"
#include "app/services/SessionFlow.h"
#include "app/window/MainWindow.h"
#include "shared/diagnostics/ResidentMemory.h"
#include "shared/io/TlsTrust.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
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

// A program told to leave after its first frame, which prints "first frame after N ms, resident K KiB".
FirstFrameRuns FirstFrame(const QString& exe, const QStringList& args, int runs) {
    FirstFrameRuns r;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ONDEL_EXIT_AFTER_START"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(exe, args);
        QByteArray out;
        while (!out.contains("KiB") && p.waitForReadyRead(20000))
            out += p.readAllStandardOutput();
        const double wall = clock.nsecsElapsed() / 1e6;
        p.waitForFinished(10000);
        out += p.readAllStandardOutput();
        const int at = out.indexOf("first frame after ");
        const int rss = out.indexOf("resident ");
        if (at < 0 || rss < 0) {
            std::printf("run %d: no frame (%s)\n", i, p.readAllStandardError().constData());
            continue;
        }
        r.inside.push_back(out.mid(at + 18).split(' ').first().toDouble());
        r.resident.push_back(out.mid(rss + 9).split(' ').first().toDouble() / 1024.0);
        r.outside.push_back(wall);
    }
    return r;
}

void FirstFrames(int runs) {
    const QString terminal = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/ondel-terminal");
    const FirstFrameRuns bare = FirstFrame(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")}, runs);
    const FirstFrameRuns term = FirstFrame(terminal, {}, runs);
    Print("bare window: first frame, measured by the program from its start", bare.inside);
    Print("bare window: first frame, wall time from spawning the process", bare.outside);
    Print("bare window: resident memory at the first frame", bare.resident, "MiB");
    Print("terminal: first frame, measured by the program from its start", term.inside);
    Print("terminal: first frame, wall time from spawning the process", term.outside);
    Print("terminal: resident memory at the first frame", term.resident, "MiB");
    const double bareWall = Median(bare.outside);
    std::printf("terminal / bare window (wall): %.2f; terminal - bare window (resident): %+.1f MiB\n",
                bareWall > 0 ? Median(term.outside) / bareWall : 0, Median(term.resident) - Median(bare.resident));
}

// The baseline: one window with one text item, left after its first frame like the terminal.
int BareWindow(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
Window { visible: true; width: 1920; height: 1015; Text { anchors.centerIn: parent; text: "Sign in" } })");
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        std::printf("first frame after %lld ms, resident %lld KiB\n", static_cast<long long>(started.elapsed()),
                    diagnostics::ResidentMemory::KiB());
        std::fflush(stdout);
        app.exit(0);
    }, Qt::SingleShotConnection);
    return app.exec();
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
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return BareWindow(argc, argv);
    QGuiApplication app(argc, argv);
    const int runs = qEnvironmentVariableIntValue("ONDEL_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("ONDEL_BENCH_RUNS") : 7;
    FirstFrames(runs);
    if (qEnvironmentVariable("ONDEL_BENCH_FIRST_FRAME_ONLY") != u"1")
        SignInToLive(runs);
    return 0;
}
