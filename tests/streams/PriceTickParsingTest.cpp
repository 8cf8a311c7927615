/*
 * Drives price messages through a PriceStreamClient connected to a local scripted server, then
 * through PriceMessageReader on its own. In the client tests, signal handlers collect ticks and
 * drop reasons in the fixture, and the lists fill while a test waits in qWaitFor, so a test must
 * wait before it looks at them. Exchange is the usual round trip: it sends messages plus a marker
 * tick and returns what arrived before the marker. The reader tests compare the direct reading
 * with the one made from a parsed document, then check what the reader keeps between messages:
 * shared symbol texts, their numbers and the bar lists.
 */
#include "StreamTestSupport.h"

#include "shared/api/PriceStreamClient.h"
#include "shared/io/Json.h"

#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::api;
using namespace ondel::test;

namespace {

// Fixed so that ages and limits come out exact: a tick at Now + 400 is 400 ms ahead however long
// the test takes.
constexpr qint64 Now = 1'700'000'000'000;

// A client on a scripted local server, with the wall clock fixed at Now.
class PriceTickParsing : public ::testing::Test {
protected:
    // The order matters: clock, endpoint and handlers are in place before Start, so the first
    // connection already uses them and no early signal is missed.
    void SetUp() override {
        auto clock = StreamClock::System();
        // Just the wall clock is replaced; whatever else StreamClock::System() supplies stays as
        // it is.
        clock.NowMs = [] { return Now; };
        client = std::make_unique<PriceStreamClient>(nullptr, PriceStreamTimings{}, clock);
        // Makes the host given to Start irrelevant: "unused.example" and "other.example" both end
        // up at this server.
        client->SetEndpointOverride(server.Url());
        // With ctx as the context object, Qt runs the handler in the thread ctx lives in, the
        // test's own, even when the stream thread emits the signal. That is why ticks needs no
        // lock, and also why it grows only while this thread's event loop runs.
        QObject::connect(client.get(), &PriceStreamClient::TickReceived, &ctx,
                         [this](const PriceTickEvent& t) { ticks.append(t); });
        QObject::connect(client.get(), &PriceStreamClient::Dropped, &ctx, [this](const QString& r) { drops.append(r); });
        client->Start("unused.example");
        // Waits for the client's first message as well as the connection, so tests may use
        // server.Last() and Received().first() straight away.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.Last() && !server.Received().isEmpty(); }, 5000));
    }

    // Sends messages and waits until the client has handled the marker tick sent after them.
    QList<PriceTickEvent> Exchange(const QStringList& messages) {
        // Without this, the marker left by an earlier Exchange would end the wait below at once.
        ticks.clear();
        for (const QString& m : messages)
            server.Last()->sendTextMessage(m);
        // One connection keeps its messages in order, so once END arrives the ones before it have
        // been handled, including those that yield no tick. From the second Exchange on, END
        // repeats its own prices and counts as a heartbeat; the wait still ends because heartbeats
        // are delivered too.
        server.Last()->sendTextMessage(R"({"symbol":"END","bid":1,"ask":2})");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ticks.isEmpty() && ticks.last().Symbol == "END"; }, 5000));
        QList<PriceTickEvent> out = ticks;
        // Takes the marker off, so callers see just the ticks their own messages produced.
        out.removeLast();
        return out;
    }

    // Members are destroyed in reverse order, so the client goes before ctx and the server it is
    // connected to.
    ScriptedStreamServer server;
    QObject ctx;
    std::unique_ptr<PriceStreamClient> client;
    QList<PriceTickEvent> ticks;
    QStringList drops;
};

}  // namespace

// The ping carries the client's clock, and the ping time is the clock less the t that comes back:
// Now - (Now - 42) = 42.
TEST_F(PriceTickParsing, SendsAPingAtOnceAndReadsThePong) {
    EXPECT_EQ(server.Received().first(), QStringLiteral(R"({"type":"ping","t":%1})").arg(Now));
    Exchange({QStringLiteral(R"({"type":"pong","t":%1})").arg(Now - 42)});
    EXPECT_EQ(client->LastPingMs(), 42);
}

