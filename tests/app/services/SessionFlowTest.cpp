/*
 * Drives sign-in, two-factor, resume, sign-out and forced session ends against a dev server, then
 * checks the window's state together with the requests the server logged. The usual path is to
 * sign in, arm a fault on one route, trigger a request to it and look at signals and State().
 * Reactions to a failed request are posted to the virtual dispatcher, so RunPosted has to come
 * between the request and the checks. Signal spies are attached before the step they watch, since
 * they record nothing earlier.
 */
#include "SessionSupport.h"

#include "app/services/SessionFlow.h"
#include "app/services/TickPipeline.h"
#include "shared/client/LoginCache.h"
#include "shared/client/SessionPolicy.h"
#include "shared/client/UpdateRequired.h"

#include <QSignalSpy>
#include <QTest>

#include <thread>
#include <vector>
#include "support/RawWrites.h"

using ondel::app::SessionFlow;
using ondel::app::SignInKind;
using ondel::app::SignInResult;

using SessionFlowTest = ondel::test::SessionFixture;

namespace {

// One row of the table: the server's error text and HTTP status go in, the kind and message are
// expected out. The message must be a real string, never null, because the loop reads its first
// character to decide whether to compare.
struct ClassifyCase {
    const char* error;
    int status;
    SignInKind kind;
    const char* message;   // empty: not checked
};

}  // namespace

// Either the text or the status can settle the kind. "nope" with 403 is an inactive account by its
// status, while "account locked" is one by its text even with 200.
TEST(SessionClassify, TurnsRefusalsIntoTheUsersResult) {
    // The rows with status 500 differ in text alone: a rate limit and an unknown error give
    // Failed, a timeout and an ssl failure give Unreachable. Likewise 400 gives Failed or
    // WrongCredentials depending on the text.
    const ClassifyCase cases[] = {
        {"select the demo server", 400, SignInKind::Failed, "Select the demo server."},
        {"Invalid account number or password", 401, SignInKind::WrongCredentials, "Wrong account number or password."},
        {"INVALID_CREDENTIALS", 400, SignInKind::WrongCredentials, ""},
        {"account locked", 200, SignInKind::AccountInactive, "This account can't sign in now. Contact support."},
        {"nope", 403, SignInKind::AccountInactive, ""},
        {"TOO_MANY_ATTEMPTS", 429, SignInKind::Failed, "Too many sign-in attempts. Wait a minute and try again."},
        {"rate limit exceeded", 500, SignInKind::Failed, "Too many sign-in attempts. Wait a minute and try again."},
        // "rate" inside another word is not a rate limit
        {"could not generate the session", 500, SignInKind::Failed, ""},
        {"Network error: connection reset", 502, SignInKind::Unreachable, ""},
        {"the request timed out", 500, SignInKind::Unreachable, ""},
        {"ssl handshake failed", 500, SignInKind::Unreachable, ""},
        {"", 0, SignInKind::Unreachable, "Cannot reach the server. Check your internet connection."},
    };
    for (const ClassifyCase& c : cases) {
        const SignInResult r = SessionFlow::Classify(QString::fromUtf8(c.error), c.status, QStringLiteral("h"));
        EXPECT_EQ(r.Kind, c.kind) << c.error;
        if (*c.message) {
            EXPECT_EQ(r.Message, QString::fromUtf8(c.message)) << c.error;
        }
        // A pending token belongs to a sign-in that waits for its two-factor code, so a plain
        // refusal must not carry one.
        EXPECT_TRUE(r.PendingToken.isEmpty());
    }
    // An unrecognised error is passed on inside a sentence. The input has no full stop, so the one
    // at the end is added by Classify, and it must not be doubled.
    const SignInResult generic = SessionFlow::Classify(QStringLiteral("could not generate the session"), 500, {});
    EXPECT_TRUE(generic.Message.startsWith(QStringLiteral("Sign-in failed: "))) << generic.Message.toStdString();
    EXPECT_TRUE(generic.Message.endsWith(QLatin1Char('.')) && !generic.Message.endsWith(QStringLiteral("..")));
}

