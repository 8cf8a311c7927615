// Market orders through the client's own path (gateway first, REST fall-back, one idempotency key per
// order) while answers are lost, late, rate-limited or failed. What the trader is told must match what the
// server did: a filled order is reported filled or "outcome unknown", never refused, and no key fills twice.
#include "EndpointSupport.h"

#include "shared/api/GatewayExec.h"

#include <QHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>

using namespace ondel::api;
using ondel::io::JsonElement;
using ondel::test::Await;
using ondel::test::EndpointBroker;
using Ms = GatewayExec::Ms;

namespace {

enum class Told { Filled, Unknown, Refused };

class OrderFaults : public ondel::test::BrokerSuite {
protected:
    void SetUp() override {
        BrokerSuite::SetUp();
        GatewayExec::SetSettings({QString(), QStringLiteral("ondeldevbroker")});
        const QString gateway = QStringLiteral("gateway.ondel.localhost:%1").arg(broker->GatewayPort());
        GatewayExec::SetEnv([gateway](const QString& name) -> std::optional<QString> {
            if (name == u"ONDEL_GATEWAY_EXEC_ACCOUNTS")
                return QString::fromLatin1(EndpointBroker::Trader);
            if (name == u"ONDEL_GATEWAY_EXEC_HOST")
                return gateway;
            return std::nullopt;
        });
        GatewayExec::SetGatewayBudget(Ms(150));
        trader = broker->SignedIn();
        ASSERT_TRUE(trader);
        trader->SetExecAccountNumber(QString::fromLatin1(EndpointBroker::Trader));
        ASSERT_EQ(broker->Control(QStringLiteral("/dev/balance"),
                                  QStringLiteral(R"({"account":"%1","amount":"10000000"})").arg(EndpointBroker::Trader)),
                  200);
    }
    void TearDown() override {
        GatewayExec::SetEnv({});
        GatewayExec::SetSettings({});
        GatewayExec::SetGatewayBudget(Ms(4000));
    }

