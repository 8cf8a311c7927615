/*
 * Runs a development broker and tests its HTTP interface from the client's side. Each test gets
 * its own broker and a signed-in trader, and then alternates between trader requests under
 * /api/trade and Control calls that move prices, inject faults or restrict the account. Prices
 * stand still unless a test moves them, so fills, profits and balances can be checked to the cent.
 * One test also talks to the separate order gateway, which needs a bearer credential and a short
 * time limit, hence the curl helper.
 */
#include "StreamTestSupport.h"

#include "shared/io/Json.h"

#include <QDateTime>
#include <QTest>

#include <curl/curl.h>

#include <gtest/gtest.h>

using namespace ondel::test;
using ondel::io::JsonElement;
using ondel::io::ParseJson;

namespace {

JsonElement Json(const HttpAnswer& a) { return ParseJson(a.Body); }

// A POST with a bearer credential and a time limit of its own.
HttpAnswer BearerPost(const QString& url, const QString& bearer, const QByteArray& body, long timeoutMs) {
    HttpAnswer a;
    CURL* curl = curl_easy_init();
    // These arrays are named so that their bytes stay valid while curl uses the pointers.
    const QByteArray u = url.toUtf8(), ca = DevCaFile().toUtf8();
    const QByteArray auth = "Authorization: Bearer " + bearer.toLatin1();
    // An empty bearer gives no header list at all, which is how a request without a credential is
    // sent.
    curl_slist* headers = bearer.isEmpty() ? nullptr : curl_slist_append(nullptr, auth.constData());
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    // The server's certificate is checked against the development authority, so verification stays
    // switched on.
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Curl keeps this pointer and does not copy the body, so the body must live until the transfer
    // is over. The caller's array does.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // The plus sign turns the lambda into a plain function pointer, which a variadic call needs.
    // Returning s * n tells curl that the whole block was taken; another count would abort the
    // transfer.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* out) {
        static_cast<QByteArray*>(out)->append(d, qsizetype(s * n));
        return s * n;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.Body);
    // The status is filled in after a completed transfer and otherwise keeps its initial value.
    // The lost-answer test relies on reading 0 after a timeout.
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.Status);
    // Freed after the transfer, since curl keeps just a pointer to the list. A null list is fine
    // here.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return a;
}

// Builds a market order. The extra text goes in right before the closing brace, so it must begin
// with its own comma, as in ,"slPrice":"9.0".
QByteArray Order(const char* symbol, const char* side, const char* volume, const QString& key, const QString& extra = {}) {
    return QStringLiteral(R"({"symbol":"%1","side":"%2","type":"MARKET","volume":"%3","price":"0","idempotencyKey":"%4"%5})")
        .arg(symbol, side, volume, key, extra)
        .toUtf8();
}

class DevBroker : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running without a broker or a session.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(broker.Start(&error)) << error.toStdString();
        trader = std::make_unique<TraderSession>(broker.BaseUrl(), BrokerFixture::Trader, BrokerFixture::TraderPassword);
        ASSERT_TRUE(trader->SignIn());
    }

    int OpenPositions() { return Json(trader->Get("/api/trade/positions"))["positions"].Size(); }

    // The market stands still (no clock) so prices only move when a test moves them.
    BrokerFixture broker{{"--tick-ms", "0"}};
    // Declared after the broker, so it is destroyed first, while the broker still exists.
    std::unique_ptr<TraderSession> trader;
};

}  // namespace