TEST_F(SessionFlowTest, SignInGoesLiveInTheOrderThatBringsTheChartUpFirst) {
    QSignalSpy accepted(service.get(), &ondel::app::MarketDataService::LoginAccepted);
    const SignInResult r = SignIn(account.Number, account.Password, QStringLiteral("DEMO"));
    ASSERT_EQ(r.Kind, SignInKind::Success) << r.Message.toStdString();
    EXPECT_EQ(r.Message, "signed in as 100200");
    EXPECT_TRUE(service->IsLive());
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(vm->AccountNumber(), "100200");
    EXPECT_EQ(State().LiveAccount, "100200");
    EXPECT_FALSE(State().Symbols.isEmpty());
    EXPECT_FALSE(State().FirstLoadFromCache);
    EXPECT_TRUE(State().Stream->IsRunning());
    EXPECT_TRUE(State().Events->IsRunning());
    EXPECT_TRUE(service->OwnsSoundSession());
    const QStringList journal = JournalMessages();
    EXPECT_TRUE(std::any_of(journal.begin(), journal.end(),
                            [](const QString& m) { return m.startsWith(QStringLiteral("Signed in as 100200")); }))
        << journal.join(" | ").toStdString();

    // The symbol list went into the login cache for the next start.
    const auto cached = ondel::client::LoginCache::TryLoad(service->Session().CacheFolder(), Host(), ui.UtcNow());
    // Stops the test here when nothing was cached, since the next line dereferences the optional.
    ASSERT_TRUE(cached.has_value());
    EXPECT_TRUE(cached->Symbols.has_value());

    // Requests overlap; what matters is which come before which.
    const QStringList log = Requests();
    // Gives the position of the first matching request, or -1 when there is none.
    auto at = [&](const char* line) { return log.indexOf(QString::fromLatin1(line)); };
    const int login = at("POST /api/trade/login");
    const int symbols = at("GET /api/trade/symbols");
    const int chart = at("GET /api/trade/chart-settings");
    const int branding = at("GET /api/trade/broker-branding");
    const int prices = at("GET /api/trade/prices");
    // Without this check a missing login (-1) would let the comparisons below pass for a request
    // at index 0.
    ASSERT_GE(login, 0) << log.join(", ").toStdString();
    // The pair of comparisons also proves presence: a missing symbols request is -1 and fails
    // against the login index, and a missing prices request is -1 and fails as the upper bound.
    for (int i : {symbols, chart, branding}) {
        EXPECT_GT(i, login) << log.join(", ").toStdString();
        EXPECT_LT(i, prices) << log.join(", ").toStdString();
    }
    // The ticket request may still be outstanding when the sign-in task ends, so it is waited for
    // before its position is compared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Requests().contains(QStringLiteral("POST /api/trade/ws-ticket")); }, 5000));
    EXPECT_GT(Requests().indexOf(QStringLiteral("POST /api/trade/ws-ticket")), branding);
}

TEST_F(SessionFlowTest, WrongPasswordThenLockedAccountNeverGoLive) {
    // All five attempts, the fifth included, must still be answered as wrong credentials; the lock
    // shows from the sixth, made with the right password.
    for (int i = 0; i < 5; ++i) {
        const SignInResult r = SignIn(account.Number, QStringLiteral("wrong"));
        EXPECT_EQ(r.Kind, SignInKind::WrongCredentials);
        EXPECT_EQ(r.Message, "Wrong account number or password.");
    }
    // Five failures lock the account for a minute, even for the right password.
    const SignInResult locked = SignIn(account.Number, account.Password);
    EXPECT_EQ(locked.Kind, SignInKind::Failed);
    EXPECT_EQ(locked.Message, "Too many sign-in attempts. Wait a minute and try again.");
    EXPECT_FALSE(service->IsLive());
    EXPECT_EQ(vm->ConnectionState(), "SIGN-IN FAILED");
    // No symbol request in the log means that none of the six attempts went on to load anything.
    EXPECT_FALSE(Requests().contains(QStringLiteral("GET /api/trade/symbols")));
}

