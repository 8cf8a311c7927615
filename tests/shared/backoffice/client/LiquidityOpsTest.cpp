/*
 * Runs the liquidity side of the back-office client against the broker: providers, their
 * connections and symbols, routing rules, mirror rules, status, feed health and the engine-live
 * switch. One long table does nearly all of it, and its order matters, since rows store ids in a
 * shared map for later rows and the provider can be deleted only after its connection. Broker
 * controls switch a provider and a feed down inside the table and up again after it. The log and
 * the audit list are checked once the rows have run, and a short second test covers a failed
 * mirror list.
 */
#include "BackOfficeSupport.h"

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BackOfficeClient;

class LiquidityOpsTest : public StaffSuite {};

TEST_F(LiquidityOpsTest, EveryLiquidityOperationSendsItsRequestAndReadsItsAnswer) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    // Filled while the rows run: each create stores an id under a short key, which later rows use
    // in their paths as {lp}, {conn} and so on.
    QHash<QString, QString> v;
    // For rows where only success matters. It uses EXPECT, so a failure is reported with the
    // server's answer and the row goes on.
    const auto ok = [](const api::ApiResult<io::JsonElement>& r) { EXPECT_TRUE(r.Ok()) << r.ErrorBody().toStdString(); };
    // Builds the action of a create row. The parameters are captured by copy because they are gone
    // once this returns, while v and o are captured by reference and outlive the table. v["lp"] is
    // read when the row runs. For example, rule("r5", ...) stores the new id under v["r5"].
    const auto rule = [&](const char* name, std::optional<QString> group, std::optional<QString> weight) {
        return [&, name, group, weight] {
            const auto r = Await(o.CreateRoutingRuleAsync(v["lp"], QStringLiteral("eurusd"), 1, QString(), group, weight, true));
            ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
            v[name] = r.Value().Get(u"id").String();
        };
    };
    // Same pattern as the routing helper: name is copied into the inner lambda, and the new id
    // ends up under it.
    const auto mirror = [&](const char* name) {
        return [&, name] {
            JsonBody::Object body{{"sourceType", "ACCOUNT"}, {"sourceId", "5001"}, {"targetAccountId", "5002"}, {"direction", "SAME"},
                                  {"multiplier", "1.0"}, {"fillPriceMode", "SOURCE"}, {"enabled", true}};
            const auto r = Await(o.CreateMirrorRuleAsync(body));
            ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
            v[name] = r.Value().Get(u"id").String();
        };
    };
    // Has to match the object built in the mirror helper key for key. Both create rows share it,
    // so the two rules differ only by id.
    const QString mirrorBody = QStringLiteral(
        R"({"sourceType":"ACCOUNT","sourceId":"5001","targetAccountId":"5002","direction":"SAME","multiplier":"1.0","fillPriceMode":"SOURCE","enabled":true})");
    const std::vector<OpsRow> rows = {
        {"GET", "/api/manage/liquidity-providers", "", [&] {
             const auto r = Await(o.FetchLiquidityProvidersAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             // value(0) gives a default provider when the list is empty, so the check fails
             // instead of reading out of range.
             EXPECT_EQ(r.Value().value(0).Name, QStringLiteral("Prime One"));
         }},
        {"POST", "/api/manage/liquidity-providers",
         R"({"name":"Deep Two","protocol":"FIX","contactName":"Ann","contactEmail":"ann@deep.localhost","contactPhone":"+1 555","notes":""})", [&] {
             const auto r = Await(o.CreateLiquidityProviderAsync(QStringLiteral("Deep Two"), QStringLiteral("FIX"), QStringLiteral("Ann"),
                                                                 QStringLiteral("ann@deep.localhost"), QStringLiteral("+1 555"), QString()));
             // Asks for 201 exactly, not just success, and stops the row before an id is read from
             // a refused answer.
             ASSERT_EQ(r.Status(), 201) << r.ErrorBody().toStdString();
             v["lp"] = r.Value().Get(u"id").String();
         }},
        // The provider patch: notes only, status only, both, neither (notes null).
        {"PATCH", "/api/manage/liquidity-providers/{lp}", R"({"notes":"night desk"})",
         [&] { ok(Await(o.PatchLiquidityProviderAsync(v["lp"], std::nullopt, QStringLiteral("night desk")))); }},
        {"PATCH", "/api/manage/liquidity-providers/{lp}", R"({"status":"PAUSED"})",
         [&] { ok(Await(o.PatchLiquidityProviderAsync(v["lp"], QStringLiteral("PAUSED"), std::nullopt))); }},
        {"PATCH", "/api/manage/liquidity-providers/{lp}", R"({"status":"ACTIVE","notes":""})",
         [&] { ok(Await(o.PatchLiquidityProviderAsync(v["lp"], QStringLiteral("ACTIVE"), QString()))); }},
        {"PATCH", "/api/manage/liquidity-providers/{lp}", R"({"notes":null})",
         [&] { ok(Await(o.PatchLiquidityProviderAsync(v["lp"], std::nullopt, std::nullopt))); }},
        {"PATCH", "/api/manage/liquidity-providers/{lp}", R"({"name":"Deep 2"})",
         [&] { ok(Await(o.RenameLiquidityProviderAsync(v["lp"], QStringLiteral("Deep 2")))); }},
        // A connection's log-on password is redacted in the log and never answered.
        {"POST", "/api/manage/lp-connections",
         R"({"liquidityProviderId":"{lp}","role":"TRADE","enabled":true,"host":"fix.deep.localhost","port":9443,"senderCompId":"ONDEL","targetCompId":"DEEP","password":"[redacted]"})",
         [&] {
             // The real password goes into the body, while the expected text above holds the
             // redacted form. Both passwords used in this test share a prefix, so one search finds
             // either of them.
             JsonBody::Object body{{"liquidityProviderId", v["lp"]}, {"role", "TRADE"}, {"enabled", true}, {"host", "fix.deep.localhost"},
                                   {"port", 9443}, {"senderCompId", "ONDEL"}, {"targetCompId", "DEEP"}, {"password", "fix-secret-9"}};
             const auto r = Await(o.CreateLpConnectionAsync(body));
             ASSERT_EQ(r.Status(), 201) << r.ErrorBody().toStdString();
             v["conn"] = r.Value().Get(u"id").String();
         }},
        {"PATCH", "/api/manage/lp-connections/{conn}", R"({"password":"[redacted]","heartbeatSecs":15})", [&] {
             JsonBody::Object body{{"password", "fix-secret-10"}, {"heartbeatSecs", 15}};
             ok(Await(o.PatchLpConnectionAsync(v["conn"], body)));
         }},
        {"POST", "/api/manage/lp-connections/{conn}/symbols",
         R"({"symbolId":"eurusd","venueId":"EUR/USD","contractSize":"100000","minUnits":"1000","stepUnits":"1000"})", [&] {
             const auto r = Await(o.AddLpConnectionSymbolAsync(v["conn"], QStringLiteral("eurusd"), QStringLiteral("EUR/USD"),
                                                               QStringLiteral("100000"), QStringLiteral("1000"), QStringLiteral("1000")));
             ASSERT_EQ(r.Status(), 201) << r.ErrorBody().toStdString();
             v["sym"] = r.Value().Get(u"id").String();
             // The symbol's id contains a slash, which would split the path if it were put in as
             // it is.
             EXPECT_TRUE(v["sym"].contains(u'/'));
             // The table's paths need the escaped form, so it gets a key of its own. Client calls
             // are given the raw id from v["sym"] and escape it themselves; passing symPath to
             // them would escape it twice.
             v["symPath"] = api::ApiClient::Escape(v["sym"]);
         }},
        {"PATCH", "/api/manage/lp-connections/{conn}/symbols/{symPath}", R"({"minUnits":"2000"})", [&] {
             JsonBody::Object body{{"minUnits", "2000"}};
             ok(Await(o.PatchLpConnectionSymbolAsync(v["conn"], v["sym"], body)));
         }},
        {"GET", "/api/manage/lp-connections", "", [&] {
             const auto r = Await(o.FetchLpConnectionsAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             // Found by id, because the list may hold connections other than the one made here.
             const auto conn = std::find_if(r.Value().cbegin(), r.Value().cend(), [&](const auto& x) { return x.Id == v["conn"]; });
             ASSERT_NE(conn, r.Value().cend());
             // 15 comes from the connection patch, and the provider name below is the one set by
             // the rename, so the list shows the current name and not the one at creation.
             EXPECT_EQ(conn->HeartbeatSecs, 15);
             EXPECT_EQ(conn->LiquidityProviderName, QStringLiteral("Deep 2"));
             ASSERT_EQ(conn->Symbols.size(), 1);
             EXPECT_EQ(conn->Symbols[0].MinUnits, QStringLiteral("2000"));
         }},
        {"GET", "/api/manage/lp-connections", "", [&] {
             // Reads the raw JSON instead of the typed list, since a typed reader could drop a
             // password key without anyone noticing. Both the value and the key itself must be
             // absent.
             const auto raw = Await(c.Api->GetJsonAsync(BackOfficeClient::LpConnPath));
             ASSERT_TRUE(raw.Ok());
             EXPECT_FALSE(QString::fromUtf8(raw.Value().ToJson()).contains(QStringLiteral("fix-secret")));
             EXPECT_FALSE(QString::fromUtf8(raw.Value().ToJson()).contains(QStringLiteral("password")));
         }},
        {"DELETE", "/api/manage/lp-connections/{conn}/symbols/{symPath}", "", [&] { ok(Await(o.DeleteLpConnectionSymbolAsync(v["conn"], v["sym"]))); }},
        {"GET", "/api/manage/lp-connections/symbol-defaults?symbolId=eurusd", "", [&] {
             const auto r = Await(o.FetchLpSymbolDefaultsAsync(QStringLiteral("eurusd")));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().ContractSize, QStringLiteral("100000"));
             // Still 1000: the 2000 patched earlier belonged to the connection's own symbol and
             // does not change the defaults.
             EXPECT_EQ(r.Value().MinUnits, QStringLiteral("1000"));
         }},
        // Routing rules: five keys, seven keys, and an empty group id that is still sent.
        {"POST", "/api/manage/lp-routing", R"({"liquidityProviderId":"{lp}","symbolId":"eurusd","priority":1,"notes":"","enabled":true})",
         rule("r5", std::nullopt, std::nullopt)},
        {"POST", "/api/manage/lp-routing",
         R"({"liquidityProviderId":"{lp}","symbolId":"eurusd","priority":1,"notes":"","enabled":true,"groupId":"grp-pro","weight":"0.5"})",
         rule("r7", QStringLiteral("grp-pro"), QStringLiteral("0.5"))},
        {"POST", "/api/manage/lp-routing", R"({"liquidityProviderId":"{lp}","symbolId":"eurusd","priority":1,"notes":"","enabled":true,"groupId":""})",
         rule("r6", QString(), std::nullopt)},
        {"PATCH", "/api/manage/lp-routing/{r5}", R"({"priority":2})", [&] {
             JsonBody::Object body{{"priority", 2}};
             ok(Await(o.PatchRoutingRuleAsync(v["r5"], body)));
         }},
        {"GET", "/api/manage/lp-routing", "", [&] {
             const auto r = Await(o.FetchLpRoutingAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             // Exactly the three rules made above, so the broker must start without routing rules.
             // They come back in creation order: the first is r5, even though its priority is now
             // 2 and the others have 1, and the second is r7 with its group and weight.
             ASSERT_EQ(r.Value().size(), 3);
             EXPECT_EQ(r.Value()[0].Priority, 2);
             EXPECT_EQ(r.Value()[1].GroupName, QStringLiteral("Pro"));
             EXPECT_EQ(r.Value()[1].Weight, QStringLiteral("0.5"));
         }},
        {"DELETE", "/api/manage/lp-routing/{r5}", "", [&] { ok(Await(o.DeleteRoutingRuleAsync(v["r5"]))); }},
        {"DELETE", "/api/manage/lp-routing/{r6}", "", [&] { ok(Await(o.DeleteRoutingRuleAsync(v["r6"]))); }},
        {"DELETE", "/api/manage/lp-routing/{r7}", "", [&] { ok(Await(o.DeleteRoutingRuleAsync(v["r7"]))); }},
        // Mirror rules and the time one was killed, found by its exact id.
        {"POST", "/api/manage/mirror-rules", mirrorBody, mirror("ma")},
        {"POST", "/api/manage/mirror-rules", mirrorBody, mirror("mb")},
        {"PATCH", "/api/manage/mirror-rules/{mb}", R"({"status":"KILLED"})", [&] {
             JsonBody::Object body{{"status", "KILLED"}};
             ok(Await(o.PatchMirrorRuleAsync(v["mb"], body)));
         }},
        {"GET", "/api/manage/mirror-rules", "", [&] {
             const auto r = Await(o.FetchMirrorRulesAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             // Two rules in creation order: ma at index 0, never killed, and mb at index 1, killed
             // in the row before.
             ASSERT_EQ(r.Value().size(), 2);
             EXPECT_TRUE(r.Value()[0].KilledAt.isEmpty());
             // Kept for the three lookups that follow. Looking up mb must give exactly this time,
             // ma gives an empty string, and mb in upper case also gives an empty string because
             // ids are compared with their case.
             v["killedAt"] = r.Value()[1].KilledAt;
             EXPECT_FALSE(v["killedAt"].isEmpty());
         }},
        {"GET", "/api/manage/mirror-rules", "", [&] { EXPECT_EQ(Await(o.FetchMirrorKilledAtAsync(v["mb"])), v["killedAt"]); }},
        {"GET", "/api/manage/mirror-rules", "", [&] { EXPECT_EQ(Await(o.FetchMirrorKilledAtAsync(v["ma"])), QString()); }},
        {"GET", "/api/manage/mirror-rules", "", [&] { EXPECT_EQ(Await(o.FetchMirrorKilledAtAsync(v["mb"].toUpper())), QString()); }},
        {"DELETE", "/api/manage/mirror-rules/{ma}", "", [&] { ok(Await(o.DeleteMirrorRuleAsync(v["ma"]))); }},
        // The bridge and the feed report from the dev market; a /dev/ control marks a provider or a feed down.
        {"GET", "/api/manage/liquidity/status", "", [&] {
             const auto r = Await(o.FetchLiquidityStatusAsync());
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().Badge, QStringLiteral("CONNECTED"));
             // The lanes are read through an optional, so its presence is asserted first.
             ASSERT_TRUE(r.Value().Console.has_value());
             EXPECT_EQ(r.Value().Console->Lanes.size(), 2);
             EXPECT_TRUE(r.Value().Since.has_value());
         }},
        {"GET", "/api/manage/liquidity/status", "", [&] {
             // Switched inside the row, so the row before still sees CONNECTED. With one provider
             // down the badge becomes DEGRADED, and the first lane shows the disconnection.
             ASSERT_EQ(broker->Control(QStringLiteral("/dev/liquidity-down"), QStringLiteral(R"({"provider":"lp-prime","down":true})")), 200);
             const auto r = Await(o.FetchLiquidityStatusAsync());
             EXPECT_EQ(r.Value().Badge, QStringLiteral("DEGRADED"));
             EXPECT_EQ(r.Value().Console->Lanes[0].State, QStringLiteral("disconnected"));
         }},
        {"GET", "/api/manage/feed-health", "", [&] {
             ASSERT_EQ(broker->Control(QStringLiteral("/dev/liquidity-down"), QStringLiteral(R"({"feed":"EURUSD","down":true})")), 200);
             const auto r = Await(o.FetchFeedHealthAsync());
             ASSERT_TRUE(r.Ok());
             // A single feed being down leaves the core and the gateway up; only the symbol's own
             // entry goes off quotes.
             EXPECT_TRUE(r.Value().CoreUp() && r.Value().GatewayUp());
             ASSERT_FALSE(r.Value().PerSymbol.isEmpty());
             EXPECT_EQ(r.Value().PerSymbol[0].Symbol, QStringLiteral("EURUSD"));
             EXPECT_TRUE(r.Value().PerSymbol[0].OffQuotes());
         }},
        {"GET", "/api/manage/accounts/5001/engine-live", "", [&] {
             // Reads the starting value first, so that the true read two rows later can only come
             // from the switch in between.
             EXPECT_EQ(Await(o.FetchEngineLiveAsync(QStringLiteral("5001"))).Value().Get(u"enabled").Bool(), false);
         }},
        {"PATCH", "/api/manage/accounts/5001/engine-live", R"({"enabled":true,"reason":"pilot"})", [&] {
             // The reason given here turns up again in the audit label checked after the table.
             ok(Await(o.SetEngineLiveAsync(QStringLiteral("5001"), true, QStringLiteral("pilot"))));
         }},
        {"GET", "/api/manage/accounts/5001/engine-live", "", [&] {
             EXPECT_EQ(Await(o.FetchEngineLiveAsync(QStringLiteral("5001"))).Value().Get(u"enabled").Bool(), true);
         }},
        {"DELETE", "/api/manage/liquidity-providers/{lp}", "", [&] {
             EXPECT_EQ(Await(o.DeleteLiquidityProviderAsync(v["lp"])).Status(), 409);   // its connection is still there
         }},
        {"DELETE", "/api/manage/lp-connections/{conn}", "", [&] { ok(Await(o.DeleteLpConnectionAsync(v["conn"]))); }},
        {"DELETE", "/api/manage/liquidity-providers/{lp}", "", [&] { ok(Await(o.DeleteLiquidityProviderAsync(v["lp"]))); }},
    };
    RunOpsTable(*broker, rows, v);
    // The down marks are held by the broker and do not end with the table, so both the provider
    // and the feed are put back up here.
    broker->Control(QStringLiteral("/dev/liquidity-down"), QStringLiteral(R"({"provider":"lp-prime","down":false})"));
    broker->Control(QStringLiteral("/dev/liquidity-down"), QStringLiteral(R"({"feed":"EURUSD","down":false})"));

    // Searched after the whole table, so the log already covers both requests that carried a
    // password.
    EXPECT_FALSE(broker->Process().Log().contains(QStringLiteral("fix-secret")));
    // The audit list is read by another staff member, so the actor checked below has to come from
    // the entry and not from whoever is asking. The temporary client lives until the end of this
    // expression, by which time Await has its result.
    const auto audit = Await(broker->Staff(QStringLiteral("admin")).Office->FetchAuditAsync({}));
    ASSERT_TRUE(audit.Ok());
    // Other writes are audited too, so one matching entry is enough. The label joins the action
    // and the reason, and both the label and the actor must match in the same entry.
    EXPECT_TRUE(std::any_of(audit.Value().cbegin(), audit.Value().cend(), [](const auto& a) {
        return a.ActionLabel == u"Engine live on · pilot" && a.ActorEmail == StaffBroker::Email(QStringLiteral("admin2"));
    }));
}

TEST_F(LiquidityOpsTest, AFailedMirrorListReadsAsNeverKilled) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // Asserted because the lookup below would also give an empty string for an unknown or running
    // rule, so without the fault the test would prove nothing about failure.
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/manage/mirror-rules","status":500})")), 200);
    // The lookup returns a plain string with no status, so a caller cannot tell a failed read from
    // a rule that was never killed.
    EXPECT_EQ(Await(c.Office->FetchMirrorKilledAtAsync(QStringLiteral("mr-1"))), QString());
}

}  // namespace
}  // namespace ondel::test
