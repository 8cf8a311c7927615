// Market orders and whole closes through the client's own path (gateway first, REST fall-back, one idempotency
// key per request) while answers are lost, late, rate-limited or failed. What the trader is told must match
// what the server did, order by order: a filled order or a done close is reported done or "outcome unknown",
// never refused, and no key fills twice.
#include "EndpointSupport.h"
#include "support/TradeFaultCases.h"

#include "shared/api/GatewayExec.h"
#include "shared/trading/ticket/TradeError.h"

#include <QHash>
#include <QMap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace ondel::api;
using ondel::io::JsonElement;
using ondel::test::Await;
using ondel::test::EndpointBroker;
using Ms = GatewayExec::Ms;

namespace {

enum class Told { Done, Unknown, Refused };

using ondel::test::FaultCase;
constexpr const auto& Faults = ondel::test::TradeFaults;
constexpr int FaultCount = ondel::test::TradeFaultCount;
constexpr int FirstActedThenRefused = ondel::test::FirstActedThenRefused;
constexpr int FirstUnreadable = ondel::test::FirstUnreadable;

struct Tally {
    int sent = 0, done = 0, toldDone = 0, toldUnknown = 0, toldRefused = 0, twice = 0, doneButRefused = 0, toldDoneNotDone = 0;
};
void Add(Tally& sum, const Tally& part) {
    sum.sent += part.sent;
    sum.done += part.done;
    sum.toldDone += part.toldDone;
    sum.toldUnknown += part.toldUnknown;
    sum.toldRefused += part.toldRefused;
    sum.twice += part.twice;
    sum.doneButRefused += part.doneButRefused;
    sum.toldDoneNotDone += part.toldDoneNotDone;
}
// Per fault case, for the soak's table.
using CaseTallies = QMap<QString, Tally>;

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
    enum class Kind { Order, Close, Change };
    void Arm(int index, Kind kind) {
        if (index >= FaultCount)
            return;
        const FaultCase& f = Faults[index];
        if (kind == Kind::Change) {
            // A change has no gateway route: it takes the REST route's fault, or the gateway's when there is none.
            Fault(QStringLiteral("/api/trade/positions/"), "PATCH", f.rest ? f.rest : f.gateway);
            return;
        }
        const bool close = kind == Kind::Close;
        Fault(close ? QStringLiteral("/v1/positions/") : QStringLiteral("/v1/orders/market"), nullptr, f.gateway);
        Fault(close ? QStringLiteral("/api/trade/positions/") : QStringLiteral("/api/trade/orders"), "POST", f.rest);
        Fault(QStringLiteral("/api/trade/positions"), "GET", f.read);
    }
    static QString FaultName(int index) { return index < FaultCount ? QString::fromLatin1(Faults[index].name) : QStringLiteral("none"); }