TEST_F(PriceTickParsing, TrustsTickTimesOnlyUpToHalfASecondAhead) {
    // tickMs is pasted into the message as raw JSON, so a case can be a number or a quoted text.
    // 800 ms ahead is refused and becomes 0, 400 ms ahead is kept, a quoted number is read as a
    // number, and a fraction is cut off rather than rounded: Now - 9 with .7 behind it gives Now -
    // 9.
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
        // A refused time costs the tick its time, not its delivery.
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got.first().TickMs, c.expected);
        // TickMs of 0 means no usable time, and TimeMs() then falls back to the client's clock.
        EXPECT_EQ(got.first().TimeMs(), c.expected > 0 ? c.expected : Now);
    }
}

TEST_F(PriceTickParsing, MarksRepeatsAsHeartbeatsAndStillDeliversThem) {
    // With a tick_ms, the time decides: the second A has new prices but the same time, so it is a
    // repeat, while the third has the second's prices and a newer time, so it is not. B carries no
    // time, so its prices decide: "2.1" and 2.1 are equal, and the ask moving from 2.2 to 2.3
    // makes the last one new.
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

// A symbol read straight from its text and the same symbol read through the document (an escape in the message)
// are one symbol for the repeat rule, whichever comes first.
TEST_F(PriceTickParsing, ASymbolIsOneForItsRepeatsWhicheverWayItsMessageIsRead) {
    const auto got = Exchange({
        QStringLiteral(R"({"symbol":"C\u0058","bid":1.1,"ask":1.2,"tick_ms":%1})").arg(Now - 100),
        QStringLiteral(R"({"symbol":"CX","bid":1.3,"ask":1.4,"tick_ms":%1})").arg(Now - 100),    // same time
        QStringLiteral(R"({"symbol":"CX","bid":1.3,"ask":1.4,"tick_ms":%1})").arg(Now - 50),
        QStringLiteral(R"({"symbol":"C\u0058","bid":1.5,"ask":1.6,"tick_ms":%1})").arg(Now - 60),  // older
        QStringLiteral(R"({"symbol":"C\u0058","bid":1.5,"ask":1.6,"tick_ms":%1})").arg(Now - 40),
        QStringLiteral(R"({"symbol":"CX","bid":1.5,"ask":1.6,"tick_ms":%1})").arg(Now - 40),      // same time
    });
    QList<bool> heartbeats;
    for (const auto& t : got) {
        EXPECT_EQ(t.Symbol, "CX");
        heartbeats.append(t.IsHeartbeat);
    }
    EXPECT_EQ(heartbeats, (QList<bool>{false, true, false, true, false, true}));
}

TEST_F(PriceTickParsing, IgnoresWhatIsNotATickButCountsItAsTraffic) {
    // In turn: broken JSON, an array at the top, an empty symbol, a zero bid, a missing ask and a
    // pong. The marker sent after them still arrives, so none of them ends the connection.
    const auto got = Exchange({"not json", "[1,2]", R"({"symbol":"","bid":1,"ask":2})", R"({"symbol":"X","bid":0,"ask":2})",
                               R"({"symbol":"X","bid":1})", R"({"type":"pong"})"});
    EXPECT_TRUE(got.isEmpty());
    EXPECT_EQ(client->LastPingMs(), int(Now));   // a pong without t reads as 0
    EXPECT_LT(client->LastRxAgeMs(), 5000);
}

TEST_F(PriceTickParsing, ReadsBarsAndSkipsTheIncompleteOnes) {
    // Of A's five entries two survive: the second has no tf, the third has t 0 and the last is not
    // an object. An empty array and an object in place of the array both leave Bars unset, so a
    // reader of Bars never gets an empty list from them.
    const auto got = Exchange({
        R"({"symbol":"A","bid":1.1,"ask":1.2,"bars":[{"tf":"M1","t":60000,"o":1.0,"h":1.2,"l":0.9,"v":-3},
            {"t":120000,"o":1},{"tf":"H1","t":0,"o":1},{"tf":"H1","t":3600000,"o":1.0,"h":0.8,"l":0.9,"v":7}, 5]})",
        R"({"symbol":"B","bid":1.1,"ask":1.2,"bars":[]})",
        R"({"symbol":"C","bid":1.1,"ask":1.2,"bars":{}})",
    });
    ASSERT_EQ(got.size(), 3);
    ASSERT_TRUE(got[0].Bars.has_value());
    ASSERT_EQ(got[0].Bars->size(), 2);
    // The volume of -3 is raised to 0; the bar itself is kept.
    EXPECT_EQ(got[0].Bars->at(0), (BrokerBar{"M1", 60000, 1.0, 1.2, 0.9, 0}));
    EXPECT_TRUE(got[0].BarFor("M1", 60000).has_value());
    // Timeframe names are matched with their case.
    EXPECT_FALSE(got[0].BarFor("m1", 60000).has_value());
    // This bar is still in Bars, as the size of 2 shows; BarFor is what holds it back. Code that
    // walks Bars itself therefore has to expect such bars.
    EXPECT_FALSE(got[0].BarFor("H1", 3600000).has_value());   // its low is above its high
    EXPECT_FALSE(got[1].Bars.has_value());
    EXPECT_FALSE(got[2].Bars.has_value());
}

