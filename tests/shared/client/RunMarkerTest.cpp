/*
 * Checks in one process, with nothing crashing, how a start judges the run before it and how
 * reports and breadcrumbs are written. The tracker tests plant the marker and breadcrumbs an
 * earlier run would have left, start a RunTracker on that folder and compare its report, log and
 * notice. A marker still present means that no user closed the last run, and the last breadcrumb
 * then decides whether a report is due. The other tests give fixed times to the breadcrumbs, the
 * report format, the action ring and the restart policy, so that whole lines can be compared.
 */
#include "shared/client/CrashReport.h"
#include "shared/client/RunMarker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondel::client;

namespace {

QString MarkerReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A failed ASSERT leaves only this helper, and the test goes on. The file is opened without the
// Text flag, so the \r\n in the cases reaches the disk unchanged.
void MarkerWrite(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QStringList Reports(const QString& dir) {
    return QDir(dir).entryList({"terminal-crash-*.log"}, QDir::Files, QDir::Name);
}

struct Started {
    QStringList log;
    QStringList reports;
    QString notice;
    // Text of the first report by name, empty when none was written.
    QString report;
};

// Plays one start of the program in the folder and returns what it left behind. The tracker is
// gone on return without End or a user close, so its marker stays.
Started StartTracker(const QString& dir) {
    Started out;
    // The log callback holds a reference to out, so out has to be declared before the tracker and
    // outlive it. The two older lines stand for the log of the last run.
    RunTracker tracker(dir, "terminal", "1.2.3", "b42", [] { return QStringList{"older line", "newest line"}; },
                       [&out](const QString& line) { out.log.append(line); });
    tracker.Start();
    out.notice = tracker.TakeNotice();
    // The notice is handed out once; the second call must come back empty.
    EXPECT_EQ(tracker.TakeNotice(), "");
    out.reports = Reports(dir);
    if (!out.reports.isEmpty())
        out.report = MarkerReadAll(QDir(dir).filePath(out.reports.first()));
    return out;
}

}  // namespace

TEST(RunTracker, JudgesTheLastRunByItsMarkerAndItsLastBreadcrumb) {
    struct Case {
        const char* name;
        // Whether the last run's marker is planted. Without one the start reports nothing.
        bool marker;
        const char* crumbs;   // nullptr: no breadcrumbs file
        bool expectReport;
        QStringList reportHas;
    };
    // No marker means no report. With a marker, a last non-blank line that says "process exit"
    // with exit code 0 means none either. Everything else is reported, and the diagnosis depends
    // on whether the breadcrumbs hold a window close, an app exit or neither.
    const Case cases[] = {
        {"first run ever", false, nullptr, false, {}},
        {"clean exit, blank lines after it", true,
         "10:00:00.000 run started\r\n10:00:01.000 process exit (user close: False, asked by: nobody, exit code 0)\r\n\r\n  \r\n",
         false, {}},
        {"exit code 1 after a window close", true,
         "10:00:00.000 screen: chart\r\n10:00:01.000 window closing: main reason=Undefined asked by=code x\r\n"
         "10:00:02.000 process exit (user close: False, asked by: nobody, exit code 1)\r\n",
         true,
         {"diagnosis: a window was closed by the app or the person (10:00:01.000 window closing: main reason=Undefined asked by=code x)",
          "last screen: chart", "exit code: unknown", "  10:00:00.000 screen: chart\r\n"}},
        {"exit without a window close", true, "10:00:00.000 app exit (user close: False)\r\n", true,
         {"diagnosis: the app exited without a window close (10:00:00.000 app exit (user close: False))"}},
        {"marker without breadcrumbs", true, nullptr, true,
         {"last screen: unknown\r\n",
          "diagnosis: no window close and no exit was logged: the process was ended from outside the app",
          "last 50 breadcrumbs (newest last):\r\n(none)\r\n", "the last run's marker:\r\nstarted (UTC): old\r\n",
          "last 200 log lines:\r\n  older line\r\n  newest line\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        if (c.marker)
            MarkerWrite(RunMarker::MarkerPath(dir.path(), "terminal"), "started (UTC): old\r\nversion: 1\r\n\r\n");
        if (c.crumbs)
            MarkerWrite(RunMarker::CrumbsPath(dir.path(), "terminal"), c.crumbs);
        const Started s = StartTracker(dir.path());
        EXPECT_EQ(!s.reports.isEmpty(), c.expectReport);
        // The notice goes with the report: a clean end or a first run shows the user nothing.
        EXPECT_EQ(s.notice, c.expectReport ? RunMarker::UnexpectedText : QString());
        if (c.expectReport) {
            EXPECT_TRUE(s.report.startsWith("app: terminal\r\nversion: 1.2.3\r\nbuildId: b42\r\ntime (UTC): "));
            EXPECT_TRUE(s.report.contains("kind: the last run ended unexpectedly (its run marker was still there)\r\n"));
            for (const QString& part : c.reportHas)
                EXPECT_TRUE(s.report.contains(part)) << part.toStdString() << "\n" << s.report.toStdString();
            // One line, naming the report file, and nothing about a normal close beside it.
            ASSERT_EQ(s.log.size(), 1);
            EXPECT_EQ(s.log[0], "the last run ended unexpectedly (report " + s.reports.first() + ")");
        } else if (c.marker) {
            EXPECT_EQ(s.log, QStringList{"the last run closed normally (exit code 0); no report"});
        } else {
            EXPECT_TRUE(s.log.isEmpty());
        }
        // This run's marker and its first breadcrumb are always written.
        EXPECT_TRUE(MarkerReadAll(RunMarker::MarkerPath(dir.path(), "terminal")).contains("version: 1.2.3\r\nbuildId: b42\r\npid: "));
        const QStringList crumbs = RunMarker::Breadcrumbs::Read(RunMarker::CrumbsPath(dir.path(), "terminal"));
        // Exactly one line: the planted breadcrumbs have been judged by now and are replaced by
        // those of this run.
        ASSERT_EQ(crumbs.size(), 1);
        EXPECT_TRUE(crumbs[0].endsWith(" run started"));
    }
}

TEST(RunTracker, OnlyAUserCloseRemovesTheMarker) {
    for (bool user : {true, false}) {
        SCOPED_TRACE(user);
        QTemporaryDir dir;
        {
            // The inner block ends this tracker before the next one starts in the same folder, as
            // with two runs of the program.
            RunTracker first(dir.path(), "terminal", "1", "b", {}, {});
            first.Start();
            if (user)
                first.MarkUserClose();
            // End looks at the mark set just before: with it the marker is removed, without it the
            // marker stays.
            first.End();
            EXPECT_TRUE(first.Crumbs().last().endsWith(user ? "app exit (user close: True)" : "app exit (user close: False)"));
        }
        EXPECT_EQ(RunMarker::Exists(dir.path(), "terminal"), !user);
        // The app-exit line is no process exit with code 0: a run the user did not close is reported.
        EXPECT_EQ(StartTracker(dir.path()).reports.size(), user ? 0 : 1);
    }
}

TEST(RunMarker, BreadcrumbsKeepTheLastFiftyInTheFile) {
    QTemporaryDir dir;
    const QString path = RunMarker::CrumbsPath(dir.path(), "terminal");
    RunMarker::Breadcrumbs crumbs(path);
    // 3723004 ms is 1 h, 2 min, 3 s and 4 ms after midnight, shown as 01:02:03.004.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(3723004, Qt::UTC);
    // Sixty lines go in and fifty stay, so steps 1 to 10 drop out and step 11 is the oldest. The
    // spaces around each text are trimmed.
    for (int i = 1; i <= 60; ++i)
        crumbs.Add(QStringLiteral("  step %1  ").arg(i), t);
    // A blank text is ignored; if it were stored, step 11 would drop out and the check of the
    // first line would fail.
    crumbs.Add("   ", t);
    const QStringList lines = RunMarker::Breadcrumbs::Read(path);
    ASSERT_EQ(lines.size(), 50);
    EXPECT_EQ(lines.first(), "01:02:03.004 step 11");
    EXPECT_EQ(lines.last(), "01:02:03.004 step 60");
    EXPECT_EQ(crumbs.Snapshot(), lines);
    EXPECT_TRUE(MarkerReadAll(path).endsWith("step 60\r\n"));
}

TEST(RunMarker, HeldBreadcrumbsReachTheFileTogetherOnRelease) {
    QTemporaryDir dir;
    const QString path = RunMarker::CrumbsPath(dir.path(), "terminal");
    RunMarker::Breadcrumbs crumbs(path);
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(3723004, Qt::UTC);
    crumbs.Add("before", t);
    // From here on lines are kept in memory alone until Release writes them together, in the order
    // they were added.
    crumbs.Hold();
    crumbs.Add("run started", t);
    crumbs.Add("started", t);
    // The file still has just the line added before Hold, while the snapshot below already has all
    // three.
    EXPECT_EQ(RunMarker::Breadcrumbs::Read(path), QStringList{"01:02:03.004 before"});
    EXPECT_EQ(crumbs.Snapshot().size(), 3) << "held lines are kept in memory at once";
    crumbs.Release();
    EXPECT_EQ(RunMarker::Breadcrumbs::Read(path),
              (QStringList{"01:02:03.004 before", "01:02:03.004 run started", "01:02:03.004 started"}));
    crumbs.Add("after", t);
    EXPECT_EQ(RunMarker::Breadcrumbs::Read(path).last(), "01:02:03.004 after") << "released: each line writes again";
}

TEST(RunMarker, TellsUserClosesCleanEndsAndLastScreens) {
    // The texts are requesters as a window close logs them. A caption button and a shutdown of the
    // system count as the user, while code, a bare "os" and an unknown requester do not.
    const std::pair<const char*, bool> closes[] = {
        {"caption x", true}, {"OS shutdown", true}, {"code ondel.app.MainWindow.SignOut", false}, {"os", false}, {"", false}};
    for (const auto& [text, expected] : closes) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RunMarker::IsUserClose(text), expected);
    }
    // Blank entries at the end and trailing spaces are skipped before the last line is judged, and
    // the user field may be empty.
    EXPECT_TRUE(RunMarker::EndedCleanly({"a", "b process exit (user close: , asked by: nobody, exit code 0)  ", "", " "}));
    // A step logged after the exit line means the run went on, so the earlier exit does not count.
    EXPECT_FALSE(RunMarker::EndedCleanly({"process exit (user close: True, asked by: x, exit code 0)", "later step"}));
    // The code has to be 0 as a whole number: 10 ends in a 0 too and must not match.
    EXPECT_FALSE(RunMarker::EndedCleanly({"process exit (user close: True, asked by: x, exit code 10)"}));
    EXPECT_FALSE(RunMarker::EndedCleanly({}));
    // The last screen line wins over the earlier one and the later line that names no screen, and
    // its name is trimmed.
    EXPECT_EQ(RunMarker::LastScreen({"t screen: sign-in", "t screen:  account details ", "t other"}), "account details");
    EXPECT_EQ(RunMarker::LastScreen({"t other"}), "");
}

TEST(CrashReport, ReportsInTheSameMillisecondGetTheirOwnFiles) {
    QTemporaryDir dir;
    const QDateTime t = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
    // The folder "new" does not exist yet, so creating the report has to make it. The 89 ms appear
    // as 089 at the end of the time.
    const QString first = CrashReport::CreateFree(dir.filePath("new"), "terminal", t, "a");
    // The name is taken, so the second report gets "-1" before the extension and the first keeps
    // its content.
    const QString second = CrashReport::CreateFree(dir.filePath("new"), "terminal", t, "b");
    EXPECT_TRUE(first.endsWith("/terminal-crash-20260304-050607089.log"));
    EXPECT_TRUE(second.endsWith("/terminal-crash-20260304-050607089-1.log"));
    EXPECT_EQ(MarkerReadAll(first), "a");
    EXPECT_EQ(MarkerReadAll(second), "b");
}

TEST(CrashReport, FormatsEveryLineWithCrLfAndNamesAnEmptyRing) {
    const QDateTime t = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 8), Qt::UTC);
    const auto error = CrashReport::Describe(std::make_exception_ptr(std::runtime_error("bad tick")));
    // Compares the whole report at once, so a changed label, order, blank line or line end fails
    // here. The 8 ms must be padded to .008, and an empty list of actions is written as (none).
    EXPECT_EQ(CrashReport::Format("terminal", "UI-thread exception (kept running)", error, "1.0", "b7", t, {}),
              "app: terminal\r\nversion: 1.0\r\nbuildId: b7\r\ntime (UTC): 2026-03-04 05:06:07.008\r\n"
              "kind: UI-thread exception (kept running)\r\n\r\nexception:\r\nstd::runtime_error: bad tick\r\n\r\n"
              "last actions (newest last):\r\n(none)\r\n");
    // An error that is not present gives (none) as well, and each action is indented by two
    // spaces.
    EXPECT_TRUE(CrashReport::Format("a", "k", {}, "v", "b", t, {"x", "y"}).endsWith("exception:\r\n(none)\r\n\r\nlast actions (newest last):\r\n  x\r\n  y\r\n"));
    EXPECT_EQ(CrashReport::StartedLine("terminal", "1.0", "b7"), "terminal 1.0 (b7) started");
}

