/*
 * Tests the price feed client, from its address, back-off and wording helpers up to whole outages.
 * The outage tests attach a Recorder before Start, disturb the dev server through broker.Control,
 * wait for the signals that follow and compare them with expected texts and times. The client
 * keeps two states: the raw one follows the connection, while the visible one hides an outage that
 * heals within a limit. Ticket wording and handshake cases use a fixed ticket source or a bare
 * local socket instead.
 */
#include "StreamTestSupport.h"

#include "shared/api/PriceStreamClient.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace ondel::api;
using namespace ondel::test;

namespace {

// Everything a client raised, gathered on the test's thread.
struct Recorder : QObject {
    QList<PriceTickEvent> Ticks;
    // States follows the raw connection; Visible leaves out an outage that heals in time.
    QList<StreamState> States, Visible;
    QStringList Drops;
    // Attempt number from one, nominal delay in ms, reason, and the lifetime in ms of the
    // connection that ended, which is 0 when none was opened.
    QList<std::tuple<int, int, QString, qint64>> Plans;
    // Length of the outage in ms, and whether it had become visible before it healed.
    QList<std::pair<qint64, bool>> Restores;
    // Establishments grows with each connection that comes up, whereas Lives stays put when an
    // outage heals unseen and grows again after one that was shown.
    int Lives = 0, Establishments = 0;

    explicit Recorder(PriceStreamClient& c) {
        // With this as context, signals emitted on the client's thread are queued to the test's
        // thread, so the lists need no lock but fill only while the event loop turns.
        connect(&c, &PriceStreamClient::TickReceived, this, [this](const PriceTickEvent& t) { Ticks.append(t); });
        connect(&c, &PriceStreamClient::StateChanged, this, [this](StreamState s) { States.append(s); });
        connect(&c, &PriceStreamClient::VisibleStateChanged, this, [this](StreamState s) { Visible.append(s); });
        connect(&c, &PriceStreamClient::Dropped, this, [this](const QString& r) { Drops.append(r); });
        connect(&c, &PriceStreamClient::ReconnectScheduled, this,
                [this](int a, int d, const QString& r, qint64 l) { Plans.append({a, d, r, l}); });
        connect(&c, &PriceStreamClient::Restored, this, [this](qint64 ms, bool shown) { Restores.append({ms, shown}); });
        connect(&c, &PriceStreamClient::Live, this, [this] { ++Lives; });
        connect(&c, &PriceStreamClient::Established, this, [this] { ++Establishments; });
    }
};

class PriceStreamAgainstDevServer : public ::testing::Test {
protected:
    void SetUp() override {
        TrustDevCa();
        QString error;
        ASSERT_TRUE(broker.Start(&error)) << error.toStdString();
        trader = std::make_unique<TraderSession>(broker.BaseUrl(), BrokerFixture::Trader, BrokerFixture::TraderPassword);
        ASSERT_TRUE(trader->SignIn());
    }

    BrokerFixture broker{{"--tick-ms", "20"}};
    std::unique_ptr<TraderSession> trader;
};

}  // namespace