TEST_F(PriceTickParsing, HandlesBinaryFramesAndMessagesSplitOverFrames) {
    ticks.clear();
    server.Last()->sendBinaryMessage(R"({"symbol":"BIN","bid":1.5,"ask":1.6})");
    // Set after the binary message, so just the text message is cut into pieces of 8 bytes.
    server.Last()->setOutgoingFrameSize(8);
    server.Last()->sendTextMessage(R"({"symbol":"SPLIT","bid":1.5,"ask":1.6,"tick_ms":1})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() == 2; }, 5000));
    // The wait above ends at the second tick; this pause gives a surplus one, such as a piece
    // handled as a message of its own, time to show up.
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
    // Stop reports the raw state first, start the visible one first. The wait for Connected
    // ensures these four are already in the log, and mid() leaves out what follows them.
    EXPECT_EQ(log.mid(0, 4), (QStringList{"raw Stopped", "visible Stopped", "visible Connecting", "raw Connecting"}));
    // The first start is SetUp's. The single stop was made by Start itself, as the test never
    // calls Stop.
    EXPECT_EQ(client->StartCount(), 2);
    EXPECT_EQ(client->StopCount(), 1);
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(PriceTickParsing, DecodesABinaryMessageWholeSoACharacterSplitBetweenFramesArrivesIntact) {
    ticks.clear();
    // Eleven bytes come before the euro sign, so the first frame ends with its first byte and the
    // other two open the second frame. Decoding frame by frame would turn both parts into
    // replacement characters.
    server.Last()->setOutgoingFrameSize(12);   // the euro sign's three bytes straddle the first two frames
    server.Last()->sendBinaryMessage(QStringLiteral(u"{\"symbol\":\"\u20acUR\",\"bid\":1.5,\"ask\":1.6}").toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ticks.isEmpty(); }, 5000));
    EXPECT_EQ(ticks.first().Symbol, QStringView(u"\u20acUR").toString());
}

TEST_F(PriceTickParsing, ABinaryMessageThatIsNotUtf8IsClosedByTheClientAndSaidSo) {
    // C3 opens a two-byte character, but 28 is a plain bracket and cannot continue it, so the
    // message is not valid UTF-8.
    server.Last()->sendBinaryMessage(QByteArray("{\"symbol\":\"\xC3\x28\",\"bid\":1,\"ask\":2}"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drops.isEmpty(); }, 5000));
    EXPECT_TRUE(drops.first().contains("the client closed the stream on data it could not read (1007 InvalidPayloadData: "
                                       "a binary message is not UTF-8)"))
        << drops.first().toStdString();
    // The close was the client's decision, so the reason must not put it on the other side.
    EXPECT_FALSE(drops.first().contains("server"));
}

