/*
 * Drives a change of trading account inside an open window, against a test server whose faults and
 * request log the tests control. A sign-in, a two-factor code or a resumed cookie first opens a
 * second session that is merely staged; CommitSwitchAsync then makes it live, and AbandonSwitch
 * drops it. The tests watch both sides of this: the window's own state, and the logouts and
 * account the server reports. Until a commit succeeds, the account that was live has to stay live
 * and usable.
 */
#include "SessionSupport.h"

#include "app/services/AccountSwitch.h"
#include "app/services/Books.h"
#include "app/services/PositionCloses.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"

#include <QDir>
#include <QUuid>
#include <QTest>

using namespace ondel;
using namespace ondel::test;
using app::SignInKind;
using app::SignInResult;

namespace {

// Each test starts signed in to the fixture's DEMO account, 100200, so there is a live session to
// switch away from.
class AccountSwitchTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before the sign-in uses what was set up.
        if (HasFatalFailure())
            return;
        const SignInResult r = SignIn(account.Number, account.Password, QStringLiteral("DEMO"));
        ASSERT_EQ(r.Kind, SignInKind::Success) << r.Message.toStdString();
    }
    // Looked up through service at each call, because one test destroys and rebuilds the service.
    app::AccountSwitch& Switch() { return service->Switch(); }
    // Signs in beside the live session; success means staged, not live. When mode is given, the
    // account must be of that kind, otherwise the answer is WrongServer; without it either kind is
    // accepted.
    SignInResult InPlace(const QString& number, const QString& password, std::optional<QString> mode = std::nullopt) {
        return Run(service->Session().SignInAsync(Host(), number, password, {}, mode, false, true));
    }
    // A session of the account opened elsewhere, as a remembered sign-in holds it.
    QString CookieOf(const QString& number) {
        auto other = Client();
        const auto login = Run(other->LoginAsync(number, QStringLiteral("pass-") + number, true));
        EXPECT_TRUE(login.Ok());
        // ASSERT cannot be used in a function that returns a value, so a missing cookie comes back
        // as an empty string for the caller to check.
        return other->ExportCookie(api::ApiClient::TradeSessionCookie).value_or(QString());
    }
    // Counts the logouts in the server's log without telling whose session ended. Tests that need
    // to know which one also ask /api/trade/me through the live client.
    int Logouts() const {
        const QStringList log = Requests();
        return int(std::count(log.begin(), log.end(), QStringLiteral("POST /api/trade/logout")));
    }
};

// A sign-in the server answers as done but without a session to carry on with fails in words the trader can act
// on, and leaves the live session as it was.
TEST_F(AccountSwitchTest, ASignInAnsweredWithoutASessionSaysSignInFailed) {
    // The faked answer has status 200 and a plausible body but brings no session with it, so the
    // status alone must not be taken as a successful sign-in.
    ASSERT_EQ(Control(QStringLiteral("/dev/fault"),
                      QStringLiteral(R"({"path":"/api/trade/login","method":"POST","status":200,"body":{"accountNumber":"%1","accountMode":"LIVE"}})")
                          .arg(LiveNumber)),
              200);
    const SignInResult r = InPlace(LiveNumber, QStringLiteral("pass-") + LiveNumber, QStringLiteral("LIVE"));
    EXPECT_EQ(r.Kind, SignInKind::Failed);
    EXPECT_EQ(r.Message, QStringLiteral("Sign-in failed. Try again."));
    EXPECT_FALSE(Switch().IsStaged());
    EXPECT_EQ(State().LiveAccount, "100200");
    EXPECT_TRUE(service->IsLive());
}

