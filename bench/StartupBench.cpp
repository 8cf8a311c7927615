// Start-up figures of the terminal: process start to the first painted frame of the first window (the real
// program, several runs), and sign-in to live prices on loopback (the real main window and the dev server).
// Prints the median and every run.
#include "BenchDevServer.h"

#include "app/services/MarketDataService.h"
#include "app/services/SessionFlow.h"
#include "app/window/MainWindow.h"
#include "shared/io/TlsTrust.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ondel;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Print(const char* what, const std::vector<double>& runs) {
    std::printf("%s: median %.1f ms (runs:", what, Median(runs));
    for (double r : runs)
        std::printf(" %.1f", r);
    std::printf(")\n");
}

// The real program, told to leave after its first frame; the wall time from spawning it to that line.
void FirstFrame(int runs) {
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/ondel-terminal");
    std::vector<double> inside, outside;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ONDEL_EXIT_AFTER_START"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(exe, {});
        QByteArray out;
        while (!out.contains("first frame after") && p.waitForReadyRead(20000))
            out += p.readAllStandardOutput();
        const double wall = clock.nsecsElapsed() / 1e6;
        p.waitForFinished(10000);
        out += p.readAllStandardOutput();
        const int at = out.indexOf("first frame after ");
        if (at < 0) {
            std::printf("run %d: no frame (%s)\n", i, p.readAllStandardError().constData());
            continue;
        }
        inside.push_back(out.mid(at + 18).split(' ').first().toDouble());
        outside.push_back(wall);
    }
    Print("first frame, measured by the program from its start", inside);
    Print("first frame, wall time from spawning the process", outside);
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
    QGuiApplication app(argc, argv);
    const int runs = qEnvironmentVariableIntValue("ONDEL_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("ONDEL_BENCH_RUNS") : 7;
    FirstFrame(runs);
    SignInToLive(runs);
    return 0;
}
