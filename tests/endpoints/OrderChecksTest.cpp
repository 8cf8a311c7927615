// The dev broker refuses order levels and prices it cannot use, on both routes, and never lets a balance
// stop being a number.
#include "EndpointSupport.h"

#include "shared/api/GatewayExec.h"

#include <gtest/gtest.h>
#include "support/RawWrites.h"

using namespace ondel::api;
using ondel::io::JsonElement;
using ondel::test::Await;
using ondel::test::EndpointBroker;

namespace {

// Fixture whose tests run as one signed-in trader, so a refusal comes from the order or balance
// check and not from a missing session.
class OrderChecks : public ondel::test::BrokerSuite {
protected:
    void SetUp() override {
        BrokerSuite::SetUp();
        trader = broker->SignedIn();
        // A fatal failure here makes gtest skip the test body, so no test dereferences a null
        // client.
        ASSERT_TRUE(trader);
    }
    // Asks the server each time instead of trusting the order replies, so an order that was
    // refused but still opened a position shows up as a changed count.
    int Positions() { return int(Await(trader->FetchPositionsAsync()).Value().size()); }

    std::unique_ptr<ApiClient> trader;
};

TEST_F(OrderChecks, UnreadableLevelsAndPricesAreRefusedNamingTheField) {
    struct Case {
        const char* members;   // added to a plain market buy
        const char* error;
        const char* field;
    };
    // Each entry is raw JSON, so a value can be sent quoted or bare: "-5" and -5 must both be
    // refused. 1e999 is well-formed as a number but lies beyond the range of a double, which ends
    // near 1.8e308.
    const Case cases[] = {
        {R"("slPrice":"NaN")", "INVALID_SLTP", "slPrice"},
        {R"("slPrice":"abc")", "INVALID_SLTP", "slPrice"},
        {R"("slPrice":"1e999")", "INVALID_SLTP", "slPrice"},
        {R"("tpPrice":"Infinity")", "INVALID_SLTP", "tpPrice"},
        {R"("slPrice":"-5")", "INVALID_SLTP", "slPrice"},
        {R"("slPrice":-5)", "INVALID_SLTP", "slPrice"},
        {R"("tpPrice":"0")", "INVALID_SLTP", "tpPrice"},
        {R"("price":"-1")", "INVALID_PRICE", "price"},
        {R"("price":"abc")", "INVALID_PRICE", "price"},
        {R"("price":1e999)", "INVALID_PRICE", "price"},
    };
    const int before = Positions();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        // The counter gives each case its own key, chk-1 to chk-10, so no answer can be a replay
        // of an earlier case.
        const QString body = QStringLiteral(R"({"symbol":"EURUSD","side":"BUY","type":"MARKET","volume":"0.10","idempotencyKey":"chk-%1",%2})")
                                 .arg(++n)
                                 .arg(QString::fromUtf8(c.members));
        const auto r = Await(ondel::api::Raw(*trader).PostJsonAsync(QStringLiteral("/api/trade/orders"), ondel::io::ParseJson(body.toUtf8())));
        EXPECT_EQ(r.Status(), 400);
        EXPECT_EQ(r.Error(), QString::fromUtf8(c.error));
        // The match is case-sensitive, so the code INVALID_PRICE alone does not satisfy "price";
        // the body has to name the field itself.
        EXPECT_TRUE(r.ErrorBody().contains(QString::fromUtf8(c.field))) << r.ErrorBody().toStdString();
    }
    // Compared before the valid order below, which may open a position of its own.
    EXPECT_EQ(Positions(), before);

    // A market order without a requested price fills at the market and is recorded there, never at 0.
    const auto plain = Await(ondel::api::Raw(*trader).PostJsonAsync(
        QStringLiteral("/api/trade/orders"),
        ondel::io::ParseJson(R"({"symbol":"EURUSD","side":"BUY","type":"MARKET","volume":"0.10","price":"0","idempotencyKey":"chk-ok"})")));
    ASSERT_TRUE(plain.Ok()) << plain.Error().toStdString();
    // A missing or unreadable price becomes 0 and fails the check too.
    EXPECT_GT(plain.Value()["order"]["price"].Double().value_or(0), 0);
}

TEST_F(OrderChecks, TheGatewayRefusesUnreadableLevelsToo) {
    const auto target = GatewayExec::Target{QStringLiteral("gateway.ondel.localhost:%1").arg(broker->GatewayPort()),
                                            QStringLiteral("ondeldevbroker")};
    const int before = Positions();
    for (const char* sl : {"NaN", "abc", "-5"}) {
        SCOPED_TRACE(sl);
        const auto r = Await(trader->PlaceMarketOrderViaGatewayAsync(
            target, QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.10"), QStringLiteral("0"),
            QString::fromUtf8(sl), QString(), GatewayExec::NewIdempotencyKey(), QString(), QString(), QString(), {}));
        EXPECT_EQ(r.Status(), 400);
        EXPECT_EQ(r.Error(), QStringLiteral("INVALID_SLTP"));
        // The gateway names the field sl_price, where the REST route says slPrice.
        EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("sl_price"))) << r.ErrorBody().toStdString();
    }
    EXPECT_EQ(Positions(), before);
}

TEST_F(OrderChecks, ABalanceStaysAFiniteNumber) {
    const QString account = QString::fromLatin1(EndpointBroker::Trader);
    // 1e308 still fits in a double, so a check for infinity alone would let it through.
    EXPECT_EQ(broker->Control(QStringLiteral("/dev/balance"), QStringLiteral(R"({"account":"%1","amount":1e308})").arg(account)), 400);
    EXPECT_EQ(broker->Control(QStringLiteral("/dev/balance"), QStringLiteral(R"({"account":"%1","amount":"1e308"})").arg(account)), 400);
    // A quoted amount is accepted here, so the quotes are not what got the previous one refused.
    EXPECT_EQ(broker->Control(QStringLiteral("/dev/balance"), QStringLiteral(R"({"account":"%1","amount":"100"})").arg(account)), 200);
    const auto me = Await(trader->GetJsonAsync(QStringLiteral("/api/trade/me")));
    ASSERT_TRUE(me.Ok());
    // JSON has no literal for NaN or infinity, so a balance that stopped being finite could not
    // arrive as a number.
    EXPECT_TRUE(me.Value()["account"]["balance"].IsNumber()) << me.Value().ToJson().toStdString();
}

}  // namespace
