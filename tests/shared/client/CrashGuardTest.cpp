/*
 * Makes a copy of the test program fail in a child process and checks what it leaves in a
 * temporary folder: reports, breadcrumbs, the run marker and the log. RunChild starts the same
 * executable with a mode and that folder in two environment variables, and the child test installs
 * the guard and then fails or closes its windows as the mode says. Where the guard restarts the
 * program, the new copy runs a second child test that writes a file the parent waits for. In an
 * ordinary run, without these variables, both child tests skip themselves. Some tests then start a
 * RunTracker on the same folder, playing the program's next start.
 */
#include "shared/client/CrashGuard.h"
#include "shared/client/RunMarker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

using namespace ondel::client;

namespace {

// Holds the way the child is to fail. Empty or unset makes the child test skip, so running the
// whole suite crashes nothing.
const char* const ChildVariable = "ONDEL_CRASH_CHILD";
const char* const DirVariable = "ONDEL_CRASH_DIR";

// A missing file reads as an empty string, so a check for text in a report that was not written
// fails instead of stopping the test.
QString GuardReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Opens and closes the file for each line, so the line is out of the process's own buffer before a
// crash that may follow. Append mode also creates the file on first use.
void Append(const QString& path, const QString& line) {
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write((line + "\n").toUtf8());
}

// Installs the guard as the entry point does, but into the test's folder and restarting into a child test.
QString InstallForChild() {
    const QString dir = qEnvironmentVariable(DirVariable);
    CrashGuard::SetDirectory(dir);
    // The filter limits the restarted copy to the one test that records the restart. Without it
    // the copy would run the whole suite and, with the mode variable inherited, crash again.
    CrashGuard::SetRestartCommand(QCoreApplication::applicationFilePath(), {"--gtest_filter=CrashGuardChild.Restarted"});
    // The entry point's start writes its files on a thread of their own, and settles before the first window.
    CrashGuard::Install("terminal", [dir](const QString& line) { Append(dir + "/errors.log", line); }, {},
                        CrashGuard::StartWork::OnItsOwnThread);
    // The parent looks for this line and the next: the first gives the last screen, "chart", the
    // second the last action before the failure.
    CrashGuard::Note("screen: chart");
    CrashGuard::Note("clicked buy EURUSD");
    // Settled before any mode fails. The worker test relies on the result: "run started" stands
    // first in the breadcrumbs file and the click last.
    CrashGuard::SettleStart();
    return dir;
}

struct ChildRun {
    // Means something only when crashed is false; a process ended by a signal has no exit code of
    // its own.
    int exitCode = -1;
    bool crashed = false;
    QStringList reports;
    QString dir;
};

// Blocks until the child has ended and, with restarts true, until the restarted copy has left its
// file. Pass false for modes that end without a restart, or the wait runs its full 20 seconds and
// fails the test.
ChildRun RunChild(const QString& mode, QTemporaryDir& dir, bool restarts = true) {
    ChildRun run;
    run.dir = dir.path();
    QProcess child;
    // The process environment set below replaces the inherited one, so it starts as a copy of the
    // parent's; the two variables alone would leave the child without PATH and the rest.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(ChildVariable, mode);
    env.insert(DirVariable, dir.path());
    child.setProcessEnvironment(env);
    // The restarted copy outlives the child: it must not write into a pipe nobody reads any more.
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CrashGuardChild.Crash"});
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile in a
    // function that returns a ChildRun.
    EXPECT_TRUE(child.waitForStarted());
    EXPECT_TRUE(child.waitForFinished(30000));
    run.exitCode = child.exitCode();
    run.crashed = child.exitStatus() == QProcess::CrashExit;
    // The restarted copy leaves its note once the failed process is gone.
    if (restarts) {
        // The caller's QTemporaryDir deletes the folder when the test ends, so returning before
        // the copy has written would take the folder away under it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.filePath("restarted")); }, 20000));
    }
    // The name filter leaves out errors.log, the marker and the breadcrumbs, so the size of this
    // list is the number of full reports.
    run.reports = QDir(dir.path()).entryList({"terminal-crash-*.log"}, QDir::Files, QDir::Name);
    return run;
}

}  // namespace

