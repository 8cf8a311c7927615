/*
 * Plays staff onboarding decisions through the real client against the test broker: document
 * checks, live account applications, verification resends and password resets. Tests seed records
 * through the broker's /dev routes, act as a signed-in staff member, then compare the returned
 * outcome with what the broker lists or has logged. ClearRequests must come right before the step
 * being measured, because the request counts cover everything logged since. A SendOnce shared by
 * two presses is what keeps a decision from going out twice. Switches set through Control outlive
 * the call, so tests that turn one off turn it on again.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/onboarding/KycDecisions.h"
#include "shared/backoffice/onboarding/KycImpact.h"
#include "shared/backoffice/onboarding/KycMenu.h"
#include "shared/backoffice/onboarding/LarDecisions.h"
#include "shared/backoffice/onboarding/PasswordResetOutcome.h"
#include "shared/backoffice/onboarding/Registrations.h"
#include "shared/backoffice/onboarding/ResendVerificationGate.h"
#include "shared/backoffice/onboarding/ResendVerificationSupport.h"
#include "shared/client/BrandStore.h"

#include <QDirIterator>
#include <QFile>

namespace ondel::test {
namespace {

using backoffice::BackOfficeClient;
using backoffice::DecisionRun;
using backoffice::KycDecisions;
using backoffice::KycImpact;
using backoffice::KycItem;
using backoffice::KycMenu;
using backoffice::KycRequest;
using backoffice::LarApprovalRun;
using backoffice::LarDecisions;
using backoffice::LiveAccountRequest;
using backoffice::PasswordResetOutcome;
using backoffice::PortalRegistration;
using backoffice::RegistrationsMenu;
using backoffice::ResendVerificationSupport;
using backoffice::ResendVerificationText;
using backoffice::SendOnce;

class OnboardingFlowTest : public StaffSuite {
protected:
    static QString Make(const char* path, const QString& json) { return broker->Made(QLatin1String(path), json); }
    static QString Client(const QString& email) {
        return Make("/dev/registration", QStringLiteral(R"({"email":"%1","fullName":"Flow Client"})").arg(email));
    }
    // Fetches the list anew on each call, so the item carries the status the broker holds at that
    // moment. An id that is not listed records a failure but does not stop the test; the caller
    // goes on with a default KycItem.
    static KycItem CheckOf(BackOfficeClient& office, const QString& id) {
        const auto list = Await(office.FetchKycRequestsAsync());
        for (const KycRequest& r : list.Value())
            if (r.Id == id)
                return KycItem::Of(r);
        ADD_FAILURE() << "no check " << id.toStdString();
        return {};
    }
};

TEST_F(OnboardingFlowTest, ApprovalAndABulkRejectThatSkipsDecidedChecks) {
    auto c = broker->Staff(QStringLiteral("kyc"));
    const QString a = Make("/dev/kyc-submission", R"({"account":"5001","documentType":"passport"})");
    const QString b = Make("/dev/kyc-submission", R"({"account":"5002","documentType":"passport","addressProof":true})");
    const QString d = Make("/dev/kyc-submission", R"({"account":"5001","documentType":"national_id"})");

    // This item is a snapshot and keeps its old status after the approval, which is why the later
    // checks call CheckOf again.
    const KycItem first = CheckOf(*c.Office, a);
    ASSERT_TRUE(KycMenu::Build(first, false, [](const QString&) { return true; }).Item("approve")->Enabled);
    ASSERT_TRUE(Await(c.Office->KycActionAsync(first.Id, "APPROVE", "")).Ok());
    EXPECT_EQ(CheckOf(*c.Office, a).Status, "APPROVED");
    EXPECT_EQ(KycMenu::Build(CheckOf(*c.Office, a), false, {}).Item("approve")->Reason, "already decided");

    // The plan works on the statuses inside the items: a was approved above, b and d are still
    // open, so two are pending and one is skipped.
    const auto [pending, skipped] = KycMenu::RejectPlan({CheckOf(*c.Office, a), CheckOf(*c.Office, b), CheckOf(*c.Office, d)});
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(KycImpact::RejectMany(pending, skipped).last().Value, "1 already decided");
    // The three CheckOf calls above each sent a GET. Without clearing here they would be counted
    // among the two rejections expected below.
    broker->ClearRequests();
    for (const KycItem& k : pending)
        EXPECT_TRUE(Await(c.Office->KycActionAsync(k.Id, "REJECT", "blurred")).Ok());
    EXPECT_EQ(broker->Requests().size(), 2);   // the decided check was never sent
    EXPECT_EQ(CheckOf(*c.Office, a).Status, "APPROVED");
    EXPECT_EQ(CheckOf(*c.Office, b).Status, "REJECTED");
    EXPECT_EQ(CheckOf(*c.Office, d).Status, "REJECTED");
}

// Covers both ways a decision could go out twice: a second press while the first is still under
// way, and an answer lost after the broker has acted.
TEST_F(OnboardingFlowTest, AKycDecisionIsSentOnceAndALostAnswerIsReadBackNotSentAgain) {
    auto c = broker->Staff(QStringLiteral("kyc"));
    const QString a = Make("/dev/kyc-submission", R"({"account":"5001","documentType":"passport"})");
    const QString b = Make("/dev/kyc-submission", R"({"account":"5002","documentType":"passport"})");
    const KycItem first = CheckOf(*c.Office, a);
    SendOnce once;
    broker->ClearRequests();
    // A QCoro::Task starts running when it is called and returns at its first suspension. The
    // guard is therefore already taken on the next line, before anything awaits this task.
    QCoro::Task<DecisionRun> pressed = KycDecisions::DecideAsync(*c.Office, once, first, "APPROVE", "");
    EXPECT_TRUE(once.Busy(a));
    // The second press shares the guard and the check id, so it ends as Busy at once. The count of
    // one PATCH below shows that it sent nothing.
    EXPECT_EQ(Await(KycDecisions::DecideAsync(*c.Office, once, first, "APPROVE", "")).Outcome, DecisionRun::Kind::Busy);
    EXPECT_EQ(Await(std::move(pressed)), (DecisionRun{DecisionRun::Kind::Done, "APPROVED", ""}));
    int patches = 0;
    for (const auto& r : broker->Requests())
        patches += r.Method == u"PATCH";
    EXPECT_EQ(patches, 1);

    // With "drop":"after" the broker carries out the PATCH and then loses the answer, so the
    // caller cannot tell from the exchange whether the decision was stored.
    ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/kyc-requests/%1","method":"PATCH","drop":"after"})").arg(b)), 200);
    // Read before the log is cleared, so that the only GET in the sequence below is the one
    // DecideAsync makes itself.
    const KycItem check = CheckOf(*c.Office, b);
    broker->ClearRequests();
    EXPECT_EQ(Await(KycDecisions::DecideAsync(*c.Office, once, check, "REJECT", "blurred")),
              (DecisionRun{DecisionRun::Kind::Done, "REJECTED", ""}));
    QStringList sent;
    for (const auto& r : broker->Requests())
        sent << r.Method;
    // The exact order matters: one PATCH, then a GET that finds the check REJECTED. A retry would
    // show up as a second PATCH.
    EXPECT_EQ(sent, QStringList({"PATCH", "GET"}));
    EXPECT_FALSE(once.Busy(b));
}

TEST_F(OnboardingFlowTest, AnApprovalCreatesOneAccountWhateverIsPressedAgain) {
    auto c = broker->Staff(QStringLiteral("kyc"));
    const QString client = Client(QStringLiteral("lar-flow@portal.localhost"));
    const QString lar = Make("/dev/application", QStringLiteral(R"({"clientId":"%1"})").arg(client));
    SendOnce once;

    broker->ClearRequests();
    // Group, leverage and account type are not chosen here. The task is held without awaiting it,
    // so that the second press meets an approval still in flight.
    QCoro::Task<LarApprovalRun> pressed = LarDecisions::ApproveAsync(*c.Office, once, lar, "", std::nullopt, "");
    EXPECT_TRUE(once.Busy(lar));
    const LarApprovalRun again = Await(LarDecisions::ApproveAsync(*c.Office, once, lar, "", std::nullopt, ""));
    EXPECT_EQ(again.Outcome, LarApprovalRun::Kind::Busy);
    const LarApprovalRun run = Await(std::move(pressed));
    ASSERT_EQ(run.Outcome, LarApprovalRun::Kind::Created) << run.Error.toStdString();
    EXPECT_FALSE(run.Account.isEmpty());
    EXPECT_FALSE(once.Busy(lar));
    // One request for two presses: the Busy one sent nothing, and an answer that did arrive needs
    // no read of the list afterwards.
    EXPECT_EQ(broker->Requests().size(), 1);

    // The guard was released when the first run ended, so this press is not stopped as Busy. It is
    // refused because the application has been decided.
    const LarApprovalRun late = Await(LarDecisions::ApproveAsync(*c.Office, once, lar, "", std::nullopt, ""));
    EXPECT_EQ(late.Outcome, LarApprovalRun::Kind::Refused);   // already decided: nothing more is created
    int created = 0;
    const auto applications = Await(c.Office->FetchLiveAccountRequestsAsync());
    for (const LiveAccountRequest& a : applications.Value())
        if (a.Id == lar) {
            // The late press must not have replaced the account: the number listed is still the
            // one the first run returned.
            EXPECT_EQ(a.CreatedAccountNumber, run.Account);
            ++created;
        }
    EXPECT_EQ(created, 1);
}

TEST_F(OnboardingFlowTest, ALostApprovalAnswerIsSettledByReadingTheListAgain) {
    auto c = broker->Staff(QStringLiteral("kyc"));
    const QString client = Client(QStringLiteral("lar-lost@portal.localhost"));
    const QString lar = Make("/dev/application", QStringLiteral(R"({"clientId":"%1"})").arg(client));
    ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/live-account-requests/%1","method":"PATCH","drop":"after"})").arg(lar)), 200);
    broker->ClearRequests();
    SendOnce once;
    // The PATCH answer that would carry the account number is dropped, so the number in the
    // outcome has to come from the GET that follows.
    const LarApprovalRun run = Await(LarDecisions::ApproveAsync(*c.Office, once, lar, "", std::nullopt, ""));
    EXPECT_EQ(run.Outcome, LarApprovalRun::Kind::Created);
    EXPECT_FALSE(run.Account.isEmpty());
    QStringList sent;
    for (const auto& r : broker->Requests())
        sent << r.Method;
    EXPECT_EQ(sent, QStringList({"PATCH", "GET"}));
}

TEST_F(OnboardingFlowTest, ResendIsSentThenRateLimitedAndAMissingRouteTurnsEveryResendItemOff) {
    auto c = broker->Staff(QStringLiteral("kyc"));
    // The record of a missing route is static and shared by the whole process, so a test that ran
    // earlier could otherwise leave the resend items off.
    ResendVerificationSupport::Reset();
    const QString id = Client(QStringLiteral("flow-resend@portal.localhost"));
    const auto sent = Await(c.Office->ResendClientVerificationAsync(id));
    ASSERT_TRUE(sent.Sent);
    EXPECT_EQ(ResendVerificationText::Sent(sent.To), "Verification e-mail sent to flow-resend@portal.localhost");
    EXPECT_TRUE(Await(c.Office->ResendClientVerificationAsync(id)).Sent);
    EXPECT_TRUE(Await(c.Office->ResendClientVerificationAsync(id)).Sent);
    // The fourth resend for the same client: three are accepted and this one is refused. Being
    // refused for the rate must not mark the route as missing, which is checked below.
    const auto limited = Await(c.Office->ResendClientVerificationAsync(id));
    EXPECT_FALSE(limited.Sent);
    EXPECT_EQ(limited.Code, "RATE_LIMITED");
    EXPECT_EQ(ResendVerificationText::Refusal(limited), "Too many resends for this client, try again in an hour");
    EXPECT_FALSE(ResendVerificationSupport::Missing());

    PortalRegistration row;
    const auto registrations = Await(c.Office->FetchRegistrationsAsync());
    for (const PortalRegistration& r : registrations.Value())
        if (r.Id == id)
            row = r;
    // Without a match the row would stay default-built and the menu checks would say nothing about
    // this client.
    ASSERT_EQ(row.Id, id);
    EXPECT_TRUE(RegistrationsMenu::Build(row, false).Items[0].Enabled);

    ASSERT_EQ(broker->Control("/dev/resend-verification", R"({"enabled":false})"), 200);
    const auto missing = Await(c.Office->ResendClientVerificationAsync(id));
    EXPECT_TRUE(missing.RouteMissing());
    EXPECT_EQ(ResendVerificationText::Refusal(missing), "Server update needed");
    EXPECT_TRUE(ResendVerificationSupport::Missing());
    // The row is the same one that was enabled above, so only the shared record of the missing
    // route can have turned the item off.
    EXPECT_EQ(RegistrationsMenu::Build(row, false).Items[0].Reason, "server update needed");
    // Built by hand as an open check of a client whose e-mail is unverified, to show that the
    // check menu follows the same shared record as the registrations menu.
    KycItem portal;
    portal.ClientId = id;
    portal.ClientEmailVerified = false;
    portal.Status = QStringLiteral("PENDING");
    EXPECT_EQ(KycMenu::Build(portal, false, {}).Item("resendVerify")->Reason, "server update needed");
    ASSERT_EQ(broker->Control("/dev/resend-verification", R"({"enabled":true})"), 200);
    // Signing in again (perhaps to another server) judges the route afresh.
    auto fresh = broker->NewClient();
    // Reset is not called here, because the login itself has to clear the record.
    ASSERT_TRUE(Await(fresh.Office->ManageLoginAsync(StaffBroker::Email("admin2"), StaffBroker::StaffPassword, false)).Ok());
    EXPECT_FALSE(ResendVerificationSupport::Missing());
    EXPECT_TRUE(RegistrationsMenu::Build(row, false).Items[0].Enabled);
}

TEST_F(OnboardingFlowTest, AResetPasswordIsShownInTheOutcomeOnlyAndWrittenNowhere) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const auto mailed = Await(c.Office->ResetVurizePasswordAsync("5002"));
    ASSERT_TRUE(mailed.Ok()) << mailed.ErrorBody().toStdString();
    EXPECT_TRUE(PasswordResetOutcome::From(mailed.Value()).Emailed);

    // With mail switched off the new password cannot be sent, so the answer hands it back to the
    // staff member instead.
    ASSERT_EQ(broker->Control("/dev/mail", R"({"enabled":false})"), 200);
    const auto returned = Await(c.Office->ResetVurizePasswordAsync("5002"));
    // Mail is restored before the answer is examined, since a failing ASSERT leaves the test at
    // once and the broker is shared with other tests.
    ASSERT_EQ(broker->Control("/dev/mail", R"({"enabled":true})"), 200);
    ASSERT_TRUE(returned.Ok());
    const PasswordResetOutcome outcome = PasswordResetOutcome::From(returned.Value());
    // An empty string is contained in every string, so the searches below mean something only for
    // a real password.
    ASSERT_FALSE(outcome.Password.isEmpty());
    EXPECT_TRUE(outcome.EmailFallback);
    EXPECT_TRUE(outcome.Message("5002").contains(outcome.Password));
    EXPECT_FALSE(outcome.Toast("5002").contains(outcome.Password));
    QString printed;
    // The temporary QDebug writes into the string and is flushed when the statement ends, so the
    // text is complete on the next line.
    QDebug(&printed) << outcome;
    EXPECT_FALSE(printed.contains(outcome.Password));

    const QString data = client::BrandStore::LocalAppData();
    // Walks the local application data, hidden files and subfolders included, and looks for the
    // password's UTF-8 bytes. Files of 50,000,000 bytes or more, and files that cannot be opened,
    // are passed over.
    for (QDirIterator it(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        if (f.size() < 50'000'000 && f.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(f.readAll().contains(outcome.Password.toUtf8())) << f.fileName().toStdString();
        }
    }
}

}  // namespace
}  // namespace ondel::test
