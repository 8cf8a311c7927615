#include "support/FreshEventLoops.h"
#include "app/app/App.h"
#include "app/app/CaptionPress.h"
#include "app/app/DialogPlacement.h"
#include "app/app/ShutdownGuard.h"
#include "app/app/StartOptions.h"
#include "shared/client/CrashGuard.h"
#include "shared/api/ApiClient.h"
#include "shared/diagnostics/UiQueue.h"
#include "shared/io/Json.h"
#include "support/DevServerProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QEventLoop>
#include <QGuiApplication>

#include <QCoroTask>
#include <QCoroTimer>

#include <memory>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>
#include "support/RawWrites.h"

using namespace ondel::app;

namespace {

// The terminal in a child process with data and runtime folders of its own.
struct Terminal {
    QTemporaryDir Home;
    QProcess Process;

    QProcessEnvironment Env(bool display = true) const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", Home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", Home.filePath("run"));
        env.insert("HOME", Home.path());
        env.remove("ONDEL_NO_UI");
        if (display) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            env.remove("QT_QPA_PLATFORM");
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
        }
        return env;
    }
    Terminal() {
        QDir(Home.path()).mkpath("run");
        QFile::setPermissions(Home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Runs to the end; gives exit code and standard output.
    std::pair<int, QString> Run(const QStringList& args, QProcessEnvironment env) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(ONDEL_TERMINAL_PATH, args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            return {-1, {}};
        }
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }
};

QString ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The files the terminal keeps in its data folder whose names match.
QStringList DataFiles(const Terminal& t, const QString& pattern) {
    QStringList found;
    for (QDirIterator it(t.Home.filePath("data"), {pattern}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        found << it.next();
    found.sort();
    return found;
}

// Starts a copy that is meant to crash (no core file) and waits until its window is up.
bool StartCopy(QProcess& p, const Terminal& t) {
    p.setProcessEnvironment(t.Env());
    p.setChildProcessModifier([] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    p.start(ONDEL_TERMINAL_PATH, {});
    if (!p.waitForStarted())
        return false;
    // The first copy holds the lock and its run files once its window is up; it prints the renderer line then.
    QByteArray err;
    QTest::qWaitFor([&] { return (err += p.readAllStandardError()).contains("renderer:") || p.state() != QProcess::Running; }, 30000);
    return p.state() == QProcess::Running;
}

// The id of the process's thread of that name; the process's own id for its main thread.
pid_t ThreadNamed(qint64 pid, const QString& name) {
    if (name.isEmpty())
        return pid_t(pid);
    for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (ReadText(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(task)).trimmed() == name)
            return pid_t(task.toInt());
    return 0;
}

}  // namespace

TEST(StartUp, TheApplicationObjectFillsEveryProcessWideSlotAndDrawsItsFirstWindow) {
    Terminal t;
    auto env = t.Env();
    env.insert("ONDEL_EXIT_AFTER_START", "1");
    const auto [code, out] = t.Run({}, env);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("unset slots: none")) << out.toStdString();
    EXPECT_TRUE(out.contains("first frame after ")) << out.toStdString();
}

// The sign-in card is built on Qt Quick alone: Qt Quick Controls, with their libraries and types, load only once
// the first frame is out (the panels built after it use them), and so does the icon engine that draws the window's
// icon.
TEST(StartUp, TheFirstFrameIsDrawnBeforeQtQuickControlsLoad) {
    Terminal t;
    auto env = t.Env();
    env.insert("ONDEL_EXIT_AFTER_START", "1");
    env.insert("LD_DEBUG", "files");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ONDEL_TERMINAL_PATH, QStringList());
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAll());
    const qsizetype frame = out.indexOf("first frame after ");
    ASSERT_GE(frame, 0) << out.right(4000).toStdString();
    const QString before = out.left(frame);
    // The loader's trace is there: Qt Quick itself is opened before the first frame.
    EXPECT_TRUE(before.contains(QLatin1String("file=")) && before.contains(QLatin1String("libQt6Quick.so")))
        << "no loader trace before the first frame: " << before.left(2000).toStdString();
    for (const char* library :
         {"QuickTemplates2", "QuickControls2", "quicktemplates2plugin", "quickcontrols2", "qsvgicon"})
        EXPECT_FALSE(before.contains(QLatin1String(library), Qt::CaseInsensitive)) << library;
}