TEST_F(DevBroker, SignsInWithAPasswordAndASecondFactor) {
    TraderSession anyone(broker.BaseUrl(), "", "");
    // A wrong password and an unknown account get the same answer. A wrong account mode is refused
    // even though the password is right.
    const struct { const char* body; long status; const char* error; } refusals[] = {
        {R"({"accountNumber":"5001"})", 400, "INVALID_REQUEST"},
        {R"({"accountNumber":"5001","password":"wrong"})", 401, "INVALID_CREDENTIALS"},
        {R"({"accountNumber":"9999","password":"trader-pass-1"})", 401, "INVALID_CREDENTIALS"},
        {R"({"accountNumber":"5001","password":"trader-pass-1","accountMode":"LIVE"})", 400, "This is a DEMO account"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.body);
        const auto a = anyone.Post("/api/trade/login", r.body);
        EXPECT_EQ(a.Status, r.status);
        EXPECT_EQ(Json(a)["error"].String(), r.error);
    }
    EXPECT_TRUE(anyone.Cookie("ondel_trade_session").isEmpty());

    TraderSession second(broker.BaseUrl(), "", "");
    // For this account the password alone gives a pending token and no session cookie. The cookie
    // comes with the code.
    const auto step = Json(second.Post("/api/trade/login", R"({"accountNumber":"5002","password":"second-pass"})"));
    ASSERT_TRUE(step["requiresTwoFactor"].Bool().value_or(false));
    const QString pending = step["pendingToken"].String();
    EXPECT_TRUE(second.Cookie("ondel_trade_session").isEmpty());
    auto verify = [&](const char* code) {
        return second.Post("/api/trade/login/verify-2fa",
                           QStringLiteral(R"({"pendingToken":"%1","code":"%2","remember":true})").arg(pending, code).toUtf8());
    };
    // A wrong code does not use up the pending step: the right one still works with the same
    // token.
    EXPECT_EQ(verify("000000").Status, 401);
    const auto ok = verify("246810");
    ASSERT_EQ(ok.Status, 200);
    EXPECT_EQ(Json(ok)["accountNumber"].String(), "5002");
    EXPECT_EQ(Json(ok)["accountMode"].String(), "LIVE");
    EXPECT_FALSE(second.Cookie("ondel_trade_session").isEmpty());
    const auto me = Json(second.Get("/api/trade/me"))["account"];
    EXPECT_EQ(me["accountNumber"].String(), "5002");
    EXPECT_TRUE(me["twoFactorEnabled"].Bool().value_or(false));
    EXPECT_EQ(verify("246810").Status, 400);   // a pending step is spent once used
}

TEST_F(DevBroker, RepeatedWrongPasswordsLockTheAccountForAWhile) {
    TraderSession guesser(broker.BaseUrl(), BrokerFixture::Trader, "guess");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(guesser.SignIn());
    // The password is right this time. After five failures the account is refused anyway, with 429
    // instead of 401.
    const auto locked = guesser.Post("/api/trade/login", R"({"accountNumber":"5001","password":"trader-pass-1"})");
    EXPECT_EQ(locked.Status, 429);
    EXPECT_EQ(Json(locked)["error"].String(), "TOO_MANY_ATTEMPTS");
}

TEST_F(DevBroker, TheSessionCookieGuardsTraderRoutesUntilSignOut) {
    TraderSession stranger(broker.BaseUrl(), "", "");
    for (const char* path : {"/api/trade/me", "/api/trade/positions", "/api/trade/symbols", "/api/trade/history"})
        EXPECT_EQ(stranger.Get(path).Status, 401) << path;
    EXPECT_EQ(stranger.Post("/api/trade/ws-ticket", {}).Status, 401);

    EXPECT_EQ(trader->Get("/api/trade/me").Status, 200);
    EXPECT_EQ(trader->Post("/api/trade/logout", {}).Status, 200);
    // Signing out ends the session, so the same client is now refused like the stranger above.
    EXPECT_EQ(trader->Get("/api/trade/me").Status, 401);
}

