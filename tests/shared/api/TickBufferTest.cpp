#include "shared/api/TickBuffer.h"
#include "shared/api/TickPump.h"
#include "shared/diagnostics/UiQueue.h"

#include <gtest/gtest.h>

#include <QTest>

#include <stdexcept>
#include <thread>

using namespace ondel::api;

namespace {

PriceTickEvent Tick(const QString& symbol, double bid, bool heartbeat = false) {
    PriceTickEvent t;
    t.Symbol = symbol;
    t.Bid = bid;
    t.Ask = bid + 0.0002;
    t.IsHeartbeat = heartbeat;
    return t;
}

std::vector<PriceTickEvent> Pending(TickBuffer& b) {
    std::vector<PriceTickEvent> out;
    b.TakePending(out);
    std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.Symbol < y.Symbol; });
    return out;
}

}  // namespace

TEST(TickBuffer, KeepsTheNewestTickPerSymbolAndTheNewest256ForCandles) {
    TickBuffer b;
    for (int i = 1; i <= 300; ++i)
        b.Enqueue(Tick("EURUSD", 1.0 + i * 0.0001));
    const auto pending = Pending(b);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_DOUBLE_EQ(pending[0].Bid, 1.0300);
    const auto candles = b.TakeCandleTicks("EURUSD");
    ASSERT_EQ(candles.size(), 256u);
    EXPECT_DOUBLE_EQ(candles.front().Bid, 1.0045);  // the 44 oldest never reach the candles
    EXPECT_DOUBLE_EQ(candles.back().Bid, 1.0300);
    EXPECT_TRUE(b.TakeCandleTicks("EURUSD").empty());
    EXPECT_EQ(b.TicksIn(), 300);
    EXPECT_EQ(b.TicksTaken(), 1);

    // The cap takes the oldest across flushes: a flush later the newer flush's ticks are all still there.
    for (int i = 1; i <= 200; ++i)
        b.Enqueue(Tick("EURUSD", 2.0 + i * 0.0001));
    Pending(b);
    for (int i = 1; i <= 100; ++i)
        b.Enqueue(Tick("EURUSD", 3.0 + i * 0.0001));
    Pending(b);
    const auto later = b.TakeCandleTicks("EURUSD");
    ASSERT_EQ(later.size(), 100u);
    EXPECT_DOUBLE_EQ(later.front().Bid, 3.0001);
}

TEST(TickBuffer, AHeartbeatNeverDisplacesAPendingRealTickNorFeedsCandles) {
    TickBuffer b;
    b.Enqueue(Tick("EURUSD", 1.1));
    b.Enqueue(Tick("eurusd", 1.2, true));
    b.Enqueue(Tick("GBPUSD", 1.3, true));
    b.Enqueue(Tick("GBPUSD", 1.31, true));
    const auto pending = Pending(b);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_DOUBLE_EQ(pending[0].Bid, 1.1);   // symbols compare without regard to case
    EXPECT_DOUBLE_EQ(pending[1].Bid, 1.31);  // a heartbeat replaces a heartbeat
    EXPECT_EQ(b.TakeCandleTicks("EURUSD").size(), 1u);
    EXPECT_TRUE(b.TakeCandleTicks("GBPUSD").empty());
}

// A chart takes a symbol's queued ticks when it applies the symbol's newest one; a flush in which nobody took
// them spends them, unless the newest tick was not applied.
TEST(TickBuffer, QueuedCandleTicksLastFromTheFlushBeforeUnlessTheirTickWasNotApplied) {
    const auto bids = [](const std::vector<PriceTickEvent>& ticks) {
        QList<double> out;
        for (const auto& t : ticks)
            out << t.Bid;
        return out;
    };
    TickBuffer b;
    b.Enqueue(Tick("EURUSD", 1.1));
    b.Enqueue(Tick("EURUSD", 1.2));
    Pending(b);  // no chart took them: spent
    b.Enqueue(Tick("EURUSD", 1.3));
    b.Enqueue(Tick("EURUSD", 1.4));
    Pending(b);
    EXPECT_EQ(bids(b.TakeCandleTicks("EURUSD")), QList<double>({1.3, 1.4}));

    b.Enqueue(Tick("EURUSD", 1.5));
    Pending(b);
    b.KeepCandleTicks("eurusd");  // its newest tick was not applied
    Pending(b);
    Pending(b);
    b.Enqueue(Tick("EURUSD", 1.6));
    Pending(b);
    EXPECT_EQ(bids(b.TakeCandleTicks("EURUSD")), QList<double>({1.5, 1.6}));

    b.Enqueue(Tick("EURUSD", 1.7));
    b.ClearPending();  // the session ended before a flush
    Pending(b);
    b.Enqueue(Tick("EURUSD", 1.8));
    Pending(b);
    EXPECT_EQ(bids(b.TakeCandleTicks("EURUSD")), QList<double>({1.7, 1.8}));
}