TEST(StartUp, TheLaunchSwitchAndTheEnvironmentStartThePerformanceLogInAPrivateFolder) {
    struct Case { QStringList args; const char* env; };
    const Case cases[] = {{{"--perflog"}, ""}, {{"--PerfLog"}, ""}, {{}, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + "/" + c.env);
        Terminal t;
        auto env = t.Env();
        env.insert("ONDEL_EXIT_AFTER_START", "1");
        env.insert("ONDEL_PERFLOG", c.env);
        // A first argument other than the updater's own starts the UI without the crash guard: its slots stay unset.
        const auto [code, out] = t.Run(c.args, env);
        EXPECT_EQ(code, c.args.isEmpty() ? 0 : 3) << out.toStdString();
        QStringList folders;
        for (QDirIterator it(t.Home.filePath("data"), {"perf"}, QDir::Dirs, QDirIterator::Subdirectories); it.hasNext();)
            folders << it.next();
        ASSERT_EQ(folders.size(), 1) << out.toStdString();
        EXPECT_EQ(QFileInfo(folders[0]).permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                                   QFileDevice::WriteUser | QFileDevice::ExeUser);
    }
    // Without either, no log.
    Terminal t;
    auto env = t.Env();
    env.insert("ONDEL_EXIT_AFTER_START", "1");
    env.remove("ONDEL_PERFLOG");
    EXPECT_EQ(t.Run({}, env).first, 0);
    EXPECT_FALSE(QDirIterator(t.Home.filePath("data"), {"perf"}, QDir::Dirs, QDirIterator::Subdirectories).hasNext());
}

