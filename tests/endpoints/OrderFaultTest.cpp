// Market orders and whole closes through the client's own path (gateway first, REST fall-back, one idempotency
// key per request) while answers are lost, late, rate-limited or failed. What the trader is told must match
// what the server did, order by order: a filled order or a done close is reported done or "outcome unknown",
// never refused, and no key fills twice.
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

enum class Told { Done, Unknown, Refused };

// One injected fault: what the gateway and the REST route do with the next request (none: no fault there).
struct FaultCase {
    const char* name;
    const char* gateway;
    const char* rest;
};

constexpr FaultCase Faults[] = {
    {"gateway answer lost", R"(,"drop":"after")", nullptr},
    {"gateway dropped before", R"(,"drop":"before")", nullptr},
    {"gateway late", R"(,"delayMs":300)", nullptr},
    {"gateway 429", R"(,"status":429,"retryAfter":"0")", nullptr},
    {"gateway 503", R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")", nullptr},
    {"gateway 502", R"(,"status":502)", nullptr},
    {"REST answer lost", R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")", R"(,"drop":"after")"},
    {"both answers lost", R"(,"drop":"after")", R"(,"drop":"after")"},
    {"both 500", R"(,"status":500)", R"(,"status":500)"},
    // Lost twice: the transport's own re-send on a fresh connection loses its answer too.
    {"REST answer lost twice", R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")", R"(,"drop":"after","count":2)"},
    // The gateway acted, its answer lost or late; the REST route then refuses without handling the key.
    {"gateway lost, REST 429", R"(,"drop":"after")", R"(,"status":429,"retryAfter":"0")"},
    {"gateway lost, REST 500", R"(,"drop":"after")", R"(,"status":500)"},
    {"gateway lost, REST 503", R"(,"drop":"after")", R"(,"status":503)"},
    {"gateway late, REST 429", R"(,"delayMs":300)", R"(,"status":429,"retryAfter":"0")"},
    {"gateway late, REST 500", R"(,"delayMs":300)", R"(,"status":500)"},
    {"gateway late, REST 503", R"(,"delayMs":300)", R"(,"status":503)"},
    // Done, its 200 answer cut short: unreadable, so never a success read as a refusal.
    {"gateway 503, REST answer cut short", R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")", R"(,"truncate":12)"},
};
constexpr int FaultCount = int(std::size(Faults));
constexpr int FirstActedThenRefused = 10;

