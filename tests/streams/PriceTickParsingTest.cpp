#include "StreamTestSupport.h"

#include "shared/api/PriceStreamClient.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::api;
using namespace ondel::test;

namespace {

constexpr qint64 Now = 1'700'000'000'000;

// A client on a scripted local server, with the wall clock fixed at Now.
class PriceTickParsing : public ::testing::Test {
protected:
    void SetUp() override {
        auto clock = StreamClock::System();
        clock.NowMs = [] { return Now; };
        client = std::make_unique<PriceStreamClient>(nullptr, PriceStreamTimings{}, clock);
        client->SetEndpointOverride(server.Url());
        QObject::connect(client.get(), &PriceStreamClient::TickReceived, &ctx,
                         [this](const PriceTickEvent& t) { ticks.append(t); });
        client->Start("unused.example");
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.Last() && !server.Received().isEmpty(); }, 5000));
    }

    // Sends messages and waits until the client has handled the marker tick sent after them.
    QList<PriceTickEvent> Exchange(const QStringList& messages) {
        ticks.clear();
        for (const QString& m : messages)
            server.Last()->sendTextMessage(m);
        server.Last()->sendTextMessage(R"({"symbol":"END","bid":1,"ask":2})");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ticks.isEmpty() && ticks.last().Symbol == "END"; }, 5000));
        QList<PriceTickEvent> out = ticks;
        out.removeLast();
        return out;
    }

    ScriptedStreamServer server;
    QObject ctx;
    std::unique_ptr<PriceStreamClient> client;
    QList<PriceTickEvent> ticks;
};

}  // namespace

TEST_F(PriceTickParsing, SendsAPingAtOnceAndReadsThePong) {
    EXPECT_EQ(server.Received().first(), QStringLiteral(R"({"type":"ping","t":%1})").arg(Now));
    Exchange({QStringLiteral(R"({"type":"pong","t":%1})").arg(Now - 42)});
    EXPECT_EQ(client->LastPingMs(), 42);
}

TEST_F(PriceTickParsing, TrustsTickTimesOnlyUpToHalfASecondAhead) {
    const struct { QString tickMs; qint64 expected; } cases[] = {
        {QString::number(Now + 800), 0},
        {QString::number(Now + 400), Now + 400},
        {QStringLiteral("\"%1\"").arg(Now - 5), Now - 5},
        {QStringLiteral("\"soon\""), 0},
        {QStringLiteral("-5"), 0},
        {QStringLiteral("%1.7").arg(Now - 9), Now - 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tickMs.toStdString());
        // A new symbol each time keeps the heartbeat rule out of the way.
        const QString symbol = QStringLiteral("S%1").arg(qHash(c.tickMs));
        const auto got = Exchange({QStringLiteral(R"({"symbol":"%1","bid":1.1,"ask":1.2,"tick_ms":%2})").arg(symbol, c.tickMs)});
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got.first().TickMs, c.expected);
        EXPECT_EQ(got.first().TimeMs(), c.expected > 0 ? c.expected : Now);
    }
}

TEST_F(PriceTickParsing, MarksRepeatsAsHeartbeatsAndStillDeliversThem) {
    const auto got = Exchange({
        QStringLiteral(R"({"symbol":"A","bid":1.1,"ask":1.2,"tick_ms":%1})").arg(Now - 100),
        QStringLiteral(R"({"symbol":"A","bid":1.3,"ask":1.4,"tick_ms":%1})").arg(Now - 100),   // same time
        QStringLiteral(R"({"symbol":"A","bid":1.3,"ask":1.4,"tick_ms":%1})").arg(Now - 50),
        R"({"symbol":"B","bid":"2.1","ask":"2.2"})",
        R"({"symbol":"B","bid":2.1,"ask":2.2})",                                                // same prices
        R"({"symbol":"B","bid":2.1,"ask":2.3})",
    });
    QList<bool> heartbeats;
    for (const auto& t : got)
        heartbeats.append(t.IsHeartbeat);
    EXPECT_EQ(heartbeats, (QList<bool>{false, true, false, false, true, false}));
    EXPECT_DOUBLE_EQ(got[3].Bid, 2.1);   // numeric text is read as a price
}