// A trader may quit at any moment of the start while the first requests are under way: their TLS being set up
// (with the system's CA bundle, as in a cleared environment) or their answer awaited (held back by the server).
// Quits and closes at fixed early moments, a close every 5 ms while the panels are being built, then 100 quits at
// random moments of the first two seconds, by the application's quit, by the window's own close and after the first
// frame: each ends with exit code 0. Eight terminals run at a time, each in a home of its own.
TEST(StartUp, QuitsAtRandomMomentsOfTheStartEndCleanly) {
    ondel::test::DevServerProcess server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    const QString host = QStringLiteral("trade.ondel.localhost:%1").arg(server.Port());
    ondel::api::ApiClient control;
    control.SetHost(host);
    const auto held = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(
        QStringLiteral("/dev/fault"),
        ondel::io::ParseJson(R"({"path":"/api/trade/broker-branding","delayMs":3000,"count":100000})")));
    ASSERT_EQ(held.Status(), 200);

    // Where the terminal keeps its settings under a home: the sign-in card there asks this server first.
    QString settingsDir;
    {
        Terminal first;
        auto env = first.Env();
        env.insert("ONDEL_EXIT_AFTER_START", "1");
        ASSERT_EQ(first.Run({}, env).first, 0);
        QDirIterator it(first.Home.filePath("data"), {"terminal-errors.log"}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(it.hasNext());
        settingsDir = QDir(first.Home.path()).relativeFilePath(QFileInfo(it.next()).absolutePath());
    }
    // What each run does: an environment variable and its value, fixed ones first.
    QList<std::pair<QString, QString>> plans;
    for (const int ms : {0, 10, 25, 50, 600, 800})
        for (const char* what : {"ONDEL_EXIT_AFTER_MS", "ONDEL_CLOSE_AFTER_MS"})
            plans.append({QString::fromLatin1(what), QString::number(ms)});
    // The panels are built from about 100 ms on: a close every 5 ms of that stretch.
    for (int ms = 100; ms <= 400; ms += 5)
        plans.append({QStringLiteral("ONDEL_CLOSE_AFTER_MS"), QString::number(ms)});
    for (int i = 0; i < 100; ++i) {
        const QString at = QString::number(QRandomGenerator::global()->bounded(2000));
        switch (i % 3) {
        case 0: plans.append({QStringLiteral("ONDEL_EXIT_AFTER_MS"), at}); break;
        case 1: plans.append({QStringLiteral("ONDEL_CLOSE_AFTER_MS"), at}); break;
        default: plans.append({QStringLiteral("ONDEL_EXIT_AFTER_START"), QStringLiteral("1")}); break;
        }
    }
    constexpr int Slots = 8;
    const int Quits = int(plans.size());
    std::vector<std::unique_ptr<Terminal>> homes;
    for (int i = 0; i < Slots; ++i) {
        homes.push_back(std::make_unique<Terminal>());
        QDir(homes.back()->Home.path()).mkpath(settingsDir);
        QFile settings(QDir(homes.back()->Home.filePath(settingsDir)).filePath("settings.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral(R"({"LastHost":"%1"})").arg(host).toUtf8());
    }

    struct Run {
        std::unique_ptr<QProcess> Process;
        QString What;
        QElapsedTimer Age;
    };
    std::vector<Run> running(Slots);
    QStringList failed;
    int started = 0, ended = 0;
    const auto finish = [&](Run& run) {
        const bool hung = run.Process->state() != QProcess::NotRunning;
        const bool clean = !hung && run.Process->exitStatus() == QProcess::NormalExit && run.Process->exitCode() == 0;
        if (!clean) {
            run.Process->kill();
            run.Process->waitForFinished(2000);
            failed << run.What + QStringLiteral(": exit %1 (%2) %3")
                                     .arg(run.Process->exitCode())
                                     .arg(hung ? "hung" : run.Process->exitStatus() == QProcess::NormalExit ? "normal" : "crashed")
                                     .arg(QString::fromUtf8(run.Process->readAll().right(300)));
        }
        run.Process.reset();
        ++ended;
    };
    while (ended < Quits) {
        for (int slot = 0; slot < Slots; ++slot) {
            Run& run = running[size_t(slot)];
            // One that has not ended after 30 s hangs at its exit.
            if (run.Process && (run.Process->state() == QProcess::NotRunning || run.Age.elapsed() > 30000))
                finish(run);
            if (run.Process || started >= Quits)
                continue;
            auto env = homes[size_t(slot)]->Env();
            if (started % 2 == 0)
                env.remove("SSL_CERT_FILE");     // the system bundle: a long TLS set-up
            const auto& [what, value] = plans[started];
            env.insert(what, value);
            run.What = what + u'=' + value + (env.contains("SSL_CERT_FILE") ? QString() : QStringLiteral(" (system CA bundle)"));
            run.Process = std::make_unique<QProcess>();
            run.Process->setProcessChannelMode(QProcess::MergedChannels);
            run.Process->setProcessEnvironment(env);
            run.Process->start(ONDEL_TERMINAL_PATH, {});
            run.Age.start();
            ++started;
        }
        QTest::qWait(10);
    }
    EXPECT_TRUE(failed.isEmpty()) << failed.size() << " of " << Quits << " quits:\n"
                                  << failed.join('\n').toStdString();
}

// A second start hands over to the first and records nothing: no report about the running copy, and the first's
// marker, log and crash file stay as they were, so that a crash of the first is still told as one.
TEST(StartUp, ASecondStartSignalsTheFirstAndLeaves) {
    Terminal t;
    QProcess first;
    ASSERT_TRUE(StartCopy(first, t));
    const QStringList markers = DataFiles(t, "terminal-running.marker");
    ASSERT_EQ(markers.size(), 1);
    const QString folder = QFileInfo(markers[0]).absolutePath();
    const QString marker = ReadText(markers[0]);
    const QString signalFile = folder + "/terminal-signal.log";
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(signalFile).constData(), &before), 0);
    const QString log = ReadText(folder + "/terminal-errors.log");
    ASSERT_TRUE(log.contains(" started by ")) << log.toStdString();

    const auto [code, out] = t.Run({}, t.Env());
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(out.contains("Another copy is running")) << out.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(DataFiles(t, "terminal-crash-*.log").isEmpty()) << DataFiles(t, "terminal-crash-*.log").join('\n').toStdString();
    EXPECT_EQ(ReadText(markers[0]).toStdString(), marker.toStdString());
    struct stat after {};
    EXPECT_EQ(::stat(QFile::encodeName(signalFile).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the first copy's crash file was made anew";
    const QString logAfter = ReadText(folder + "/terminal-errors.log");
    EXPECT_TRUE(logAfter.startsWith(log));
    EXPECT_EQ(logAfter.count(" started by "), 1) << logAfter.toStdString();
    EXPECT_FALSE(logAfter.contains("the last run ended unexpectedly")) << logAfter.toStdString();

    ::kill(pid_t(first.processId()), SIGSEGV);
    ASSERT_TRUE(first.waitForFinished(10000));
    auto env = t.Env();
    env.insert("ONDEL_EXIT_AFTER_START", "1");
    EXPECT_EQ(t.Run({}, env).first, 0);
    const QStringList reports = DataFiles(t, "terminal-crash-*.log");
    ASSERT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
    EXPECT_TRUE(ReadText(reports[0]).contains("kind: the last run crashed (SIGSEGV")) << ReadText(reports[0]).toStdString();
}

// The next start reports a crash by signal with the crashed run's own log lines, and names the program's frames
// that the link does not export (a worker's and the UI thread's): once its window has drawn, while it runs on, or
// by its end when it leaves at its first frame.
TEST(StartUp, ACrashedTerminalIsReportedAtItsNextStartWithItsLogAndItsOwnFramesNamed) {
    struct Case { const char* thread; int signal; const char* kind; const char* frame; bool nextRunsOn; };
    const Case cases[] = {
        {"ui-watchdog", SIGSEGV, "SIGSEGV", "] ondel::diagnostics::", true},
        {"", SIGABRT, "SIGABRT", "] main+0x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Terminal t;
        QProcess crashing;
        ASSERT_TRUE(StartCopy(crashing, t));
        const pid_t thread = ThreadNamed(crashing.processId(), c.thread);
        ASSERT_NE(thread, 0);
        ASSERT_EQ(::syscall(SYS_tgkill, pid_t(crashing.processId()), thread, c.signal), 0);
        ASSERT_TRUE(crashing.waitForFinished(10000));
        EXPECT_EQ(crashing.exitStatus(), QProcess::CrashExit);

        QString report;
        if (c.nextRunsOn) {
            QProcess next;
            ASSERT_TRUE(StartCopy(next, t));
            EXPECT_TRUE(QTest::qWaitFor([&] {
                const QStringList reports = DataFiles(t, "terminal-crash-*.log");
                report = reports.isEmpty() ? QString() : ReadText(reports[0]);
                return report.contains(c.frame);
            }, 10000));
            EXPECT_EQ(next.state(), QProcess::Running);
            next.terminate();
            next.waitForFinished(5000);
        } else {
            auto env = t.Env();
            env.insert("ONDEL_EXIT_AFTER_START", "1");
            EXPECT_EQ(t.Run({}, env).first, 0);
        }
        const QStringList reports = DataFiles(t, "terminal-crash-*.log");
        ASSERT_EQ(reports.size(), 1);
        report = ReadText(reports[0]);
        EXPECT_TRUE(report.contains(QString("kind: the last run crashed (") + c.kind)) << report.toStdString();
        // Only the crashed run had logged when the report was written.
        const QString logLines = report.section("last 200 log lines:\r\n", 1);
        EXPECT_EQ(logLines.count(" started by "), 1) << report.toStdString();
        EXPECT_TRUE(logLines.contains(") started\r\n")) << report.toStdString();
        const QString trace = report.section("  backtrace:\r\n", 1).section("\r\n\r\n", 0, 0);
        QStringList named;
        for (const QString& line : trace.split("\r\n"))
            if (line.contains("/ondel-terminal(+0x") && line.contains(c.frame))
                named << line;
        EXPECT_FALSE(named.isEmpty()) << report.toStdString();
    }
}

TEST(StartUp, CommandLineAndMissingDisplayAreToldPlainly) {
    Terminal t;
    struct Case { QStringList args; bool display; int code; const char* says; };
    const Case cases[] = {
        {{"--help"}, true, 0, "Usage: ondel-terminal"},
        {{"--bogus"}, true, 2, "unknown option: --bogus"},
        {{"--dev-fixture-window", "--identity"}, true, 2, "unknown option: --identity"},
        {{"--identity"}, false, 0, "identity: "},
        // Offered once on the sign-in page and when signed in, never applied without the user.
        {{"--update-policy-probe"}, false, 0, "signed in    : OfferUpdate | "},
        {{"--update-policy-probe"}, false, 0, "sign-in page : later | "},
        {{"--update-policy-probe"}, false, 0, "applyAndRestart=0 applyAtExit=0\nsigned in"},
        {{}, false, 2, "no display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto [code, out] = t.Run(c.args, t.Env(c.display));
        EXPECT_EQ(code, c.code) << out.toStdString();
        EXPECT_TRUE(out.contains(c.says)) << out.toStdString();
    }
}

TEST(StartUp, APostedActionThatThrowsIsRecordedByTheCrashGuardAndTheProcessGoesOn) {
    QTemporaryDir reports;
    ondel::client::CrashGuard::SetDirectory(reports.path());
    ondel::diagnostics::UiQueue::SetErrorSink(App::ReportNonFatal);
    bool after = false;
    ondel::diagnostics::UiQueue::Post([] { throw std::runtime_error("a posted action failed"); });
    ondel::diagnostics::UiQueue::Post([&] { after = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return after; }, 3000));
    const QString report = ondel::client::CrashGuard::LastReportPath();
    ASSERT_FALSE(report.isEmpty());
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("a posted action failed"));
    ondel::diagnostics::UiQueue::SetErrorSink({});
}

// Closing the last window asks the application to exit, as it ends the program. A test program runs no main loop,
// which would keep that request and end every later event loop at once (an awaited call then comes back
// unanswered): the settling every test starts with clears it, and calls are answered again.
TEST(ExitRequest, ClosingTheLastWindowAsksToExitAndTheSettlingBeforeATestClearsIt) {
    // Windows a test before left open are put away meanwhile: this one is the last.
    QList<QWindow*> others;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible()) {
            others.append(w);
            w->setVisible(false);
        }
    ondel::test::SettleEventLoops();
    const auto loopsEndAtOnce = [] {
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(7); });
        return probe.exec() != 7;
    };
    ASSERT_FALSE(loopsEndAtOnce());
    QWindow window;
    ShutdownGuard::Attach(&window);
    window.show();
    window.hide();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(loopsEndAtOnce()) << "the exit request holds";

    ondel::test::SettleEventLoops();
    const int got = QCoro::waitFor([]() -> QCoro::Task<int> {
        QTimer timer;
        timer.start(30);
        co_await qCoro(timer).waitForTimeout();
        co_return 7;
    }());
    EXPECT_EQ(got, 7);
    for (QWindow* w : others)
        w->setVisible(true);
    ondel::test::SettleEventLoops();
}