// The challenge from the first step is used twice, once with a wrong code and once with the right
// one, so a wrong code must not use it up.
TEST_F(SessionFlowTest, TwoFactorSignInAsksForTheCodeAndTakesOnlyTheRightOne) {
    const SignInResult first = SignIn(TwoFactorNumber, QStringLiteral("pass-") + TwoFactorNumber);
    ASSERT_EQ(first.Kind, SignInKind::TwoFactorRequired);
    EXPECT_EQ(first.Message, "two-factor code required");
    EXPECT_FALSE(first.PendingToken.isEmpty());
    EXPECT_EQ(vm->ConnectionState(), "2FA REQUIRED");
    EXPECT_FALSE(service->IsLive());

    auto& session = service->Session();
    const SignInResult wrong = Run(session.CompleteTwoFactorAsync(first.PendingToken, QStringLiteral("000000"), false));
    EXPECT_EQ(wrong.Kind, SignInKind::WrongCredentials);
    EXPECT_FALSE(service->IsLive());

    // The code is the right one here, so the unknown challenge alone causes the refusal. It has
    // its own kind because the user has to start over rather than retype the code.
    const SignInResult expired = Run(session.CompleteTwoFactorAsync(QStringLiteral("no-such-challenge"), TwoFactorCode, false));
    EXPECT_EQ(expired.Kind, SignInKind::ChallengeExpired);
    EXPECT_EQ(expired.Message, "The code expired. Sign in again.");

    // Success after two refusals shows that neither of them spoiled the pending sign-in.
    const SignInResult ok = Run(session.CompleteTwoFactorAsync(first.PendingToken, TwoFactorCode, false));
    ASSERT_EQ(ok.Kind, SignInKind::Success) << ok.Message.toStdString();
    EXPECT_EQ(ok.Message, "signed in as " + TwoFactorNumber);
    EXPECT_TRUE(service->IsLive());
    EXPECT_EQ(State().LiveAccount, TwoFactorNumber);
}

TEST_F(SessionFlowTest, ResumeGoesLiveFromARememberedCookieAndRefusesTheWrongKind) {
    ASSERT_EQ(SignIn(account.Number, account.Password).Kind, SignInKind::Success);
    // Read before Rebuild, which destroys the service that holds the session.
    const auto cookie = service->Session().SessionCookie();
    ASSERT_TRUE(cookie.has_value());

    // Rebuild drops the old service without calling SignOutAsync, so the server session behind the
    // cookie lives on.
    Rebuild();  // a new window resumes the remembered session
    EXPECT_TRUE(Run(service->Session().ResumeAsync(Host(), account.Number, *cookie)));
    EXPECT_TRUE(service->IsLive());

    Rebuild();
    // The cookie is still good and the account is a DEMO one; asking for LIVE is what makes the
    // resume fail. The actual kind is kept in State() so that the window can name it.
    EXPECT_FALSE(Run(service->Session().ResumeAsync(Host(), account.Number, *cookie, {}, QStringLiteral("LIVE"))));
    EXPECT_FALSE(service->IsLive());
    EXPECT_EQ(State().ResumeActualKind, "DEMO");
    EXPECT_FALSE(State().ResumeRefusal.isEmpty());

    // That refusal logged the server session out: the cookie is spent.
    Rebuild();
    // No kind is asked for this time, so the spent cookie is the cause. Such a failure leaves both
    // refusal fields empty, unlike the mismatch above, and that is how the two can be told apart.
    EXPECT_FALSE(Run(service->Session().ResumeAsync(Host(), account.Number, *cookie)));
    EXPECT_EQ(vm->ConnectionState(), "OFFLINE");
    EXPECT_TRUE(State().ResumeRefusal.isEmpty());
    EXPECT_TRUE(State().ResumeActualKind.isEmpty());
}

// The number and password are right, but the account is LIVE while DEMO was asked for. The result
// reports the actual kind, and the symbol list must not have been requested by then.
TEST_F(SessionFlowTest, WrongServerKindIsRefusedBeforeAnythingLoads) {
    const SignInResult r = SignIn(LiveNumber, QStringLiteral("pass-") + LiveNumber, QStringLiteral("DEMO"));
    EXPECT_EQ(r.Kind, SignInKind::WrongServer);
    EXPECT_EQ(r.ActualKind, "LIVE");
    EXPECT_FALSE(service->IsLive());
    EXPECT_FALSE(Requests().contains(QStringLiteral("GET /api/trade/symbols")));
}

