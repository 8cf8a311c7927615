/*
 * Checks the trading and staff event stream clients, first through their pure helpers and then
 * over live sockets. Where a test listens to signals, its slots are connected before Start so that
 * no early one is missed; qWaitFor then turns the event loop until the expected signal or state
 * arrives. Drops, stalls and refused tickets are ordered from the dev server through its control
 * paths. A FastClock shortens the clients' long waits, so one second of back-off costs about ten
 * milliseconds at 0.01.
 */
#include "StreamTestSupport.h"

#include "shared/api/AdminEventStreamClient.h"
#include "shared/api/PriceStreamClient.h"
#include "shared/api/TradingEventStreamClient.h"

#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace ondel::api;
using namespace ondel::test;

namespace {

class EventStreamsAgainstDevServer : public ::testing::Test {
protected:
    void SetUp() override {
        TrustDevCa();
        QString error;
        // BaseUrl is read after the start, and a failed assertion here makes GoogleTest skip the
        // test body, so trader is signed in wherever a test uses it.
        ASSERT_TRUE(broker.Start(&error)) << error.toStdString();
        trader = std::make_unique<TraderSession>(broker.BaseUrl(), BrokerFixture::Trader, BrokerFixture::TraderPassword);
        ASSERT_TRUE(trader->SignIn());
    }

    // A staff member's session cookie, as the dev server's staff sign-in gives it; empty when refused.
    QString StaffToken() {
        // The blank credentials are not used to sign in: the request body carries the staff ones,
        // and the cookie is then read from this same session.
        TraderSession staff(broker.BaseUrl(), "", "");
        const auto r = staff.Post("/dev/staff-session", QStringLiteral(R"({"email":"%1","password":"%2"})")
                                                            .arg(BrokerFixture::StaffEmail, BrokerFixture::StaffPassword)
                                                            .toUtf8());
        return r.Status == 200 ? staff.Cookie("ondel_admin_session") : QString();
    }

    // Declared before trader and so destroyed after it, which keeps the server up for as long as
    // the session exists.
    BrokerFixture broker{{"--tick-ms", "0", "--keepalive-ms", "100"}};
    std::unique_ptr<TraderSession> trader;
};

}  // namespace

// NextDelay takes backoff by reference and moves it on at each call, even when it returns the
// short wait for an opened connection. Three failures give 1000, 2000 and 4000 and leave 8000; the
// opened case returns 1000 yet doubles the 8000 to 16000, cut to 15000, so the next failure waits
// 15000.
TEST(TradingEventStreamClient, WaitsOneSecondAfterAnOpenedConnectionAndDoublesUpToFifteenOtherwise) {
    int backoff = TradingEventStreamClient::BackoffInitialMs;
    QList<int> waits;
    for (const bool opened : {false, false, false, true, false, false, false, false, false})
        waits.append(TradingEventStreamClient::NextDelay(opened, backoff));
    EXPECT_EQ(waits, (QList<int>{1000, 2000, 4000, 1000, 15000, 15000, 15000, 15000, 15000}));
    backoff = TradingEventStreamClient::BackoffInitialMs;   // the run resets it when a connection opens
    // Elements of a braced list are evaluated left to right, so the calls see backoff in order:
    // 1000 is returned and doubled, then 2000 is returned.
    waits = {TradingEventStreamClient::NextDelay(true, backoff), TradingEventStreamClient::NextDelay(false, backoff)};
    EXPECT_EQ(waits, (QList<int>{1000, 2000}));
    EXPECT_EQ(TradingEventStreamClient::GatewayWsUrl("trade.ondel.com"), "wss://feed.ondel.com/v1/trading/stream");
}

