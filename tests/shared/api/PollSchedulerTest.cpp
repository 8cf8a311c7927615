/*
 * Drives the poll scheduler with a clock that moves only when a test moves it, so intervals of
 * many minutes run instantly and tick counts are exact. Each heartbeat compares the clock with a
 * gate's last tick and runs the gates that are due. Restart sets the starting point for gates
 * already added, so adding a gate before or after it changes its first tick.
 */
#include "shared/api/PollScheduler.h"

#include <gtest/gtest.h>

using namespace ondel::api;
using namespace std::chrono_literals;

namespace {

// A scheduler on a hand-moved clock.
struct Fixture {
    QDateTime now{QDate(2026, 5, 4), QTime(10, 0), Qt::UTC};
    PollScheduler scheduler;
    // The clock reads this object's own field, so a Fixture must stay where it was built.
    Fixture() { scheduler.Clock = [this] { return now; }; }
    // Heartbeats once a second for the given seconds.
    void Run(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            // Time moves first, so the heartbeat in Run(1) already sees one second elapsed.
            now = now.addSecs(1);
            scheduler.Heartbeat();
        }
    }
};

}  // namespace

TEST(PollRule, ChoosesTheIntervalAndIsDueAtExactlyTheInterval) {
    // The first flag wins and yields no interval at all; otherwise the second picks 30s over 5s.
    EXPECT_EQ(PollRule::Interval(true, true, 30s, 5s), std::nullopt);
    EXPECT_EQ(PollRule::Interval(false, true, 30s, 5s), 30s);
    EXPECT_EQ(PollRule::Interval(false, false, 30s, 5s), 5s);
    const QDateTime last(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(PollRule::Due(last.addMSecs(5000), last, 5s));
    EXPECT_FALSE(PollRule::Due(last.addMSecs(4999), last, 5s));
    // A zero interval means off, not constantly due, even after a year.
    EXPECT_FALSE(PollRule::Due(last.addYears(1), last, 0s));
    EXPECT_FALSE(PollRule::Due(last.addYears(1), last, std::nullopt));
}

TEST(PollScheduler, PollsFasterWhileTheTradingStreamIsDown) {
    Fixture f;
    auto book = f.scheduler.Add("positions+orders", 30s, 5s, [] {});
    auto zero = f.scheduler.Add("zero", 30s, 0s, [] {});
    auto never = f.scheduler.Add("fresh", 30s, 30s, [] {});
    f.scheduler.Restart();
    auto fresh = f.scheduler.Add("unarmed", 60s, 60s, [] {});
    f.Run(1);
    EXPECT_EQ(fresh->Ticks(), 1);   // never rearmed: due at the first heartbeat
    f.Run(19);
    // Ticks fall at seconds 5, 10, 15 and 20.
    EXPECT_EQ(book->Ticks(), 4);
    EXPECT_EQ(zero->Ticks(), 0);
    f.scheduler.StreamConnected = true;
    const QDateTime lastRun = book->LastTickUtc();
    f.Run(30);
    // The longer interval counts from the tick at 20, so the next one lands at 50, the last
    // heartbeat of this run.
    EXPECT_EQ(book->Ticks(), 5);
    EXPECT_EQ(lastRun.secsTo(book->LastTickUtc()), 30);
    // Its idle time still counts from Restart, so it becomes due at second 30.
    EXPECT_EQ(zero->Ticks(), 1);
    EXPECT_EQ(never->Ticks(), 1);
}

TEST(PollScheduler, StopsWhileMinimizedAndCatchesUpOnceOnRestore) {
    Fixture f;
    bool calendarOn = false;
    auto book = f.scheduler.Add("positions+orders", 30s, 5s, [] {});
    auto calendar = f.scheduler.Add("calendar", 15min, 15min, [] {}, [&] { return calendarOn; });
    f.scheduler.Restart();
    f.scheduler.SetMinimized(true);
    f.scheduler.SetMinimized(true);
    f.Run(600);
    EXPECT_EQ(book->Ticks(), 0);
    f.scheduler.SetMinimized(false);
    EXPECT_EQ(f.scheduler.Resumes(), 1);
    // Restoring runs due gates at once, without a heartbeat, and the missed intervals collapse
    // into one tick.
    EXPECT_EQ(book->Ticks(), 1);
    EXPECT_EQ(calendar->Ticks(), 0);   // disabled gates stay untouched
    f.Run(4);
    EXPECT_EQ(book->Ticks(), 1);
    // The catch-up tick restarts the interval, so the fifth second is the next one due.
    f.Run(1);
    EXPECT_EQ(book->Ticks(), 2);
    // Already restored, so this must not count as another resume.
    f.scheduler.SetMinimized(false);
    EXPECT_EQ(f.scheduler.Resumes(), 1);
}

TEST(PollScheduler, AnActionThatClearsTheGatesDoesNotStopTheCurrentHeartbeat) {
    Fixture f;
    int second = 0;
    // Clearing happens in the middle of the pass, yet the second gate, due in the same heartbeat,
    // must still run.
    f.scheduler.Add("first", 1s, 1s, [&] { f.scheduler.Clear(); });
    f.scheduler.Add("second", 1s, 1s, [&] { ++second; });
    f.Run(1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(f.scheduler.Gates().isEmpty());
}
