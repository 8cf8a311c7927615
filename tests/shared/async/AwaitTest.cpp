/*
 * Checks delays, cancel scopes, a semaphore and WhenAll, mainly on a VirtualDispatcher whose clock
 * moves only when a test calls Advance. Started runs a task and stores its result, so a test can
 * look at it between steps. After a cancel, RunPosted lets the waiting coroutine go on before its
 * result is checked.
 */
#include "shared/async/Await.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QTest>

using namespace ondel::async;

namespace {

// Starts a task and keeps its result once it ends, so a test can drive virtual time in between.
template <typename T>
struct Started {
    std::optional<T> Result;
    // Must stay declared after Result. Members are initialised in order, and a task that ends at
    // once writes Result while Keep is still being initialised; in the other order, Result would
    // then be reset to empty.
    QCoro::Task<void> Keep;
    explicit Started(QCoro::Task<T>&& task) : Keep(Hold(std::move(task))) {}
    // Taking the task by value moves it into the coroutine's frame, so it outlives the
    // constructor's argument. The result is written through this, so a Started must not be moved
    // while its task runs.
    QCoro::Task<void> Hold(QCoro::Task<T> task) { Result = co_await task; }
};

}  // namespace

TEST(Delay, EndsDoneAfterItsTimeAndCancelledWhenTheTokenFires) {
    VirtualDispatcher d;
    Started<Ending> plain(DelayAsync(d, 100));
    std::stop_source caller;
    Started<Ending> cancelled(DelayAsync(d, 100, caller.get_token()));
    d.Advance(99);
    EXPECT_FALSE(plain.Result);
    caller.request_stop();
    d.RunPosted();
    EXPECT_EQ(cancelled.Result, Ending::Cancelled);
    d.Advance(1);
    EXPECT_EQ(plain.Result, Ending::Done);
    EXPECT_EQ(d.PendingTimers(), 0);
}

TEST(Delay, AnAlreadyCancelledTokenEndsAtOnce) {
    VirtualDispatcher d;
    std::stop_source caller;
    caller.request_stop();
    Started<Ending> r(DelayAsync(d, 1000, caller.get_token()));
    // Nothing was advanced or posted, so the delay has to end inside the call itself.
    EXPECT_EQ(r.Result, Ending::Cancelled);
}

TEST(CancelScope, TellsItsOwnTimeOutFromTheCallersCancel) {
    VirtualDispatcher d;
    std::stop_source caller;
    CancelScope timed(d, 50, caller.get_token());
    d.Advance(50);
    EXPECT_EQ(timed.Ended(), Ending::TimedOut);
    caller.request_stop();  // too late: the first cause stays
    EXPECT_EQ(timed.Ended(), Ending::TimedOut);

    std::stop_source caller2;
    CancelScope linked(d, 50, caller2.get_token());
    caller2.request_stop();
    EXPECT_TRUE(linked.IsCancelled());
    EXPECT_EQ(linked.Ended(), Ending::Cancelled);
    // Passes the scope's own 50 ms limit after the cancel; the first cause must still stand.
    d.Advance(100);
    EXPECT_EQ(linked.Ended(), Ending::Cancelled);
}

TEST(CancelScope, ATokenOfTheScopeCancelsADelay) {
    VirtualDispatcher d;
    CancelScope scope(d, 30);
    Started<Ending> r(DelayAsync(d, 1000, scope.Token()));
    d.Advance(30);
    // The delay sees only that its token fired; that a time limit was behind it is known to the
    // scope alone.
    EXPECT_EQ(r.Result, Ending::Cancelled);
    EXPECT_EQ(scope.Ended(), Ending::TimedOut);
}

TEST(AsyncSemaphore, GivesSlotsFirstInFirstOutWithTimedAndCancelledWaits) {
    VirtualDispatcher d;
    AsyncSemaphore sem(d, 2);
    Started<Ending> a(sem.WaitAsync(8000));
    Started<Ending> b(sem.WaitAsync(8000));
    EXPECT_EQ(a.Result, Ending::Done);
    EXPECT_EQ(b.Result, Ending::Done);

    Started<Ending> c(sem.WaitAsync(8000));
    std::stop_source cancelD;
    Started<Ending> dd(sem.WaitAsync(8000, cancelD.get_token()));
    Started<Ending> e(sem.WaitAsync(100));
    EXPECT_EQ(sem.Waiting(), 3);

    cancelD.request_stop();
    d.RunPosted();
    EXPECT_EQ(dd.Result, Ending::Cancelled);
    d.Advance(100);
    EXPECT_EQ(e.Result, Ending::TimedOut);
    EXPECT_FALSE(c.Result);

    sem.Release();  // goes to c, the oldest waiter still queued
    d.RunPosted();
    EXPECT_EQ(c.Result, Ending::Done);
    // The released slot passed straight to c, so it never became free for others.
    EXPECT_EQ(sem.Available(), 0);

    // A slot released while nobody waits is kept, and a new caller takes it at once.
    sem.Release();
    EXPECT_EQ(sem.Available(), 1);
    Started<Ending> f(sem.WaitAsync(0));
    // A limit of 0 does not time out when a slot is free.
    EXPECT_EQ(f.Result, Ending::Done);

    Started<Ending> g(sem.WaitAsync(8000));
    d.Advance(8000);
    EXPECT_EQ(g.Result, Ending::TimedOut);
    EXPECT_EQ(sem.Waiting(), 0);
}

TEST(AsyncSemaphore, ACancelFromAnotherThreadReachesTheWaiterOnItsOwnThread) {
    AsyncSemaphore sem(QtDispatcher::Instance(), 0);
    std::stop_source cancel;
    // The limit is far longer than the 2000 ms waited below, so only the cancel can end this wait
    // in time.
    Started<Ending> r(sem.WaitAsync(60000, cancel.get_token()));
    std::thread other([&] { cancel.request_stop(); });
    other.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.Result.has_value(); }, 2000));
    EXPECT_EQ(r.Result, Ending::Cancelled);
    EXPECT_EQ(sem.Waiting(), 0);
}

TEST(WhenAll, GivesResultsInTheOrderGivenWhileTheTasksRunSideBySide) {
    VirtualDispatcher d;
    // The coroutine reaches d through the lambda object, not through its own frame, so after must
    // outlive the tasks it makes.
    auto after = [&d](qint64 ms, int value) -> QCoro::Task<int> {
        co_await DelayAsync(d, ms);
        co_return value;
    };
    std::vector<QCoro::Task<int>> tasks;
    tasks.push_back(after(300, 1));
    tasks.push_back(after(100, 2));
    tasks.push_back(after(200, 3));
    Started<std::vector<int>> all(WhenAll(std::move(tasks)));
    // The tasks finish in the order 2, 3, 1, and the whole takes the longest delay, 300 ms, not
    // the sum of 600.
    d.Advance(299);
    EXPECT_FALSE(all.Result);
    d.Advance(1);
    ASSERT_TRUE(all.Result);
    EXPECT_EQ(*all.Result, (std::vector<int>{1, 2, 3}));
}