namespace ondel::testsupport {

// Stands for the program's own code closing a window.
[[gnu::noinline]] void CloseFromCode(QWindow* window) {
    // The log is expected to name this function as the one that asked. The call after close()
    // keeps close() from being a tail call, so this frame is still on the stack while the window
    // closes.
    window->close();
    CrashGuard::Note("closed from code");
}

namespace {

// The program's code as the terminal's link leaves it: a function the loader has no name for.
[[gnu::noinline]] void CloseFromUnexportedCode(QWindow* window) {
    // Internal linkage keeps the name out of the dynamic symbols. The parent still expects
    // ondel.testsupport.CloseFromUnexportedCode, with dots for the colons and no mention of the
    // anonymous namespace.
    window->close();
    CrashGuard::Note("closed from unexported code");
}

}  // namespace

}  // namespace ondel::testsupport

// Runs only as the child of the crash tests.
TEST(CrashGuardChild, Crash) {
    const QString mode = qEnvironmentVariable(ChildVariable);
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as a child process";
    const QString dir = InstallForChild();
    if (mode == "ui") {
        CrashGuard::HookUiThread();
        CrashGuard::SetNotice([dir](const QString& text) { Append(dir + "/notices", text); });
        // Five exceptions without a pause fall within the ten seconds that CrashReport::Policy
        // looks back over. The fifth ends the process inside GuardedNotify, so the loop does not
        // get to return.
        for (int i = 1; i <= 5; ++i)
            CrashGuard::GuardedNotify([i]() -> bool { throw std::runtime_error(QStringLiteral("bad click %1").arg(i).toStdString()); });
    } else if (mode == "worker") {
        // An exception that leaves a thread's function calls std::terminate, so join() does not
        // return here.
        std::thread([] { throw std::runtime_error("worker failed"); }).join();
    } else if (mode.startsWith("signal-")) {
        // No core file from the test's own crashes.
        const rlimit none{0, 0};
        // The limit holds for the whole process, so it is set before the thread that crashes is
        // started.
        setrlimit(RLIMIT_CORE, &none);
        // The crash happens on a second thread, so the short report has to come from a thread
        // other than the main one.
        std::thread([mode] {
            if (mode == "signal-segv") {
                // Volatile keeps the compiler from dropping the store as one without effect.
                volatile int* nowhere = nullptr;
                *nowhere = 1;
            } else if (mode == "signal-fpe") {
                // Both operands are volatile, so the division is done at run time and not folded
                // by the compiler. Its result goes into a file, so it can't be dropped as unused
                // either.
                volatile int zero = 0;
                volatile int one = 1;
                Append(qEnvironmentVariable(DirVariable) + "/never", QString::number(one / zero));
            } else if (mode == "signal-abort") {
                std::abort();   // what a failed assert does
            } else {
                // raise() signals the calling thread, so the handler runs on this one, as it does
                // for the real faults above.
                std::raise(mode == "signal-bus" ? SIGBUS : SIGILL);
            }
        }).join();
    } else if (mode.startsWith("close")) {
        QWindow main, chart, ticket;
        CrashGuard::WatchWindow(&main, "main");
        CrashGuard::WatchWindow(&chart, "chart");
        CrashGuard::WatchWindow(&ticket, "ticket");
        // Of the three windows, only the close of this one decides whether the run counts as
        // closed by the user.
        CrashGuard::SetPrimaryWindow(&main);
        main.show();
        chart.show();
        ticket.show();
        // These two closes by code come first in both close modes; in close-by-user they must not
        // spoil the user's close of the main window that follows.
        ondel::testsupport::CloseFromCode(&chart);
        ondel::testsupport::CloseFromUnexportedCode(&ticket);
        if (mode == "close-by-user")
            CrashGuard::RequestClose(&main, "caption x");
        else
            ondel::testsupport::CloseFromCode(&main);
        // This order gives the last two breadcrumbs the parent checks: "app exit" and then
        // "process exit".
        CrashGuard::EndRun();
        // In close-by-code the marker stays, and the exit code 0 noted here is what makes the next
        // start call the end normal.
        CrashGuard::NoteProcessExit(0);
        // Leaves without returning to the test runner, so the exit code is not the test result.
        // The three windows on the stack are not destroyed.
        std::exit(0);
    }
    // Reached only if the mode's failure did not end the process. The ui, worker and signal tests
    // check that this file is absent.
    Append(dir + "/survived", "yes");
}

TEST(CrashGuardChild, Restarted) {
    const QString dir = qEnvironmentVariable(DirVariable);
    // The folder variable is also set in the child that crashes, so it takes the second variable
    // to tell a copy started by the guard.
    if (dir.isEmpty() || qEnvironmentVariableIsEmpty(CrashGuard::RestartedFromVariable))
        GTEST_SKIP() << "runs only as a restarted child";
    Append(dir + "/restarted", qEnvironmentVariable(CrashGuard::RestartedFromVariable));
}

