#include "BackOfficeSupport.h"

#include "shared/api/AdminEventStreamClient.h"
#include "shared/backoffice/hedging/BridgeStatusSource.h"
#include "shared/backoffice/hedging/HedgeBookText.h"

#include <QTest>

namespace ondel::test {
namespace {

using api::JsonBody;
using namespace backoffice;

class HedgingFlowTest : public StaffSuite {
protected:
    // The staff stream's TLS goes through Qt, which trusts the dev broker's authority only when told.
    static void SetUpTestSuite() {
        StaffSuite::SetUpTestSuite();
        TrustDevAuthorityInQt();
    }

    QList<StaffBroker::Logged> Sent(const char* method, const QString& prefix) {
        QList<StaffBroker::Logged> out;
        for (const auto& r : broker->Requests())
            if (r.Method == QLatin1String(method) && r.Target.startsWith(prefix))
                out.append(r);
        return out;
    }

    // Coverage on 5002 with one hedge leg per symbol over client buys on 5001.
    void HedgedBook(BackOfficeClient& o, const QStringList& symbols) {
        ASSERT_TRUE(Await(o.SetCoverageAccountAsync(QStringLiteral("5002"))).Ok());
        for (const QString& s : symbols) {
            JsonBody::Object open{{"accountId", "5001"}, {"symbolId", s.toLower()}, {"side", "BUY"}, {"volume", "0.10"}};
            const auto r = Await(o.OpenPositionForAccountAsync(open));
            ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
        }
        const auto h = Await(o.HedgeSymbolsAsync(symbols));
        ASSERT_TRUE(h.Ok()) << h.ErrorBody().toStdString();
        ASSERT_EQ(h.Value().LegsCreated, symbols.size());
    }
};

TEST_F(HedgingFlowTest, TheBookAnswersEveryRangeKeyItOffers) {
    auto c = broker->Staff(QStringLiteral("support"));
    for (const QString& key : HedgeBookText::Ranges()) {
        const auto r = Await(c.Office->FetchCoverageBookAsync(key));
        ASSERT_TRUE(r.Ok()) << key.toStdString() << " " << r.ErrorBody().toStdString();
        ASSERT_TRUE(r.Value().Dealer.has_value()) << key.toStdString();
        EXPECT_EQ(r.Value().Dealer->RangeKey, key);
        EXPECT_EQ(HedgeBookText::ClosedWord(r.Value().Dealer->ByCurrency, key),
                  key == u"1D" ? QStringLiteral("Closed today: 0 client trades") : QStringLiteral("Closed in ") + key + QStringLiteral(": 0 client trades"));
    }
}

TEST_F(HedgingFlowTest, SwitchingTheCoverageAccountIsRefusedWithOpenLegsAndForANonAdmin) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    HedgedBook(*admin.Office, {"EURUSD"});
    const auto state = Await(admin.Office->FetchCoverageAccountAsync());
    ASSERT_TRUE(state.Ok());
    EXPECT_EQ(state.Value().SwitchBlockedReason(QStringLiteral("5001")),
              QStringLiteral("The current coverage account 5002 still has 1 open hedge leg. Close them first, or they would be orphaned."));

    const auto held = Await(admin.Office->SetCoverageAccountAsync(QStringLiteral("5001")));
    EXPECT_EQ(held.Status(), 409);
    EXPECT_EQ(CoverageAccountState::ExplainError(held),
              QStringLiteral("The current coverage account still has open hedge legs: close them first."));

    auto manager = broker->Staff(QStringLiteral("manager"));
    const auto refused = Await(manager.Office->SetCoverageAccountAsync(QStringLiteral("5001")));
    EXPECT_EQ(refused.Status(), 403);
    EXPECT_TRUE(refused.ErrorBody().contains(QStringLiteral("permissionLabel")));
    EXPECT_EQ(CoverageAccountState::ExplainError(refused),
              QStringLiteral("Only an admin can set the hedge account."));
    EXPECT_EQ(Await(admin.Office->FetchCoverageAccountAsync()).Value().CoverageAccountNumber, QStringLiteral("5002"));
    // A refusal that carries the server's own sentence shows it.
    const auto missing = Await(admin.Office->SetCoverageAccountAsync(QStringLiteral("9999")));
    EXPECT_EQ(missing.Status(), 404);
    EXPECT_FALSE(CoverageAccountState::ExplainError(missing).isEmpty());
}

TEST_F(HedgingFlowTest, HedgeAndCloseLinesReportWhatFailed) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    HedgedBook(*c.Office, {"EURUSD", "GBPUSD"});