TEST_F(DevBroker, ServesSymbolsWithSessionsPricesAndReproducibleCandles) {
    const auto symbols = Json(trader->Get("/api/trade/symbols"))["symbols"];
    QStringList categories;
    for (const auto& s : symbols.Items())
        categories.append(s["category"].String());
    EXPECT_EQ(categories.count("Forex"), 4);
    for (const char* c : {"Metals", "Indices", "Crypto"})
        EXPECT_TRUE(categories.contains(c)) << c;
    // An always-open market lists every day whole, so a client's own session check agrees with it.
    const auto sessions = symbols.At(0)["tradingSessions"];
    ASSERT_EQ(sessions.Size(), 7);
    for (const auto& w : sessions.Items()) {
        EXPECT_EQ(w["openTime"].String(), "00:00");
        EXPECT_EQ(w["closeTime"].String(), "24:00");
    }

    const auto prices = Json(trader->Get("/api/trade/prices?fx=1"));
    EXPECT_EQ(prices["prices"].Size(), symbols.Size());
    EXPECT_EQ(prices["fx"]["accountCurrency"].String(), "USD");

    // A second broker with the same options, running beside the first, to show that candle history
    // does not depend on the run.
    BrokerFixture twin{{"--tick-ms", "0"}};
    QString error;
    ASSERT_TRUE(twin.Start(&error));
    TraderSession other(twin.BaseUrl(), BrokerFixture::Trader, BrokerFixture::TraderPassword);
    ASSERT_TRUE(other.SignIn());
    for (const char* tf : {"M1", "M5", "M15", "M30", "H1", "H4", "D1", "W1"}) {
        SCOPED_TRACE(tf);
        const QString path = QStringLiteral("/api/trade/candles?symbol=EURUSD&tf=%1&limit=50").arg(tf);
        const auto a = Json(trader->Get(path)), b = Json(other.Get(path));
        ASSERT_EQ(a.Size(), 50);
        // History before the live bucket is the same on every run with the same market seed.
        EXPECT_EQ(a.At(0).ToJson(), b.At(0).ToJson());
        // Bars come oldest first, so of 50 the last one, 49, is still forming. It is left out, and
        // 48 is the newest that can be compared.
        EXPECT_EQ(a.At(48).ToJson(), b.At(48).ToJson());
        const auto bar = a.At(10);
        // A bar's low may not lie above its open or close, and its high may not lie below them.
        EXPECT_LE(bar["low"].Double().value(), std::min(bar["open"].Double().value(), bar["close"].Double().value()));
        EXPECT_GE(bar["high"].Double().value(), std::max(bar["open"].Double().value(), bar["close"].Double().value()));
    }
    // Days start at midnight UTC and weeks on Monday.
    const auto day = QDateTime::fromMSecsSinceEpoch(QDateTime::fromString(Json(trader->Get("/api/trade/candles?symbol=EURUSD&tf=D1&limit=2")).At(0)["bucketStart"].String(), Qt::ISODateWithMs).toMSecsSinceEpoch(), Qt::UTC);
    EXPECT_EQ(day.time(), QTime(0, 0));
    const auto week = QDateTime::fromMSecsSinceEpoch(QDateTime::fromString(Json(trader->Get("/api/trade/candles?symbol=EURUSD&tf=W1&limit=2")).At(0)["bucketStart"].String(), Qt::ISODateWithMs).toMSecsSinceEpoch(), Qt::UTC);
    EXPECT_EQ(week.date().dayOfWeek(), 1);
    const qint64 first = QDateTime::fromString(Json(trader->Get("/api/trade/candles?symbol=EURUSD&tf=H1&limit=5")).At(0)["bucketStart"].String(), Qt::ISODateWithMs).toMSecsSinceEpoch();
    // The limit is exclusive: the last bar returned starts one hour, 3,600,000 ms, before the
    // given time. Pages therefore join without a gap or a repeated bar.
    const auto older = Json(trader->Get(QStringLiteral("/api/trade/candles?symbol=EURUSD&tf=H1&limit=3&before=%1").arg(first)));
    ASSERT_EQ(older.Size(), 3);
    EXPECT_EQ(QDateTime::fromString(older.At(2)["bucketStart"].String(), Qt::ISODateWithMs).toMSecsSinceEpoch(), first - 3600000);
    // M2 is not among the eight timeframes read above.
    EXPECT_EQ(trader->Get("/api/trade/candles?symbol=EURUSD&tf=M2").Status, 400);
}

TEST_F(DevBroker, AReSentOrderIsAnsweredWithItsFirstAnswerAndFilledOnce) {
    const auto first = trader->Post("/api/trade/orders", Order("BTCUSD", "BUY", "0.10", "same-key"));
    ASSERT_EQ(first.Status, 200) << first.Body.toStdString();
    EXPECT_EQ(Json(first)["order"]["status"].String(), "FILLED");
    const auto again = trader->Post("/api/trade/orders", Order("BTCUSD", "BUY", "0.10", "same-key"));
    EXPECT_EQ(again.Status, 200);
    // The whole body is compared, so the second answer must be the first one again, with the same
    // order and position, and not a new fill that looks alike.
    EXPECT_EQ(again.Body, first.Body);
    EXPECT_EQ(OpenPositions(), 1);
    // Asking for orders of every status shows that no second order was recorded either.
    const auto orders = Json(trader->Get("/api/trade/orders?status=all"))["orders"];
    ASSERT_EQ(orders.Size(), 1);
    EXPECT_EQ(orders.At(0)["idempotencyKey"].String(), "same-key");
}