// By the time the symbol list fails the login has already succeeded, so a server session exists
// that has to be closed. The failure must not leave the stream running either.
TEST_F(SessionFlowTest, NoSymbolListAndNoCacheLogsTheFreshSessionOutAndResets) {
    Fault(QStringLiteral("/api/trade/symbols"), 503);
    const SignInResult r = SignIn(account.Number, account.Password);
    EXPECT_EQ(r.Kind, SignInKind::Failed);
    EXPECT_FALSE(r.Message.isEmpty());
    EXPECT_FALSE(service->IsLive());
    EXPECT_FALSE(State().Stream->IsRunning());
    const QStringList log = Requests();
    // This also proves that a logout was sent: a missing one would be -1, which is never greater
    // than another index.
    EXPECT_GT(log.indexOf(QStringLiteral("POST /api/trade/logout")), log.indexOf(QStringLiteral("GET /api/trade/symbols")));
}

TEST_F(SessionFlowTest, FreshSymbolFailureWithACachedListIsNotFatalAndIsRetried) {
    // This first sign-in fills the login cache that the second one falls back on; signing out must
    // leave that cache in place.
    ASSERT_EQ(SignIn(account.Number, account.Password).Kind, SignInKind::Success);
    Run(service->Session().SignOutAsync());
    EXPECT_FALSE(service->IsLive());
    EXPECT_TRUE(JournalMessages().contains(QStringLiteral("Signed out")));

    Fault(QStringLiteral("/api/trade/symbols"), 503);
    // Attached after the first sign-in, so the count covers the second one and its retry.
    QSignalSpy applied(service.get(), &ondel::app::MarketDataService::FreshSymbolsApplied);
    const SignInResult r = SignIn(account.Number, account.Password);
    ASSERT_EQ(r.Kind, SignInKind::Success) << r.Message.toStdString();
    EXPECT_TRUE(State().FirstLoadFromCache);
    EXPECT_TRUE(service->IsLive());
    const QStringList journal = JournalMessages();
    EXPECT_TRUE(std::any_of(journal.begin(), journal.end(),
                            [](const QString& m) { return m.startsWith(QStringLiteral("Symbol list not refreshed")); }))
        << journal.join(" | ").toStdString();
    EXPECT_EQ(applied.count(), 0);

    // The retry waits on virtual time, so the test moves the clock by the whole delay instead of
    // sleeping. Its request must succeed, which means the 503 has to be used up by the sign-in's
    // own request.
    ui.Advance(SessionFlow::SymbolsRetryMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return applied.count() == 1; }, 5000));
}

// Reports the same failure from eight threads at once, directly to the session and without a
// server request. However many reports arrive, the window must hear of the loss one time.
TEST_F(SessionFlowTest, A401FromManyThreadsEndsTheSessionExactlyOnce) {
    ASSERT_EQ(SignIn(account.Number, account.Password).Kind, SignInKind::Success);
    QSignalSpy lost(service.get(), &ondel::app::MarketDataService::SessionLost);
    const ondel::api::ApiFailure failure{QStringLiteral("GET"), QStringLiteral("/api/trade/positions"), 401,
                                         QStringLiteral("UNAUTHORIZED"), QString()};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { service->Session().OnApiFailure(failure); });
    // The threads use the failure and the service by reference, so they are joined before either
    // can go away. Joining first also means every report is in before the posted work runs.
    for (auto& t : threads)
        t.join();
    ui.RunPosted();
    EXPECT_EQ(lost.count(), 1);
    EXPECT_TRUE(State().SessionIsLost);
    EXPECT_EQ(vm->ConnectionState(), "SESSION ENDED");
    EXPECT_FALSE(State().Stream->IsRunning());
    EXPECT_TRUE(service->IsLive());  // the window replaces the lists itself

    // A 401 to the sign-in route is a refused sign-in, never a lost session.
    EXPECT_FALSE(ondel::client::SessionLoss::IsLoss(401, QStringLiteral("/api/trade/login")));
}