// Spent ticks leave their places at the front while later ones come in behind, so a symbol's queue wraps round
// its storage and grows while wrapped: the candles still get every live tick once, oldest first, with its bars.
TEST(TickBuffer, CandleTicksKeepArrivalOrderAsTheQueueWrapsAndGrows) {
    const auto withBar = [](double bid) {
        PriceTickEvent t = Tick("EURUSD", bid);
        t.TickMs = qint64(bid * 1000);
        t.Bars = QList<BrokerBar>{{"M1", 60000, bid, bid + 0.1, bid - 0.1, qint64(bid * 10)}};
        return t;
    };
    TickBuffer b;
    for (double bid : {1.1, 1.2, 1.3})
        b.Enqueue(withBar(bid));
    Pending(b);
    Pending(b);  // nobody took them: spent
    const double live[] = {1.4, 1.5, 1.6, 1.7, 1.8, 1.9};
    for (double bid : live)
        b.Enqueue(withBar(bid));
    const auto pending = Pending(b);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0], withBar(1.9));
    const auto candles = b.TakeCandleTicks("EURUSD");
    ASSERT_EQ(candles.size(), 6u);
    for (size_t i = 0; i < candles.size(); ++i)
        EXPECT_EQ(candles[i], withBar(live[i])) << i;
    EXPECT_TRUE(b.TakeCandleTicks("EURUSD").empty());
}

// A tick is queued as plain numbers when it can be; the rest (another spelling of the symbol, more than two bars, an
// empty bars list, timeframes past what the buffer keeps) keep texts and bars of their own. Either way each comes
// back as it came, in arrival order, after spent ones of both kinds went and while the queue wraps and grows.
TEST(TickBuffer, EveryKindOfTickComesBackAsItCame) {
    const auto bar = [](const QString& tf, double p) { return BrokerBar{tf, 60000, p, p + 0.1, p - 0.1, 7}; };
    const auto tick = [&](int i) {
        const double p = 1.0 + i * 0.01;
        PriceTickEvent t = Tick(i % 6 == 2 ? "eurusd" : "EURUSD", p);
        t.TickMs = 1000 + i;
        switch (i % 6) {
        case 0: t.Bars = QList<BrokerBar>{bar("M1", p), bar("H1", p)}; break;
        case 1: break;
        case 2: t.Bars = QList<BrokerBar>{bar("M1", p)}; break;
        case 3: t.Bars = QList<BrokerBar>{bar("M1", p), bar("M5", p), bar("H1", p)}; break;
        case 4: t.Bars = QList<BrokerBar>{}; break;
        case 5: t.Bars = QList<BrokerBar>{bar(QString("T%1").arg(i), p)}; break;  // a new timeframe each time
        }
        return t;
    };
    TickBuffer b;
    int i = 0;
    for (; i < 12; ++i)
        b.Enqueue(tick(i));
    Pending(b);
    Pending(b);  // nobody took them: spent
    for (int round = 0; round < 3; ++round) {
        const int first = i;
        for (; i < first + 80; ++i)
            b.Enqueue(tick(i));
        const auto pending = Pending(b);
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0], tick(i - 1)) << round;
        const auto candles = b.TakeCandleTicks("EURUSD");
        ASSERT_EQ(candles.size(), 80u) << round;
        for (int k = 0; k < 80; ++k)
            EXPECT_EQ(candles[k], tick(first + k)) << round << " " << k;
    }
    // Taking the queue leaves the pending newest tick whole, bars and all.
    b.Enqueue(tick(i));
    b.Enqueue(tick(i + 6));
    ASSERT_EQ(b.TakeCandleTicks("EURUSD").size(), 2u);
    const auto pending = Pending(b);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0], tick(i + 6));
    for (int k = 0; k < 7; ++k)
        b.Enqueue(tick(k));  // left queued as the buffer goes
}

// The pending newest tick is the candle queue's own: taking the queue, putting a tick back or a heartbeat after it
// leaves the newest tick pending all the same.
TEST(TickBuffer, ThePendingTickOutlivesItsCandleQueueBeingTaken) {
    TickBuffer b;
    b.Enqueue(Tick("EURUSD", 1.1));
    Pending(b);
    b.Enqueue(Tick("EURUSD", 1.2));            // arrives while the flush applies 1.1
    ASSERT_EQ(b.TakeCandleTicks("EURUSD").size(), 2u);
    b.Enqueue(Tick("EURUSD", 1.25, true));     // a heartbeat does not displace it
    auto pending = Pending(b);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_DOUBLE_EQ(pending[0].Bid, 1.2);
    EXPECT_FALSE(pending[0].IsHeartbeat);

    b.Enqueue(Tick("EURUSD", 1.3));
    pending = Pending(b);
    b.Enqueue(Tick("GBPUSD", 1.4));
    b.PutBack(pending, 0);                     // a failed flush gives 1.3 back
    b.Enqueue(Tick("EURUSD", 1.5));            // and a newer one replaces it
    pending = Pending(b);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_DOUBLE_EQ(pending[0].Bid, 1.5);
    EXPECT_DOUBLE_EQ(pending[1].Bid, 1.4);
    EXPECT_TRUE(Pending(b).empty());
}