TEST_F(DevBroker, AGatewayOrderWhoseAnswerWasLostIsNotFilledAgainByTheRestFallBack) {
    // The gateway listens on a port of its own, which the broker tells on request. The value of
    // the trader's session cookie serves as its bearer credential.
    const auto gw = Json(trader->Get("/dev/gateway"));
    const QString gateway = QStringLiteral("https://trade.ondel.localhost:%1").arg(gw["port"].Int64().value());
    const QString bearer = trader->Cookie("ondel_trade_session");
    ASSERT_FALSE(bearer.isEmpty());

    // Without a credential nothing is filled: its key g-0 leaves no position in the counts below.
    EXPECT_EQ(BearerPost(gateway + "/v1/orders/market", "", Order("BTCUSD", "BUY", "0.10", "g-0"), 2000).Status, 401);
    // The gateway fills, but its answer comes after the client gave up.
    broker.Control("/dev/fault", R"({"path":"/v1/orders/market","delayMs":1500})");
    // The client gives up after 300 ms while the answer is held back for 1500 ms, so the order is
    // filled but the client sees no status.
    const auto lost = BearerPost(gateway + "/v1/orders/market", bearer, Order("BTCUSD", "BUY", "0.10", "g-1"), 300);
    EXPECT_EQ(lost.Status, 0);
    // The key is the same as on the gateway. That is what lets the broker recognise the order and
    // return the existing fill instead of a second one.
    const auto fallBack = trader->Post("/api/trade/orders", Order("BTCUSD", "BUY", "0.10", "g-1"));
    ASSERT_EQ(fallBack.Status, 200) << fallBack.Body.toStdString();
    EXPECT_EQ(Json(fallBack)["order"]["status"].String(), "FILLED");
    const auto positions = Json(trader->Get("/api/trade/positions"))["positions"];
    ASSERT_EQ(positions.Size(), 1);
    // Both ways in must name the same position, not merely report a fill.
    EXPECT_EQ(Json(fallBack)["position"]["id"].String(), positions.At(0)["id"].String());
    // The same key on the gateway again gets the first answer back, as the gateway words a fill.
    const auto replay = BearerPost(gateway + "/v1/orders/market", bearer, Order("BTCUSD", "BUY", "0.10", "g-1"), 2000);
    EXPECT_EQ(replay.Status, 200);
    EXPECT_EQ(Json(replay)["status"].String(), "FILLED");
    // The two interfaces word a fill differently: position.id nested in the REST answer,
    // position_id at the top level here.
    EXPECT_EQ(Json(replay)["position_id"].String(), positions.At(0)["id"].String());
    EXPECT_EQ(OpenPositions(), 1);

    // A new key makes a new order, which is filled on its own.
    const auto filled = Json(BearerPost(gateway + "/v1/orders/market", bearer, Order("BTCUSD", "SELL", "0.10", "g-2"), 2000));
    EXPECT_EQ(filled["status"].String(), "FILLED");
    EXPECT_FALSE(filled["position_id"].String().isEmpty());
    EXPECT_GT(filled["fill_price"].Double().value_or(0), 0);
    // The server never logs the bearer credential or the cookie.
    QTest::qWait(1500);
    // The wait is as long as the delay set above, so the held-back answer has come due before this
    // request.
    EXPECT_EQ(trader->Get("/api/trade/me").Status, 200);   // the late answer to a gone client did no harm
    EXPECT_FALSE(broker.Log().contains(bearer));
}