// A host of three or more labels gives up its first one before feed is put in front; a two-label
// host keeps both. The port is carried over, so trade.ondel.localhost:8443 becomes
// feed.ondel.localhost:8443.
TEST(PriceStreamClient, DerivesTheFeedAddressFromTheApiHost) {
    const struct { const char* host; const char* url; } cases[] = {
        {"trade.ondel.com", "wss://feed.ondel.com/v1/prices/stream"},
        {"ondel.com", "wss://feed.ondel.com/v1/prices/stream"},
        {"a.trade.ondel.com", "wss://feed.trade.ondel.com/v1/prices/stream"},
        {"trade.ondel.localhost:8443", "wss://feed.ondel.localhost:8443/v1/prices/stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(PriceStreamClient::GatewayWsUrl(c.host), c.url);
    }
}

// The factor is 0.8 + 0.4u, from 0.8 to 1.2 as the draw u goes from 0 to 1. A draw of 0.25 gives
// 0.9, so 30000 becomes 27000; 2 with a draw of 0.125 gives 1.7, which rounds to 2.
TEST(PriceStreamClient, JittersTheBackOffByTwentyPercentRoundingHalvesToEven) {
    const struct { int backoff; double u; int delay; } cases[] = {
        {1000, 0.0, 800}, {1000, 0.5, 1000}, {1000, 0.999999, 1200}, {30000, 0.25, 27000}, {2, 0.125, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backoff);
        EXPECT_EQ(StreamText::Jittered(c.backoff, c.u), c.delay);
    }
}

// The lifetime is added when a connection had opened and ended before 5000 ms: 4999 gets the
// prefix, 5000 does not. A reason of spaces counts as blank, and a blank short-lived drop carries
// both texts.
TEST(PriceStreamClient, ReportsABlankDropWithAStandInAndAShortLivedOneWithItsLifetime) {
    const struct { const char* reason; bool opened; qint64 lifetime; const char* text; } cases[] = {
        {"socket Closed", false, 0, "socket Closed"},
        {"  ", false, 0, "connection ended (no reason reported)"},
        {"network error: reset", true, 1200, "connection dropped after 1200 ms: network error: reset"},
        {"", true, 4999, "connection dropped after 4999 ms: connection ended (no reason reported)"},
        {"network error: reset", true, 5000, "network error: reset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StreamText::DropText(c.reason, c.opened, c.lifetime, PriceStreamClient::HealthyAfterMs), c.text);
    }
}

TEST(PriceStreamClient, PutsTheTicketPercentEncodedIntoTheQuery) {
    // A raw plus sign in a query may be read as a space, so it has to be escaped. FullyEncoded
    // compares the address as sent, not Qt's partly decoded form.
    EXPECT_EQ(StreamText::TicketUrl("wss://feed.ondel.localhost:8443/v1/prices/stream", "a+b/c=d e").toString(QUrl::FullyEncoded),
              "wss://feed.ondel.localhost:8443/v1/prices/stream?ticket=a%2Bb%2Fc%3Dd%20e");
}

TEST(PriceStreamClient, StopOnAStoppedClientChangesNothing) {
    PriceStreamClient client(nullptr);
    Recorder r(client);
    client.Stop();
    QTest::qWait(20);
    EXPECT_EQ(client.StopCount(), 0);
    EXPECT_TRUE(r.States.isEmpty());
    EXPECT_TRUE(r.Visible.isEmpty());
}

TEST_F(PriceStreamAgainstDevServer, ConnectsWithAFreshTicketAndDeliversTicksAndPongs) {
    PriceStreamClient client(trader.get());
    Recorder r(client);
    client.Start(broker.Host());
    // LastPingMs is negative until a pong has been measured, so this waits for both data and an
    // answered ping.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Ticks.size() >= 20 && client.LastPingMs() >= 0; }, 5000))
        << broker.Log().toStdString();
    EXPECT_EQ(client.State(), StreamState::Connected);
    EXPECT_EQ(client.VisibleState(), StreamState::Connected);
    EXPECT_EQ(r.Lives, 1);
    EXPECT_EQ(r.Establishments, 1);
    EXPECT_TRUE(r.Restores.isEmpty());
    EXPECT_EQ(r.States, (QList<StreamState>{StreamState::Connecting, StreamState::Connected}));
    EXPECT_EQ(r.Visible, (QList<StreamState>{StreamState::Connecting, StreamState::Connected}));
    EXPECT_TRUE(client.IsFlowing(15000));
    EXPECT_FALSE(client.LastError());
    const PriceTickEvent& t = r.Ticks.last();
    EXPECT_FALSE(t.Symbol.isEmpty());
    EXPECT_GT(t.Ask, t.Bid);
    EXPECT_GT(t.TickMs, 0);
    ASSERT_TRUE(t.Bars.has_value());
    EXPECT_TRUE(t.BarFor("M1", t.Bars->first().StartMs).has_value());

    // Asking again for the same host, differing only in case, is refused and leaves the start
    // count alone.
    EXPECT_FALSE(client.StartOnce(broker.Host().toUpper()));
    EXPECT_EQ(client.StartCount(), 1);

    QCoro::waitFor(client.StopAsync());
    const qsizetype after = r.Ticks.size();
    // Once StopAsync has finished no tick may arrive; 150 ms spans several tick periods of the
    // server, so a stream still running would show.
    QTest::qWait(150);
    EXPECT_EQ(r.Ticks.size(), after);
    EXPECT_EQ(client.State(), StreamState::Stopped);
    EXPECT_EQ(r.States.last(), StreamState::Stopped);
    EXPECT_EQ(r.Visible.last(), StreamState::Stopped);
    EXPECT_EQ(client.StopCount(), 1);
    // Stream tickets never reach the server's log.
    EXPECT_FALSE(broker.Log().contains("ticket="));
}

TEST_F(PriceStreamAgainstDevServer, ASubscriberThatThrowsEndsThatConnectionOnlyAndTheStreamComesBack) {
    PriceStreamClient client(trader.get());
    Recorder r(client);
    std::atomic<int> seen{0};
    // Runs on the stream's own thread, inside the tick's delivery.
    QObject::connect(&client, &PriceStreamClient::TickReceived, &client, [&](const PriceTickEvent&) {
        // fetch_add returns the value before the addition, so the fourth tick throws once and
        // later ones pass. The direct connection matters: a queued slot would throw in the
        // receiver's event loop and not inside the delivery being tested.
        if (seen.fetch_add(1) == 3)
            throw std::runtime_error("subscriber broke");
    }, Qt::DirectConnection);
    client.Start(broker.Host());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Establishments >= 2 && seen.load() > 10; }, 15000))
        << broker.Log().toStdString();
    ASSERT_FALSE(r.Drops.isEmpty());
    EXPECT_TRUE(r.Drops.first().contains("a subscriber failed: subscriber broke")) << r.Drops.first().toStdString();
    EXPECT_EQ(client.State(), StreamState::Connected);
    // The stop has to finish before seen goes out of scope, as the direct slot writes to it from
    // the stream's thread.
    QCoro::waitFor(client.StopAsync());
}