// Specific words win over the general prefix: Dealing.KYC_Submitted goes to kyc and
// dealingQueued.new to order, while dealing.assigned stays dealing. A type that matches no family
// comes back whole in lower case, and an empty one stays empty.
TEST(AdminEventStreamClient, GroupsEventTypesIntoFamilies) {
    const struct { const char* type; const char* family; } cases[] = {
        {"Dealing.KYC_Submitted", "kyc"},   {"dealingQueued.new", "order"}, {"dealing.assigned", "dealing"},
        {"STOPOUT", "margin"},              {"LiveAccountRequested", "lar"}, {"BalanceChanged", "account"},
        {"TakeProfitHit", "position"},      {"Something.Else", "something.else"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(AdminEvent::FamilyOf(c.type), c.family);
    }
    // The check is case-sensitive, so it has to be given a family in the lower case that FamilyOf
    // returns.
    EXPECT_TRUE(AdminEventFamilies::IsBookFamily("position"));
    EXPECT_FALSE(AdminEventFamilies::IsBookFamily("Position"));
    EXPECT_FALSE(AdminEventFamilies::IsBookFamily("dealing"));
}

TEST(AdminEventStreamClient, AConnectionTheClientClosesOnBadDataIsNotWordedAsTheServersClose) {
    ScriptedStreamServer server;
    AdminEventStreamClient client({60000, 45000, 50}, FastClock(0.01));
    // Set before Start, the override sends the client to the scripted server, so the host is a
    // dummy and no cookie is given.
    client.SetEndpointOverride(server.Url());
    QStringList drops;
    QObject ctx;
    // ctx is declared after drops and so destroyed before it, which cuts the connection while the
    // list the slot writes to still exists.
    QObject::connect(&client, &AdminEventStreamClient::Dropped, &ctx, [&](const QString& r) { drops.append(r); });
    client.Start(QStringLiteral("unused"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Last() && client.State() == StreamState::Connected; }, 5000));
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so decoding fails.
    // The client closes with 1007 itself, and the drop text must name it as the closing side.
    server.Last()->sendBinaryMessage(QByteArray("\xC3\x28", 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drops.isEmpty(); }, 5000));
    EXPECT_TRUE(drops.first().contains("the client closed the connection on data it could not read (1007 InvalidPayloadData: a binary message is not UTF-8)"))
        << drops.first().toStdString();
    EXPECT_FALSE(drops.first().contains("server")) << drops.first().toStdString();
}

TEST_F(EventStreamsAgainstDevServer, TradingEventsFlowFromOrdersAndOddMessagesAreIgnored) {
    TradingEventStreamClient client(trader.get(), FastClock(0.01));
    QList<TradingEvent> events;
    QList<StreamState> states;
    QObject ctx;
    QObject::connect(&client, &TradingEventStreamClient::EventReceived, &ctx, [&](const TradingEvent& e) { events.append(e); });
    QObject::connect(&client, &TradingEventStreamClient::StateChanged, &ctx, [&](StreamState s) { states.append(s); });
    client.Start(broker.Host());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.State() == StreamState::Connected; }, 5000));

    const auto answer = trader->Post("/api/trade/orders",
        R"({"symbol":"BTCUSD","side":"BUY","type":"MARKET","volume":"0.10","price":"0","idempotencyKey":"t-1"})");
    ASSERT_EQ(answer.Status, 200) << answer.Body.toStdString();
    // An empty type, a numeric type, an array and an object without a type must neither reach
    // EventReceived nor count in EventsReceived. They are sent ahead of a valid event, whose
    // arrival ends the wait below.
    for (const char* odd : {R"({"type":""})", R"({"type":5})", R"([1,2])", R"({"no":"type"})"})
        broker.Control("/dev/trading-event",
                       QStringLiteral(R"({"account":"%1","event":%2})").arg(BrokerFixture::Trader, odd).toUtf8());
    broker.Control("/dev/trading-event",
                   QStringLiteral(R"({"account":"%1","event":{"type":"ConfigChanged","scope":"symbols"}})")
                       .arg(BrokerFixture::Trader).toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 2; }, 5000));
    // Gives a stray third event time to arrive before the exact count is checked.
    QTest::qWait(50);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(client.EventsReceived(), 2);
    EXPECT_EQ(events[0].Type, "OrderFilled");
    EXPECT_EQ(events[0].Text(u"type"), "OrderFilled");
    EXPECT_EQ(events[0].Text(u"symbol"), "BTCUSD");
    EXPECT_EQ(events[0].Text(u"missing"), "");
    EXPECT_TRUE(events[0].Payload["position"].IsObject());
    EXPECT_EQ(events[1].Type, "ConfigChanged");
    EXPECT_EQ(events[1].Text(u"scope"), "symbols");

    // A dropped stream comes back on its own one second (scaled) later.
    // (A loaded machine may have needed a second attempt before the first connect: judge only what the drop did.)
    const qsizetype beforeDrop = states.size();
    broker.Control("/dev/streams/drop", R"({"stream":"trading"})");
    // Asking for two more entries, and not just for a connected state, keeps the wait from ending
    // before the drop has been noticed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= beforeDrop + 2 && states.last() == StreamState::Connected; }, 5000));
    EXPECT_EQ(states.first(), StreamState::Connecting);
    EXPECT_EQ(states.mid(beforeDrop), (QList<StreamState>{StreamState::Reconnecting, StreamState::Connected}));
    EXPECT_EQ(client.ReconnectAttempt(), 0);
    QCoro::waitFor(client.StopAsync());
    EXPECT_EQ(states.last(), StreamState::Stopped);
}

TEST_F(EventStreamsAgainstDevServer, ARefusedTicketIsRetriedSilentlyUntilOneIsGranted) {
    TradingEventStreamClient client(trader.get(), FastClock(0.01));
    // Set before Start so that the first request is already refused. Three refusals and one grant
    // make the four tickets counted below.
    broker.Control("/dev/ticket/refuse", R"({"count":3,"status":401})");
    client.Start(broker.Host());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.State() == StreamState::Connected; }, 5000));
    EXPECT_EQ(trader->TicketsAsked(), 4);
    EXPECT_EQ(client.ReconnectAttempt(), 0);
}