TEST(CrashReport, DescribesThrownObjectsAndTellsTheFatalKind) {
    EXPECT_TRUE(CrashReport::IsFatalKind(std::make_exception_ptr(std::bad_alloc())));
    // bad_array_new_length derives from bad_alloc, so catching by the base class alone would
    // wrongly call it fatal.
    EXPECT_FALSE(CrashReport::IsFatalKind(std::make_exception_ptr(std::bad_array_new_length())));
    EXPECT_FALSE(CrashReport::IsFatalKind(std::make_exception_ptr(std::runtime_error("x"))));
    EXPECT_FALSE(CrashReport::IsFatalKind(nullptr));
    // Anything can be thrown in C++. An int carries no text and gets "unknown", while a thrown
    // string literal is its own message.
    EXPECT_EQ(CrashReport::Describe(std::make_exception_ptr(42)).Message, "unknown");
    EXPECT_EQ(CrashReport::Describe(std::make_exception_ptr("plain text")).Message, "plain text");
    EXPECT_FALSE(CrashReport::Describe(nullptr).Present);
}

TEST(CrashReport, ActionRingKeepsTheLastThirtyNonBlankActions) {
    CrashReport::ActionRing ring;
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    // One more than the ring holds: a1 drops out and a2 becomes the oldest of thirty.
    for (int i = 1; i <= 31; ++i)
        ring.Add(QStringLiteral(" a%1 ").arg(i), t);
    // White space alone is not stored; otherwise it would push out a2.
    ring.Add(" \t", t);
    const QStringList items = ring.Snapshot();
    ASSERT_EQ(items.size(), 30);
    EXPECT_EQ(items.first(), "00:00:01.000 a2");
    EXPECT_EQ(items.last(), "00:00:01.000 a31");
}

