/*
 * Drives OrderLookup, which finds an order by its idempotency key, with a fake clock and with
 * timers and reads completed by hand. A request first waits 100 ms so that others can join, then
 * until the owner's gap since the last read is over, and one read answers the whole batch. A
 * harness test therefore asks, fires the due timers, waits for the read and replies, in that
 * order. The last test runs on real time instead.
 */
#include "shared/trading/ticket/OrderLookup.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QPromise>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace ondel::trading;
using ondel::api::OrderInfo;

namespace {

OrderInfo Order(const QString& id, const QString& key) {
    OrderInfo o;
    o.Id = id;
    o.IdempotencyKey = key;
    return o;
}

// Read and Order are kept apart because Read without an Order means the key was absent, while
// neither means the read failed.
struct Asked {
    bool Done = false;
    bool Read = false;
    std::optional<OrderInfo> Order;
};

// The key and the answer are taken by value so that they live in the coroutine frame across the
// co_await. The lookup is a bare pointer and must outlive the wait.
QCoro::Task<> AskInto(OrderLookup* lookup, QString key, std::shared_ptr<Asked> answer) {
    const OrderLookup::Found found = co_await lookup->FindAsync(key);
    answer->Read = found.Read;
    answer->Order = found.Order;
    answer->Done = true;
}

// A fake clock whose timers and reads complete only when the test says so.
struct Harness {
    qint64 Now = 10000;
    qint64 LastRead = 0;
    int Gap = 500;
    QList<int> DelayLog;
    QList<std::pair<int, std::shared_ptr<QPromise<void>>>> Timers;
    QList<qint64> ReadTimes;
    std::shared_ptr<QPromise<OrderLookup::Orders>> Read;
    bool ThrowOnRead = false;

    // Declared last because its callbacks use the fields above through this: members are built in
    // order and destroyed in reverse. For the same reason a Harness must stay where it was built,
    // neither copied nor moved.
    OrderLookup Lookup{
        [this]() -> QCoro::Task<OrderLookup::Orders> {
            // Thrown inside a coroutine, the exception is stored in the returned task and surfaces
            // when that task is awaited, not at the call.
            if (ThrowOnRead)
                throw std::runtime_error("reader broke");
            Read = std::make_shared<QPromise<OrderLookup::Orders>>();
            Read->start();
            auto future = Read->future();
            co_return co_await future;
        },
        [this] { return Gap; },
        [this] { return Now; },
        [this] { return LastRead; },
        [this](qint64 t) { LastRead = t; ReadTimes.append(t); },
        [this](int ms) -> QCoro::Task<> {
            DelayLog.append(ms);
            auto p = std::make_shared<QPromise<void>>();
            p->start();
            Timers.append({ms, p});
            auto future = p->future();
            co_await future;
        }};

    std::shared_ptr<Asked> Ask(const QString& key) {
        auto a = std::make_shared<Asked>();
        AskInto(&Lookup, key, a);
        return a;
    }
    // Lets the next timer run out, moving the clock by its length.
    void Fire() {
        // qWaitFor runs the event loop, which is what lets the suspended coroutines move on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Timers.isEmpty(); }, 2000));
        auto [ms, p] = Timers.takeFirst();
        // The clock moves before the wait ends, so the resumed code already sees the later time.
        Now += ms;
        p->finish();
    }
    void WaitForRead() { ASSERT_TRUE(QTest::qWaitFor([this] { return Read != nullptr; }, 2000)); }
    void Reply(OrderLookup::Orders orders) {
        // Read is emptied here so that the next WaitForRead waits for a new read instead of
        // finding this one.
        auto p = std::move(Read);
        Read.reset();
        p->addResult(orders);
        p->finish();
    }
};

}  // namespace

TEST(OrderLookup, AnswersRequestsThatComeTogetherFromOneRead) {
    Harness h;
    auto a1 = h.Ask("k1");
    auto a2 = h.Ask("k2");
    auto a3 = h.Ask("");
    h.Fire();
    h.WaitForRead();
    EXPECT_EQ(h.Lookup.Runs(), 1);
    h.Reply(QList<OrderInfo>{Order("o1", "k1"), Order("o1-later", "k1"), Order("o3", "k3")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return a1->Done && a2->Done && a3->Done; }, 2000));
    ASSERT_TRUE(a1->Order.has_value());
    EXPECT_EQ(a1->Order->Id, "o1") << "the first order with the key wins";
    EXPECT_FALSE(a2->Order.has_value());
    EXPECT_TRUE(a2->Read) << "read, and the key is not there";
    EXPECT_FALSE(a3->Order.has_value()) << "an empty key never matches";
    EXPECT_EQ(h.Lookup.Runs(), 1);
    EXPECT_EQ(h.DelayLog.first(), 100);
}

