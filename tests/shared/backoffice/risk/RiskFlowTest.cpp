/*
 * Runs the risk screen's calls through a staff client against a test broker and checks both what
 * was sent and what it changed. A form or close plan supplies the input, the client sends it, the
 * broker's request log shows the exact traffic, and a new fetch shows the result. The tests alter
 * settings, positions and market state on the broker, so the order of setup steps matters and some
 * steps at the end only undo what was set up.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/risk/MarginCloseRun.h"
#include "shared/backoffice/risk/MarginScreen.h"
#include "shared/backoffice/risk/RiskForms.h"

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::MarginCloseRun;
using backoffice::MarginMenu;
using backoffice::MarginRow;
using backoffice::RiskForms;
using backoffice::RiskLimitsInput;

class RiskFlowTest : public StaffSuite {};

TEST_F(RiskFlowTest, ClearedLimitsAndSlippageRulesSendNullsAndReadBackAsUnset) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const auto before = Await(c.Office->FetchRiskSettingsAsync());
    ASSERT_TRUE(before.Ok());
    // Clearing proves something only if both limits were set beforehand.
    ASSERT_FALSE(before.Value().TotalExposureLimit.isEmpty());
    ASSERT_GT(before.Value().MaxOpenPositionsPerAccount, 0);

    // Takes the fetch above out of the log, so that the count of two below covers the patches
    // alone.
    broker->ClearRequests();
    // Blank input is a valid form that means "clear", not an error.
    for (const backoffice::RiskBody& form : {RiskLimitsInput::Parse(QStringLiteral("   ")), RiskForms::Slippage({}, QStringLiteral(" "))}) {
        ASSERT_TRUE(form.Ok());
        const auto sent = Await(c.Office->PatchRiskAsync(*form.Body));
        ASSERT_TRUE(sent.Ok()) << sent.ErrorBody().toStdString();
    }
    const auto log = broker->Requests();
    ASSERT_EQ(log.size(), 2);
    // The nulls must be written out: a key left out of the patch would not ask for a change.
    EXPECT_EQ(log[0].Body, QStringLiteral(R"({"totalExposureLimit":null,"maxOpenPositionsPerAccount":null})"));
    EXPECT_EQ(log[1].Body, QStringLiteral(R"({"smartDealerAcceptPct":null,"smartDealerRejectPct":null})"));

    const auto after = Await(c.Office->FetchRiskSettingsAsync());
    ASSERT_TRUE(after.Ok());
    // An unset limit reads back as empty text for the lots and as 0 for the position count.
    EXPECT_EQ(after.Value().TotalExposureLimit, QString());
    EXPECT_EQ(after.Value().MaxOpenPositionsPerAccount, 0);
    EXPECT_EQ(after.Value().SmartDealerAcceptPct, QString());
    EXPECT_EQ(after.Value().SmartDealerRejectPct, QString());
    // Everything else stays as it was.
    EXPECT_EQ(after.Value().DefaultMaxSlippagePoints, before.Value().DefaultMaxSlippagePoints);

    // A limit set again through the two-field form reads back as typed.
    const auto limits = RiskForms::Limits(QStringLiteral(" 12.5 "), QStringLiteral("40"));
    ASSERT_TRUE(Await(c.Office->PatchRiskAsync(*limits.Body)).Ok());
    const auto again = Await(c.Office->FetchRiskSettingsAsync());
    // The form trims the spaces around 12.5; the lots stay text, while the position count comes
    // back as a number.
    EXPECT_EQ(again.Value().TotalExposureLimit, QStringLiteral("12.5"));
    EXPECT_EQ(again.Value().MaxOpenPositionsPerAccount, 40);
}

// Closing across accounts goes past a failure, and each account says what closed and what did not, a lost answer
// included.
TEST_F(RiskFlowTest, ACloseAcrossAccountsNamesWhatClosedAndWhatDidNotInEachAccount) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    backoffice::BackOfficeClient& o = *c.Office;
    // The test creates its own accounts, so the number of positions in each is known.
    for (const char* account : {"7501", "7502"})
        ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-%1","balance":10000})").arg(account)), 200);
    // 7501 gets two eurusd positions, 7502 one eurusd and one gbpusd. Shutting the GBPUSD market
    // later therefore blocks one of the two closes in 7502 and none in 7501.
    for (const auto& [account, symbol] : {std::pair{"7501", "eurusd"}, {"7501", "eurusd"}, {"7502", "eurusd"}, {"7502", "gbpusd"}}) {
        JsonBody::Object open{{"accountId", account}, {"symbolId", symbol}, {"side", "BUY"}, {"volume", "0.01"}};
        ASSERT_TRUE(Await(o.OpenPositionForAccountAsync(open)).Ok());
    }
    QList<MarginRow> rows;
    const auto margin = Await(o.FetchMarginAsync());
    ASSERT_TRUE(margin.Ok());
    for (const MarginRow& r : margin.Value())
        if (r.AccountNumber == u"7501" || r.AccountNumber == u"7502")
            rows << r;
    // The fault below has to hit 7501, so its row must be first in the run. The outcomes are also
    // read by position, 0 for 7501 and 1 for 7502.
    std::sort(rows.begin(), rows.end(), [](const MarginRow& a, const MarginRow& b) { return a.AccountNumber < b.AccountNumber; });
    ASSERT_EQ(rows.size(), 2);
    // The market is shut only after the gbpusd position has been opened in it.
    ASSERT_EQ(broker->Control("/dev/market", R"({"symbol":"GBPUSD","open":false})"), 200);
    // The first account's answer is lost after the server closed its positions.
    ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/positions/close-bulk","method":"POST","drop":"after"})"), 200);

    MarginCloseRun run;
    const auto outcomes = Await(run.RunAsync(o, rows));
    // Reopened before the first check on the outcomes, because a failing ASSERT leaves the test
    // and would leave the market shut.
    broker->Control("/dev/market", R"({"symbol":"GBPUSD","open":true})");
    ASSERT_TRUE(outcomes);
    ASSERT_EQ(outcomes->size(), 2);
    // The reply to this close was dropped, yet the outcome is a success with both positions
    // counted. A lost answer must not be reported as a failed close.
    EXPECT_EQ(outcomes->at(0), (MarginCloseRun::Outcome{"7501", true, {}, 2, 0}));
    const MarginCloseRun::Outcome& second = outcomes->at(1);
    // One position left open is enough to make the account's outcome a failure, but the one that
    // did close is still counted.
    EXPECT_FALSE(second.Ok);
    EXPECT_EQ(second.Closed, 1);
    EXPECT_EQ(second.NotClosed, 1);
    EXPECT_TRUE(second.Error.contains(u"MARKET_CLOSED")) << second.Error.toStdString();
    // Closes the gbpusd position left over in 7502, which works now that its market is open again.
    ASSERT_TRUE(Await(o.CloseBulkDetailedAsync("ALL", {}, "7502")).Ok());
}

TEST_F(RiskFlowTest, TheCloseAllPlanSkipsTheHedgeAccountAndASecondPressSendsNothing) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    backoffice::BackOfficeClient& o = *c.Office;
    for (const char* account : {"5001", "5002"}) {
        JsonBody::Object open{{"accountId", account}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.10"}};
        const auto r = Await(o.OpenPositionForAccountAsync(open));
        ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
    }
    // Makes 5002 the hedge account. This has to come before the settings are fetched, since the
    // plan takes the hedge number from them.
    JsonBody::Object coverage{{"coverageAccountNumber", "5002"}};
    ASSERT_TRUE(Await(o.PatchRiskAsync(coverage)).Ok());
    const auto risk = Await(o.FetchRiskSettingsAsync());
    ASSERT_TRUE(risk.Ok());
    const auto margin = Await(o.FetchMarginAsync());
    ASSERT_TRUE(margin.Ok()) << margin.Error().toStdString();

    const MarginMenu::Plan plan = MarginMenu::ClosePlan(margin.Value(), risk.Value().CoverageAccountNumber);
    // A size of one holds only while 5001 is the sole account with open positions besides the
    // hedge account.
    ASSERT_EQ(plan.Close.size(), 1);
    EXPECT_EQ(plan.Close[0].AccountNumber, QStringLiteral("5001"));
    // The skipped list names accounts without positions; the hedge account is left out silently
    // and must not appear there.
    for (const MarginRow& r : plan.Skipped)
        EXPECT_NE(r.AccountNumber, QStringLiteral("5002"));

    broker->ClearRequests();
    MarginCloseRun run;
    ASSERT_TRUE(run.ConfirmEnabled());
    // The run starts with the call itself, not with the Await further down, so the confirm button
    // is already disabled on the next line. The task is kept so that it can be awaited after the
    // second press.
    QCoro::Task<std::optional<QList<MarginCloseRun::Outcome>>> first = run.RunAsync(o, plan.Close);
    EXPECT_FALSE(run.ConfirmEnabled());
    // The second press while the first run is in flight: nothing is sent.
    EXPECT_EQ(Await(run.RunAsync(o, plan.Close)), std::nullopt);
    const auto outcomes = Await(std::move(first));
    // A finished run gives a list, whereas the refused second press gave no value at all.
    ASSERT_TRUE(outcomes);
    // The expected count comes from the fetched row, so the check holds however many positions
    // 5001 had open.
    EXPECT_EQ(*outcomes, (QList<MarginCloseRun::Outcome>{{QStringLiteral("5001"), true, {}, plan.Close[0].PositionCount, 0}}));
    EXPECT_TRUE(run.ConfirmEnabled());
    QList<StaffBroker::Logged> sent;
    for (const auto& r : broker->Requests())
        if (r.Method == u"POST")
            sent << r;
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Target, QStringLiteral("/api/manage/positions/close-bulk"));
    EXPECT_TRUE(sent[0].Body.contains(QStringLiteral(R"("accountId":"5001")")));

    const auto after = Await(o.FetchMarginAsync());
    ASSERT_TRUE(after.Ok());
    for (const MarginRow& r : after.Value()) {
        if (r.AccountNumber == u"5001" || r.AccountNumber == u"5002") {
            // The hedge account keeps the one position opened above.
            EXPECT_EQ(r.PositionCount, r.AccountNumber == u"5002" ? 1 : 0) << r.AccountNumber.toStdString();
        }
    }

    // A row without an account id is never sent: the server would read it as "every account".
    broker->ClearRequests();
    MarginRow blank = plan.Close[0];
    // A single space must count as missing, just like an empty id.
    blank.AccountId = QStringLiteral(" ");
    const auto refused = Await(run.RunAsync(o, {blank}));
    ASSERT_TRUE(refused);
    // The refusal arrives as an ordinary outcome carrying an error, and the empty request log
    // proves that it was decided before sending.
    EXPECT_EQ(refused->at(0).Error, MarginCloseRun::NoAccountId);
    EXPECT_TRUE(broker->Requests().isEmpty());
    // Removes the hedge account setting again.
    JsonBody::Object none{{"coverageAccountNumber", ""}};
    ASSERT_TRUE(Await(o.PatchRiskAsync(none)).Ok());
}

}  // namespace
}  // namespace ondel::test