TEST_F(PriceTickParsing, ANudgeRacingAStopLeavesLaterNudgesTheirImmediatePing) {
    // The stream thread is held in a tick handler while a nudge is queued behind it and the run stops.
    QSemaphore entered, release;
    // The direct connection runs the handler in the thread that emits the signal, so acquire()
    // blocks the stream thread itself. A queued connection would block this thread instead.
    const auto hold = QObject::connect(client.get(), &PriceStreamClient::TickReceived, client.get(), [&](const PriceTickEvent& t) {
        if (t.Symbol == "HOLD") {
            entered.release();
            release.acquire();
        }
    }, Qt::DirectConnection);
    server.Last()->sendTextMessage(R"({"symbol":"HOLD","bid":1,"ask":2})");
    // Polls rather than blocks, because this thread's event loop must run for the HOLD message to
    // be sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.tryAcquire(); }, 5000));
    EXPECT_TRUE(client->Nudge(60000));
    // Stop has to return while the stream thread is still held, since the release comes after it;
    // a Stop that waited for that thread would hang here.
    client->Stop();
    release.release();
    // The handler refers to semaphores on this stack, and the client lives on until the fixture is
    // torn down.
    QObject::disconnect(hold);

    client->Start("unused.example");
    // Received() runs on across connections: one ping from SetUp's run and one from this run make
    // two, so the nudge below is expected to bring the third.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Connections() == 2 && server.Received().size() == 2; }, 5000));
    EXPECT_TRUE(client->Nudge(60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Received().size() == 3; }, 3000)) << "the nudge sent no ping";
}