    // A symbol the stand-in has no provider (no prices) for fails next to one that hedges.
    JsonBody::Object open{{"accountId", "5001"}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.10"}};
    ASSERT_TRUE(Await(c.Office->OpenPositionForAccountAsync(open)).Ok());
    const auto hedged = Await(c.Office->HedgeSymbolsAsync(QStringList{"EURUSD", "XYZABC"}));
    ASSERT_TRUE(hedged.Ok()) << hedged.ErrorBody().toStdString();
    const auto hedgeLine = HedgeBookText::HedgeLine(hedged.Value());
    EXPECT_FALSE(hedgeLine.Ok);
    EXPECT_TRUE(hedgeLine.Line.startsWith(QStringLiteral("Hedge: 1 done \u00B7 1 failed\n1 \u00D7 XYZABC "))) << hedgeLine.Line.toStdString();

    ASSERT_EQ(broker->Control(QStringLiteral("/dev/market"), QStringLiteral(R"({"symbol":"GBPUSD","open":false})")), 200);
    const auto closed = Await(c.Office->CloseLegsAsync(std::nullopt));
    ASSERT_TRUE(closed.Ok()) << closed.ErrorBody().toStdString();
    const auto closeLine = HedgeBookText::CloseLine(closed.Value());
    EXPECT_FALSE(closeLine.Ok);
    const int legs = int(closed.Value().Legs.size());
    EXPECT_TRUE(closeLine.Line.startsWith(QStringLiteral("Close all hedges: %1 closed \u00B7 1 failed\n1 \u00D7 GBPUSD #").arg(legs - 1)))
        << closeLine.Line.toStdString();
    EXPECT_TRUE(closeLine.Line.endsWith(QStringLiteral(": MARKET_CLOSED")));
    for (const auto& leg : closed.Value().Legs) {
        if (leg.Closed) {
            EXPECT_FALSE(leg.ClosePrice.value_or(QString()).isEmpty());
        }
    }
}

TEST_F(HedgingFlowTest, ABridgeStatusEventReadsTheStatusAgain) {
    auto c = broker->Staff(QStringLiteral("support"));
    BridgeStatusSource source(*c.Office);
    api::AdminEventStreamClient stream;
    QObject context;
    int reread = 0;
    QObject::connect(&stream, &api::AdminEventStreamClient::EventReceived, &context,
                     [&](const api::AdminEvent& e) { reread += source.OnStaffEvent(e) ? 1 : 0; });
    const auto cookie = c.Api->AdminSessionCookie();
    ASSERT_TRUE(cookie.has_value());
    stream.Start(broker->Host(), api::StreamCookie{cookie->Name, cookie->Value});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.State() == api::StreamState::Connected; }, 5000)) << stream.LastError().toStdString();

    ASSERT_EQ(Await(source.OpenAsync()).size(), 1);
    ASSERT_TRUE(source.Status().has_value());
    const qsizetype reads = Sent("GET", QStringLiteral("/api/manage/liquidity/status")).size();

    ASSERT_EQ(broker->Control(QStringLiteral("/dev/liquidity-down"), QStringLiteral(R"({"provider":"lp-prime","down":true})")), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sent("GET", QStringLiteral("/api/manage/liquidity/status")).size() == reads + 1; }, 5000));
    EXPECT_EQ(reread, 1);
    // Any other staff event leaves the badge alone.
    broker->Control(QStringLiteral("/dev/staff-event"), QStringLiteral(R"({"event":{"type":"ConfigChanged","scope":"groups"}})"));
    QTest::qWait(300);
    EXPECT_EQ(Sent("GET", QStringLiteral("/api/manage/liquidity/status")).size(), reads + 1);
    stream.Stop();
    broker->Control(QStringLiteral("/dev/liquidity-down"), QStringLiteral(R"({"provider":"lp-prime","down":false})"));
}

