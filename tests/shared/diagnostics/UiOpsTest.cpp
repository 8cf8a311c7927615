/*
 * Tests the timing of nested UI scopes, the count of posted actions and the watchdog that notices
 * a late event loop. Stall lines arrive through a callback that adds them to one shared list under
 * a mutex, and TakeLines hands them over and empties the list. Scope tests move a fake clock by
 * hand, so their milliseconds are exact; watchdog tests really sleep and can check only ranges. No
 * test stops the watchdog once it is started, so the scope tests come first.
 */
#include "shared/diagnostics/UiOps.h"
#include "shared/diagnostics/UiQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>

using ondel::diagnostics::UiOps;
using ondel::diagnostics::UiQueue;

namespace {

// Starts at 1 so that a tracked scope does not begin at 0, the value Begin returns when it tracks
// nothing.
std::atomic<std::int64_t> opsFakeNs{1};
std::int64_t OpsFakeNow() { return opsFakeNs.load(); }
void OpsAdvance(int ms) { opsFakeNs += std::int64_t(ms) * 1000000; }

QMutex linesGate;
QStringList lines;

QStringList TakeLines() {
    QMutexLocker lock(&linesGate);
    return std::exchange(lines, {});
}

struct Scoped {
    const char* name;
    int ownMs;                        // time spent before its children
    std::vector<Scoped> children;
};

// Spends the scope's own time first and then runs its children inside it, so its total is its own
// time plus theirs.
void RunScope(const Scoped& s) {
    const auto start = UiOps::Begin(s.name);
    OpsAdvance(s.ownMs);
    for (const Scoped& c : s.children)
        RunScope(c);
    UiOps::End(s.name, start);
}

// Scope arithmetic runs on a fake clock; the watchdog tests at the end of this file run on the real one.
class UiOpsScopes : public ::testing::Test {
protected:
    void SetUp() override {
        UiOps::Init();
        UiOps::SetClock(&OpsFakeNow);
        UiOps::SetStallLog([](const QString& line) {
            QMutexLocker lock(&linesGate);
            lines << line;
        });
        // Drops lines left over from an earlier test.
        TakeLines();
    }
    void TearDown() override { UiOps::SetClock(nullptr); }
};

}  // namespace

TEST_F(UiOpsScopes, ReportsOnlyOutermostScopesOfFiftyMillisecondsOrMoreWithTheirSlowestDirectChild) {
    struct Case {
        Scoped scope;
        QStringList expected;
    };
    // The limit applies to the total, children included: A takes 25 + 10 + 45 = 80 ms, where C
    // counts as 1 + 44. A child with its parent's own name adds its time but is not named as the
    // slowest.
    const Case cases[] = {
        {{"FlushTicks", 60, {}}, {"ui stall 60 ms in FlushTicks"}},
        {{"FlushTicks", 49, {}}, {}},
        // The slowest direct child, not the deeper grandchild inside it.
        {{"A", 25, {{"B", 10, {}}, {"C", 1, {{"D", 44, {}}}}}}, {"ui stall 80 ms in A, slowest inside: C 45 ms"}},
        {{"A", 10, {{"A", 45, {}}}}, {"ui stall 55 ms in A"}},
        {{"Outer", 10, {{"Inner", 200, {}}}}, {"ui stall 210 ms in Outer, slowest inside: Inner 200 ms"}},
        {{"FlushTicks", 32, {{"OnTick.rows", 41, {}}}}, {"ui stall 73 ms in FlushTicks, slowest inside: OnTick.rows 41 ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope.name);
        RunScope(c.scope);
        EXPECT_EQ(TakeLines(), c.expected);
    }
}

TEST_F(UiOpsScopes, TracksNothingOffTheUiThreadAndSurvivesUnbalancedEnds) {
    const auto outer = UiOps::Begin("Outer");
    const auto fromPool = QtConcurrent::run([] { return UiOps::Begin("Pool"); }).result();
    EXPECT_EQ(fromPool, 0);
    // This End carries the 0 from the pool thread while Outer is open. It must not close Outer,
    // which still reports its 60 ms.
    UiOps::End("Pool", 0);
    OpsAdvance(60);
    UiOps::End("Outer", outer);
    EXPECT_EQ(TakeLines(), QStringList{"ui stall 60 ms in Outer"});

    // More ends than begins: the depth resets and nothing is reported.
    UiOps::End("Stray", UiOps::Now());
    OpsAdvance(100);
    // Measured from 1, this would be a stall of at least 100 ms, but no scope is open, so no line
    // may appear.
    UiOps::End("Stray", 1);
    EXPECT_TRUE(TakeLines().isEmpty());
    RunScope({"Next", 55, {}});
    EXPECT_EQ(TakeLines(), QStringList{"ui stall 55 ms in Next"});
}

TEST_F(UiOpsScopes, KeepsTheStackBalancedPastFortyEightLevels) {
    std::vector<std::int64_t> starts;
    static const char* const names[] = {"L0", "L1", "L2"};
    // Level 0 is L0, level 1 is L1 and the other 58 are L2, so the report shows whether the
    // outermost scope and its direct child kept their names.
    for (int i = 0; i < 60; ++i)
        starts.push_back(UiOps::Begin(names[std::min(i, 2)]));
    // The time passes at the deepest level, so every open scope lasts 70 ms, yet only the
    // outermost one may report.
    OpsAdvance(70);
    for (int i = 59; i >= 0; --i)
        UiOps::End(names[std::min(i, 2)], starts[size_t(i)]);
    EXPECT_EQ(TakeLines(), QStringList{"ui stall 70 ms in L0, slowest inside: L1 70 ms"});
}

TEST(UiQueue, CountsPostedActionsUntilTheyStart) {
    int ran = 0;
    for (int i = 0; i < 3; ++i)
        UiQueue::Post([&] { ++ran; });
    // The event loop has not run since the posts, so all three still wait; qWaitFor below lets
    // them start.
    EXPECT_EQ(UiQueue::Depth(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran == 3; }, 2000));
    EXPECT_EQ(UiQueue::Depth(), 0);
}

namespace {

// The watchdog runs against the real event loop from here on.
class UiWatchdog : public ::testing::Test {
protected:
    void SetUp() override {
        UiOps::Init();
        UiOps::SetClock(nullptr);
        UiOps::SetStallLog([](const QString& line) {
            QMutexLocker lock(&linesGate);
            lines << line;
        });
        UiOps::StartWatchdog(UiOps::PostToApplication());
        UiOps::StartWatchdog(UiOps::PostToApplication());    // a second start does nothing
        // Lets the event loop run for a moment, then discards whatever was reported during the
        // start.
        QTest::qWait(100);
        TakeLines();
    }
    // Sleeps in the calling thread; on the UI thread this holds up the event loop.
    static void Stall(int ms) { QThread::msleep(ulong(ms)); }
};

}  // namespace

TEST_F(UiWatchdog, ReportsNothingWhileTheUiThreadIsHealthy) {
    // A loaded machine may itself hold the thread back for 50 ms; judge only a window in which our own
    // 10 ms timer never ran late.
    bool judged = false;
    for (int attempt = 0; attempt < 5 && !judged; ++attempt) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longestGap = 0;
        int ticks = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const ondel::diagnostics::UiScope scope("TickClock");
            QThread::msleep(2);
            // Measured from the end of the previous tick to the end of this one, so the 2 ms sleep
            // is included.
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
            ++ticks;
        });
        TakeLines();
        timer.start(10);
        QTest::qWait(400);
        timer.stop();
        const QStringList found = TakeLines();
        // 40 ms keeps a margin below the 50 ms limit. A window with such a gap proves nothing and
        // is tried again, up to five times.
        if (longestGap >= 40)
            continue;
        judged = true;
        // Shows that the timer really ran in the judged window, so that an empty list means
        // something.
        EXPECT_GT(ticks, 10);
        EXPECT_EQ(found, QStringList());
    }
    EXPECT_TRUE(judged) << "the machine never gave the UI thread a quiet window";
}

