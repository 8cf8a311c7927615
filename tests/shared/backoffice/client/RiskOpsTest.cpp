/*
 * Runs the risk settings, risk marks and risk radar calls against the broker, checking both the
 * request that goes out and the answer read back. The first test is a table whose rows build on
 * each other, so a value patched in one row is read in the next. The second follows how reading
 * the risk settings fills the hedge accounts that ClientPage keeps outside any client object, and
 * the third repeats the radar read as a scoped manager.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/accounts/ClientPage.h"

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BackOfficeClient;
using backoffice::ClientPage;

class RiskOpsTest : public StaffSuite {};

TEST_F(RiskOpsTest, EveryRiskOperationSendsItsRequestAndReadsItsAnswer) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    // Each row gives the method, path and body expected on the wire, then the call that produces
    // them and checks its answer. Rows have to stay in this order, since later ones read what
    // earlier ones wrote. The lambdas capture by reference, so c and o must live until RunOpsTable
    // returns. An ASSERT inside a lambda leaves that row only.
    const std::vector<OpsRow> rows = {
        {"GET", "/api/manage/risk", "", [&] {
             const auto r = Await(o.FetchRiskSettingsAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             // Starting values of the broker; the PATCH in the next row changes the slippage from
             // 3 to 2.5.
             EXPECT_EQ(r.Value().DefaultMaxSlippagePips, QStringLiteral("3"));
             EXPECT_EQ(r.Value().MaxLeverage, 1000);
         }},
        {"PATCH", "/api/manage/risk", R"({"closeOnly":true,"defaultMaxSlippagePips":"2.5","totalExposureLimit":null})", [&] {
             JsonBody::Object body{{"closeOnly", true}, {"defaultMaxSlippagePips", "2.5"}, {"totalExposureLimit", nullptr}};
             EXPECT_TRUE(Await(o.PatchRiskAsync(body)).Ok());
         }},
        {"GET", "/api/manage/risk", "", [&] {
             const auto r = Await(o.FetchRiskSettingsAsync());
             EXPECT_TRUE(r.Value().CloseOnly);
             EXPECT_EQ(r.Value().DefaultMaxSlippagePips, QStringLiteral("2.5"));
             // The null that was sent reads back as an empty text. QString treats null and empty
             // as equal, so either form passes.
             EXPECT_EQ(r.Value().TotalExposureLimit, QString());
         }},
        // Only the record's keys, with values of their kind.
        {"PATCH", "/api/manage/risk", R"({"maxOpenPositionsPerAccount":"5"})", [&] {
             JsonBody::Object body{{"maxOpenPositionsPerAccount", "5"}};
             const auto r = Await(o.PatchRiskAsync(body));
             EXPECT_EQ(r.Status(), 400);
             EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("maxOpenPositionsPerAccount")));
         }},
        {"PATCH", "/api/manage/risk", R"({"haltEverything":true})", [&] {
             JsonBody::Object body{{"haltEverything", true}};
             EXPECT_EQ(Await(o.PatchRiskAsync(body)).Status(), 400);
         }},
        {"PUT", "/api/manage/risk-radar/marks/5001", R"({"flagged":true,"note":"scalps the open"})", [&] {
             JsonBody::Object body{{"flagged", true}, {"note", "scalps the open"}};
             EXPECT_TRUE(Await(o.PutRiskMarkAsync(QStringLiteral("5001"), body)).Ok());
         }},
        {"GET", "/api/manage/risk-radar", "", [&] {
             const auto r = Await(o.FetchRiskRadarAsync());
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             ASSERT_GE(r.Value().Rows.size(), 2);
             // The account marked in the row before is expected at the top, with its flag and
             // note.
             EXPECT_EQ(r.Value().Rows[0].AccountNumber, QStringLiteral("5001"));
             EXPECT_TRUE(r.Value().Rows[0].IsFlagged());
             EXPECT_EQ(r.Value().Rows[0].Note, QStringLiteral("scalps the open"));
             ASSERT_EQ(r.Value().Clusters.size(), 1);
             // The one cluster spans every account on the admin's radar, which is what the scoped
             // manager must not see in the last test.
             EXPECT_EQ(r.Value().Clusters[0].Accounts.size(), r.Value().Rows.size());
         }},
        {"PUT", "/api/manage/risk-radar/marks/odd%2Fid%201", R"({"whitelisted":true})", [&] {
             // The id must travel as one path segment, so its slash becomes %2F and its blank %20.
             // Unescaped, the slash would split the id in two and address another path.
             JsonBody::Object body{{"whitelisted", true}};
             EXPECT_EQ(Await(o.PutRiskMarkAsync(QStringLiteral("odd/id 1"), body)).Status(), 404);
         }},
    };
    RunOpsTable(*broker, rows, {});
    // Changes of the settings and marks are in the audit with the staff member.
    const auto audit = Await(broker->Staff(QStringLiteral("admin")).Office->FetchAuditAsync({}));
    ASSERT_TRUE(audit.Ok());
    // The audit is read by admin, so finding admin2 here shows that the entry names who made the
    // change and not who is reading.
    EXPECT_EQ(audit.Value().front().ActorEmail, StaffBroker::Email(QStringLiteral("admin2")));
}

TEST_F(RiskOpsTest, TheRiskSettingsReadTeachesTheCoverageAccount) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // The known hedge accounts are static state of ClientPage and outlive a single test. They are
    // dropped here and again at the end, so no test depends on what another one taught.
    ClientPage::ForgetHedgeAccounts();
    JsonBody::Object none{{"coverageAccountNumber", ""}};
    ASSERT_TRUE(Await(c.Office->PatchRiskAsync(none)).Ok());
    ASSERT_TRUE(Await(c.Office->FetchRiskSettingsAsync()).Ok());
    // The settings just read hold an empty coverage number. It must not be learned, or an account
    // without a number would count as a hedge account.
    EXPECT_FALSE(ClientPage::IsHedgeAccount(QString()));
    EXPECT_FALSE(ClientPage::IsHedgeAccount(QStringLiteral("5002")));

    JsonBody::Object coverage{{"coverageAccountNumber", "5002"}};
    ASSERT_TRUE(Await(c.Office->PatchRiskAsync(coverage)).Ok());
    // A refused read teaches nothing and carries no body.
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/manage/risk","method":"GET","status":503,"error":"BUSY"})")),
              200);
    const auto refused = Await(c.Office->FetchRiskSettingsAsync());
    EXPECT_EQ(refused.Status(), 503);
    EXPECT_EQ(refused.ErrorBody(), QString());
    // Neither the successful PATCH nor the failed read made 5002 known; that takes a successful
    // read.
    EXPECT_FALSE(ClientPage::IsHedgeAccount(QStringLiteral("5002")));
    // No reset is needed in between: the fault spent itself on the read before.
    const auto read = Await(c.Office->FetchRiskSettingsAsync());
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.Value().CoverageAccountNumber, QStringLiteral("5002"));
    EXPECT_TRUE(ClientPage::IsHedgeAccount(QStringLiteral("5002")));
    ClientPage::ForgetHedgeAccounts();
    ASSERT_TRUE(Await(c.Office->PatchRiskAsync(none)).Ok());
}

TEST_F(RiskOpsTest, AScopedManagerSeesOnlyItsAccountsOnTheRadar) {
    auto manager = broker->Staff(QStringLiteral("manager"));
    const auto r = Await(manager.Office->FetchRiskRadarAsync());
    ASSERT_TRUE(r.Ok());
    ASSERT_EQ(r.Value().Rows.size(), 1);
    EXPECT_EQ(r.Value().Rows[0].AccountNumber, QStringLiteral("5001"));
    // A cluster lists accounts, so showing the one the admin sees would reveal numbers outside the
    // manager's scope.
    EXPECT_TRUE(r.Value().Clusters.isEmpty());
}

}  // namespace
}  // namespace ondel::test