TEST_F(AccountSwitchTest, AStagedSwitchLeavesTheLiveSessionAloneUntilItIsCommitted) {
    // From here two sessions exist at once. The checks up to the commit show that the window still
    // belongs to the old one and that nothing has been logged out.
    const SignInResult staged = InPlace(LiveNumber, QStringLiteral("pass-") + LiveNumber, QStringLiteral("LIVE"));
    ASSERT_EQ(staged.Kind, SignInKind::Success) << staged.Message.toStdString();
    EXPECT_TRUE(Switch().IsStaged());
    EXPECT_EQ(State().LiveAccount, "100200");
    EXPECT_TRUE(service->IsLive());
    EXPECT_EQ(Logouts(), 0);

    const auto error = Run(Switch().CommitSwitchAsync(true));
    // The commit answers with an error text, so an empty optional means success.
    ASSERT_FALSE(error.has_value()) << error->toStdString();
    EXPECT_EQ(State().LiveAccount, LiveNumber);
    EXPECT_EQ(vm->AccountNumber(), LiveNumber);
    EXPECT_TRUE(service->IsLive());
    EXPECT_EQ(State().SwitchCount, 1);
    EXPECT_FALSE(State().IsSwitching);
    EXPECT_FALSE(Switch().IsStaged());
    // The old session is ended on the server; the new one is the window's own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Logouts() == 1; }, 5000));
    // Shows that the logout hit the old session: had it ended the new one, this request would be
    // refused.
    EXPECT_TRUE(Run(State().Api->GetJsonAsync(QStringLiteral("/api/trade/me"))).Ok());

    // Nothing staged any more.
    EXPECT_EQ(Run(Switch().CommitSwitchAsync(true)), QStringLiteral("Nothing to switch to."));
}

TEST_F(AccountSwitchTest, AFailedCommitGoesBackToTheAccountThatWasLiveAndEndsTheNewSession) {
    // No kind is passed, so the LIVE account is accepted although the window was on a DEMO one.
    ASSERT_EQ(InPlace(LiveNumber, QStringLiteral("pass-") + LiveNumber).Kind, SignInKind::Success);
    // No saved symbol list and none from the server: the new account cannot go live.
    ASSERT_TRUE(QDir(service->Session().CacheFolder() + QStringLiteral("/login-cache")).removeRecursively());
    Fault(QStringLiteral("/api/trade/symbols"), 503);

    const auto error = Run(Switch().CommitSwitchAsync(false));
    ASSERT_TRUE(error.has_value());
    // A switch that was rolled back does not count, and the flags for switching and connecting
    // must be cleared again, or the window would seem stuck halfway.
    EXPECT_EQ(State().SwitchCount, 0);
    EXPECT_EQ(State().LiveAccount, "100200");
    EXPECT_EQ(vm->AccountNumber(), "100200");
    EXPECT_TRUE(service->IsLive());
    EXPECT_FALSE(State().IsSwitching);
    EXPECT_FALSE(vm->Dock()->Connecting());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Logouts() == 1; }, 5000));   // the new session, not the old one
    // Asks the server itself who is signed in, since the local state could name the old account
    // while the client already carried the new session.
    const auto me = Run(State().Api->GetJsonAsync(QStringLiteral("/api/trade/me")));
    ASSERT_TRUE(me.Ok());
    // The quotes are part of the search, so a longer number that contains 100200 does not match.
    EXPECT_TRUE(me.Value().ToJson().contains("\"100200\"")) << me.Value().ToJson().toStdString();
}

TEST_F(AccountSwitchTest, ARefusedProbeStagesNothingAndEndsItsOwnSession) {
    // The password is right and the account exists, but it is LIVE while DEMO was asked for. The
    // refusal therefore comes after a login that worked, and ActualKind tells which kind was
    // found.
    const SignInResult wrongKind = InPlace(LiveNumber, QStringLiteral("pass-") + LiveNumber, QStringLiteral("DEMO"));
    EXPECT_EQ(wrongKind.Kind, SignInKind::WrongServer);
    EXPECT_EQ(wrongKind.ActualKind, "LIVE");
    const SignInResult wrongPassword = InPlace(LiveNumber, QStringLiteral("nope"));
    EXPECT_EQ(wrongPassword.Kind, SignInKind::WrongCredentials);
    EXPECT_FALSE(Switch().IsStaged());
    EXPECT_EQ(State().LiveAccount, "100200");
    // Neither refusal may cost the live client its session.
    EXPECT_TRUE(Run(State().Api->GetJsonAsync(QStringLiteral("/api/trade/me"))).Ok());
}