TEST(CrashGuard, UiThreadExceptionsAreSurvivedUntilALoopRestartsTheProgram) {
    QTemporaryDir dir;
    const ChildRun run = RunChild("ui", dir);
    // An ordinary exit with code 1, not a death by signal: the guard ends the process itself.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("survived")));
    // Four survived with a notice each; the fifth is reported, then the loop.
    EXPECT_EQ(GuardReadAll(dir.filePath("notices")).count(CrashReport::RecoveredText), 4);
    // Each of the five exceptions leaves a report, and the loop adds one of its own: 5 + 1 = 6.
    ASSERT_EQ(run.reports.size(), 6);
    QStringList kinds;
    for (const QString& name : run.reports) {
        const QString text = GuardReadAll(dir.filePath(name));
        EXPECT_TRUE(text.contains("last actions (newest last):\r\n")) << text.toStdString();
        EXPECT_TRUE(text.contains(" clicked buy EURUSD\r\n")) << text.toStdString();
        // Takes the text between "kind: " and the end of that line: "kind: X\r\n\r\nexception:"
        // gives "X".
        kinds.append(text.section("kind: ", 1).section("\r\n", 0, 0));
    }
    kinds.sort();
    EXPECT_EQ(kinds.count("UI-thread exception (kept running)"), 5);
    EXPECT_EQ(kinds.count("UI-thread exceptions in a loop"), 1);
    const QString log = GuardReadAll(dir.filePath("errors.log"));
    EXPECT_TRUE(log.contains("UI-thread exception (kept running): std::runtime_error: bad click 3 (report terminal-crash-"));
    EXPECT_TRUE(log.contains("terminal " + CrashGuard::Version() + " (dev) started"));
    EXPECT_FALSE(GuardReadAll(dir.filePath("restarted")).trimmed().isEmpty());
}

TEST(CrashGuard, AnExceptionThatEndsAWorkerThreadLeavesAReportAndBreadcrumbsForTheNextStart) {
    QTemporaryDir dir;
    const ChildRun run = RunChild("worker", dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("survived")));
    ASSERT_EQ(run.reports.size(), 1);
    const QString report = GuardReadAll(dir.filePath(run.reports[0]));
    EXPECT_TRUE(report.contains("kind: fatal (unhandled exception)\r\n\r\nexception:\r\nstd::runtime_error: worker failed\r\n"))
        << report.toStdString();
    EXPECT_TRUE(report.contains(" screen: chart\r\n"));

    const QStringList crumbs = RunMarker::Breadcrumbs::Read(RunMarker::CrumbsPath(dir.path(), "terminal"));
    // The start writes two lines and InstallForChild notes two more, so four is the least a
    // complete file holds.
    ASSERT_GE(crumbs.size(), 4);
    EXPECT_TRUE(crumbs[0].endsWith(" run started"));
    EXPECT_TRUE(crumbs[1].contains(" started by "));
    EXPECT_TRUE(crumbs.last().endsWith(" clicked buy EURUSD"));
    // No user closed the window, so the marker is still there, and that is what the next start
    // goes by.
    EXPECT_TRUE(RunMarker::Exists(dir.path(), "terminal"));

    // The next start finds the marker and reports the unexpected end once.
    RunTracker next(dir.path(), "terminal", "1", "b", {}, {});
    next.Start();
    EXPECT_EQ(next.TakeNotice(), RunMarker::UnexpectedText);
    ASSERT_TRUE(next.ReportPath().has_value());
    const QString unexpected = GuardReadAll(*next.ReportPath());
    EXPECT_TRUE(unexpected.contains("last screen: chart\r\n"));
    EXPECT_TRUE(unexpected.contains("clicked buy EURUSD"));
}