TEST_F(PriceStreamAgainstDevServer, WatchdogCutsASilentConnectionAndTheStreamComesBack) {
    // The second value is the silence limit, 1000 ms shown as 1 s in the drop text; the third is
    // how long an outage may last unseen. With 60000 the cut heals hidden, so Live is not raised
    // again.
    PriceStreamClient client(trader.get(), {60000, 1000, 60000, 50}, FastClock(0.01));
    Recorder r(client);
    client.Start(broker.Host());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Lives == 1; }, 5000));
    ASSERT_EQ(broker.Control("/dev/streams/stall", R"({"stream":"prices","on":true})"), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.Drops.isEmpty(); }, 5000));
    EXPECT_TRUE(r.Drops.first().endsWith("no data for 1 s (watchdog)")) << r.Drops.first().toStdString();
    broker.Control("/dev/streams/stall", R"({"stream":"prices","on":false})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.Restores.isEmpty(); }, 5000));
    EXPECT_FALSE(r.Restores.first().second);   // healed before the outage was shown
    EXPECT_EQ(r.Lives, 1);
    EXPECT_FALSE(r.Visible.contains(StreamState::Reconnecting));
    EXPECT_GE(trader->TicketsAsked(), 2);
}

TEST_F(PriceStreamAgainstDevServer, AServerCloseOfAYoungConnectionIsReportedWithItsLifetime) {
    PriceStreamClient client(trader.get(), {}, FastClock(0.01, 0.0));
    Recorder r(client);
    client.Start(broker.Host());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Lives == 1; }, 5000));
    ASSERT_EQ(broker.Control("/dev/streams/drop", R"({"stream":"prices","code":1001,"reason":"maintenance"})"), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.Plans.isEmpty(); }, 5000));
    // These are references into the list, usable until the event loop turns again and may append
    // another plan; the checks on them are finished before the next wait.
    const auto& [attempt, delay, reason, lifetime] = r.Plans.first();
    EXPECT_EQ(attempt, 1);
    EXPECT_EQ(delay, 800);   // 1000 ms with the lowest jitter draw
    EXPECT_GT(lifetime, 0);
    EXPECT_LT(lifetime, 5000);
    EXPECT_EQ(reason, QStringLiteral("connection dropped after %1 ms: server closed the stream (1001 EndpointUnavailable: "
                                     "maintenance)").arg(lifetime));
    EXPECT_EQ(client.LastError(), reason);
    EXPECT_EQ(client.LastPingMs(), -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Establishments == 2; }, 5000));
    EXPECT_FALSE(client.LastError());
}

