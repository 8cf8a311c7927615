/*
 * Plays bulk suspend, leverage apply and hedge set learning against a live dev broker, and checks
 * both what the client code reports and what the server holds afterwards. Each test takes a staff
 * session from the broker that the suite shares. The first two prepare their accounts through the
 * broker's dev controls, start the operation through a RunGate and spin the event loop until its
 * callback has stored the result. They then read the accounts back, so that a good summary line
 * alone can't pass.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/accounts/AccountStatus.h"
#include "shared/backoffice/accounts/BulkRun.h"
#include "shared/backoffice/accounts/ClientList.h"
#include "shared/backoffice/accounts/ClientPage.h"
#include "shared/backoffice/accounts/GroupMovePreview.h"
#include "shared/backoffice/accounts/LeverageApply.h"

#include <QTest>

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BackOfficeClient;
using backoffice::BulkRun;
using backoffice::ManageAccount;
using backoffice::RunGate;

class AccountsFlowTest : public StaffSuite {};

// Gives the bulk run the pair that it expects for a row: whether it went through, and the error
// text. The id is taken by value because the coroutine goes on after its caller's expression has
// ended; office is held by reference and must outlive the run.
QCoro::Task<std::pair<bool, QString>> SuspendOne(BackOfficeClient& office, QString accountId) {
    const auto r = co_await office.SetAccountStatusAsync(accountId, backoffice::AccountStatus::Suspended);
    co_return std::pair{r.Ok(), r.Error()};
}

// Reads the account list anew on each call, so the rows show the status and leverage of that
// moment. They come back in the order of numbers, whatever order the server lists them in.
QList<ManageAccount> Picked(BackOfficeClient& office, const QStringList& numbers) {
    const auto all = Await(office.FetchManageAccountsAsync());
    EXPECT_TRUE(all.Ok()) << all.Error().toStdString();
    QList<ManageAccount> out;
    for (const QString& n : numbers)
        for (const ManageAccount& a : all.Value())
            if (a.AccountNumber == n)
                out.append(a);
    // An unknown number gives a shorter list and a failed check, but the test goes on: ASSERT
    // can't be used in a function that returns a value.
    EXPECT_EQ(out.size(), numbers.size());
    return out;
}

// Six accounts cover three outcomes: 7506 is suspended beforehand and so skipped, 7503 is refused
// by a fault, and the other four must still go through, two of them before the refused one in the
// list and two after it.
TEST_F(AccountsFlowTest, BulkSuspendGoesOnPastARefusedAccountAndNamesIt) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    const QStringList numbers{"7501", "7502", "7503", "7504", "7505", "7506"};
    for (const QString& n : numbers)
        ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-bulk","balance":100})").arg(n)), 200);
    ASSERT_TRUE(Await(o.SetAccountStatusAsync(QStringLiteral("7506"), QStringLiteral("SUSPENDED"))).Ok());
    // The fault covers one path and only PATCH, so the other accounts can still be changed.
    ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/accounts/7503","method":"PATCH","status":503,"error":"MAINTENANCE"})"), 200);
    // Emptied after the set-up, so that the PATCH count below starts with the run itself.
    broker->ClearRequests();

    // The list has to be read after 7506 was suspended: that status is what moves it from apply to
    // skip, leaving 5 and 1.
    const auto [apply, skip] = BulkRun::StatusPlan(Picked(o, numbers), true);
    ASSERT_EQ(apply.size(), 5);
    ASSERT_EQ(skip.size(), 1);
    RunGate gate;
    std::optional<QList<BulkRun::Outcome>> outcomes;
    // Used for both presses, so it keeps its own copy of the rows.
    auto start = [&o, rows = apply] {
        return BulkRun::RunAsync(rows, [&o](const ManageAccount& a) { return SuspendOne(o, a.Id); },
                                 [](const ManageAccount& a) { return a.AccountNumber; });
    };
    ASSERT_TRUE(gate.Start(start, [&outcomes](QList<BulkRun::Outcome> out) { outcomes = std::move(out); }));
    // No event loop runs between the two calls, so the first run is still in flight here. The gate
    // must answer false and drop the second callback.
    EXPECT_FALSE(gate.Start(start, [](QList<BulkRun::Outcome>) { ADD_FAILURE() << "a second run reported"; }));
    // The replies arrive through the event loop, which qWaitFor keeps turning; a plain sleep would
    // never see the outcome.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.has_value(); }, 20000));
    EXPECT_FALSE(gate.Busy());

    // The outcomes hold only the five accounts that were tried, so the skipped count is handed in
    // separately: 4 done + 1 failed + 1 skipped = 6.
    const QString line = BulkRun::Line(QStringLiteral("Suspend"), *outcomes, int(skip.size()));
    EXPECT_TRUE(line.startsWith(QStringLiteral("Suspend: 4 done \u00B7 1 failed \u00B7 1 skipped\n1 \u00D7 "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("(7503)\n1 \u00D7 not applicable, left alone"))) << line.toStdString();
    int patches = 0;
    // The refused PATCH for 7503 is counted too, hence 5 and not 4.
    for (const auto& r : broker->Requests())
        patches += r.Method == u"PATCH";
    EXPECT_EQ(patches, 5);   // the second press sent nothing
    for (const ManageAccount& a : Picked(o, numbers))
        EXPECT_EQ(a.Status, a.AccountNumber == u"7503" ? QStringLiteral("ACTIVE") : QStringLiteral("SUSPENDED")) << a.AccountNumber.toStdString();
}

TEST_F(AccountsFlowTest, LeverageApplyLeavesOutStopOutAndChangedAccountsAndAMoveBelowStopOutIsRefused) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    // 7511 holds a position, 7512 is changed by someone else after the preview, 7513 takes the group's leverage.
    for (const char* n : {"7511", "7512", "7513"})
        ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-lev","balance":10000})").arg(QLatin1String(n))),
                  200);
    JsonBody::Object body{{"name", "Lev Flow"}, {"leverage", 2}, {"stopOutLevel", 50}};
    const auto created = Await(o.CreateGroupAsync(body));
    ASSERT_TRUE(created.Ok()) << created.ErrorBody().toStdString();
    const QString group = created.Value().Get(u"id").String();
    // Opened before any change of group, so that 7511 has margin in use when the leverage drops.
    JsonBody::Object open{{"accountId", "7511"}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "1.00"}};
    ASSERT_TRUE(Await(o.OpenPositionForAccountAsync(open)).Ok());

    // The move of the account with a position would put it below stop-out: refused with the server's reason.
    const auto refused = Await(o.FetchGroupChangePreviewAsync(QStringLiteral("7511"), group));
    // A refusal is not a failed call: the preview answers Ok, with no rows and the reason in its
    // value.
    ASSERT_TRUE(refused.Ok()) << refused.Error().toStdString();
    EXPECT_TRUE(backoffice::GroupMovePreview::Rows(refused.Value(), 100).isEmpty());
    EXPECT_TRUE(backoffice::GroupMovePreview::Refusal(refused.Value()).contains(QStringLiteral("below the group's stop-out level")))
        << backoffice::GroupMovePreview::Refusal(refused.Value()).toStdString();
    const auto allowed = Await(o.FetchGroupChangePreviewAsync(QStringLiteral("7513"), group));
    ASSERT_TRUE(allowed.Ok());
    EXPECT_TRUE(backoffice::GroupMovePreview::Refusal(allowed.Value()).isEmpty());
    // Must stop the test when empty, since the next line reads element 0.
    ASSERT_FALSE(backoffice::GroupMovePreview::Rows(allowed.Value(), 100).isEmpty());
    EXPECT_EQ(backoffice::GroupMovePreview::Rows(allowed.Value(), 100)[0], (backoffice::ImpactRow{"Leverage", "1:100 \u2192 1:2", "am"}));

    // Accounts keep their own leverage when the group's changes after they joined it, until it is applied.
    JsonBody::Object wide{{"leverage", 100}}, tight{{"leverage", 2}};
    // The group was created with 1:2, at which the preview refused 7511. Widening it to 1:100 lets
    // all three accounts join; tightening it afterwards leaves them at 1:100 in a 1:2 group, which
    // gives the apply something to do.
    ASSERT_TRUE(Await(o.PatchGroupAsync(group, wide)).Ok());
    for (const char* n : {"7511", "7512", "7513"}) {
        JsonBody::Object into{{"groupId", group}};
        ASSERT_TRUE(Await(o.PatchAccountAsync(QString::fromLatin1(n), into)).Ok());
    }
    ASSERT_TRUE(Await(o.PatchGroupAsync(group, tight)).Ok());
    const auto preview = Await(o.FetchLeverageApplyPreviewAsync(group));
    ASSERT_TRUE(preview.Ok());
    ASSERT_EQ(preview.Value().Rows.size(), 3);
    // With false, accounts that would fall under stop-out don't count: three rows less 7511 leaves
    // 2.
    EXPECT_EQ(preview.Value().WillChange(false), 2);
    const QString detail = preview.Value().Detail(10);
    EXPECT_TRUE(detail.contains(QStringLiteral(":\n\n7511  1:100 \u2192 1:2  \u00B7  "))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("UNDER STOP-OUT\n7512  1:100 \u2192 1:2  \u00B7  no margin used \u2192 no margin used\n7513")))
        << detail.toStdString();
    EXPECT_TRUE(detail.endsWith(QStringLiteral("1 account would fall under stop-out (their positions could be closed at once). They are LEFT OUT "
                                               "unless you tick the box below.")));

    // Has to happen between preview and apply: 7512 now stands at 1:50 and no longer at the 1:100
    // that the preview showed.
    JsonBody::Object meanwhile{{"leverage", 50}};
    ASSERT_TRUE(Await(o.PatchAccountAsync(QStringLiteral("7512"), meanwhile)).Ok());
    RunGate gate;
    std::optional<BackOfficeClient::Result<backoffice::LeverageApplyResult>> applied;
    // Passes on the group leverage that the preview was made with; false keeps the stop-out
    // accounts left out.
    auto start = [&o, group, expected = preview.Value().GroupLeverage] { return o.ApplyGroupLeverageAsync(group, expected, false); };
    ASSERT_TRUE(gate.Start(start, [&applied](auto r) { applied = std::move(r); }));
    EXPECT_FALSE(gate.Start(start, [](auto) { ADD_FAILURE() << "a second apply was sent"; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied.has_value(); }, 20000));
    ASSERT_TRUE(applied->Ok()) << applied->ErrorBody().toStdString();
    // The preview promised 2 changes, but 7512 has dropped out since, so only 7513 is applied. The
    // three parts of the message add up to the three accounts.
    EXPECT_EQ(applied->Value().Message(QStringLiteral("Lev Flow")),
              QStringLiteral("Lev Flow \u00B7 1:2 applied to 1 account \u00B7 1 left out (would fall under stop-out): 7511 \u00B7 "
                             "1 changed by someone else meanwhile, not touched: 7512"));
    for (const ManageAccount& a : Picked(o, {"7511", "7512", "7513"}))
        EXPECT_EQ(a.Leverage, a.AccountNumber == u"7513" ? 2 : a.AccountNumber == u"7512" ? 50 : 100) << a.AccountNumber.toStdString();
    // The broker serves the whole suite, so the position opened above is closed here.
    EXPECT_TRUE(Await(o.CloseBulkAsync(QStringLiteral("ALL"), {}, QStringLiteral("7511"))).Ok());
}

// The hedge set is reached through static calls and so outlives a single client. Reading the
// broker's account list must drop what was learnt for another server and add the broker's own
// system accounts.
TEST_F(AccountsFlowTest, AccountListTeachesTheHedgeSetOfItsServerOnly) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // The server is named first, so that the account learnt next belongs to it and not to the
    // broker.
    backoffice::ClientPage::UseServer(QStringLiteral("elsewhere.localhost"));
    backoffice::ClientPage::LearnHedgeAccount(QStringLiteral("elsewhere-9"));
    const auto accounts = Await(c.Office->FetchManageAccountsAsync());
    ASSERT_TRUE(accounts.Ok());
    EXPECT_FALSE(backoffice::ClientPage::IsHedgeAccount(QStringLiteral("elsewhere-9")));
    for (const ManageAccount& a : accounts.Value()) {
        if (backoffice::ClientList::IsSystem(a)) {
            EXPECT_TRUE(backoffice::ClientPage::IsHedgeAccount(a.AccountNumber)) << a.AccountNumber.toStdString();
        }
    }
}

}  // namespace
}  // namespace ondel::test