TEST(OrderLookup, KeepsTheOwnersGapAfterTheLastReadOfTheBook) {
    Harness h;
    h.LastRead = h.Now - 30;
    const qint64 ownerRead = h.LastRead;
    auto a = h.Ask("k1");
    h.Fire();
    h.Fire();
    h.WaitForRead();
    // The owner read at 9970 and the joining wait ends at 10100. The gap is over at 10470, which
    // leaves 370 ms.
    EXPECT_EQ(h.DelayLog, QList<int>({100, 370}));
    EXPECT_EQ(h.ReadTimes, QList<qint64>({ownerRead + 500}));
    h.Reply(QList<OrderInfo>{Order("o1", "k1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return a->Done; }, 2000));
    EXPECT_EQ(a->Order->Id, "o1");
}

TEST(OrderLookup, ARequestDuringAReadWaitsForTheNextRead) {
    Harness h;
    auto a1 = h.Ask("k1");
    h.Fire();
    h.WaitForRead();
    const qint64 firstRead = h.ReadTimes.first();
    auto a2 = h.Ask("k2");
    EXPECT_TRUE(h.Timers.isEmpty()) << "no second loop starts";
    h.Now += 40;  // the read takes a while
    h.Reply(QList<OrderInfo>{Order("o1", "k1"), Order("o2", "k2")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return a1->Done; }, 2000));
    // The reply held the order for k2 too, but that read began before the request, so it must not
    // answer it.
    EXPECT_FALSE(a2->Done);
    const qint64 firstEnded = h.Now;

    h.Fire();
    h.Fire();
    h.WaitForRead();
    ASSERT_EQ(h.ReadTimes.size(), 2);
    // The first read starts at 10100 and ends at 10140. The next may start neither before 10240,
    // for the joining wait, nor before 10600, for the gap.
    EXPECT_GE(h.ReadTimes[1], firstEnded + 100);
    EXPECT_GE(h.ReadTimes[1], firstRead + 500);
    h.Reply(QList<OrderInfo>{Order("o2", "k2")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return a2->Done; }, 2000));
    ASSERT_TRUE(a2->Order.has_value());
    EXPECT_EQ(a2->Order->Id, "o2");
    EXPECT_EQ(h.Lookup.Runs(), 2);
}

TEST(OrderLookup, StopsWhenIdleAndStartsAgainOnTheNextRequest) {
    Harness h;
    auto a1 = h.Ask("");
    h.Fire();
    h.WaitForRead();
    EXPECT_EQ(h.Lookup.Runs(), 1) << "an empty key alone still reads the book";
    h.Reply(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return a1->Done; }, 2000));
    h.Fire();
    h.Fire();  // the idle pass keeps the gap, finds no waiter and ends the loop
    EXPECT_FALSE(QTest::qWaitFor([&] { return !h.Timers.isEmpty(); }, 50));

    auto a2 = h.Ask("k2");
    h.Fire();  // the gap has long passed: the read follows the coalescing wait
    h.WaitForRead();
    // The idle pass did not count as a run, so this is the second.
    EXPECT_EQ(h.Lookup.Runs(), 2);
    h.Reply(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return a2->Done; }, 2000));
    EXPECT_FALSE(a2->Order.has_value()) << "a failed read answers nothing";
    EXPECT_FALSE(a2->Read) << "and shows nothing absent";
}

TEST(OrderLookup, AReaderThatThrowsResolvesTheBatchWithNothingAndTheLookupRunsOn) {
    Harness h;
    h.ThrowOnRead = true;
    auto a1 = h.Ask("k1");
    h.Fire();
    EXPECT_TRUE(QTest::qWaitFor([&] { return a1->Done; }, 2000));
    EXPECT_FALSE(a1->Order.has_value());
    EXPECT_FALSE(a1->Read);
    // A read that throws still counts as a run. It also starts a new gap, which is why two timers
    // have to be fired below.
    EXPECT_EQ(h.Lookup.Runs(), 1);

    h.ThrowOnRead = false;
    auto a2 = h.Ask("k2");
    h.Fire();  // the pass after the failed read
    h.Fire();  // the gap after it
    h.WaitForRead();
    h.Reply(QList<OrderInfo>{Order("o2", "k2")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return a2->Done; }, 2000));
    ASSERT_TRUE(a2->Order.has_value());
    EXPECT_EQ(a2->Order->Id, "o2");
}

TEST(OrderLookup, AnswersARequestMadeOnAnotherThread) {
    Harness h;
    QThread worker;
    worker.start();
    QObject context;
    context.moveToThread(&worker);
    std::atomic<bool> done = false;
    std::atomic<bool> found = false;
    QMetaObject::invokeMethod(&context, [&] {
        // The lambda object is gone once this call returns, so the coroutine takes pointers as
        // parameters, which are copied into its frame, instead of using captures.
        [](OrderLookup* lookup, std::atomic<bool>* done, std::atomic<bool>* found) -> QCoro::Task<> {
            const OrderLookup::Found f = co_await lookup->FindAsync("k1");
            *found = f.Order && f.Order->Id == "o1";
            *done = true;
        }(&h.Lookup, &done, &found);
    });
    h.Fire();  // the loop runs on the lookup's own thread
    h.WaitForRead();
    h.Reply(QList<OrderInfo>{Order("o1", "k1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 2000));
    EXPECT_TRUE(found.load());
    // The thread must have ended before the locals go, because destroying a running QThread aborts
    // the program.
    worker.quit();
    worker.wait();
}

// The ordinary timer delay must never end a wait early: a read sooner than the owner's gap is exactly
// what the gap is there to prevent. Real time, because the default delay is what is under test.
TEST(OrderLookup, TheDefaultDelayNeverReadsSoonerThanTheGap) {
    constexpr int Gap = 170;
    QElapsedTimer clock;
    clock.start();
    qint64 lastRead = clock.elapsed();
    QList<qint64> sinceLastRead;
    OrderLookup lookup(
        []() -> QCoro::Task<OrderLookup::Orders> { co_return QList<OrderInfo>{Order("o1", "k1")}; }, [] { return Gap; },
        [&] { return clock.elapsed(); }, [&] { return lastRead; },
        [&](qint64 t) {
            sinceLastRead.append(t - lastRead);
            lastRead = t;
        });
    for (int i = 0; i < 6; ++i) {
        const auto found = QCoro::waitFor(lookup.FindAsync("k1"));
        ASSERT_TRUE(found.Order.has_value());
    }
    // Each lookup is answered before the next is made, so none share a read. Without this check an
    // empty list would pass the loop below.
    ASSERT_EQ(sinceLastRead.size(), 6);
    for (qint64 ms : sinceLastRead)
        EXPECT_GE(ms, Gap);
}