// The direct reading against the document reading, message by message: both must say the same.
TEST(PriceMessageReader, ReadsEveryMessageExactlyAsTheDocumentReaderDoes) {
    // The enclosing object counts as a level too: 63 arrays make 64 levels, 64 arrays make 65. The
    // pair sits on both sides of the depth limit, where two readers could easily differ.
    const QByteArray deepOk = R"({"symbol":"D","bid":1,"ask":2,"x":)" + QByteArray(63, '[') + QByteArray(63, ']') + "}";
    const QByteArray deepBad = R"({"symbol":"D","bid":1,"ask":2,"x":)" + QByteArray(64, '[') + QByteArray(64, ']') + "}";
    // A case needs no expected result, since the document reading supplies it. Two spellings
    // matter when adding more: a literal is split after \xBF when a hex digit such as A follows,
    // or the digit would join the escape, and a NUL has to be appended as a QByteArray, because a
    // plain literal would end there.
    const QByteArray cases[] = {
        R"({"symbol":"EURUSD","bid":1.1,"ask":1.2,"tick_ms":1700000000000,"bars":[{"tf":"M1","t":60000,"o":1.1,"h":1.2,"l":1.0,"v":7}]})",
        R"( { "symbol" : "A" , "bid" : 1 , "ask" : 2 , "extra" : { "k" : [ true , false , null , "s" , -0.5e-3 ] } } )",
        R"({"type":"pong","t":1700000000000})", R"({"type":"pong","t":"12"})", R"({"type":"pong"})",
        R"({"type":"p\u006fng","t":5})", R"({"type":"ping","symbol":"A","bid":1,"ask":2})", R"({"type":5,"symbol":"A","bid":1,"ask":2})",
        R"({"symbol":"EUR\/USD","bid":1,"ask":2})", "{\"symbol\":\"\xE2\x82\xAC""UR\",\"bid\":1,\"ask\":2}",
        R"({"symbol":"\ud800","bid":1,"ask":2})", R"({"s\u0079mbol":"N","bid":1,"ask":2})", R"({"symbol":5,"bid":1,"ask":2})",
        R"({"symbol":"","bid":1,"ask":2})", R"({"symbol":"A","symbol":"B","bid":1,"ask":2})",
        R"({"symbol":"A","bid":" 1.5 ","ask":"+2"})", R"({"symbol":"A","bid":"1,5","ask":2})", R"({"symbol":"A","bid":"NaN","ask":2})",
        R"({"symbol":"A","bid":0,"ask":2})", R"({"symbol":"A","bid":-1,"ask":2})", R"({"symbol":"A","bid":1e400,"ask":2})",
        R"({"symbol":"A","bid":true,"ask":2})", R"({"symbol":"A","bid":"1\u002e5","ask":2})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":" 123 "})", R"({"symbol":"A","bid":1,"ask":2,"tick_ms":"soon"})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":1.7e12})", R"({"symbol":"A","bid":1,"ask":2,"tick_ms":1e30})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":12.9})", R"({"symbol":"A","bid":1,"ask":2,"tick_ms":-5})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":99999999999999999999})", R"({"symbol":"A","bid":1,"ask":2,"tick_ms":null})",
        R"({"symbol":"A","bid":1,"ask":2,"bars":[5,"x",{"t":1,"o":1},{"tf":"","t":1},{"tf":"H1","t":0},{"tf":"H1","t":1e300},
            {"tf":"H1","t":2.9,"o":"1","h":1e400,"l":-1,"v":-4},{"tf":"M\u0031","t":3},{"tf":"D1","t":4,"v":1e300,"x":{"y":[]}}]})",
        R"({"symbol":"A","bid":1,"ask":2,"bars":[{"tf":"M1","t":1}],"bars":{}})", R"({"symbol":"A","bid":1,"ask":2,"bars":{},"bars":[{"tf":"M1","t":1}]})",
        R"({"symbol":"A","bid":1,"ask":2,"bars":[]})", R"({"symbol":"A","bid":1,"ask":2,"bars":[{"tf":"M1","t":1,"tf":"M5"}]})",
        deepOk, deepBad, "\xEF\xBB\xBF{\"symbol\":\"A\",\"bid\":1,\"ask\":2}",
        R"({"symbol":"A","bid":1,"ask":2,})", R"({"symbol":"A","bid":1,"ask":2} {})", R"({"symbol":"A","bid":NaN,"ask":2})",
        R"({"symbol":"A","bid":1,"ask":2)", R"({"symbol":"A","bid":01,"ask":2})", R"({"symbol":"A","bid":1.,"ask":2})",
        R"({"symbol":"A\x","bid":1,"ask":2})", "{\"symbol\":\"A\tB\",\"bid\":1,\"ask\":2}", R"(/*c*/{"symbol":"A","bid":1,"ask":2})",
        R"([{"symbol":"A","bid":1,"ask":2}])", "null", "", "   ", R"({})", R"({"bars":[)", R"({"symbol":"A","bid":1,"ask":2,"x":tru})",
        "{\"symbol\":\"\xC3\x28\",\"bid\":1,\"ask\":2}", QByteArray(R"({"symbol":"A","bid":1,"ask":2})") + QByteArray(1, '\0'),
        "{\"symbol\":\"A\",\"bid\":1,\"ask\":2,\"x\":\"\xF0\x9F\x98\x80\"}",
        // A byte-order mark inside a name or a text is a character, not something to skip.
        "{\"symbol\":\"A\",\"bid\":1,\"ask\":2,\"bars\":[{\"tf\":\"M1\",\"t\":1,\"\xEF\xBB\xBFl\":1.07}]}",
        "{\"\xEF\xBB\xBFsymbol\":\"A\",\"bid\":1,\"ask\":2}", "{\"symbol\":\"\xEF\xBB\xBF\xEF\xBB\xBF""A\",\"bid\":1,\"ask\":2}",
        // The feed's own layout, read in one pass, and texts that only nearly keep to it.
        R"({"symbol":"LOAD007","bid":1.07001,"ask":1.07013,"tick_ms":1790000000002,"bars":[{"tf":"M1","t":1789999980000,"o":1.06971,"h":1.07041,"l":1.06951,"v":1},{"tf":"H1","t":1789999200000,"o":1.06801,"h":1.07301,"l":1.06601,"v":1}]})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":0,"bars":[]})", R"({"symbol":"A","bid":0.5,"ask":2,"tick_ms":-0,"bars":[]})",
        R"({"symbol":"A","bid":123456789012345,"ask":0.00000000000001,"tick_ms":5,"bars":[]})",
        R"({"symbol":"A","bid":1234567890123456,"ask":2,"tick_ms":5,"bars":[]})", R"({"symbol":"A","bid":1.2345678901234567,"ask":2,"tick_ms":5,"bars":[]})",
        R"({"symbol":"A","bid":1e2,"ask":2,"tick_ms":5,"bars":[]})", R"({"symbol":"A","bid":-1,"ask":2,"tick_ms":5,"bars":[]})",
        R"({"symbol":"A","bid":0,"ask":2,"tick_ms":5,"bars":[]})", R"({"symbol":"","bid":1,"ask":2,"tick_ms":5,"bars":[]})",
        R"({"symbol":"A","bid":01,"ask":2,"tick_ms":5,"bars":[]})", R"({"symbol":"A","bid":1.,"ask":2,"tick_ms":5,"bars":[]})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":5.5,"bars":[]})", R"({"symbol":"A","bid":1,"ask":2,"tick_ms":1234567890123456789,"bars":[]})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":12345678901234567890,"bars":[]})", R"({"symbol":"A\/B","bid":1,"ask":2,"tick_ms":5,"bars":[]})",
        "{\"symbol\":\"\xE2\x82\xAC\",\"bid\":1,\"ask\":2,\"tick_ms\":5,\"bars\":[]}",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":5,"bars":[{"tf":"M1","t":0,"o":1,"h":1,"l":1,"v":1}]})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":5,"bars":[{"tf":"M1","t":60000.7,"o":1,"h":1,"l":1,"v":-3.5}]})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":5,"bars":[{"tf":"","t":60000,"o":1,"h":1,"l":1,"v":1}]})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":5,"bars":[{"tf":"M1","t":60000,"o":1,"h":1,"l":1,"v":1},]})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":5,"bars":[{"tf":"M1","t":60000,"o":1,"h":1,"l":1,"v":1}])",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":5,"bars":[{"tf":"M1","t":60000,"o":1,"h":1,"l":1,"v":1}]}x)",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":5,"bars":[{"tf":"M1","t":60000,"o":1,"h":1,"l":1,"v":1}]} )",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":5,"bars":[{"tf":"M1","t":60000,"o":1,"h":1,"l":1,"v":1,"x":2}]})",
        R"({"symbol":"A","bid":1,"ask":2,"tick_ms":5,"bars":[{"tf":"M1","t":60000,"o":1,"h":1,"l":1,"v":1}],"bars":[]})",
    };
    // One reader serves all cases on purpose: anything a broken or odd message left behind in it
    // would show up as a difference in a later one.
    PriceMessageReader reader;
    for (const QByteArray& c : cases) {
        SCOPED_TRACE(c.toStdString());
        const PriceMessage expected = PriceMessageReader::FromDocument(ondel::io::ParseJson(c));
        EXPECT_EQ(reader.Read(QByteArrayView(c)), expected);
        // Bytes that are not UTF-8 have no text form: decoding would put replacement characters in
        // and make it a different message.
        if (QByteArrayView(c).isValidUtf8()) {
            const QString text = QString::fromUtf8(c);
            // The expected value is built from the text again, not from c, because fromUtf8 drops
            // a leading byte-order mark and the two may then differ.
            EXPECT_EQ(reader.Read(QStringView(text)), PriceMessageReader::FromDocument(ondel::io::ParseJson(text.toUtf8())));
        }
    }
}