TEST_F(DevBroker, RefusesOrdersWithTheCodeOfTheFault) {
    // Closed for the r-7 case alone; the other symbols stay open.
    broker.Control("/dev/market", R"({"symbol":"USDJPY","open":false})");
    const struct { QByteArray body; long status; const char* error; } cases[] = {
        {Order("EURUSD", "BUY", "0.001", "r-1"), 400, "INVALID_VOLUME"},
        {Order("EURUSD", "BUY", "0.015", "r-2"), 400, "INVALID_VOLUME"},
        {Order("NOPE", "BUY", "0.10", "r-3"), 400, "INVALID_SYMBOL"},
        {Order("EURUSD", "HOLD", "0.10", "r-4"), 400, "INVALID_SIDE"},
        {Order("EURUSD", "BUY", "0.10", "r-5", R"(,"slPrice":"9.0")"), 400, "INVALID_SLTP"},
        {Order("XAUUSD", "BUY", "50", "r-6"), 400, "NOT_ENOUGH_MARGIN"},
        {Order("USDJPY", "BUY", "0.10", "r-7"), 400, "MARKET_CLOSED"},
        {R"({"symbol":"BTCUSD","side":"BUY","type":"MARKET","volume":"0.10","price":"1.0","idempotencyKey":"r-8"})", 400,
         "SLIPPAGE_EXCEEDED"},
        {R"({"symbol":"BTCUSD","side":"BUY","type":"MARKET","volume":"0.10"})", 400, "INVALID_REQUEST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const auto a = trader->Post("/api/trade/orders", c.body);
        EXPECT_EQ(a.Status, c.status);
        EXPECT_EQ(Json(a)["error"].String(), c.error);
    }
    // A refusal must leave nothing behind: no position was opened by the whole list.
    EXPECT_EQ(OpenPositions(), 0);
}

TEST_F(DevBroker, TheDeskCanRestrictAnAccountAndItsAnswersFollow) {
    // An unknown state and an unknown account are both refused, and neither changes the trader's
    // account.
    EXPECT_EQ(broker.Control("/dev/trading-state", R"({"account":"5001","tradingState":"frozen"})"), 400);
    EXPECT_EQ(broker.Control("/dev/trading-state", R"({"account":"nobody","tradingState":"halted"})"), 400);
    ASSERT_EQ(broker.Control("/dev/trading-state", R"({"account":"5001","tradingState":"close_only"})"), 200);
    EXPECT_TRUE(trader->Get("/api/trade/me").Body.contains(R"("tradingState":"close_only")"));
    const auto refused = trader->Post("/api/trade/orders", Order("EURUSD", "BUY", "0.10", "ts-1"));
    // A restricted account gets 403, unlike the 400 for orders that are wrong in themselves.
    EXPECT_EQ(refused.Status, 403);
    EXPECT_EQ(Json(refused)["error"].String(), "CLOSE_ONLY");
    ASSERT_EQ(broker.Control("/dev/trading-state", R"({"account":"5001","tradingState":"open"})"), 200);
    // Sent under a fresh key, so this cannot be an earlier answer handed back.
    EXPECT_EQ(trader->Post("/api/trade/orders", Order("EURUSD", "BUY", "0.10", "ts-2")).Status, 200);
}

TEST_F(DevBroker, PendingOrdersStopLossAndTakeProfitTriggerWhenThePriceGetsThere) {
    broker.Control("/dev/market", R"({"symbol":"EURUSD","bid":1.10000,"ask":1.10010})");
    // A buy limit waits below the market: at an ask of 1.10010 the price of 1.09500 is not
    // reached, so the order stays pending.
    const auto placed = trader->Post("/api/trade/orders",
        R"({"symbol":"EURUSD","side":"BUY","type":"LIMIT","volume":"0.10","price":"1.09500","idempotencyKey":"p-1"})");
    ASSERT_EQ(placed.Status, 200) << placed.Body.toStdString();
    EXPECT_EQ(Json(trader->Get("/api/trade/orders"))["orders"].Size(), 1);
    // A buy stop belongs above the market, so the price that suits the limit order is on the wrong
    // side here.
    const auto wrongSide = trader->Post("/api/trade/orders",
        R"({"symbol":"EURUSD","side":"BUY","type":"STOP","volume":"0.10","price":"1.09500","idempotencyKey":"p-2"})");
    EXPECT_EQ(Json(wrongSide)["error"].String(), "INVALID_PRICE");

    // The ask of 1.09490 is now below the limit of 1.09500. The order leaves the pending list and
    // a position takes its place.
    broker.Control("/dev/market", R"({"symbol":"EURUSD","bid":1.09480,"ask":1.09490})");
    EXPECT_EQ(Json(trader->Get("/api/trade/orders"))["orders"].Size(), 0);
    const auto positions = Json(trader->Get("/api/trade/positions"))["positions"];
    ASSERT_EQ(positions.Size(), 1);
    const QString id = positions.At(0)["id"].String();
    // Filled at the ask and not at the limit price, so the buyer gets the better one.
    EXPECT_DOUBLE_EQ(positions.At(0)["openPrice"].Double().value(), 1.09490);

    // The target lies above the bid by just 0.00005, which is too close. The refused change leaves
    // the position open for the next request.
    const auto tooClose = trader->Send("PATCH", "/api/trade/positions/" + id, R"({"currentPrice":"1.09480","tpPrice":"1.09485"})");
    EXPECT_EQ(Json(tooClose)["error"].String(), "INVALID_SLTP");
    const auto modified = trader->Send("PATCH", "/api/trade/positions/" + id,
                                       R"({"currentPrice":"1.09480","slPrice":"1.09000","tpPrice":"1.10000"})");
    ASSERT_EQ(modified.Status, 200) << modified.Body.toStdString();
    EXPECT_DOUBLE_EQ(Json(modified)["position"]["tpPrice"].Double().value(), 1.1);

    // A buy is closed at the bid: 1.10002 has passed the target of 1.10000, and the close is
    // booked at 1.10002.
    broker.Control("/dev/market", R"({"symbol":"EURUSD","bid":1.10002,"ask":1.10012})");
    EXPECT_EQ(OpenPositions(), 0);
    const auto row = Json(trader->Get("/api/trade/history?closes=1"))["history"].At(0);
    EXPECT_EQ(row["status"].String(), "CLOSED");
    EXPECT_DOUBLE_EQ(row["closePrice"].Double().value(), 1.10002);
    // 0.10 lot is 10,000 units, so 0.00512 * 10,000 = 51.20 profit. The balance below is
    // 10,051.20, with no fee taken off.
    EXPECT_NEAR(row["realizedPnl"].Double().value(), (1.10002 - 1.09490) * 10000, 0.01);
    const auto me = Json(trader->Get("/api/trade/me"))["account"];
    EXPECT_NEAR(me["balance"].Double().value(), 10000 + (1.10002 - 1.09490) * 10000, 0.01);
}

TEST_F(DevBroker, PartialCloseCloseByAndBulkCloseKeepTheirClosesInHistory) {
    broker.Control("/dev/market", R"({"symbol":"EURUSD","bid":1.10000,"ask":1.10010})");
    const QString buy = Json(trader->Post("/api/trade/orders", Order("EURUSD", "BUY", "0.30", "c-1")))["position"]["id"].String();
    // An opposite order opens a position of its own and does not reduce the first one. Closing one
    // by the other depends on this.
    const QString sell = Json(trader->Post("/api/trade/orders", Order("EURUSD", "SELL", "0.10", "c-2")))["position"]["id"].String();
    ASSERT_FALSE(buy.isEmpty());
    ASSERT_FALSE(sell.isEmpty());

    // 0.35 is more than the 0.30 that is open. The refusal must leave the volume as it was.
    EXPECT_EQ(Json(trader->Post("/api/trade/positions/" + buy + "/close", R"({"closePrice":"1.1","volume":"0.35"})"))["error"]
                  .String(), "INVALID_VOLUME");
    const auto partial = Json(trader->Post("/api/trade/positions/" + buy + "/close",
                                           R"({"closePrice":"1.1","source":"DESKTOP_NATIVE","volume":"0.10"})"));
    EXPECT_FALSE(partial["queued"].Bool().value_or(true));
    // 0.30 - 0.10 leaves 0.20.
    EXPECT_DOUBLE_EQ(partial["position"]["remainingVolume"].Double().value(), 0.2);
    EXPECT_DOUBLE_EQ(partial["transaction"]["closeVolume"].Double().value(), 0.1);
    EXPECT_TRUE(partial["balance"].IsNumber());

    // Sets 0.10 of the buy against the whole sell. The sell is gone and the buy keeps 0.10, so one
    // position stays open.
    const auto by = Json(trader->Post("/api/trade/positions/close-by",
        QStringLiteral(R"({"positionId":"%1","againstPositionId":"%2"})").arg(buy, sell).toUtf8()));
    EXPECT_DOUBLE_EQ(by["closeVolume"].Double().value(), 0.1);
    EXPECT_EQ(OpenPositions(), 1);

    // Takes the last 0.10 of the buy, the one position still open.
    const auto bulk = Json(trader->Post("/api/trade/positions/close-bulk", R"({"scope":"ALL"})"));
    EXPECT_EQ(bulk["requested"].Int64(), 1);
    EXPECT_EQ(bulk["successful"].Int64(), 1);
    EXPECT_TRUE(bulk["results"].At(0)["closed"].Bool().value_or(false));
    EXPECT_EQ(OpenPositions(), 0);

    const auto history = Json(trader->Get("/api/trade/history?closes=1"))["history"];
    // One row per position, not per close; the single closes are listed inside the row.
    ASSERT_EQ(history.Size(), 2);
    for (const auto& row : history.Items()) {
        const auto closes = row["closes"];
        if (row["id"].String() == buy) {
            // In order: the partial close, the close by the sell, and the bulk close. The last one
            // is marked final, and the second carries the ticket of the other position.
            ASSERT_EQ(closes.Size(), 3);
            EXPECT_FALSE(closes.At(0)["final"].Bool().value());
            EXPECT_GT(closes.At(1)["closedByTicket"].Int64().value_or(0), 0);
            EXPECT_TRUE(closes.At(2)["final"].Bool().value());
        } else {
            // The sell was closed whole in one step, so its single close is the final one.
            ASSERT_EQ(closes.Size(), 1);
            EXPECT_TRUE(closes.At(0)["final"].Bool().value());
        }
    }
}

TEST_F(DevBroker, FaultControlsAnswerAsAskedAndThenStepAside) {
    const struct { const char* fault; long status; const char* error; } cases[] = {
        {R"({"path":"/api/trade/positions","status":503})", 503, ""},
        {R"({"path":"/api/trade/positions","status":401,"error":"SESSION_EXPIRED"})", 401, "SESSION_EXPIRED"},
        {R"({"path":"/api/trade/positions","status":426,"error":"UPDATE_REQUIRED"})", 426, "UPDATE_REQUIRED"},
        {R"({"path":"/api/trade/positions","status":429,"error":"TOO_MANY_REQUESTS","retryAfter":"2"})", 429, "TOO_MANY_REQUESTS"},
        {R"({"path":"/api/trade/positions","method":"GET","delayMs":200})", 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(broker.Control("/dev/fault", c.fault), 200);
        const auto a = trader->Get("/api/trade/positions");
        EXPECT_EQ(a.Status, c.status);
        EXPECT_EQ(Json(a)["error"].String(), c.error);
        // A fault without a count is used up by one request, so the next gets the real answer.
        // This also clears the way for the next case.
        EXPECT_EQ(trader->Get("/api/trade/positions").Status, 200);
    }
    // With a count of 2 the fault answers two orders and lets the third through. The keys differ,
    // so the third answer cannot be a repeat of an earlier one.
    ASSERT_EQ(broker.Control("/dev/fault", R"({"path":"/api/trade/orders","method":"POST","status":400,"error":"TRADE_DISABLED","count":2})"), 200);
    EXPECT_EQ(Json(trader->Post("/api/trade/orders", Order("BTCUSD", "BUY", "0.10", "f-1")))["error"].String(), "TRADE_DISABLED");
    EXPECT_EQ(Json(trader->Post("/api/trade/orders", Order("BTCUSD", "BUY", "0.10", "f-2")))["error"].String(), "TRADE_DISABLED");
    EXPECT_EQ(trader->Post("/api/trade/orders", Order("BTCUSD", "BUY", "0.10", "f-3")).Status, 200);
    // A path has to begin with a slash, or the fault is refused.
    EXPECT_EQ(broker.Control("/dev/fault", R"({"path":"no-slash"})"), 400);
}

TEST_F(DevBroker, KeepsAlertsChartSettingsAndDrawingsPerAccount) {
    broker.Control("/dev/market", R"({"symbol":"EURUSD","bid":1.10000,"ask":1.10010})");
    const auto created = trader->Post("/api/trade/alerts", R"({"symbol":"EURUSD","condition":"ABOVE","price":"1.10100"})");
    ASSERT_EQ(created.Status, 200) << created.Body.toStdString();
    EXPECT_EQ(trader->Post("/api/trade/alerts", R"({"symbol":"EURUSD","condition":"NEAR","price":"1.1"})").Status, 400);
    EXPECT_EQ(Json(trader->Get("/api/trade/alerts"))["alerts"].Size(), 1);
    // The bid rises past 1.10100 and sets off the alert. The plain list then leaves it out, while
    // status=all still shows it, with the bid as its triggered price.
    broker.Control("/dev/market", R"({"symbol":"EURUSD","bid":1.10150,"ask":1.10160})");
    EXPECT_EQ(Json(trader->Get("/api/trade/alerts"))["alerts"].Size(), 0);
    const auto all = Json(trader->Get("/api/trade/alerts?status=all"))["alerts"];
    ASSERT_EQ(all.Size(), 1);
    EXPECT_EQ(all.At(0)["status"].String(), "TRIGGERED");
    EXPECT_DOUBLE_EQ(all.At(0)["triggeredPrice"].Double().value(), 1.1015);
    // An alert can still be deleted after it has triggered. An unknown id gives 404.
    EXPECT_EQ(trader->Send("DELETE", "/api/trade/alerts/" + all.At(0)["id"].String(), {}).Status, 200);
    EXPECT_EQ(trader->Send("DELETE", "/api/trade/alerts/none", {}).Status, 404);

    EXPECT_EQ(trader->Send("PUT", "/api/trade/chart-settings", R"({"settings":{"grid":true,"unknownKey":[1]}})").Status, 200);
    // The settings come back as they were sent, including the key the broker does not know.
    EXPECT_EQ(Json(trader->Get("/api/trade/chart-settings"))["settings"].ToJson(), R"({"grid":true,"unknownKey":[1]})");

    // A first save sends 0, as there is no earlier stamp to name. The broker answers with a stamp
    // of its own.
    const auto put = Json(trader->Send("PUT", "/api/trade/drawings", R"({"symbol":"EURUSD","updatedAt":0,"drawings":[{"id":"d1"}]})"));
    const qint64 stamp = put["updatedAt"].Int64().value_or(0);
    EXPECT_GT(stamp, 0);
    // A stamp of 1 is older than the stored one, so this save would wipe a newer copy and is
    // refused.
    const auto stale = trader->Send("PUT", "/api/trade/drawings", R"({"symbol":"EURUSD","updatedAt":1,"drawings":[]})");
    EXPECT_EQ(stale.Status, 409);   // the server's copy comes back to merge
    EXPECT_EQ(Json(stale)["drawings"].At(0)["id"].String(), "d1");
    // The same stamp shows that the refused save changed nothing. The symbol is found in lower
    // case too.
    EXPECT_EQ(Json(trader->Get("/api/trade/drawings?symbol=eurusd"))["updatedAt"].Int64(), stamp);
}

TEST_F(DevBroker, ChangesLevelsInBulkAndSumsUpPeriods) {
    broker.Control("/dev/market", R"({"symbol":"EURUSD","bid":1.10000,"ask":1.10010})");
    const QString id = Json(trader->Post("/api/trade/orders", Order("EURUSD", "BUY", "0.10", "b-1")))["position"]["id"].String();
    // One id exists and one does not. The missing one is reported in its own result and does not
    // hold up the other.
    const auto bulk = Json(trader->Post("/api/trade/positions/modify-bulk",
        QStringLiteral(R"({"positionIds":["%1","missing"],"sl":{"points":"200"},"tp":{"price":"1.12000"}})").arg(id).toUtf8()));
    EXPECT_EQ(bulk["requested"].Int64(), 2);
    EXPECT_EQ(bulk["failed"].Int64(), 1);
    EXPECT_TRUE(bulk["results"].At(0)["ok"].Bool().value());
    // 200 points are 0.00200, taken from the open price: 1.10010 - 0.00200 = 1.09810. Counted from
    // the bid it would be 1.0980.
    EXPECT_EQ(bulk["results"].At(0)["slPrice"].String(), "1.0981");
    EXPECT_EQ(bulk["results"].At(1)["error"].String(), "POSITION_NOT_FOUND");

    trader->Post("/api/trade/positions/" + id + "/close", R"({"closePrice":"1.1","source":"DESKTOP_NATIVE"})");
    const auto periods = Json(trader->Get("/api/trade/summary/periods"));
    // Bought at the ask and closed at the bid: (1.10000 - 1.10010) * 10,000 = -1.00.
    EXPECT_NEAR(periods["dayRealizedPnl"].Double().value(), -1.0, 0.001);   // the spread of 0.1 lot
    const QString from = QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODateWithMs);
    // The end lies a minute ahead, so the close made just now falls inside the period.
    const QString to = QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODateWithMs);
    // Both times are percent-encoded, because they contain colons.
    const auto summary = Json(trader->Get("/api/trade/summary?from=" + QUrl::toPercentEncoding(from) + "&to=" + QUrl::toPercentEncoding(to)));
    EXPECT_EQ(summary["openingBalance"].String(), "0.00");   // the opening deposit falls inside the period
    EXPECT_EQ(summary["funds"]["deposits"].String(), "10000.00");
    EXPECT_EQ(summary["trades"]["count"].Int64(), 1);
    // 0.00 opening + 10,000.00 deposit - 1.00 loss = 9,999.00.
    EXPECT_EQ(summary["closingBalance"].String(), "9999.00");
    EXPECT_EQ(trader->Get("/api/trade/summary?from=x&to=y").Status, 400);
    EXPECT_GE(Json(trader->Get("/api/trade/audit"))["entries"].Size(), 2);
}

