#include "StreamTestSupport.h"

#include "shared/api/PriceStreamClient.h"
#include "shared/io/Json.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <malloc.h>
#include <mutex>

using namespace ondel::api;
using namespace ondel::test;

namespace {

struct ProcessFigures {
    qint64 RssKb = 0;
    qint64 HeapKb = 0;   // bytes the C library has handed out and not had back
    int Threads = 0;
};

ProcessFigures ReadFigures() {
    ProcessFigures f;
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return f;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            f.RssKb = line.mid(6).trimmed().split(' ').first().toLongLong();
        else if (line.startsWith("Threads:"))
            f.Threads = line.mid(8).trimmed().toInt();
    }
    const struct mallinfo2 heap = mallinfo2();
    f.HeapKb = qint64((heap.uordblks + heap.hblkhd) / 1024);
    return f;
}

}  // namespace

// Minutes of ticks at a high rate with random drops. Runs only when ONDEL_SOAK=1 (ONDEL_SOAK_SECONDS
// sets the length, 300 by default); prints its figures and the memory curve, a line a minute.
TEST(PriceStreamSoak, KeepsTheLatestPricesRightThroughRandomDropsWithoutGrowing) {
    if (qEnvironmentVariable("ONDEL_SOAK") != QLatin1String("1"))
        GTEST_SKIP() << "set ONDEL_SOAK=1 to run the soak";
    const int seconds = qEnvironmentVariableIsSet("ONDEL_SOAK_SECONDS") ? qEnvironmentVariableIntValue("ONDEL_SOAK_SECONDS") : 300;

    TrustDevCa();
    BrokerFixture broker{{"--tick-ms", "0"}};
    QString error;
    ASSERT_TRUE(broker.Start(&error)) << error.toStdString();
    TraderSession trader(broker.BaseUrl(), BrokerFixture::Trader, BrokerFixture::TraderPassword);
    ASSERT_TRUE(trader.SignIn());

    PriceStreamClient client(&trader, {}, FastClock(0.05));
    std::mutex lock;
    QHash<QString, std::pair<double, double>> latest;   // the subscriber's latest-price map
    std::atomic<qint64> ticks{0};
    std::atomic<int> establishments{0};
    QObject::connect(&client, &PriceStreamClient::TickReceived, &client, [&](const PriceTickEvent& t) {
        std::lock_guard g(lock);
        latest.insert(t.Symbol, {t.Bid, t.Ask});
        ++ticks;
    }, Qt::DirectConnection);
    QObject::connect(&client, &PriceStreamClient::Established, &client, [&] { ++establishments; }, Qt::DirectConnection);
    client.Start(broker.Host());
    ASSERT_TRUE(QTest::qWaitFor([&] { return establishments.load() == 1; }, 5000));

    auto serverPrices = [&] {
        QHash<QString, std::pair<double, double>> out;
        for (const auto& row : ondel::io::ParseJson(trader.Get("/api/trade/prices").Body)["prices"].Items())
            out.insert(row["symbol"].String(), {row["bid"].Double().value(), row["ask"].Double().value()});
        return out;
    };
    auto mapMatches = [&] {
        const auto server = serverPrices();
        std::lock_guard g(lock);
        return latest == server;
    };

    auto* rng = QRandomGenerator::global();
    QElapsedTimer clock;
    clock.start();
    ProcessFigures warm{};
    int drops = 0, checks = 0, mismatches = 0;
    qint64 nextDropMs = 2000 + rng->bounded(8000);
    qint64 nextReportMs = 10000;
    constexpr qint64 WarmUpMs = 60000;
    while (clock.elapsed() < seconds * 1000LL) {
        // The dev server writes a line per request to its standard error, which the fixture holds until it is
        // read: read it away as the run goes, or that log, not the client, is what grows here.
        broker.Log();
        broker.Control("/dev/market/steps", R"({"steps":500})");
        QTest::qWait(5);
        if (clock.elapsed() > nextDropMs) {
            const int before = establishments.load();
            broker.Control("/dev/streams/drop", rng->bounded(2) ? R"({"stream":"prices","code":1001})" : R"({"stream":"prices"})");
            ++drops;
            // Ticks keep coming while the client is away.
            for (int i = 0; i < 5; ++i)
                broker.Control("/dev/market/steps", R"({"steps":200})");
            EXPECT_TRUE(QTest::qWaitFor([&] { return establishments.load() > before; }, 10000));
            // After the reconnect, the map catches up with every symbol's latest price.
            ++checks;
            if (!QTest::qWaitFor(mapMatches, 5000))
                ++mismatches;
            nextDropMs = clock.elapsed() + 2000 + rng->bounded(8000);
        }
        // Caches and the heap fill during the first minute; growth is counted from there.
        if (warm.Threads == 0 && clock.elapsed() > WarmUpMs)
            warm = ReadFigures();
        // The memory curve, a line a minute.
        if (clock.elapsed() >= nextReportMs) {
            const ProcessFigures now = ReadFigures();
            std::printf("soak: %4lld s  rss %lld kB  heap in use %lld kB  threads %d  ticks %lld  drops %d\n",
                        clock.elapsed() / 1000, now.RssKb, now.HeapKb, now.Threads, ticks.load(), drops);
            std::fflush(stdout);
            nextReportMs += 60000;
        }
    }
    // The steady state is read before the last check: once the control calls stop, the client takes in the
    // remaining ticks at full speed, and the C library may keep that burst's freed buffers (the heap in use
    // falls back, the RSS need not).
    const ProcessFigures end = ReadFigures();
    const qint64 elapsedMs = clock.elapsed();
    ++checks;
    if (!QTest::qWaitFor(mapMatches, 5000))
        ++mismatches;
    const ProcessFigures settled = ReadFigures();
    std::printf("soak: %d s, %lld ticks (%.0f/s), %d drops, %d checks, %d mismatches, rss %lld -> %lld kB "
                "(%lld after the last check), heap in use %lld -> %lld kB (%lld), threads %d -> %d\n",
                seconds, ticks.load(), double(ticks.load()) / (elapsedMs / 1000.0), drops, checks, mismatches, warm.RssKb,
                end.RssKb, settled.RssKb, warm.HeapKb, end.HeapKb, settled.HeapKb, warm.Threads, end.Threads);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(drops, 0);
    if (warm.Threads > 0) {
        std::printf("soak: after warm-up rss %+.2f kB/s\n", double(end.RssKb - warm.RssKb) / ((elapsedMs - WarmUpMs) / 1000.0));
        EXPECT_LE(end.Threads, warm.Threads + 2);
        // A leak of a kilobyte a second shows within the hour.
        EXPECT_LT(end.RssKb, warm.RssKb + 4 * 1024);
        EXPECT_LT(settled.HeapKb, warm.HeapKb + 4 * 1024);
    }
    client.Stop();
}