TEST(PriceMessageReader, ReadsTicksPongsAndBarsAndSharesEachSymbolText) {
    PriceMessageReader reader;
    // Quoted numbers are read as numbers, 60000.9 is cut to 60000 and the volume of -3 becomes 0.
    // The H1 bar is skipped for its t of 0.
    const PriceMessage tick = reader.Read(QByteArrayView(
        R"({"symbol":"EURUSD","bid":"1.1","ask":1.2,"tick_ms":"77","bars":[{"tf":"M1","t":60000.9,"o":1,"h":2,"l":0.5,"v":-3},{"tf":"H1","t":0}]})"));
    EXPECT_EQ(tick.Type, PriceMessage::Kind::Tick);
    EXPECT_EQ(tick.Symbol, "EURUSD");
    EXPECT_DOUBLE_EQ(tick.Bid, 1.1);
    EXPECT_EQ(tick.TickMs, 77);
    ASSERT_TRUE(tick.Bars.has_value());
    EXPECT_EQ(*tick.Bars, (QList<BrokerBar>{{"M1", 60000, 1, 2, 0.5, 0}}));

    // The type wins over the fields: this would be a complete tick without it. Unlike a tick's
    // time, t keeps its fraction.
    const PriceMessage pong = reader.Read(QByteArrayView(R"({"type":"pong","t":42.5,"symbol":"X","bid":1,"ask":2})"));
    EXPECT_EQ(pong.Type, PriceMessage::Kind::Pong);
    EXPECT_EQ(pong.PongT, 42.5);

    const QString text = QStringLiteral(R"({"symbol":"EURUSD","bid":1,"ask":2})");
    const PriceMessage again = reader.Read(QStringView(text));
    // Equal pointers show one shared buffer, which equal texts alone would not, and here one
    // reading came from bytes and the other from UTF-16.
    EXPECT_EQ(again.Symbol.constData(), tick.Symbol.constData());   // one text, shared
    // Neither the skipped bar's H1 nor the pong's X takes up a place.
    EXPECT_EQ(reader.InternedCount(), 2);                            // EURUSD and M1
}