TEST_F(UiWatchdog, ReportsADeliberateStallWithTheNamesOfTheRunningScopes) {
    // A scope that stalls reports itself, with its slowest part.
    {
        const ondel::diagnostics::UiScope outer("FlushTicks");
        // Declared second and so destroyed first: it ends while FlushTicks is still open and
        // counts as its child.
        const ondel::diagnostics::UiScope inner("OnTick.rows");
        Stall(120);
    }
    QTest::qWait(150);
    const QStringList scoped = TakeLines();
    // Exactly one line: the watchdog must not report again a stall that the scope has already
    // reported.
    ASSERT_EQ(scoped.size(), 1) << scoped.join('\n').toStdString();
    // The number patterns accept 120 ms and more, since a sleep may run long on a busy machine.
    EXPECT_TRUE(QRegularExpression(R"(^ui stall (1[2-9]\d|[2-9]\d\d|\d{4,}) ms in FlushTicks, slowest inside: OnTick.rows (1[2-9]\d|[2-9]\d\d|\d{4,}) ms$)")
                    .match(scoped[0]).hasMatch()) << scoped[0].toStdString();

    // Work that stalls the event loop while scopes are open (a nested loop) is named by what was running.
    {
        const ondel::diagnostics::UiScope outer("SubmitOneClick");
        // The stall starts 30 ms into the nested loop, in a callback with no scope of its own,
        // while SubmitOneClick stays open until the loop quits at 300 ms.
        QTimer::singleShot(30, [] { Stall(120); });
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QTest::qWait(100);
    const QStringList late = TakeLines();
    // The number of lines is left open here; the first must be the watchdog's.
    ASSERT_FALSE(late.isEmpty());
    EXPECT_TRUE(QRegularExpression(R"(^ui stall \d+ ms \(event loop late\); running: SubmitOneClick$)").match(late[0]).hasMatch())
        << late.join('\n').toStdString();

    // Outside any scope the line says so.
    QTimer::singleShot(0, [] { Stall(120); });
    // The timer fires inside this wait, where no scope is open; 250 ms leaves room for the 120 ms
    // stall and its report.
    QTest::qWait(250);
    const QStringList unscoped = TakeLines();
    ASSERT_EQ(unscoped.size(), 1) << unscoped.join('\n').toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^ui stall \d+ ms \(event loop late\); running: no scope \(unscoped job or layout / render\)$)")
                    .match(unscoped[0]).hasMatch()) << unscoped[0].toStdString();
}