// A place kept beside a symbol's text finds that symbol's slot in the buffer that filled it, and only there: ticks
// handed in with it and without it are one symbol's, and another buffer finds its own slot.
TEST(TickBuffer, APlaceFindsItsSymbolInTheBufferThatFilledItOnly) {
    TickBuffer a, b;
    TickBuffer::Place place;
    a.Enqueue(Tick("EURUSD", 1.1), place);
    a.Enqueue(Tick("EURUSD", 1.2));
    b.Enqueue(Tick("EURUSD", 2.1), place);
    a.Enqueue(Tick("eurusd", 1.3, true));
    a.Enqueue(Tick("EURUSD", 1.4), place);
    b.Enqueue(Tick("GBPUSD", 2.2));
    const auto fromA = Pending(a);
    ASSERT_EQ(fromA.size(), 1u);
    EXPECT_DOUBLE_EQ(fromA[0].Bid, 1.4);
    EXPECT_EQ(a.TakeCandleTicks("EURUSD").size(), 3u);
    const auto fromB = Pending(b);
    ASSERT_EQ(fromB.size(), 2u);
    EXPECT_DOUBLE_EQ(fromB[0].Bid, 2.1);
    EXPECT_EQ(b.TakeCandleTicks("EURUSD").size(), 1u);
}

TEST(TickBuffer, NoSymbolsLatestTickIsLostWhileAnotherThreadWrites) {
    TickBuffer b;
    constexpr int symbols = 50, rounds = 400;
    std::thread writer([&] {
        for (int r = 1; r <= rounds; ++r)
            for (int s = 0; s < symbols; ++s)
                b.Enqueue(Tick(QStringLiteral("S%1").arg(s), r));
    });
    QHash<QString, double> latest;
    auto drain = [&] {
        std::vector<PriceTickEvent> out;
        b.TakePending(out);
        for (const auto& t : out) {
            EXPECT_GE(t.Bid, latest.value(t.Symbol, 0));  // never older than what was applied before
            latest[t.Symbol] = t.Bid;
        }
    };
    while (b.TicksIn() < symbols * rounds)
        drain();
    writer.join();
    drain();
    ASSERT_EQ(latest.size(), symbols);
    for (auto it = latest.begin(); it != latest.end(); ++it)
        EXPECT_EQ(it.value(), rounds) << it.key().toStdString();
}

TEST(TickPump, AConsumerThatThrowsEndsTheFlushAndTheRestWaitForTheNext) {
    TickBuffer b;
    for (const char* s : {"A", "B", "C", "D"})
        b.Enqueue(Tick(s, 1));
    std::vector<std::exception_ptr> reported;
    TickPump::SetErrorSink([&](std::exception_ptr e) { reported.push_back(e); });
    QStringList seen;
    bool throwOnce = true;
    TickPump pump(b, [&](const PriceTickEvent& t) {
        seen << t.Symbol;
        if (throwOnce) {
            throwOnce = false;
            throw std::runtime_error("consumer failed");
        }
    });
    pump.Flush();
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_FALSE(pump.InFlush());
    EXPECT_EQ(b.PendingCount(), 3);
    pump.Flush();
    EXPECT_EQ(seen.size(), 4);
    seen.sort();
    EXPECT_EQ(seen, QStringList({"A", "B", "C", "D"}));
    // No symbol's candle ticks were spent by the failed flush, the one that threw included.
    for (const char* s : {"A", "B", "C", "D"})
        EXPECT_EQ(b.TakeCandleTicks(s).size(), 1u) << s;
    TickPump::SetErrorSink({});
}

TEST(UiQueue, APostedActionThatThrowsIsReportedAndTheQueueGoesOn) {
    std::vector<std::exception_ptr> reported;
    ondel::diagnostics::UiQueue::SetErrorSink([&](std::exception_ptr e) { reported.push_back(e); });
    bool after = false;
    std::thread other([&] {
        ondel::diagnostics::UiQueue::Post([] { throw std::logic_error("posted action failed"); });
        ondel::diagnostics::UiQueue::Post([&] { after = true; });
    });
    other.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return after; }, 2000));
    ASSERT_EQ(reported.size(), 1u);
    try {
        std::rethrow_exception(reported[0]);
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "posted action failed");
    }
    ondel::diagnostics::UiQueue::SetErrorSink({});
}