TEST_F(HedgingFlowTest, EditsSendOnlyWhatChanged) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;

    // Routing rule: an unchanged copy sends nothing; an edit sends its changed keys alone.
    const auto created = Await(o.CreateRoutingRuleAsync(QStringLiteral("lp-prime"), QStringLiteral("eurusd"), 1, QString(), std::nullopt,
                                                        QStringLiteral("2"), true));
    ASSERT_TRUE(created.Ok()) << created.ErrorBody().toStdString();
    const QString ruleId = created.Value().Get(u"id").String();
    const auto rules = Await(o.FetchLpRoutingAsync());
    ASSERT_TRUE(rules.Ok());
    const auto rule = std::find_if(rules.Value().cbegin(), rules.Value().cend(), [&](const LpRoutingRule& r) { return r.Id == ruleId; });
    ASSERT_NE(rule, rules.Value().cend());
    broker->ClearRequests();
    LpRules::Draft d = LpRules::Draft::Of(*rule);
    d.Weight = QStringLiteral("2.0");
    const auto unchanged = Await(o.SaveRoutingRuleAsync(*rule, d));
    EXPECT_TRUE(unchanged.Ok());
    EXPECT_TRUE(broker->Requests().isEmpty());
    d.Weight = QStringLiteral("1 500");
    d.Notes = QStringLiteral("night desk");
    ASSERT_TRUE(Await(o.SaveRoutingRuleAsync(*rule, d)).Ok());
    ASSERT_EQ(Sent("PATCH", QStringLiteral("/api/manage/lp-routing/")).size(), 1);
    EXPECT_EQ(Sent("PATCH", QStringLiteral("/api/manage/lp-routing/"))[0].Body, QStringLiteral(R"({"weight":"1500","notes":"night desk"})"));

    // Connection: the use is never sent on an update.
    LpConn::Draft n = LpConn::Draft::New(QStringLiteral("lp-prime"));
    n.Host = QStringLiteral("fix.prime.localhost");
    n.Port = QStringLiteral("443");
    n.SenderCompId = QStringLiteral("ONDEL");
    n.TargetCompId = QStringLiteral("PRIME");
    ASSERT_EQ(LpConn::Problem(n, false), std::nullopt);
    const auto conn = Await(o.CreateLpConnectionAsync(LpConn::Body(n)));
    ASSERT_EQ(conn.Status(), 201) << conn.ErrorBody().toStdString();
    const auto conns = Await(o.FetchLpConnectionsAsync());
    ASSERT_TRUE(conns.Ok());
    const auto stored = std::find_if(conns.Value().cbegin(), conns.Value().cend(),
                                     [&](const LpConnection& x) { return x.Id == conn.Value().Get(u"id").String(); });
    ASSERT_NE(stored, conns.Value().cend());
    broker->ClearRequests();
    LpConn::Draft e = LpConn::Draft::Of(*stored);
    e.Role = QStringLiteral("QUOTE");
    EXPECT_EQ(Await(o.UpdateLpConnectionAsync(*stored, e)).Status(), 0);
    EXPECT_TRUE(broker->Requests().isEmpty());
    e.Port = QStringLiteral("8443");
    const auto patched = Await(o.UpdateLpConnectionAsync(*stored, e));
    ASSERT_TRUE(patched.Ok()) << patched.ErrorBody().toStdString();
    ASSERT_EQ(broker->Requests().size(), 1);
    EXPECT_EQ(broker->Requests()[0].Body, QStringLiteral(R"({"port":8443})"));
}

TEST_F(HedgingFlowTest, BulkEnableLeavesTheStoppedRuleOut) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    QStringList ids;
    for (bool enabled : {true, true, false}) {
        JsonBody::Object body{{"sourceType", "ACCOUNT"}, {"sourceId", "5001"}, {"targetAccountId", "5002"}, {"direction", "REVERSE"},
                              {"multiplier", "1"},        {"fillPriceMode", "SOURCE"}, {"enabled", enabled}};
        const auto r = Await(o.CreateMirrorRuleAsync(body));
        ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
        ids << r.Value().Get(u"id").String();
    }
    JsonBody::Object stop{{"status", "KILLED"}, {"enabled", false}};
    ASSERT_TRUE(Await(o.PatchMirrorRuleAsync(ids[0], stop)).Ok());
    const auto rules = Await(o.FetchMirrorRulesAsync());
    ASSERT_TRUE(rules.Ok());
    QList<MirrorRule> ours;
    for (const MirrorRule& r : rules.Value())
        if (ids.contains(r.Id))
            ours << r;
    ASSERT_EQ(ours.size(), 3);

    broker->ClearRequests();
    const auto answers = Await(o.SetMirrorRulesEnabledAsync(ours, true));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].first, ids[2]);
    EXPECT_TRUE(answers[0].second.Ok()) << answers[0].second.ErrorBody().toStdString();
    ASSERT_EQ(broker->Requests().size(), 1);
    EXPECT_TRUE(broker->Requests()[0].Target.endsWith(ids[2]));
    EXPECT_EQ(broker->Requests()[0].Body, QStringLiteral(R"({"enabled":true})"));
    const auto plan = CopyRuleMenu::Plan(ours, true);
    EXPECT_EQ(CopyRuleImpact::Many(plan.Change, plan.Already, plan.Stopped, true).back().Value,
              QStringLiteral("1 stopped by limit (re-enable one at a time)"));
}

}  // namespace
}  // namespace ondel::test