// The reader fills the next message's bars in a list of its own: bars handed on with a tick keep their values
// whether they are still held or let go, through either kind of frame.
TEST(PriceMessageReader, BarsHandedOnKeepTheirValuesAsLaterMessagesAreRead) {
    PriceMessageReader reader;
    // The number n goes into tick_ms, both volumes and the first bar's time, so each message
    // differs from the last and an overwritten list cannot pass unnoticed.
    const auto frame = [](int n) {
        return QStringLiteral(R"({"symbol":"EURUSD","bid":1.1,"ask":1.2,"tick_ms":%1,"bars":[{"tf":"M1","t":%2,"o":1,"h":2,"l":0.5,"v":%1},)"
                              R"({"tf":"H1","t":3600000,"o":1,"h":2,"l":0.5,"v":%1}]})")
            .arg(n)
            .arg(60000 * n);
    };
    const auto barsOf = [](int n) {
        return QList<BrokerBar>{{"M1", 60000 * n, 1, 2, 0.5, n}, {"H1", 3600000, 1, 2, 0.5, n}};
    };
    QList<PriceMessage> held;
    for (int n = 1; n <= 6; ++n) {
        const QString text = frame(n);
        const QByteArray bytes = text.toUtf8();
        // Odd numbers go in as text and even ones as bytes. Of the two kept, 3 is therefore a text
        // frame and 6 a byte frame; the others are let go at the end of their turn.
        PriceMessage m = n % 2 ? reader.Read(QStringView(text)) : reader.Read(QByteArrayView(bytes));
        ASSERT_TRUE(m.Bars.has_value());
        EXPECT_EQ(*m.Bars, barsOf(n));
        if (n % 3 == 0)
            held.append(std::move(m));
    }
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(*held[0].Bars, barsOf(3));
    EXPECT_EQ(*held[1].Bars, barsOf(6));
    // A message with other frames, and one without bars, after those.
    const PriceMessage other = reader.Read(QByteArrayView(
        R"({"symbol":"EURUSD","bid":1.1,"ask":1.2,"tick_ms":9,"bars":[{"tf":"D1","t":86400000,"o":1,"h":2,"l":0.5,"v":1}]})"));
    // One bar after messages of two: the second bar of an earlier message must not linger.
    EXPECT_EQ(*other.Bars, (QList<BrokerBar>{{"D1", 86400000, 1, 2, 0.5, 1}}));
    EXPECT_FALSE(reader.Read(QByteArrayView(R"({"symbol":"EURUSD","bid":1.1,"ask":1.2,"tick_ms":10,"bars":[]})")).Bars.has_value());
    EXPECT_EQ(*held[1].Bars, barsOf(6));
}