// Covers the path the test above skips: a real 401 answer must travel from the client to the
// session by itself.
TEST_F(SessionFlowTest, A401FromTheServerReachesTheSessionThroughTheClient) {
    ASSERT_EQ(SignIn(account.Number, account.Password).Kind, SignInKind::Success);
    QSignalSpy lost(service.get(), &ondel::app::MarketDataService::SessionLost);
    Fault(QStringLiteral("/api/trade/prices"), 401);
    Run(service->Ticks().RefreshPricesSnapshotAsync());
    ui.RunPosted();
    EXPECT_EQ(lost.count(), 1);
}

// Signing out and in again quickly: a refusal of the old session's last request lands while the new one is live.
TEST_F(SessionFlowTest, ALate401OfASessionSignedOutOfLeavesTheNextSessionLive) {
    ASSERT_EQ(SignIn(account.Number, account.Password).Kind, SignInKind::Success);
    ASSERT_TRUE(Until([&] { return State().SignInStartedTs == 0; }));   // the books loaded: the fault is ours
    // The 600 ms delay holds the 401 back so that it arrives after the sign-out and the new
    // sign-in.
    ASSERT_EQ(Control(QStringLiteral("/dev/fault"),
                      QStringLiteral(R"({"path":"/api/trade/positions","method":"GET","status":401,"delayMs":600})")),
              200);
    // Both are written through pointers when the request ends, so they have to outlive it.
    std::optional<ondel::api::ApiResult<ondel::io::JsonElement>> late;
    std::exception_ptr error;
    // A QCoro task starts at once and keeps running when its handle is dropped, so the request
    // goes out here under the old session and is not waited for.
    ondel::test::Into(State().Api->GetJsonAsync(QStringLiteral("/api/trade/positions")), &late, &error);
    Run(service->Session().SignOutAsync());
    QSignalSpy lost(service.get(), &ondel::app::MarketDataService::SessionLost);
    const SignInResult r = SignIn(account.Number, account.Password);
    ASSERT_EQ(r.Kind, SignInKind::Success) << r.Message.toStdString();
    // If the request threw instead, late would stay empty and the wait would time out; the assert
    // guards the dereference below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return late.has_value(); }, 5000));
    EXPECT_EQ(late->Status(), 401);
    // Any loss raised by the late answer would be waiting in the posted work. Without this call a
    // count of zero would prove nothing.
    ui.RunPosted();
    EXPECT_EQ(lost.count(), 0);
    EXPECT_FALSE(State().SessionIsLost);
    EXPECT_TRUE(service->IsLive());

    // A refusal of the session held now still ends it.
    Fault(QStringLiteral("/api/trade/prices"), 401);
    Run(service->Ticks().RefreshPricesSnapshotAsync());
    ui.RunPosted();
    EXPECT_EQ(lost.count(), 1);
}

TEST_F(SessionFlowTest, A426ShowsUpdateRequiredAndStopsFurtherChanges) {
    // The gate is process-wide: leave it open for the tests that follow.
    struct ClearGate {
        // A destructor does the clearing because a failed ASSERT returns from the test early.
        ~ClearGate() { ondel::client::UpdateGate::Clear(); }
    } clearGate;
    QSignalSpy update(service.get(), &ondel::app::MarketDataService::UpdateRequiredNeeded);
    ASSERT_EQ(SignIn(account.Number, account.Password).Kind, SignInKind::Success);

    // A 426 that is not the server's refusal of this version is a plain failure.
    Fault(QStringLiteral("/api/trade/prices"), 426);
    Run(service->Ticks().RefreshPricesSnapshotAsync());
    ui.RunPosted();
    EXPECT_EQ(update.count(), 0);
    EXPECT_FALSE(State().UpdateIsRequired);

    // Same route and status as before, with the UPDATE_REQUIRED error added. The different outcome
    // shows that the status alone does not decide.
    ASSERT_EQ(Control(QStringLiteral("/dev/fault"),
                      QStringLiteral(R"({"path":"/api/trade/prices","status":426,"error":"UPDATE_REQUIRED"})")),
              200);
    Run(service->Ticks().RefreshPricesSnapshotAsync());
    ui.RunPosted();
    EXPECT_EQ(update.count(), 1);
    EXPECT_TRUE(State().UpdateIsRequired);
    EXPECT_TRUE(ondel::client::UpdateGate::Blocked());
    EXPECT_EQ(vm->ConnectionState(), "UPDATE REQUIRED");
    EXPECT_FALSE(State().Events->IsRunning());

    // Changes are refused locally from now on with the same answer; reads still reach the server.
    const auto refused = Run(ondel::api::Raw(*State().Api).PostJsonAsync(QStringLiteral("/api/trade/alerts"), std::nullopt));
    ui.RunPosted();
    EXPECT_EQ(refused.Status(), 426);
    EXPECT_TRUE(ondel::client::UpdateRequiredInfo::FromAnswer(426, refused.ErrorBody()).has_value());
    // The missing log entry is what proves the 426 was produced locally and not by the server.
    EXPECT_FALSE(Requests().contains(QStringLiteral("POST /api/trade/alerts")));
    const auto read = Run(State().Api->GetJsonAsync(QStringLiteral("/api/trade/me")));
    ui.RunPosted();
    EXPECT_TRUE(read.Ok());
    // Still one: the locally refused change must not announce the update a second time.
    EXPECT_EQ(update.count(), 1);
}