TEST_F(PriceStreamAgainstDevServer, RefusedTicketsBackOffExponentiallyAndAreReportedOncePerOutage) {
    PriceStreamClient client(trader.get(), {10000, 30000, 60000, 1000}, FastClock(0.01));
    Recorder r(client);
    ASSERT_EQ(broker.Control("/dev/ticket/refuse", R"({"count":4,"status":503})"), 200);
    client.Start(broker.Host());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Lives == 1; }, 5000));
    ASSERT_EQ(r.Plans.size(), 4);
    // Exact doubling can be expected because FastClock, given no draw, leaves the jitter factor at
    // 1. The lifetimes are 0, as no socket had been opened yet.
    const int expected[] = {1000, 2000, 4000, 8000};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::get<0>(r.Plans[i]), i + 1);
        EXPECT_EQ(std::get<1>(r.Plans[i]), expected[i]);
        EXPECT_EQ(std::get<3>(r.Plans[i]), 0);
    }
    // Four refusals with the same reason raise a single Dropped. A new reason within one outage is
    // raised again, as when a refused ticket follows a cut.
    EXPECT_EQ(r.Drops, QStringList{"could not get a stream ticket (HTTP 503: TICKET_REFUSED)"});
    // Right after a start, a healed outage keeps the visible state Connecting until the first frame.
    EXPECT_EQ(r.Visible, (QList<StreamState>{StreamState::Connecting, StreamState::Connected}));
    ASSERT_EQ(r.Restores.size(), 1);
    EXPECT_FALSE(r.Restores.first().second);
}

TEST_F(PriceStreamAgainstDevServer, AnOutageLongerThanTheVisibleLimitIsShownAndGoesLiveAgain) {
    // The cut and the three refusals plan nominal waits of 1000, 2000, 4000 and 8000 ms, 750 ms in
    // all at a scale of 0.05, well past the visible limit of 100 in the third place.
    PriceStreamClient client(trader.get(), {10000, 30000, 100, 1000}, FastClock(0.05));
    Recorder r(client);
    client.Start(broker.Host());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Lives == 1; }, 5000));
    // The refusals are armed before the cut; otherwise the first reconnect could get a ticket and
    // heal the outage too soon.
    broker.Control("/dev/ticket/refuse", R"({"count":3,"status":401})");
    broker.Control("/dev/streams/drop", R"({"stream":"prices"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Lives == 2; }, 5000));
    EXPECT_EQ(r.Visible, (QList<StreamState>{StreamState::Connecting, StreamState::Connected, StreamState::Reconnecting,
                                             StreamState::Connected}));
    ASSERT_EQ(r.Restores.size(), 1);
    EXPECT_TRUE(r.Restores.first().second);
    EXPECT_GE(r.Restores.first().first, 100);
    EXPECT_EQ(r.Drops.size(), 2);   // the cut, then the refused ticket
    EXPECT_TRUE(r.Drops[1].startsWith("could not get a stream ticket (HTTP 401"));
}

TEST_F(PriceStreamAgainstDevServer, ANudgeThatGetsNoAnswerCutsTheConnection) {
    PriceStreamClient client(trader.get(), {}, FastClock(0.01));
    Recorder r(client);
    client.Start(broker.Host());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Lives == 1; }, 5000));
    broker.Control("/dev/streams/stall", R"({"stream":"prices","on":true})");
    // Lets frames already on their way arrive first, so that none of them is taken for the answer
    // to the nudge.
    QTest::qWait(50);
    EXPECT_TRUE(client.Nudge(200));
    EXPECT_TRUE(client.Nudge(200));   // a second nudge before the answer is harmless
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.Drops.isEmpty(); }, 5000));
    EXPECT_TRUE(r.Drops.first().endsWith("no answer after the window came back")) << r.Drops.first().toStdString();
    EXPECT_EQ(client.NudgeDrops(), 1);
    broker.Control("/dev/streams/stall", R"({"stream":"prices","on":false})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.State() == StreamState::Connected; }, 5000));
    EXPECT_TRUE(client.Nudge(2000));
    QTest::qWait(100);
    EXPECT_EQ(client.NudgeDrops(), 1);
}

namespace {

// Answers every ticket request with the same result.
struct FixedTickets : StreamTicketSource {
    // Copied by co_return, so a retry gets the same result as the first request.
    ApiResult<QString> Answer;
    explicit FixedTickets(ApiResult<QString> answer) : Answer(std::move(answer)) {}
    QCoro::Task<ApiResult<QString>> FetchWsTicketAsync(std::stop_token) override { co_return Answer; }
};

}  // namespace