TEST_F(EventStreamsAgainstDevServer, StaffStreamNeedsTheStaffCookieAndCutsASilentServerAfterKeepalives) {
    const QString token = StaffToken();
    ASSERT_FALSE(token.isEmpty());

    {
        AdminEventStreamClient refused({1000, 45000, 50}, FastClock(0.01));
        QStringList drops;
        QObject ctx;
        QObject::connect(&refused, &AdminEventStreamClient::Dropped, &ctx, [&](const QString& r) { drops.append(r); });
        refused.Start(broker.Host(), StreamCookie{"ondel_admin_session", "not-a-session"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !drops.isEmpty(); }, 5000));
        EXPECT_TRUE(drops.first().endsWith("server closed the connection (1008 PolicyViolation: staff session required)"))
            << drops.first().toStdString();
    }

    // The middle value is the silence limit in ms: 300 appears as 0.3 s in the drop text below. It
    // is three times the server's keepalive spacing of 100 ms, which leaves room for a late
    // keepalive.
    AdminEventStreamClient client({60000, 300, 20}, FastClock(0.01));
    QList<AdminEvent> events;
    QStringList drops;
    QList<qint64> reconnects;
    QObject ctx;
    QObject::connect(&client, &AdminEventStreamClient::EventReceived, &ctx, [&](const AdminEvent& e) { events.append(e); });
    QObject::connect(&client, &AdminEventStreamClient::Dropped, &ctx, [&](const QString& r) { drops.append(r); });
    QObject::connect(&client, &AdminEventStreamClient::Reconnected, &ctx, [&](qint64 ms) { reconnects.append(ms); });
    client.Start(broker.Host(), StreamCookie{"ondel_admin_session", token});
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.KeepaliveSeen(); }, 5000));
    EXPECT_EQ(client.State(), StreamState::Connected);

    // The trader places the order and the staff stream reports it, so the event has to name the
    // account; both account and accountId give it.
    trader->Post("/api/trade/orders",
                 R"({"symbol":"BTCUSD","side":"SELL","type":"MARKET","volume":"0.10","price":"0","idempotencyKey":"s-1"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 5000));
    EXPECT_EQ(events.first().Type, "OrderFilled");
    EXPECT_EQ(events.first().Family(), "order");
    EXPECT_EQ(events.first().Text(u"account"), BrokerFixture::Trader);
    EXPECT_EQ(events.first().Text(u"accountId"), BrokerFixture::Trader);

    broker.Control("/dev/streams/stall", R"({"stream":"events","on":true})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drops.isEmpty(); }, 5000));
    EXPECT_TRUE(drops.first().endsWith("no data or keepalive for 0.3 s (watchdog)")) << drops.first().toStdString();
    broker.Control("/dev/streams/stall", R"({"stream":"events","on":false})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reconnects.isEmpty(); }, 5000));
    EXPECT_GE(reconnects.first(), 0);
    EXPECT_EQ(client.LastError(), "");
}

TEST_F(EventStreamsAgainstDevServer, ThePriceStreamTakesAStaffSessionInsteadOfATicketAndRefusesAForgedOne) {
    const QString token = StaffToken();
    ASSERT_FALSE(token.isEmpty());
    // A baseline that must be unchanged at the end, which shows that neither the forged nor the
    // valid cookie made the client ask for a ticket.
    const int asked = trader->TicketsAsked();

    {
        PriceStreamClient forged(trader.get(), {}, FastClock(0.01));
        QStringList drops;
        QObject ctx;
        QObject::connect(&forged, &PriceStreamClient::Dropped, &ctx, [&](const QString& r) { drops.append(r); });
        forged.SetSessionCookie(StreamCookie{"ondel_admin_session", "not-a-session"});
        forged.Start(broker.Host());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !drops.isEmpty(); }, 5000));
        EXPECT_TRUE(drops.first().contains("1008")) << drops.first().toStdString();
        EXPECT_NE(forged.State(), StreamState::Connected);
    }

    PriceStreamClient client(trader.get(), {}, FastClock(0.01));
    QStringList symbols;
    QObject ctx;
    QObject::connect(&client, &PriceStreamClient::TickReceived, &ctx, [&](const PriceTickEvent& t) { symbols.append(t.Symbol); });
    client.SetSessionCookie(StreamCookie{"ondel_admin_session", token});
    client.Start(broker.Host());
    ASSERT_TRUE(QTest::qWaitFor([&] { return symbols.contains("EURUSD"); }, 5000)) << client.LastError().value_or("").toStdString();
    EXPECT_EQ(client.State(), StreamState::Connected);
    EXPECT_EQ(trader->TicketsAsked(), asked);
}
