/*
 * Takes staff sign-in through its stages against the broker: password, second step by
 * authenticator or backup code, enrolment, password change, session list and sign-out. Besides the
 * answers, the tests look at the cookie store and at the broker's request log, to see which step
 * opens a session and that secrets stay out of the log. Tests that lock a user, change a password
 * or spend a backup code each use a staff member of their own, because those changes stay with
 * that user. The last test needs no broker and measures how long sign-out waits.
 */
#include "BackOfficeSupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpServer>

namespace ondel::test {
namespace {

using backoffice::BackOfficeClient;
using backoffice::ManageLoginOutcome;

class StaffSignInTest : public StaffSuite {
protected:
    static QString Password() { return QString::fromLatin1(StaffBroker::StaffPassword); }
    // Computed from the clock at the moment of the call, because a TOTP code holds only for a
    // short time step. Ask for it right before sending it.
    static QString Code(const char* secret) { return StaffBroker::Totp(QString::fromLatin1(secret), QDateTime::currentMSecsSinceEpoch()); }
};

TEST_F(StaffSignInTest, WrongPasswordIsRefusedAndFiveFailuresLockTheUserFor429) {
    auto c = broker->NewClient();
    for (int i = 1; i <= 4; ++i) {
        // Four failures are answered 401 and the fifth already gets 429, so the lock sets in with
        // the fifth attempt and not after it.
        const auto r = Await(c.Office->ManageLoginAsync(StaffBroker::Email("locked"), QStringLiteral("wrong-%1").arg(i), false));
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Status(), 401);
        EXPECT_EQ(r.Error(), QStringLiteral("INVALID_CREDENTIALS"));
        EXPECT_TRUE(r.ErrorBody().isEmpty());   // sign-in failures carry no body
    }
    const auto fifth = Await(c.Office->ManageLoginAsync(StaffBroker::Email("locked"), QStringLiteral("wrong-5"), false));
    EXPECT_EQ(fifth.Status(), 429);
    // Locked: even the right password waits out the minute.
    const auto right = Await(c.Office->ManageLoginAsync(StaffBroker::Email("locked"), Password(), false));
    // While the lock holds, a right password gets the same answer as a wrong one and opens no
    // session.
    EXPECT_EQ(right.Status(), 429);
    EXPECT_FALSE(c.Api->AdminSessionCookie());
}

TEST_F(StaffSignInTest, TwoStepSignInWithTheAuthenticatorCodeOpensTheSession) {
    auto c = broker->NewClient();
    const auto first = Await(c.Office->ManageLoginAsync(QStringLiteral("ADMIN@ondel.localhost"), Password(), true));
    ASSERT_TRUE(first.Ok()) << first.Error().toStdString();
    EXPECT_TRUE(first.Value().RequiresTwoFactor);
    EXPECT_FALSE(first.Value().PendingToken.isEmpty());
    EXPECT_EQ(first.Value().Email, QStringLiteral("ADMIN@ondel.localhost"));   // the typed e-mail
    EXPECT_TRUE(first.Value().Id.isEmpty());
    // The password alone yields a pending token but no staff cookie; the cookie appears only after
    // the second step below.
    EXPECT_FALSE(c.Api->AdminSessionCookie());

    // A wrong code does not use up the pending token: the same token is sent again with the right
    // code and accepted.
    const auto wrong = Await(c.Office->ManageVerifyTwoFactorAsync(first.Value().PendingToken, QStringLiteral("000000"), false, false));
    EXPECT_EQ(wrong.Status(), 401);
    const auto second = Await(c.Office->ManageVerifyTwoFactorAsync(first.Value().PendingToken,
                                                                   Code(StaffBroker::AdminSecret), true, false));
    ASSERT_TRUE(second.Ok()) << second.Error().toStdString();
    EXPECT_FALSE(second.Value().RequiresTwoFactor);
    EXPECT_EQ(second.Value().Id, QStringLiteral("stf-admin"));
    // The address now comes from the account, in its own spelling, and no longer from what was
    // typed.
    EXPECT_EQ(second.Value().Email, StaffBroker::Email("admin"));
    EXPECT_EQ(second.Value().Role, QStringLiteral("BROKER_ADMIN"));
    EXPECT_FALSE(second.Value().BrokerId.isEmpty());
    ASSERT_TRUE(c.Api->AdminSessionCookie());
    EXPECT_TRUE(Await(c.Office->FetchShellInfoAsync()).Ok());

    // The second step sent the code under "code" with the pending token, never a backup code.
    const auto log = broker->Requests();
    QStringList verifyBodies;
    for (const auto& e : log)
        if (e.Target == u"/api/manage/login/verify-2fa")
            verifyBodies << e.Body;
    // The wrong code and then the right one, so index 1 is the accepted request. The count also
    // requires that the log holds no second step from another test.
    ASSERT_EQ(verifyBodies.size(), 2);
    // The values are redacted in the log, so this pins the key names, their order and the remember
    // flag.
    EXPECT_EQ(verifyBodies[1], QStringLiteral(R"({"pendingToken":"[redacted]","code":"[redacted]","remember":true})"));
}

TEST_F(StaffSignInTest, ABackupCodeWorksOnceAndTheOldCookieNeverTravels) {
    auto c = broker->Staff(QStringLiteral("support"));   // an earlier staff session in the same cookie store
    ASSERT_TRUE(c.Api->AdminSessionCookie());
    const auto first = Await(c.Office->ManageLoginAsync(StaffBroker::Email("backup"), Password(), false));
    ASSERT_TRUE(first.Ok() && first.Value().RequiresTwoFactor);
    // The last argument says that the code is a backup code, which sends it under "backupCode"
    // instead of "code".
    const auto used = Await(c.Office->ManageVerifyTwoFactorAsync(first.Value().PendingToken, QStringLiteral("bk-once-3333"), false, true));
    ASSERT_TRUE(used.Ok()) << used.Error().toStdString();
    EXPECT_EQ(used.Value().Id, QStringLiteral("stf-backup"));

    auto again = broker->NewClient();
    // A new client and a new pending token, so the 401 below is due to the spent code and not to a
    // spent token.
    const auto retry = Await(again.Office->ManageLoginAsync(StaffBroker::Email("backup"), Password(), false));
    ASSERT_TRUE(retry.Ok() && retry.Value().RequiresTwoFactor);
    const auto reused = Await(again.Office->ManageVerifyTwoFactorAsync(retry.Value().PendingToken, QStringLiteral("bk-once-3333"), false, true));
    EXPECT_FALSE(reused.Ok());
    EXPECT_EQ(reused.Status(), 401);

    for (const auto& e : broker->Requests()) {
        if (!e.Target.startsWith(u"/api/manage/login"))
            continue;
        SCOPED_TRACE(e.Target.toStdString());
        EXPECT_FALSE(e.Cookies.contains(QStringLiteral("ondel_admin_session")));   // expired before each step
        // Expects a backup code in every second step in the log. Signing in with an authenticator
        // code anywhere in this test would fail here.
        if (e.Target.endsWith(u"verify-2fa")) {
            EXPECT_TRUE(e.Body.contains(QStringLiteral("\"backupCode\"")));
            EXPECT_FALSE(e.Body.contains(QStringLiteral("\"code\"")));
        }
    }
}

TEST_F(StaffSignInTest, EnrolmentConfirmsTheAuthenticatorAndHandsOutBackupCodes) {
    auto c = broker->NewClient();
    const auto login = Await(c.Office->ManageLoginAsync(StaffBroker::Email("enrol"), Password(), false));
    ASSERT_TRUE(login.Ok());
    // Sign-in succeeds although enrolment is still due, and the session it opens is the one that
    // later completes it.
    EXPECT_TRUE(login.Value().TwoFactorSetupRequired);
    const auto refused = Await(c.Office->FetchNotificationsAsync());
    EXPECT_EQ(refused.Status(), 403);
    EXPECT_EQ(refused.Error(), QStringLiteral("TWO_FACTOR_SETUP_REQUIRED"));
    // A carried failure has no body, so only the error text could tell; the code alone does not.
    EXPECT_FALSE(api::ApiClient::IsTwoFactorSetupRequired(refused));
    // This call keeps the error body, which is where the enrolment check finds its answer. It has
    // to run before the authenticator is confirmed, while the server still refuses.
    const auto raw = Await(c.Office->MarkAllNotificationsReadAsync());
    EXPECT_TRUE(api::ApiClient::IsTwoFactorSetupRequired(raw));

    const auto setup = Await(c.Office->StartTwoFactorSetupAsync(std::nullopt));
    ASSERT_TRUE(setup.Ok()) << setup.Error().toStdString();
    EXPECT_TRUE(setup.Value().Uri.startsWith(u"otpauth://totp/"));
    ASSERT_TRUE(setup.Value().QrPng);
    // The hex escape ends after 89, because P is not a hex digit, so this compares the first four
    // bytes of a PNG signature.
    EXPECT_TRUE(setup.Value().QrPng->startsWith("\x89PNG"));
    // The code is passed with blanks around it, as pasted text may have, and must still be
    // accepted.
    const auto codes = Await(c.Office->ConfirmTwoFactorAsync(
        QStringLiteral("  ") + StaffBroker::Totp(setup.Value().Secret, QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(" ")));
    ASSERT_TRUE(codes.Ok()) << codes.Error().toStdString();
    EXPECT_EQ(codes.Value().size(), 8);
    const auto status = Await(c.Office->FetchTwoFactorStatusAsync());
    ASSERT_TRUE(status.Ok());
    EXPECT_TRUE(status.Value().Enabled);
    EXPECT_EQ(status.Value().UnusedBackupCodes, 8);
    // The same call was refused with 403 above. It now succeeds in the same session, without a new
    // sign-in.
    EXPECT_TRUE(Await(c.Office->FetchNotificationsAsync()).Ok());

    // Nothing secret reached the request log: the setup answer's secret, the code, a backup code.
    const auto log = broker->Requests();
    for (const auto& e : log) {
        EXPECT_FALSE(e.Body.contains(setup.Value().Secret));
        EXPECT_FALSE(e.Body.contains(codes.Value().first()));
        EXPECT_FALSE(e.Body.contains(Password()));
    }
    // The broker's own process output is searched as well, since a secret could reach it without
    // passing through the request log.
    const QString serverOutput = broker->Process().Log();
    for (const QString& secret : QStringList{setup.Value().Secret, codes.Value().first(), Password()})
        EXPECT_FALSE(serverOutput.contains(secret)) << secret.toStdString();
}

TEST_F(StaffSignInTest, APasswordChangeEndsTheOtherSessionsOnly) {
    auto one = broker->NewClient();
    auto two = broker->NewClient();
    ASSERT_TRUE(Await(one.Office->ManageLoginAsync(StaffBroker::Email("changer"), Password(), false)).Ok());
    ASSERT_TRUE(Await(two.Office->ManageLoginAsync(StaffBroker::Email("changer"), Password(), false)).Ok());
    const auto sessions = Await(one.Office->FetchAdminSessionsAsync());
    ASSERT_TRUE(sessions.Ok());
    EXPECT_EQ(sessions.Value().size(), 2);
    // Exactly one session is marked as current: the one whose cookie made the request.
    EXPECT_EQ(std::count_if(sessions.Value().cbegin(), sessions.Value().cend(), [](const auto& s) { return s.Current; }), 1);

    // Refused before anything changes: the old password is accepted again in the next attempt, and
    // the other session is still there to be ended.
    const auto tooShort = Await(one.Office->ChangeOwnPasswordAsync(Password(), QStringLiteral("short")));
    EXPECT_EQ(tooShort.Status(), 400);
    EXPECT_TRUE(tooShort.ErrorBody().contains(QStringLiteral("newPassword")));   // kept with its field errors
    const QString next = QStringLiteral("a-new-staff-pass-9");
    const auto changed = Await(one.Office->ChangeOwnPasswordAsync(Password(), next));
    ASSERT_TRUE(changed.Ok()) << changed.Error().toStdString();
    // The value is the number of sessions ended. Two were open and the caller keeps its own, which
    // leaves 1.
    EXPECT_EQ(changed.Value(), 1);
    EXPECT_TRUE(Await(one.Office->FetchShellInfoAsync()).Ok());
    EXPECT_EQ(Await(two.Office->FetchShellInfoAsync()).Status(), 401);

    auto three = broker->NewClient();
    // The old password stops working at once, also for a client that never had a session.
    EXPECT_EQ(Await(three.Office->ManageLoginAsync(StaffBroker::Email("changer"), Password(), false)).Status(), 401);
    EXPECT_TRUE(Await(three.Office->ManageLoginAsync(StaffBroker::Email("changer"), next, false)).Ok());
    for (const auto& e : broker->Requests()) {
        EXPECT_FALSE(e.Body.contains(next));
        EXPECT_FALSE(e.Body.contains(Password()));
    }
    EXPECT_FALSE(broker->Process().Log().contains(next));
}

TEST_F(StaffSignInTest, OwnSessionsAreListedAndRevokedOneByOne) {
    auto one = broker->NewClient();
    auto two = broker->NewClient();
    ASSERT_TRUE(Await(one.Office->ManageLoginAsync(StaffBroker::Email("victim"), Password(), false)).Ok());
    ASSERT_TRUE(Await(two.Office->ManageLoginAsync(StaffBroker::Email("victim"), Password(), false)).Ok());
    const auto sessions = Await(one.Office->FetchAdminSessionsAsync());
    ASSERT_TRUE(sessions.Ok());
    QString other;
    for (const auto& s : sessions.Value())
        if (!s.Current)
            other = s.SessionId;
    // Stays empty if no session but the current one is listed; stopping here avoids a revoke with
    // an empty id.
    ASSERT_FALSE(other.isEmpty());
    EXPECT_TRUE(Await(one.Office->RevokeAdminSessionAsync(other)).Ok());
    EXPECT_EQ(Await(two.Office->FetchShellInfoAsync()).Status(), 401);
    // The session is already gone, so revoking it again is answered 404 and not repeated as a
    // success.
    EXPECT_EQ(Await(one.Office->RevokeAdminSessionAsync(other)).Status(), 404);

    // Sign-out ends the session on the server; the cookie store is ClearSession's.
    Await([](BackOfficeClient& office) -> QCoro::Task<bool> {
        // The wrapper gives Await a task with a result. The office comes in as a parameter and not
        // as a capture, because a coroutine lambda's captures die with the temporary lambda, while
        // a reference parameter refers to an object that outlives the task.
        co_await office.RevokeManageSessionAsync();
        co_return true;
    }(*one.Office));
    EXPECT_EQ(Await(one.Office->FetchShellInfoAsync()).Status(), 401);
}

TEST_F(StaffSignInTest, ForgotPasswordAnswersAlikeForAnyAddress) {
    auto c = broker->NewClient();
    // One address belongs to a staff member and one to nobody. The same 200 for both means the
    // answer does not tell which accounts exist.
    for (const QString& email : {StaffBroker::Email("admin"), QStringLiteral("nobody@nowhere.localhost")}) {
        const auto r = Await(c.Office->ManageForgotPasswordAsync(email, QStringLiteral("locked out")));
        EXPECT_TRUE(r.Ok());
        EXPECT_EQ(r.Status(), 200);
    }
}

TEST_F(StaffSignInTest, SignOutAgainstASilentServerEndsNearFourSeconds) {
    QTcpServer silent;   // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    api::ApiClient api;
    api.SetHost(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    BackOfficeClient office(api);
    QElapsedTimer clock;
    clock.start();
    Await([](BackOfficeClient& o) -> QCoro::Task<bool> {
        co_await o.RevokeManageSessionAsync();
        co_return true;
    }(office));
    // No answer ever comes, so the time measured is the limit that sign-out sets itself. The lower
    // bound shows that it does wait, with 100 ms allowed for timer tolerance; the upper one leaves
    // two seconds for a slow machine.
    EXPECT_GE(clock.elapsed(), 3900);
    EXPECT_LT(clock.elapsed(), 6000);

    api::ApiClient noHost;
    BackOfficeClient none(noHost);
    clock.restart();
    Await([](BackOfficeClient& o) -> QCoro::Task<bool> {
        co_await o.RevokeManageSessionAsync();
        co_return true;
    }(none));
    // Without a host there is no server to wait for, so sign-out has to return at once instead of
    // running into the four-second limit.
    EXPECT_LT(clock.elapsed(), 100);
}

}  // namespace
}  // namespace ondel::test