TEST(PriceStreamClient, WordsTicketFailuresWithTheirStatusOrNoAnswer) {
    // A success with an empty ticket is treated as a failure and shows its status alone. Status 0
    // means that no HTTP answer came, so the text says no answer in place of a number.
    const struct { ApiResult<QString> answer; const char* reason; } cases[] = {
        {ApiResult<QString>::Success("", 200), "could not get a stream ticket (HTTP 200)"},
        {ApiResult<QString>::Fail("UNAUTHORIZED", 401, ""), "could not get a stream ticket (HTTP 401: UNAUTHORIZED)"},
        {ApiResult<QString>::Fail("request timed out", 0, ""), "could not get a stream ticket (no answer: request timed out)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Declared before the client, which uses it through a plain pointer and must be destroyed
        // first.
        FixedTickets tickets(c.answer);
        PriceStreamClient client(&tickets, {}, FastClock(0.01));
        QStringList drops;
        QObject ctx;
        QObject::connect(&client, &PriceStreamClient::Dropped, &ctx, [&](const QString& r) { drops.append(r); });
        client.Start("trade.ondel.localhost:1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !drops.isEmpty(); }, 5000));
        EXPECT_EQ(drops.first(), c.reason);
        EXPECT_EQ(client.State(), StreamState::Reconnecting);
    }
}

TEST(PriceStreamClient, GivesUpOnAConnectThatNeverFinishes) {
    QTcpServer silent;   // accepts the connection and never answers the handshake
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // With an endpoint override no ticket is fetched, so the source may be null. At a scale of
    // 0.02 the limit of 10 s passes in about 200 ms, while the text still names the nominal 10 s.
    PriceStreamClient client(nullptr, {}, FastClock(0.02));
    client.SetEndpointOverride(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/prices/stream").arg(silent.serverPort())));
    QStringList drops;
    QObject ctx;
    QObject::connect(&client, &PriceStreamClient::Dropped, &ctx, [&](const QString& r) { drops.append(r); });
    client.Start("unused");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drops.isEmpty(); }, 5000));
    EXPECT_EQ(drops.first(), "network error: connect timed out after 10 s");
}

TEST(PriceStreamClient, AStreamTheSocketClosesOnBadTextIsNotWordedAsTheServersClose) {
    // A hand-made server: it completes the handshake, then sends a text frame that is not UTF-8.
    QTcpServer raw;
    ASSERT_TRUE(raw.listen(QHostAddress::LocalHost, 0));
    QByteArray request;
    QObject::connect(&raw, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = raw.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [&request, s] {
            // The request may come in pieces, so it is gathered until the blank line that ends the
            // headers. The buffer is shared between connections and not cleared, so a later
            // reconnect finds it complete and gets no answer; the test looks at the first drop
            // alone.
            if (request.contains("\r\n\r\n"))
                return;
            request += s->readAll();
            if (!request.contains("\r\n\r\n"))
                return;
            const int at = request.indexOf("Sec-WebSocket-Key:");
            // 18 is the length of the header name with its colon; the key runs from there to the
            // line end, and trimmed removes the space in front.
            const QByteArray key = request.mid(at + 18, request.indexOf("\r\n", at) - at - 18).trimmed();
            // The WebSocket standard wants the key joined to this fixed text, hashed with SHA-1
            // and sent back in Base64; with another value the client would reject the handshake.
            const QByteArray accept =
                QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
            s->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
                     accept + "\r\n\r\n");
            // 0x81 marks a final text frame and 0x02 an unmasked payload of two bytes. 0xC3 must
            // be followed by a continuation byte, which 0x28 is not.
            s->write(QByteArray("\x81\x02\xC3\x28", 4));
        });
    });
    PriceStreamClient client(nullptr, {}, FastClock(0.02));
    client.SetEndpointOverride(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/prices/stream").arg(raw.serverPort())));
    QStringList drops;
    QObject ctx;
    QObject::connect(&client, &PriceStreamClient::Dropped, &ctx, [&](const QString& r) { drops.append(r); });
    client.Start("unused");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drops.isEmpty(); }, 5000));
    // The check stops after the code name and leaves the wording of the socket's own explanation
    // open.
    EXPECT_TRUE(drops.first().contains("the client closed the stream on data it could not read (1007 InvalidPayloadData: "))
        << drops.first().toStdString();
    EXPECT_FALSE(drops.first().contains("server"));
}