// The report comes in two stages. The dying process leaves a short text at SignalPath, and the
// next RunTracker copies it, indented by two spaces, into a full report and removes it.
TEST(CrashGuard, ACrashBySignalLeavesAShortReportThatTheNextStartReports) {
    const std::pair<const char*, const char*> cases[] = {
        {"signal-segv", "SIGSEGV"}, {"signal-abort", "SIGABRT"}, {"signal-fpe", "SIGFPE"},
        {"signal-bus", "SIGBUS"},   {"signal-ill", "SIGILL"},
    };
    for (const auto& [mode, name] : cases) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        const ChildRun run = RunChild(mode, dir, false);
        EXPECT_TRUE(run.crashed) << "the process still ends by its signal";
        EXPECT_FALSE(QFile::exists(dir.filePath("survived")));
        const QString short_ = GuardReadAll(RunMarker::SignalPath(dir.path(), "terminal"));
        EXPECT_TRUE(short_.startsWith(QString("signal: ") + name + " (")) << short_.toStdString();
        // The short text has plain \n line ends, unlike the full report checked below, which uses
        // \r\n.
        EXPECT_TRUE(short_.contains("\nthread: ")) << short_.toStdString();
        EXPECT_TRUE(short_.contains("\nbacktrace:\n")) << short_.toStdString();
        EXPECT_TRUE(RunMarker::Exists(dir.path(), "terminal"));

        RunTracker next(dir.path(), "terminal", "1", "b", {}, {});
        next.Start();
        EXPECT_EQ(next.TakeNotice(), RunMarker::UnexpectedText);
        ASSERT_TRUE(next.ReportPath().has_value());
        const QString report = GuardReadAll(*next.ReportPath());
        EXPECT_TRUE(report.contains(QString("kind: the last run crashed (") + name + " (")) << report.toStdString();
        EXPECT_TRUE(report.contains("\r\nthe crash as it happened:\r\n  signal: ")) << report.toStdString();
        // The handler's own frame, a function no export names, by its name: a start without a window names the
        // frames from the program's symbol table as it writes the report.
        EXPECT_TRUE(report.contains("] ondel::client::(anonymous namespace)::OnFatalSignal(int, siginfo_t*, void*)+0x"))
            << report.toStdString();
        EXPECT_TRUE(report.contains("clicked buy EURUSD"));
        // Reported once: the next start after that finds nothing of it.
        EXPECT_FALSE(QFile::exists(RunMarker::SignalPath(dir.path(), "terminal")));
    }
}

TEST(CrashGuard, OnlyAUserCloseOfThePrimaryWindowEndsTheRunWithoutAMarker) {
    struct Case {
        const char* mode;
        // The text expected after "asked by=" for the main window.
        const char* mainRequester;
        bool user;
    };
    const Case cases[] = {
        {"close-by-user", "caption x", true},
        {"close-by-code", "code ondel.testsupport.CloseFromCode", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir dir;
        const ChildRun run = RunChild(c.mode, dir, false);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.reports.isEmpty());
        const QString log = GuardReadAll(dir.filePath("errors.log"));
        EXPECT_TRUE(log.contains("window closing: chart reason=Programmatic asked by=code ondel.testsupport.CloseFromCode\n"))
            << log.toStdString();
        // Named from the program's symbol table.
        EXPECT_TRUE(log.contains(
            "window closing: ticket reason=Programmatic asked by=code ondel.testsupport.CloseFromUnexportedCode\n"))
            << log.toStdString();
        // The reason is Programmatic even for the user's close, so the requester's text is what
        // tells the two cases apart.
        EXPECT_TRUE(log.contains(QStringLiteral("window closing: main reason=Programmatic asked by=%1\n").arg(c.mainRequester)))
            << log.toStdString();
        const QString user = c.user ? "True" : "False";
        EXPECT_TRUE(log.endsWith("process exit (user close: " + user + ", exit code 0)\n")) << log.toStdString();
        const QStringList crumbs = RunMarker::Breadcrumbs::Read(RunMarker::CrumbsPath(dir.path(), "terminal"));
        ASSERT_GE(crumbs.size(), 2);
        EXPECT_TRUE(crumbs[crumbs.size() - 2].endsWith("app exit (user close: " + user + ")"));
        EXPECT_TRUE(crumbs.last().endsWith("process exit (user close: " + user + ", asked by: nobody, exit code 0)"));
        EXPECT_EQ(RunMarker::Exists(dir.path(), "terminal"), !c.user);

        // A run closed by the program with exit code 0 is no unexpected end either.
        QStringList next;
        RunTracker tracker(dir.path(), "terminal", "1", "b", {}, [&next](const QString& line) { next.append(line); });
        tracker.Start();
        EXPECT_FALSE(tracker.ReportPath().has_value());
        // After a user close there is no marker, so the next start has nothing to judge and logs
        // nothing. After a close by code it finds the marker, sees exit code 0 in the last
        // breadcrumb and logs this one line.
        EXPECT_EQ(next, c.user ? QStringList() : QStringList{"the last run closed normally (exit code 0); no report"});
    }
}