TEST_F(PriceTickParsing, IgnoresWhatIsNotATickButCountsItAsTraffic) {
    const auto got = Exchange({"not json", "[1,2]", R"({"symbol":"","bid":1,"ask":2})", R"({"symbol":"X","bid":0,"ask":2})",
                               R"({"symbol":"X","bid":1})", R"({"type":"pong"})"});
    EXPECT_TRUE(got.isEmpty());
    EXPECT_EQ(client->LastPingMs(), int(Now));   // a pong without t reads as 0
    EXPECT_LT(client->LastRxAgeMs(), 5000);
}

TEST_F(PriceTickParsing, ReadsBarsAndSkipsTheIncompleteOnes) {
    const auto got = Exchange({
        R"({"symbol":"A","bid":1.1,"ask":1.2,"bars":[{"tf":"M1","t":60000,"o":1.0,"h":1.2,"l":0.9,"v":-3},
            {"t":120000,"o":1},{"tf":"H1","t":0,"o":1},{"tf":"H1","t":3600000,"o":1.0,"h":0.8,"l":0.9,"v":7}, 5]})",
        R"({"symbol":"B","bid":1.1,"ask":1.2,"bars":[]})",
        R"({"symbol":"C","bid":1.1,"ask":1.2,"bars":{}})",
    });
    ASSERT_EQ(got.size(), 3);
    ASSERT_TRUE(got[0].Bars.has_value());
    ASSERT_EQ(got[0].Bars->size(), 2);
    EXPECT_EQ(got[0].Bars->at(0), (BrokerBar{"M1", 60000, 1.0, 1.2, 0.9, 0}));
    EXPECT_TRUE(got[0].BarFor("M1", 60000).has_value());
    EXPECT_FALSE(got[0].BarFor("m1", 60000).has_value());
    EXPECT_FALSE(got[0].BarFor("H1", 3600000).has_value());   // its low is above its high
    EXPECT_FALSE(got[1].Bars.has_value());
    EXPECT_FALSE(got[2].Bars.has_value());
}

TEST_F(PriceTickParsing, HandlesBinaryFramesAndMessagesSplitOverFrames) {
    ticks.clear();
    server.Last()->sendBinaryMessage(R"({"symbol":"BIN","bid":1.5,"ask":1.6})");
    server.Last()->setOutgoingFrameSize(8);
    server.Last()->sendTextMessage(R"({"symbol":"SPLIT","bid":1.5,"ask":1.6,"tick_ms":1})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() == 2; }, 5000));
    QTest::qWait(50);
    ASSERT_EQ(ticks.size(), 2);
    EXPECT_EQ(ticks[0].Symbol, "BIN");
    EXPECT_EQ(ticks[1].Symbol, "SPLIT");
}

TEST_F(PriceTickParsing, StartingARunningClientStopsTheOldRunFirst) {
    QStringList log;
    QObject local;   // goes before log does
    QObject::connect(client.get(), &PriceStreamClient::StateChanged, &local,
                     [&](StreamState s) { log.append("raw " + StreamStateName(s)); });
    QObject::connect(client.get(), &PriceStreamClient::VisibleStateChanged, &local,
                     [&](StreamState s) { log.append("visible " + StreamStateName(s)); });
    client->Start("other.example");
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("raw Connected"); }, 5000));
    EXPECT_EQ(log.mid(0, 4), (QStringList{"raw Stopped", "visible Stopped", "visible Connecting", "raw Connecting"}));
    EXPECT_EQ(client->StartCount(), 2);
    EXPECT_EQ(client->StopCount(), 1);
    EXPECT_EQ(server.Connections(), 2);
}