    void Fault(const char* path, const QString& extra) {
        ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"%1"%2})").arg(path, extra)), 200);
    }

    // One fault (or none) for the next order, chosen from the random stream.
    QString Arm(quint32 pick) {
        switch (pick % 13) {
        case 0: Fault("/v1/orders/market", R"(,"drop":"after")"); return QStringLiteral("gateway answer lost");
        case 1: Fault("/v1/orders/market", R"(,"drop":"before")"); return QStringLiteral("gateway dropped before");
        case 2: Fault("/v1/orders/market", R"(,"delayMs":300)"); return QStringLiteral("gateway late");
        case 3: Fault("/v1/orders/market", R"(,"status":429,"retryAfter":"0")"); return QStringLiteral("gateway 429");
        case 4: Fault("/v1/orders/market", R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")"); return QStringLiteral("gateway 503");
        case 5: Fault("/v1/orders/market", R"(,"status":502)"); return QStringLiteral("gateway 502");
        case 6:
            Fault("/v1/orders/market", R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")");
            Fault("/api/trade/orders", R"(,"method":"POST","drop":"after")");
            return QStringLiteral("REST answer lost");
        case 7:
            Fault("/v1/orders/market", R"(,"drop":"after")");
            Fault("/api/trade/orders", R"(,"method":"POST","drop":"after")");
            return QStringLiteral("both answers lost");
        case 8:
            Fault("/v1/orders/market", R"(,"status":500)");
            Fault("/api/trade/orders", R"(,"method":"POST","status":500)");
            return QStringLiteral("both 500");
        case 9:
            // Lost twice: the transport's own re-send on a fresh connection loses its answer too.
            Fault("/v1/orders/market", R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")");
            Fault("/api/trade/orders", R"(,"method":"POST","drop":"after","count":2)");
            return QStringLiteral("REST answer lost twice");
        default: return QStringLiteral("none");
        }
    }

    // Filled orders on the server, per idempotency key.
    QHash<QString, int> FillsByKey() {
        QHash<QString, int> fills;
        const auto r = Await(trader->GetJsonAsync(QStringLiteral("/api/trade/orders?status=all")));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        const JsonElement rows = r.Value().IsArray() ? r.Value() : r.Value().Get(u"orders");
        for (const JsonElement& row : rows.Items())
            if (row.Get(u"status").String() == u"FILLED")
                ++fills[row.Get(u"idempotencyKey").String()];
        return fills;
    }

    void RunOrders(int count, quint32 seed) {
        QRandomGenerator random(seed);
        QHash<QString, Told> told;
        QHash<QString, QString> faultOf;
        QHash<QString, int> perFault;
        for (int i = 0; i < count; ++i) {
            const QString key = QStringLiteral("fault-%1-%2").arg(seed).arg(i);
            const QString fault = Arm(random.generate());
            faultOf.insert(key, fault);
            ++perFault[fault];
            const auto r = Await(trader->PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.01"),
                                                               QStringLiteral("0"), QString(), QString(), key));
            ASSERT_EQ(broker->Control(QStringLiteral("/dev/reset"), QStringLiteral("{}")), 200);
            if (r.Ok() && r.Value().Get(u"order").Get(u"status").String() == u"FILLED")
                told.insert(key, Told::Filled);
            else if (r.OutcomeUnknown())
                told.insert(key, Told::Unknown);
            else
                told.insert(key, Told::Refused);
            if (r.OutcomeUnknown()) {
                EXPECT_EQ(r.Error(), ApiResult<JsonElement>::OutcomeUnknownText());
                EXPECT_FALSE(r.Error().contains(QStringLiteral("Try again")));
            }
        }
        const QHash<QString, int> fills = FillsByKey();
        int filled = 0, toldFilled = 0, toldUnknown = 0, toldRefused = 0, twice = 0, filledButRefused = 0, toldFilledNotFilled = 0;
        for (auto it = told.cbegin(); it != told.cend(); ++it) {
            const int n = fills.value(it.key());
            filled += n > 0;
            twice += n > 1;
            toldFilled += it.value() == Told::Filled;
            toldUnknown += it.value() == Told::Unknown;
            toldRefused += it.value() == Told::Refused;
            if (n > 0 && it.value() == Told::Refused) {
                ++filledButRefused;
                ADD_FAILURE() << "filled but reported refused: " << it.key().toStdString() << " ("
                              << faultOf.value(it.key()).toStdString() << ")";
            }
            if (n == 0 && it.value() == Told::Filled)
                ++toldFilledNotFilled;
        }
        std::printf("orders %d: filled on the server %d; told filled %d, outcome unknown %d, refused %d; "
                    "keys filled twice %d; filled but told refused %d; told filled but not filled %d\n",
                    count, filled, toldFilled, toldUnknown, toldRefused, twice, filledButRefused, toldFilledNotFilled);
        for (auto it = perFault.cbegin(); it != perFault.cend(); ++it)
            std::printf("  %s: %d\n", qPrintable(it.key()), it.value());
        EXPECT_EQ(twice, 0);
        EXPECT_EQ(filledButRefused, 0);
        EXPECT_EQ(toldFilledNotFilled, 0);
        // Both 500s leave an order unfilled; an answer lost twice leaves its outcome to a look-up.
        EXPECT_GT(filled, count / 2);
        EXPECT_GT(toldUnknown, 0);
        EXPECT_GE(toldUnknown, perFault.value(QStringLiteral("REST answer lost twice")));
    }

    std::unique_ptr<ApiClient> trader;
};

TEST_F(OrderFaults, AFilledOrderIsNeverReportedRefused) {
    RunOrders(300, 26);
}

// The long soak: ONDEL_SOAK=1 (2,000 orders).
TEST_F(OrderFaults, SoakOfTwoThousandOrders) {
    if (qEnvironmentVariableIntValue("ONDEL_SOAK") <= 0)
        GTEST_SKIP() << "set ONDEL_SOAK=1 to run";
    RunOrders(2000, 2026);
}

}  // namespace