TEST(CrashReport, PolicyRestartsOnTheFifthExceptionWithinTenSeconds) {
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    struct Case {
        const char* name;
        // Times of the exceptions in milliseconds after t0, one for each entry in answers.
        QList<qint64> msecs;
        QList<bool> answers;
    };
    // The window includes its edge. With the fifth at 10000, the first at 0 is exactly ten seconds
    // old and still counts, which makes five. With the fifth at 10001 it has dropped out and four
    // are left.
    const Case cases[] = {
        {"five in ten seconds", {0, 1000, 2000, 3000, 4000}, {false, false, false, false, true}},
        {"exactly ten seconds older stays", {0, 1, 2, 3, 10000}, {false, false, false, false, true}},
        {"spaced more than ten seconds", {0, 10001, 20002, 30003, 40004, 50005}, {false, false, false, false, false, false}},
        {"the oldest drops out", {0, 5000, 6000, 7000, 10001}, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new policy for each case, since it remembers the times it was given.
        CrashReport::Policy policy;
        for (qsizetype i = 0; i < c.msecs.size(); ++i)
            EXPECT_EQ(policy.Record(t0.addMSecs(c.msecs[i])), c.answers[i]) << i;
    }
}

TEST(CrashReport, DeferOnceRunsTheWorkOncePerPost) {
    QList<std::function<void()>> posted;
    int runs = 0;
    // The list plays the event loop: posted work waits in it until the test runs it by hand.
    CrashReport::DeferOnce defer([&](std::function<void()> action) { posted.append(std::move(action)); }, [&] { ++runs; });
    defer.Request();
    // One post is already waiting, so this request joins it and adds no second one.
    defer.Request();
    ASSERT_EQ(posted.size(), 1);
    posted.takeFirst()();
    EXPECT_EQ(runs, 1);
    // The posted work has run, so a new request posts again. Had the first not been cleared, the
    // list would stay empty.
    defer.Request();
    EXPECT_EQ(posted.size(), 1);
}