    // What the terminal reads from the answer: its one no-answer rule first, as every trading path does.
    static Told ToldOf(const ApiResult<JsonElement>& r, Kind kind) {
        using Answer = ondel::trading::TradeError::Answer;
        if (r.OutcomeUnknown()) {
            EXPECT_EQ(r.Error(), ApiResult<JsonElement>::OutcomeUnknownText());
            EXPECT_FALSE(r.Error().contains(QStringLiteral("Try again")));
        }
        const Answer answer = kind == Kind::Order ? Answer::Order : kind == Kind::Close ? Answer::Close : Answer::PositionChange;
        if (ondel::trading::TradeError::IsNoAnswer(r, answer))
            return Told::Unknown;
        if (!r.Ok())
            return Told::Refused;
        if (kind != Kind::Order)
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
    Tally RunOrders(const QList<int>& faults, const QString& tag, CaseTallies* cases = nullptr) {
        QHash<QString, Told> told;
        QHash<QString, int> faultOf;
        for (int i = 0; i < faults.size(); ++i) {
            const QString key = QStringLiteral("fault-%1-%2").arg(tag).arg(i);
            Arm(faults[i], Kind::Order);
            faultOf.insert(key, faults[i]);
            told.insert(key, ToldOf(Await(Buy(key)), Kind::Order));
            EXPECT_EQ(broker->Control(QStringLiteral("/dev/reset"), QStringLiteral("{}")), 200);
        }
        DrainGateway();
        const QHash<QString, int> fills = FillsByKey();
        Tally t;
        for (auto it = told.cbegin(); it != told.cend(); ++it) {
            const int n = fills.value(it.key());
            const QString fault = FaultName(faultOf.value(it.key()));
            Count(t, n > 0, it.value(), fault, it.key());
            t.twice += n > 1;
            if (cases) {
                Count((*cases)[fault], n > 0, it.value(), fault, it.key());
                (*cases)[fault].twice += n > 1;
            }
        }
        return t;
    }

    // Stop-loss changes: each position opened without a fault, then changed under one; the server's level tells
    // whether the change was done.
    Tally RunChanges(const QList<int>& faults, const QString& tag, CaseTallies* cases = nullptr) {
        QHash<QString, Told> told;
        QHash<QString, int> faultOf;
        QHash<QString, double> asked;
        for (int i = 0; i < faults.size(); ++i) {
            const auto opened = Await(Buy(QStringLiteral("change-%1-%2").arg(tag).arg(i)));
            EXPECT_TRUE(opened.Ok()) << opened.Error().toStdString();
            const QString id = opened.Value().Get(u"position").Get(u"id").String();
            if (id.isEmpty())
                continue;
            const double sl = 1.05000 - 0.00010 * (i % 50);
            Arm(faults[i], Kind::Change);
            faultOf.insert(id, faults[i]);
            asked.insert(id, sl);
            told.insert(id, ToldOf(Await(trader->ModifyPositionAsync(id, std::nullopt, SlTpChange::Set(sl), SlTpChange::Keep, 5)),
                                   Kind::Change));
            EXPECT_EQ(broker->Control(QStringLiteral("/dev/reset"), QStringLiteral("{}")), 200);
        }
        QHash<QString, std::optional<double>> levels;
        const auto r = Await(trader->FetchPositionsAsync());
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        for (const PositionInfo& p : r.Value())
            levels.insert(p.Id, p.SlPrice);
        Tally t;
        for (auto it = told.cbegin(); it != told.cend(); ++it) {
            const std::optional<double> now = levels.value(it.key());
            const bool done = now && std::abs(*now - asked.value(it.key())) < 1e-9;
            const QString fault = FaultName(faultOf.value(it.key()));
            Count(t, done, it.value(), fault, it.key());
            if (cases)
                Count((*cases)[fault], done, it.value(), fault, it.key());
        }
        // The changed positions go, so the next run's book stays small.
        Await(trader->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
        return t;
    }

    // Whole closes: each position opened without a fault, then closed under one; the server's open positions
    // tell which closes were done.
    Tally RunCloses(const QList<int>& faults, const QString& tag, CaseTallies* cases = nullptr) {
        QHash<QString, Told> told;
        QHash<QString, int> faultOf;
        for (int i = 0; i < faults.size(); ++i) {
            const auto opened = Await(Buy(QStringLiteral("close-%1-%2").arg(tag).arg(i)));
            EXPECT_TRUE(opened.Ok()) << opened.Error().toStdString();
            const QString id = opened.Value().Get(u"position").Get(u"id").String();
            if (id.isEmpty())
                continue;
            Arm(faults[i], Kind::Close);
            faultOf.insert(id, faults[i]);
            told.insert(id, ToldOf(Await(trader->ClosePositionAsync(id, QStringLiteral("0"), std::nullopt, std::nullopt)),
                                   Kind::Close));
            EXPECT_EQ(broker->Control(QStringLiteral("/dev/reset"), QStringLiteral("{}")), 200);
        }
        DrainGateway();
        const QSet<QString> open = OpenPositions();
        Tally t;
        for (auto it = told.cbegin(); it != told.cend(); ++it) {
            const QString fault = FaultName(faultOf.value(it.key()));
            Count(t, !open.contains(it.key()), it.value(), fault, it.key());
            if (cases)
                Count((*cases)[fault], !open.contains(it.key()), it.value(), fault, it.key());
        }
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

    static void PrintTable(const char* what, const CaseTallies& cases) {
        std::printf("\n%s by fault case: sent | done on the server | told done / unknown / refused | "
                    "filled twice | told done, not done | told refused, done\n",
                    what);
        for (auto it = cases.cbegin(); it != cases.cend(); ++it) {
            const Tally& t = it.value();
            std::printf("  %-52s %5d | %5d | %5d %5d %5d | %d | %d | %d\n", it.key().toUtf8().constData(), t.sent, t.done,
                        t.toldDone, t.toldUnknown, t.toldRefused, t.twice, t.toldDoneNotDone, t.doneButRefused);
        }
    }

    // Closes and changes run in batches, so that the book the server answers with stays small.
    void RunSoak(int orders, int closes, quint32 seed, int changes = 0) {
        CaseTallies orderCases, closeCases, changeCases;
        const QList<int> orderFaults = Mix(orders, seed);
        Tally o, c, m;
        for (int from = 0; from < orderFaults.size(); from += 1000) {
            const Tally part = RunOrders(orderFaults.mid(from, 1000), QStringLiteral("%1-%2").arg(seed).arg(from), &orderCases);
            Add(o, part);
            Await(trader->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
        }
        Print("orders", o);
        const QList<int> closeFaults = Mix(closes, seed + 1), changeFaults = Mix(changes, seed + 2);
        for (int from = 0; from < closeFaults.size(); from += 200) {
            const Tally part = RunCloses(closeFaults.mid(from, 200), QStringLiteral("%1-%2").arg(seed).arg(from), &closeCases);
            Add(c, part);
        }
        Print("closes", c);
        for (int from = 0; from < changeFaults.size(); from += 200) {
            const Tally part = RunChanges(changeFaults.mid(from, 200), QStringLiteral("%1-%2").arg(seed).arg(from), &changeCases);
            Add(m, part);
        }
        if (changes > 0)
            Print("changes", m);
        PrintTable("orders", orderCases);
        PrintTable("closes", closeCases);
        if (changes > 0)
            PrintTable("changes", changeCases);
        for (const Tally& t : {o, c}) {
            EXPECT_EQ(t.twice, 0);
            EXPECT_EQ(t.doneButRefused, 0);
            EXPECT_EQ(t.toldDoneNotDone, 0);
            // Both 500s leave an order unfilled; most are done, and some outcomes are left to a look-up.
            EXPECT_GT(t.done, t.sent / 2);
            EXPECT_GT(t.toldUnknown, 0);
        }
        EXPECT_GE(o.toldUnknown, int(orderFaults.count(9)));
        EXPECT_EQ(m.doneButRefused, 0);
        EXPECT_EQ(m.toldDoneNotDone, 0);
    }

    std::unique_ptr<ApiClient> trader;
};

// Each pair of a gateway that acted (answer lost or late) and a REST refusal that did not handle the key,
// for an order and for a whole close: done on the server, and told so or "outcome unknown".
TEST_F(OrderFaults, AnActedGatewayThenARestRefusalIsNeverARefusal) {
    for (int close = 0; close < 2; ++close) {
        for (int i = FirstActedThenRefused; i < FirstUnreadable; ++i) {
            SCOPED_TRACE(std::string(close ? "close, " : "order, ") + Faults[i].name);
            const QString tag = QStringLiteral("pair%1").arg(i);
            const Tally t = close ? RunCloses({i}, tag) : RunOrders({i}, tag);
            EXPECT_EQ(t.sent, 1);
            EXPECT_EQ(t.done, 1);
            EXPECT_EQ(t.toldRefused, 0);
        }
    }
}

// Each 2xx that says nothing (empty, cut short, a proxy's page, the wrong kinds) and each bare 502 or 504 page,
// before and after the request was carried out, alone and after another fault, for an order, a whole close and a
// stop-loss change: never filled twice, never told done when not done, never told refused when done.
TEST_F(OrderFaults, AnAnswerThatSaysNothingIsNeverTakenForAnOutcome) {
    for (int i = FirstUnreadable; i < FaultCount; ++i) {
        SCOPED_TRACE(Faults[i].name);
        const QString tag = QStringLiteral("unread%1").arg(i);
        for (const Tally& t : {RunOrders({i}, tag), RunCloses({i}, tag), RunChanges({i}, tag)}) {
            EXPECT_EQ(t.sent, 1);
            EXPECT_EQ(t.twice, 0);
        }
    }
}

TEST_F(OrderFaults, AFilledOrderOrDoneCloseIsNeverReportedRefused) {
    RunSoak(300, 100, 26);
}

// The long soak, not in the default run: ONDEL_SOAK=1 runs 10,000 orders, 1,000 closes and 1,000 stop-loss
// changes (ONDEL_SOAK_ORDERS, ONDEL_SOAK_CLOSES set the counts) over every fault case of the table and none, and
// prints a table per case. Goal: 0 filled twice, 0 told done that did not happen, 0 told refused that did.
TEST_F(OrderFaults, SoakOfTenThousandOrdersAndTwoThousandClosesAndChanges) {
    if (qEnvironmentVariableIntValue("ONDEL_SOAK") <= 0)
        GTEST_SKIP() << "set ONDEL_SOAK=1 to run";
    const auto count = [](const char* name, int fallback) {
        const int n = qEnvironmentVariableIntValue(name);
        return n > 0 ? n : fallback;
    };
    const int closes = count("ONDEL_SOAK_CLOSES", 1000);
    RunSoak(count("ONDEL_SOAK_ORDERS", 10000), closes, 2026, closes);
}

}  // namespace