TEST(StartOptions, OnlyTheFirstArgumentChoosesAnActionAndFixtureWindowCountsAnywhere) {
    EXPECT_TRUE(StartOptions::Parse({}).FullStartUp);
    const auto fixture = StartOptions::Parse({"--perflog", "--dev-fixture-window"});
    EXPECT_EQ(fixture.What, StartOptions::Action::Ui);
    EXPECT_TRUE(fixture.FixtureWindow);
    EXPECT_TRUE(fixture.PerfLog);
    EXPECT_FALSE(fixture.FullStartUp);
    EXPECT_EQ(StartOptions::Parse({"--identity"}).What, StartOptions::Action::Identity);
    EXPECT_EQ(StartOptions::Parse({"--PERFLOG"}).What, StartOptions::Action::Ui);
}

TEST(DialogPlacement, CentresOverTheOwnerInsideTheWorkArea) {
    struct Case { double ownerX, ownerW, areaX, areaW, width; bool onArea; int x; };
    const Case cases[] = {
        {100, 800, 0, 1920, 460, false, 270},
        {1800, 800, 0, 1920, 460, false, 1460},
        {100, 800, 0, 1920, 2000, false, 0},
        {100, 801, 0, 1920, 460, false, 270},   // 270.5 rounds to even
        {100, 803, 0, 1920, 460, false, 272},   // 271.5 rounds to even
        {5000, 800, 0, 1920, 460, true, 730},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(DialogPlacement::Centre(c.ownerX, 0, c.ownerW, 600, c.areaX, 0, c.areaW, 1080, c.width, 300, c.onArea).x(), c.x);
    }
    EXPECT_EQ(DialogPlacement::Width(DialogPlacement::Size::Medium), 460);
}

TEST(CaptionPress, ClosesOnlyOnAPressAndReleaseOnTheButton) {
    CaptionPress p;
    EXPECT_FALSE(p.Release(true));
    p.Press();
    EXPECT_FALSE(p.Release(false));
    p.Press();
    EXPECT_TRUE(p.Release(true));
    EXPECT_FALSE(p.Release(true));
    EXPECT_TRUE(ShutdownGuard::ShouldExit({}));
    EXPECT_FALSE(ShutdownGuard::ShouldExit({false, true}));
}