// The pending token stays usable after a wrong code, so the trader can try again without entering
// the password anew. Nothing is staged until a code is accepted.
TEST_F(AccountSwitchTest, TwoFactorKeepsTheProbeForAnotherCodeAndAbandoningLogsItOut) {
    const SignInResult first = InPlace(TwoFactorNumber, QStringLiteral("pass-") + TwoFactorNumber);
    ASSERT_EQ(first.Kind, SignInKind::TwoFactorRequired);
    EXPECT_FALSE(Switch().IsStaged());
    const SignInResult wrong =
        Run(service->Session().CompleteTwoFactorAsync(first.PendingToken, QStringLiteral("000000"), false, {}, true));
    EXPECT_EQ(wrong.Kind, SignInKind::WrongCredentials);
    // The same token as in the failed attempt, now with the right code.
    const SignInResult right =
        Run(service->Session().CompleteTwoFactorAsync(first.PendingToken, TwoFactorCode, false, {}, true));
    ASSERT_EQ(right.Kind, SignInKind::Success) << right.Message.toStdString();
    EXPECT_TRUE(Switch().IsStaged());
    EXPECT_EQ(State().PendingSwitchAccount, TwoFactorNumber);

    Switch().AbandonSwitch();
    EXPECT_FALSE(Switch().IsStaged());
    // AbandonSwitch returns no task to wait on, so the log is polled until the logout arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Logouts() == 1; }, 5000));
    EXPECT_EQ(State().LiveAccount, "100200");

    // A code without a probe has expired.
    EXPECT_EQ(Run(Switch().SwitchTwoFactorAsync(first.PendingToken, TwoFactorCode, false)).Kind,
              SignInKind::ChallengeExpired);
}

TEST_F(AccountSwitchTest, AResumedSessionIsStagedOnlyForTheExpectedKind) {
    const QString cookie = CookieOf(LiveNumber);
    ASSERT_FALSE(cookie.isEmpty());
    // The cookie is valid, but it belongs to a LIVE account and DEMO was expected, so the resume
    // is refused with a reason and the kind that was found.
    EXPECT_FALSE(Run(Switch().SwitchResumeAsync(Host(), LiveNumber, cookie, {}, QStringLiteral("DEMO"))));
    EXPECT_EQ(State().ResumeActualKind, "LIVE");
    EXPECT_FALSE(State().ResumeRefusal.isEmpty());
    EXPECT_FALSE(Switch().IsStaged());

    // A new session is opened for the second attempt, so it does not depend on what the refusal
    // did to the first one.
    const QString again = CookieOf(LiveNumber);
    EXPECT_TRUE(Run(Switch().SwitchResumeAsync(Host(), LiveNumber, again, {}, QStringLiteral("LIVE"))));
    EXPECT_TRUE(Switch().IsStaged());
    EXPECT_EQ(State().PendingSwitchCookie, again);

    // A switch is still staged at this point. The failed resume must drop it as well, otherwise a
    // later commit would go to an account from an earlier attempt.
    EXPECT_FALSE(Run(Switch().SwitchResumeAsync(Host(), LiveNumber, QStringLiteral("not-a-session"))));
    // The server did answer, and refused; that must not be reported as a connection problem.
    EXPECT_FALSE(State().ResumeUnreachable);
    EXPECT_FALSE(Switch().IsStaged());
}