// The host is the working one with a plain http scheme in front, so the scheme is the reason for
// both refusals. The request log then confirms that the password was not sent to the server.
TEST_F(SessionFlowTest, APlainHttpHostIsRefusedBeforeAnyCredentialLeaves) {
    const SignInResult r = Run(service->Session().SignInAsync(QStringLiteral("http://") + Host(), account.Number,
                                                              account.Password));
    EXPECT_EQ(r.Kind, SignInKind::Failed);
    EXPECT_FALSE(Run(service->Session().ResumeAsync(QStringLiteral("http://") + Host(), account.Number, QStringLiteral("c"))));
    // A filled refusal sets this apart from a resume that fails on a spent cookie, which leaves
    // the text empty.
    EXPECT_FALSE(State().ResumeRefusal.isEmpty());
    EXPECT_FALSE(Requests().contains(QStringLiteral("POST /api/trade/login")));
}

// The window (its service and view model) closes while a sign-in or a sign-out waits for the server: the answers,
// cancelled with the client, find nothing of the window to touch, and no sign-in ends as a success.
TEST_F(SessionFlowTest, ASessionAnsweredAfterItsWindowClosedTouchesNothing) {
    // The service goes first because it was built on a reference to the view model.
    const auto closeWindow = [&] {
        service.reset();
        vm.reset();
    };
    // Starts a sign-in, closes the window at the chosen moment and expects the task to end as
    // Failed. With goingLive false the window closes right after the start; with true it closes
    // once the login was accepted.
    const auto signInAfterClose = [&](bool goingLive) {
        Rebuild();
        QSignalSpy accepted(service.get(), &ondel::app::MarketDataService::LoginAccepted);
        // Kept as a local and not driven, so the task outlives the service it was started on.
        auto task = service->Session().SignInAsync(Host(), account.Number, account.Password);
        if (goingLive) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, 5000));
        }
        closeWindow();
        // This wait turns the Qt loop without running posted work or virtual time, so the task has
        // to end through the cancelled request and not through a timer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
        // The task is finished by now; Run just fetches its result.
        const SignInResult r = Run(std::move(task));
        EXPECT_EQ(r.Kind, SignInKind::Failed) << goingLive;
    };
    signInAfterClose(false);   // at the login
    // Going live with the symbol list held back by the server.
    ASSERT_EQ(Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/trade/symbols","delayMs":1500})")),
              200);
    // The 1500 ms delay keeps the symbol request open while LoginAccepted arrives and the window
    // closes, so the close falls in the middle of going live.
    signInAfterClose(true);

    // Signing out.
    Rebuild();
    ASSERT_EQ(SignIn(account.Number, account.Password).Kind, SignInKind::Success);
    // Not awaited, so the window closes while the sign-out is still under way. There is no result
    // to check: ending at all, without touching the destroyed objects, is the requirement.
    auto out = service->Session().SignOutAsync();
    closeWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return out.isReady(); }, 5000));
}