// Text frames find their symbols without going through UTF-8: across the table's growth, past its cap and with
// texts beyond ASCII, each frame still gets its own symbol, and a kept text is the one the byte reader shares.
TEST(PriceMessageReader, TextFramesFindEverySymbolAcrossGrowthAndPastTheCap) {
    PriceMessageReader reader;
    // Overfills the table by 300 symbols, so both the kept and the unkept ones are met.
    const int count = PriceMessageReader::MaxInterned + 300;
    // Every third symbol starts with a letter that takes two bytes in UTF-8 but one unit in a
    // QString, so a lookup that mixed up the two lengths would fail.
    const auto symbol = [](int i) { return (i % 3 == 0 ? QStringLiteral("Ä") : QStringLiteral("S")) + QString::number(i); };
    const auto frame = [&](int i) {
        // The bars stay empty because timeframe names are interned in the same table and would
        // take places, and then symbol i would no longer have number i.
        return QStringLiteral(R"({"symbol":"%1","bid":1,"ask":2,"tick_ms":5,"bars":[]})").arg(symbol(i));
    };
    // The first round fills the table; the second must find each kept symbol at its old place, and
    // make those past the cap afresh once more.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < count; ++i) {
            const QString text = frame(i);
            const PriceMessage m = reader.Read(QStringView(text));
            ASSERT_EQ(m.Symbol, symbol(i)) << "round " << round;
            // Its number is its place in the table, the same every time; one made afresh has none.
            ASSERT_EQ(reader.SymbolNumber(), i < PriceMessageReader::MaxInterned ? i : -1) << "round " << round;
        }
    EXPECT_EQ(reader.InternedCount(), PriceMessageReader::MaxInterned);

    const QString first = frame(1);
    const QByteArray firstBytes = first.toUtf8();
    EXPECT_EQ(reader.Read(QStringView(first)).Symbol.constData(), reader.Read(QByteArrayView(firstBytes)).Symbol.constData());
    // The number belongs to the latest Read. The order of the two reads above is up to the
    // compiler, but either must leave 1 here.
    EXPECT_EQ(reader.SymbolNumber(), 1);
    // Read through the document (an escape), the same symbol has no number: it is found by its text.
    EXPECT_EQ(reader.Read(QByteArrayView(R"({"symbol":"S\u0031","bid":1,"ask":2})")).Symbol, symbol(1));
    EXPECT_EQ(reader.SymbolNumber(), -1);
    EXPECT_EQ(reader.Read(QByteArrayView(R"({"type":"pong","t":1})")).Type, PriceMessage::Kind::Pong);
    EXPECT_EQ(reader.SymbolNumber(), -1);
    // The last symbol lies past the cap, so its text must come out right without a place in the
    // table.
    const QString late = frame(count - 1);
    EXPECT_EQ(reader.Read(QStringView(late)).Symbol, symbol(count - 1));
}