// The window closes while a switch waits for the server: a commit going live, or the other account's sign-in on
// its own probe client (whose answer still comes). Neither touches the closed window nor reports a switch.
TEST_F(AccountSwitchTest, ASwitchAnsweredAfterItsWindowClosedTouchesNothing) {
    // Destroys the service and its view model while a request is still under way, as closing the
    // window would.
    const auto closeWindow = [&] {
        service.reset();
        vm.reset();
    };
    ASSERT_EQ(InPlace(LiveNumber, QStringLiteral("pass-") + LiveNumber).Kind, SignInKind::Success);
    // Kept as a task and not passed to Run: a QCoro task starts at once and runs to its first
    // wait, so the window closes in the middle of the commit.
    auto commit = Switch().CommitSwitchAsync(true);
    closeWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return commit.isReady(); }, 5000));
    // The commit must still finish, and with an error, so that whoever awaits it neither hangs nor
    // believes the switch took place.
    EXPECT_TRUE(Run(std::move(commit)).has_value());

    // The first half destroyed the service and the view model, so both are needed again.
    Rebuild();
    auto staged = service->Session().SignInAsync(Host(), LiveNumber, QStringLiteral("pass-") + LiveNumber, {},
                                                 std::nullopt, false, true);
    closeWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return staged.isReady(); }, 5000));
    // The password was right, yet the answer is Failed because there is no window left to stage
    // the session for.
    EXPECT_EQ(Run(std::move(staged)).Kind, SignInKind::Failed);
}

TEST_F(AccountSwitchTest, TheOldAccountsBooksAreGoneBeforeTheNewAccountAnswers) {
    // The account that is live now holds a position and a closed trade.
    const auto open = [&] {
        // Buys 0.10 lots and returns the position id. The new UUID on each call keeps the two
        // orders apart.
        const auto r = Run(State().Api->PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.10"),
                                                              QStringLiteral("0"), QString(), QString(), QUuid::createUuid().toString()));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        return r.Value()["position"]["id"].String();
    };
    // The first position stays open and the second is closed, so the old account leaves something
    // in both books.
    open();
    const QString closed = open();
    Run(service->Book().RefreshPositionsAsync());
    ASSERT_TRUE(Run(service->Closes().ClosePositionByIdAsync(closed, std::nullopt)).second);
    Run(service->Book().RefreshHistoryFullAsync());
    // Precondition for the checks after the switch: if the trade had not been in the history, its
    // absence later would prove nothing.
    ASSERT_TRUE(service->Book().HistoryHolds(closed));
    Run(service->Book().RefreshPositionsAsync());
    ASSERT_EQ(vm->Dock()->Positions().Count(), 1);

    ASSERT_EQ(InPlace(LiveNumber, QStringLiteral("pass-") + LiveNumber).Kind, SignInKind::Success);
    // The new account's books answer late.
    ASSERT_EQ(Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/trade/positions","delayMs":4000,"count":1})")), 200);
    ASSERT_FALSE(Run(Switch().CommitSwitchAsync(true)).has_value());
    EXPECT_TRUE(State().Positions.isEmpty());
    EXPECT_EQ(vm->Dock()->Positions().Count(), 0);
    EXPECT_FALSE(service->Book().HistoryHolds(closed));
    EXPECT_FALSE(State().HistoryLoaded);

    // A history refetch of the new account starts from nothing: the old trade never comes back.
    Run(service->Book().RefreshHistoryAsync());
    EXPECT_FALSE(service->Book().HistoryHolds(closed));
}

TEST_F(AccountSwitchTest, PruningForgetsOnlyThisHostsAccountsThatAreNoLongerLinked) {
    // The remembered entries are keyed as host in lower case, a bar, then the account number.
    const QString host = State().LiveHost.toLower();
    // A reference into the live settings, so the check at the end sees what pruning removed.
    auto& servers = State().Settings.AccountServers;
    servers.insert(host + "|100200", "DEMO");
    servers.insert(host + "|999", "DEMO");
    servers.insert("other.localhost|999", "DEMO");
    State().Settings.AccountNames.insert(host + "|999", "Old");
    // The spaces around the number are deliberate: it must be trimmed before comparing, or the
    // linked account would be forgotten too.
    Switch().PruneRememberedAccounts({QStringLiteral(" 100200 ")});
    // Account 999 is gone for this host but kept for the other one, because the list of linked
    // accounts speaks for the live host alone.
    EXPECT_EQ(servers.keys(), (QStringList{"other.localhost|999", host + "|100200"}));
    // The remembered name goes together with the server entry of the same key.
    EXPECT_FALSE(State().Settings.AccountNames.contains(host + "|999"));
}

}  // namespace