TEST_F(DevBroker, CallsForMarginAndStopsOutWhenEquityFalls) {
    broker.Control("/dev/market", R"({"symbol":"XAUUSD","bid":2350.00,"ask":2350.30})");
    // 4 lots are 400 units, so each dollar in the price moves the account by 400.
    ASSERT_EQ(trader->Post("/api/trade/orders", Order("XAUUSD", "BUY", "4", "m-1")).Status, 200);
    const auto me = Json(trader->Get("/api/trade/me"))["account"];
    // Margin is one hundredth of the value at the ask: 2350.30 * 400 / 100 = 9401.20. Equity is
    // down by the spread: 10,000 - 0.30 * 400 = 9880.
    EXPECT_NEAR(me["margin"].Double().value(), 9401.2, 0.01);
    EXPECT_NEAR(me["equity"].Double().value(), 9880, 0.01);

    // The loss is 2.30 * 400 = 920, so equity is 9080, about 97% of the margin. That brings a
    // margin call, but the position stays open.
    broker.Control("/dev/market", R"({"symbol":"XAUUSD","bid":2348.00,"ask":2348.30})");
    EXPECT_EQ(OpenPositions(), 1);
    // The loss is now 15.30 * 400 = 6120. Equity of 3880 is about 41% of the margin, and the
    // broker closes the position itself.
    broker.Control("/dev/market", R"({"symbol":"XAUUSD","bid":2335.00,"ask":2335.30})");
    EXPECT_EQ(OpenPositions(), 0);
    QStringList messages;
    // Entries come newest first, so prepending puts them in order of time.
    for (const auto& e : Json(trader->Get("/api/trade/audit"))["entries"].Items())
        messages.prepend(e["message"].String());
    // The first margin call belongs to the drop to 2348. The second drop logs the stop-out and
    // then a margin call of its own.
    EXPECT_EQ(messages, (QStringList{"Order filled · XAUUSD", "Margin call", "Position closed · XAUUSD · by stop-out", "Margin call"}));
    // The loss is booked in full at the bid of 2335.00: 10,000 - 6120 = 3880.
    EXPECT_NEAR(Json(trader->Get("/api/trade/me"))["account"]["balance"].Double().value(), 10000 - 15.3 * 400, 0.01);
}