struct Tally {
    int sent = 0, done = 0, toldDone = 0, toldUnknown = 0, toldRefused = 0, twice = 0, doneButRefused = 0, toldDoneNotDone = 0;
};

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
        DrainGateway();
        GatewayExec::SetEnv({});
        GatewayExec::SetSettings({});
        GatewayExec::SetGatewayBudget(Ms(4000));
    }

    // Returns once the gateway has sent every delayed answer (it answers one request at a time).
    void DrainGateway() {
        ApiClient probe;
        probe.SetHost(QStringLiteral("gateway.ondel.localhost:%1").arg(broker->GatewayPort()));
        Await(probe.GetJsonAsync(QStringLiteral("/v1/drain")));
    }

    void Fault(const QString& path, const char* method, const char* extra) {
        if (!extra)
            return;
        const QString methodMember = method ? QStringLiteral(R"(,"method":"%1")").arg(QLatin1String(method)) : QString();
        ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"),
                                  QStringLiteral(R"({"path":"%1"%2%3})").arg(path, methodMember, QLatin1String(extra))),
                  200);
    }
    // Arms one fault (index past the table: none) for the next order or close.
    void Arm(int index, bool close) {
        if (index >= FaultCount)
            return;
        const FaultCase& f = Faults[index];
        Fault(close ? QStringLiteral("/v1/positions/") : QStringLiteral("/v1/orders/market"), nullptr, f.gateway);
        Fault(close ? QStringLiteral("/api/trade/positions/") : QStringLiteral("/api/trade/orders"), "POST", f.rest);
    }
    static QString FaultName(int index) { return index < FaultCount ? QString::fromLatin1(Faults[index].name) : QStringLiteral("none"); }

    static Told ToldOf(const ApiResult<JsonElement>& r, bool close) {
        if (r.OutcomeUnknown()) {
            EXPECT_EQ(r.Error(), ApiResult<JsonElement>::OutcomeUnknownText());
            EXPECT_FALSE(r.Error().contains(QStringLiteral("Try again")));
            return Told::Unknown;
        }
        if (!r.Ok())
            return Told::Refused;
        if (close)
            return Told::Done;
        return r.Value().Get(u"order").Get(u"status").String() == u"FILLED" ? Told::Done : Told::Refused;
    }

    QCoro::Task<ApiResult<JsonElement>> Buy(const QString& key) {
        return trader->PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.01"),
                                             QStringLiteral("0"), QString(), QString(), key);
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
    QSet<QString> OpenPositions() {
        QSet<QString> ids;
        const auto r = Await(trader->FetchPositionsAsync());
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        for (const PositionInfo& p : r.Value())
            ids.insert(p.Id);
        return ids;
    }

    // Orders: each one against the server's record of its key.
    Tally RunOrders(const QList<int>& faults, const QString& tag) {
        QHash<QString, Told> told;
        QHash<QString, int> faultOf;
        for (int i = 0; i < faults.size(); ++i) {
            const QString key = QStringLiteral("fault-%1-%2").arg(tag).arg(i);
            Arm(faults[i], false);
            faultOf.insert(key, faults[i]);
            told.insert(key, ToldOf(Await(Buy(key)), false));
            EXPECT_EQ(broker->Control(QStringLiteral("/dev/reset"), QStringLiteral("{}")), 200);
        }
        DrainGateway();
        const QHash<QString, int> fills = FillsByKey();
        Tally t;
        for (auto it = told.cbegin(); it != told.cend(); ++it) {
            const int n = fills.value(it.key());
            Count(t, n > 0, it.value(), FaultName(faultOf.value(it.key())), it.key());
            t.twice += n > 1;
        }
        return t;
    }

    // Whole closes: each position opened without a fault, then closed under one; the server's open positions
    // tell which closes were done.
    Tally RunCloses(const QList<int>& faults, const QString& tag) {
        QHash<QString, Told> told;
        QHash<QString, int> faultOf;
        for (int i = 0; i < faults.size(); ++i) {
            const auto opened = Await(Buy(QStringLiteral("close-%1-%2").arg(tag).arg(i)));
            EXPECT_TRUE(opened.Ok()) << opened.Error().toStdString();
            const QString id = opened.Value().Get(u"position").Get(u"id").String();
            if (id.isEmpty())
                continue;
            Arm(faults[i], true);
            faultOf.insert(id, faults[i]);
            told.insert(id, ToldOf(Await(trader->ClosePositionAsync(id, QStringLiteral("0"), std::nullopt, std::nullopt)), true));
            EXPECT_EQ(broker->Control(QStringLiteral("/dev/reset"), QStringLiteral("{}")), 200);
        }
        DrainGateway();
        const QSet<QString> open = OpenPositions();
        Tally t;
        for (auto it = told.cbegin(); it != told.cend(); ++it)
            Count(t, !open.contains(it.key()), it.value(), FaultName(faultOf.value(it.key())), it.key());
        return t;
    }

    static void Count(Tally& t, bool done, Told told, const QString& fault, const QString& what) {
        ++t.sent;
        t.done += done;
        t.toldDone += told == Told::Done;
        t.toldUnknown += told == Told::Unknown;
        t.toldRefused += told == Told::Refused;
        if (done && told == Told::Refused) {
            ++t.doneButRefused;
            ADD_FAILURE() << "done on the server but reported refused: " << what.toStdString() << " (" << fault.toStdString() << ")";
        }
        if (!done && told == Told::Done) {
            ++t.toldDoneNotDone;
            ADD_FAILURE() << "reported done but not done on the server: " << what.toStdString() << " (" << fault.toStdString() << ")";
        }
    }

    static void Print(const char* what, const Tally& t) {
        std::printf("%s %d: done on the server %d; told done %d, outcome unknown %d, refused %d; keys filled twice %d; "
                    "done but told refused %d; told done but not done %d\n",
                    what, t.sent, t.done, t.toldDone, t.toldUnknown, t.toldRefused, t.twice, t.doneButRefused, t.toldDoneNotDone);
    }

    // A random mix of every fault and none.
    static QList<int> Mix(int count, quint32 seed) {
        QRandomGenerator random(seed);
        QList<int> faults;
        for (int i = 0; i < count; ++i)
            faults << int(random.bounded(FaultCount + 6));
        return faults;
    }

    void RunSoak(int orders, int closes, quint32 seed) {
        const QList<int> orderFaults = Mix(orders, seed);
        const Tally o = RunOrders(orderFaults, QString::number(seed));
        Print("orders", o);
        const Tally c = RunCloses(Mix(closes, seed + 1), QString::number(seed));
        Print("closes", c);
        for (const Tally& t : {o, c}) {
            EXPECT_EQ(t.twice, 0);
            EXPECT_EQ(t.doneButRefused, 0);
            EXPECT_EQ(t.toldDoneNotDone, 0);
            // Both 500s leave an order unfilled; most are done, and some outcomes are left to a look-up.
            EXPECT_GT(t.done, t.sent / 2);
            EXPECT_GT(t.toldUnknown, 0);
        }
        EXPECT_GE(o.toldUnknown, int(orderFaults.count(9)));
    }

    std::unique_ptr<ApiClient> trader;
};

// Each pair of a gateway that acted (answer lost or late) and a REST refusal that did not handle the key,
// for an order and for a whole close: done on the server, and told so or "outcome unknown".
TEST_F(OrderFaults, AnActedGatewayThenARestRefusalIsNeverARefusal) {
    for (int close = 0; close < 2; ++close) {
        for (int i = FirstActedThenRefused; i < FaultCount; ++i) {
            SCOPED_TRACE(std::string(close ? "close, " : "order, ") + Faults[i].name);
            const QString tag = QStringLiteral("pair%1").arg(i);
            const Tally t = close ? RunCloses({i}, tag) : RunOrders({i}, tag);
            EXPECT_EQ(t.sent, 1);
            EXPECT_EQ(t.done, 1);
            EXPECT_EQ(t.toldRefused, 0);
        }
    }
}

TEST_F(OrderFaults, AFilledOrderOrDoneCloseIsNeverReportedRefused) {
    RunSoak(300, 100, 26);
}

// The long soak: ONDEL_SOAK=1 (2,000 orders, 1,000 closes).
TEST_F(OrderFaults, SoakOfTwoThousandOrdersAndAThousandCloses) {
    if (qEnvironmentVariableIntValue("ONDEL_SOAK") <= 0)
        GTEST_SKIP() << "set ONDEL_SOAK=1 to run";
    RunSoak(2000, 1000, 2026);
}

}  // namespace
