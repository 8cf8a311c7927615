// The sign-in card in a real window over the dev server, driven by mouse and keys.
#include "SignInCardFixture.h"
#include "support/QuickClick.h"

#include "app/services/AccountSwitch.h"
#include "app/viewmodels/SignInViewModel.h"
#include "app/window/SignInController.h"
#include "shared/client/BrandCredentials.h"
#include "shared/client/CrashGuard.h"
#include "shared/client/RunMarker.h"
#include "shared/client/MemoryCredentialBackend.h"
#include "shared/client/SessionPolicy.h"
#include "shared_ui/MenuHost.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/overlays/OverlayHost.h"

#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ondel;
using namespace ondel::app;
using client::CredentialStore;

using ondel::app::test::FindNamed;
using ondel::app::test::SignInCardTest;

// Follows one remembered sign-in from click to disk: the card, the service, the settings, the
// secret store and last the raw settings file, which must not hold the session cookie.
TEST_F(SignInCardTest, PasswordSignInGoesLiveAndKeepsTheSessionOnlyInTheSecretStore) {
    Open();
    // The spy can only be made after Open, which creates the controller it listens to.
    QSignalSpy signedIn(controller.get(), &SignInController::SignedIn);
    ASSERT_TRUE(Shown(QStringLiteral("ServerSegments")));
    ChooseServer(QStringLiteral("DEMO"));
    Click(QStringLiteral("RememberBox"));
    ASSERT_TRUE(Vm().Remember());
    SignInOnTheCard(account.Number, account.Password);
    // The busy look is checked before the wait, because it ends with the attempt.
    EXPECT_TRUE(Vm().Busy());
    EXPECT_EQ(Vm().ButtonText(), QStringLiteral("SIGNING IN\u2026"));
    EXPECT_TRUE(Shown(QStringLiteral("CancelBusy")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() > 0; }, 20000)) << Vm().Error().toStdString();
    EXPECT_TRUE(service->IsLive());
    // The wait accepts one signal or more, so this line is what catches a second one.
    EXPECT_EQ(signedIn.count(), 1);
    EXPECT_FALSE(CardOpen());
    // The overlay must have left the window's host too, not just report itself closed.
    EXPECT_EQ(ui::OverlayHost::For(window.get())->Count(), 0);

    const settings::TerminalSettings& s = State().Settings;
    EXPECT_EQ(s.LastAccount, account.Number);
    EXPECT_TRUE(s.RememberMe);
    EXPECT_EQ(s.LastAccountMode, QStringLiteral("DEMO"));
    EXPECT_EQ(s.AccountServers.value(SignInController::Key(Host(), account.Number)), Vm().ServerName());
    const QString cookie = Saved(account.Number);
    // Two missing entries would compare equal below, so the cookie must first be shown to exist.
    // It is kept twice, under the account's key and under the host's key.
    ASSERT_FALSE(cookie.isEmpty());
    EXPECT_EQ(CredentialStore::Load(QStringLiteral("session:") + Host()).Secret, cookie);
    QFile file(s.SavePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(cookie.toUtf8()));
}

// No secret store answers: "Remember me" cannot keep the sign-in, and the trader is told so at sign-in,
// not surprised by a password prompt next time.
TEST_F(SignInCardTest, RememberMeWithoutASecretStoreSaysSoAtSignIn) {
    // Refuses every write and delete and finds nothing on every read, which is how a machine
    // without a secret store looks to the callers.
    class NoStore final : public client::ICredentialBackend {
    public:
        bool Write(const QString&, const QString&, const QString&, const QString&) override { return false; }
        client::CredentialRead Read(const QString&) override { return {}; }
        bool Delete(const QString&) override { return false; }
        QStringList List(const QString&) override { return {}; }
    };
    // The swap has to come before Open so that the card starts with the failing store. TearDown
    // puts back the backend saved in SetUp, whichever one is set here.
    client::BrandCredentials::SetBackend(std::make_shared<NoStore>());
    Open();
    QSignalSpy signedIn(controller.get(), &SignInController::SignedIn);
    ChooseServer(QStringLiteral("DEMO"));
    Click(QStringLiteral("RememberBox"));
    ASSERT_TRUE(Vm().Remember());
    SignInOnTheCard(account.Number, account.Password);
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() > 0; }, 20000)) << Vm().Error().toStdString();
    // The sign-in itself succeeds, so the message comes through the controller's notice and not as
    // an error on the form.
    EXPECT_EQ(controller->RememberNotice(), SignInController::RememberNotSavedText);
    // The box was ticked, yet the setting ends up false, since a stored true would promise a
    // session that was not saved.
    EXPECT_FALSE(State().Settings.RememberMe);
}

TEST_F(SignInCardTest, AFormThatCannotSignInSaysWhyAndStaysSignedOut) {
    // The sent flag tells whether a login request should reach the server: the first two cases are
    // stopped on the card, the third is refused by the server.
    struct Case { QString account; QString password; QString error; bool sent; };
    const Case cases[] = {
        {"", "", "Enter your account number.", false},
        {"100200", "", "Enter your password.", false},
        {"100200", "wrong", "Wrong account number or password.", true},
    };
    Open();
    ChooseServer(QStringLiteral("DEMO"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        const int before = Logins();
        // The setters replace what the case before left in the fields, while typing would add to
        // it. The click then only moves the focus into the card, so that Return submits the form.
        Vm().SetAccount(c.account);
        Vm().SetPassword(c.password);
        Click(Find(QStringLiteral("AccountBox")));
        Key(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Vm().Busy() && !Vm().Error().isEmpty(); }, 10000));
        EXPECT_EQ(Vm().Error(), c.error);
        EXPECT_TRUE(Shown(QStringLiteral("ErrorLine")));
        // The request log keeps growing through the loop, so each case is measured against its own
        // starting count: 0 more for an empty field, 1 more for the wrong password.
        EXPECT_EQ(Logins() - before, c.sent ? 1 : 0);
        EXPECT_EQ(Vm().ButtonText(), QStringLiteral("SIGN IN"));
        EXPECT_FALSE(service->IsLive());
        EXPECT_TRUE(CardOpen());
    }
}

// Gives three codes in turn: one too short, which the card stops, a wrong one, which leaves the
// step open, and the right one, which goes live.
TEST_F(SignInCardTest, TwoFactorAsksForTheCodeAndSignsInWithTheRightOne) {
    Open();
    QSignalSpy signedIn(controller.get(), &SignInController::SignedIn);
    ChooseServer(QStringLiteral("DEMO"));
    Type(Find(QStringLiteral("AccountBox")), TwoFactorNumber);
    Type(PasswordField(), QStringLiteral("pass-") + TwoFactorNumber);
    Key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Vm().NeedsTwoFactor() && !Vm().Busy(); }, 10000)) << Vm().Error().toStdString();
    EXPECT_EQ(Vm().Status(), QStringLiteral("Two-step sign-in (2FA): enter the code from your authenticator app."));
    EXPECT_EQ(Vm().ButtonText(), QStringLiteral("VERIFY"));
    // The code step hides the account field but keeps the server in view.
    EXPECT_FALSE(Shown(QStringLiteral("AccountBox")));
    EXPECT_TRUE(Shown(QStringLiteral("ServerBlock")));
    // The code field must take the focus by itself, because the keys below are sent to the window
    // without a click first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find(QStringLiteral("CodeBox"))->hasActiveFocus(); }, 2000));

    Keys(QStringLiteral("12"));
    Key(Qt::Key_Return);
    // Read without waiting: a code of two digits gets its error on the card at once.
    EXPECT_EQ(Vm().Error(), QStringLiteral("Enter the 6-digit code from your authenticator app."));

    // Clearing through the view model leaves the focus where it is, so typing can go on. Of the
    // seven keys 0000009 the last is dropped, and the 000000 that remains is long enough to send
    // but wrong.
    Vm().SetCode(QString());
    Keys(QStringLiteral("0000009"));  // the field takes six
    EXPECT_EQ(Vm().Code(), QStringLiteral("000000"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Vm().Busy() && !Vm().Error().isEmpty(); }, 10000));
    EXPECT_EQ(Vm().Error(), client::TwoFactorAnswer::WrongCodeText);
    // A wrong code must not throw the trader back to the password.
    EXPECT_TRUE(Vm().NeedsTwoFactor());

    Vm().SetCode(QString());
    Type(Find(QStringLiteral("CodeBox")), TwoFactorCode);
    Key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() > 0; }, 20000)) << Vm().Error().toStdString();
    EXPECT_TRUE(service->IsLive());
}

// Opens the card three more times on one saved session: the server accepts it, then gives no
// answer, then refuses it. Only the refusal may delete the secret.
TEST_F(SignInCardTest, ARememberedSessionSignsInWithoutAPasswordAndIsDroppedOnceRefused) {
    Open();
    QSignalSpy first(controller.get(), &SignInController::SignedIn);
    ChooseServer(QStringLiteral("DEMO"));
    Vm().SetRemember(true);
    SignInOnTheCard(account.Number, account.Password);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.count() > 0; }, 20000)) << Vm().Error().toStdString();
    ASSERT_FALSE(Saved(account.Number).isEmpty());
    // A new window: the server session lives on, the window starts signed out.
    service->ResetLocal(true);
    // Taken after the password sign-in, so that the resumed one can be shown to add no login
    // request.
    const int logins = Logins();

    Open();
    QSignalSpy signedIn(controller.get(), &SignInController::SignedIn);
    // Nothing is typed on this card: the account and the remembered state come from what the first
    // sign-in saved.
    EXPECT_EQ(Vm().Account(), account.Number);
    EXPECT_TRUE(Vm().PasswordRemembered());
    auto* box = Find(QStringLiteral("PasswordBox"));
    EXPECT_EQ(box->property("isRemembered").toBool(), true);
    Click(QStringLiteral("SignInButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() > 0; }, 20000)) << Vm().Error().toStdString();
    EXPECT_TRUE(service->IsLive());
    EXPECT_EQ(Logins(), logins);

    // No answer at all: the server has not refused the session, so it stays for the next try.
    service->ResetLocal(true);
    Open();
    // The fault is set on /api/trade/me because a resumed session depends on that call and never
    // reaches the login path. It is set after Open and before the click, so it meets the attempt
    // itself.
    ASSERT_EQ(Control(QStringLiteral("/dev/fault"),
                      QStringLiteral(R"({"path":"/api/trade/me","drop":"before","count":-1})")),
              200);
    Click(QStringLiteral("SignInButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Vm().Busy() && !Vm().Error().isEmpty(); }, 20000))
        << Vm().Busy() << " " << Vm().Error().toStdString() << " " << service->IsLive() << " "
        << Requests().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Vm().Error(), QStringLiteral("Cannot reach the server. Check your connection and try again."));
    // A lost connection says nothing about the session, so both the card's remembered state and
    // the stored secret must survive.
    EXPECT_TRUE(Vm().PasswordRemembered());
    EXPECT_FALSE(service->IsLive());
    EXPECT_FALSE(Saved(account.Number).isEmpty());
    // Lifts the dropped connection. Left in place, the next step could end as unreachable again
    // instead of as refused.
    ASSERT_EQ(Control(QStringLiteral("/dev/reset")), 200);

    // Refused by the server: the saved session goes, the card asks for the password.
    service->ResetLocal(true);
    Open();
    Fault(QStringLiteral("/api/trade/me"), 401);
    Click(QStringLiteral("SignInButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Vm().Busy() && !Vm().Error().isEmpty(); }, 20000));
    EXPECT_EQ(Vm().Error(), QStringLiteral("Your session has expired. Enter your password."));
    // With the remembered state gone, the card needs a typed password again.
    EXPECT_FALSE(Vm().PasswordRemembered());
    EXPECT_FALSE(service->IsLive());
    EXPECT_TRUE(Saved(account.Number).isEmpty());
    // The copy under the host's key has to go along with the account's own, or the refused session
    // could still be found there.
    EXPECT_FALSE(CredentialStore::Load(QStringLiteral("session:") + Host()).Found);
}

// Escape is tried twice: on an idle card, where it does nothing, and during an attempt, where it
// ends the attempt but leaves the card open.
TEST_F(SignInCardTest, EscapeCancelsAnAttemptAndNeverDismissesTheFirstCard) {
    Open();
    QSignalSpy stayed(controller.get(), &SignInController::Stayed);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(CardOpen());

    ChooseServer(QStringLiteral("DEMO"));
    // The answer is held back for 5000 ms while the wait below gives up after 4000 ms, so an
    // attempt that ends in time was ended by Escape and not by the server.
    ASSERT_EQ(Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/trade/login","delayMs":5000})")), 200);
    SignInOnTheCard(account.Number, account.Password);
    ASSERT_TRUE(Vm().Busy());
    Key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Vm().Busy(); }, 4000));
    EXPECT_EQ(Vm().Error(), QStringLiteral("Cancelled."));
    EXPECT_TRUE(CardOpen());
    EXPECT_FALSE(service->IsLive());
    // Stayed tells that someone kept the account they had. Here nobody is signed in, so neither
    // Escape may raise it.
    EXPECT_EQ(stayed.count(), 0);
}

TEST_F(SignInCardTest, ALoginWithoutAnAnswerWithinItsLimitEndsAsUnreachable) {
    Open();
    ChooseServer(QStringLiteral("DEMO"));
    ASSERT_EQ(Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/trade/login","delayMs":5000})")), 200);
    SignInOnTheCard(account.Number, account.Password);
    ASSERT_TRUE(Vm().Busy());
    // Moves the test's own clock to 1 ms before the limit, where the attempt must still run; the
    // next single millisecond reaches the limit and ends it. The held-back login cannot be the
    // cause, as its 5000 ms outlast the 4000 ms wait.
    ui.Advance(SignInController::AttemptLimitMs - 1);
    EXPECT_TRUE(Vm().Busy());
    ui.Advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Vm().Busy(); }, 4000));
    // This text is for a password login; a remembered session that gets no answer has a longer
    // one.
    EXPECT_EQ(Vm().Error(), QStringLiteral("Cannot reach the server. Check your connection."));
    EXPECT_FALSE(service->IsLive());
    EXPECT_TRUE(CardOpen());
}

TEST_F(SignInCardTest, ASwitchCardStagesTheOtherAccountOrStaysOnEscape) {
    // A switch needs an account that is already live, so this sign-in goes through the fixture and
    // not through the card.
    ASSERT_EQ(SignIn(account.Number, account.Password, QStringLiteral("DEMO")).Kind, SignInKind::Success);
    LoginOptions options;
    options.IsSwitch = true;
    options.NoResume = true;
    options.CurrentAccount = account.Number;
    // Open takes the options by value, so the same set can be used again for the second card.
    Open(options);
    QSignalSpy stayed(controller.get(), &SignInController::Stayed);
    EXPECT_TRUE(Shown(QStringLiteral("StayLink")));
    EXPECT_EQ(Vm().StayText(), QStringLiteral("Cancel \u00B7 stay signed in as 100200"));
    Key(Qt::Key_Escape);
    // Unlike the first card, a switch card has a session to fall back on, so Escape closes it,
    // raises Stayed once and leaves that session live.
    EXPECT_FALSE(CardOpen());
    EXPECT_EQ(stayed.count(), 1);
    EXPECT_TRUE(service->IsLive());

    Open(options);
    QSignalSpy signedIn(controller.get(), &SignInController::SignedIn);
    ChooseServer(QStringLiteral("LIVE"));
    // Typing adds to what the box holds, so any number already filled in must be cleared first.
    Vm().SetAccount(QString());
    SignInOnTheCard(LiveNumber, QStringLiteral("pass-") + LiveNumber);
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() > 0; }, 20000)) << Vm().Error().toStdString();
    // Success on a switch card stops at staging: the new session is ready, but the live account is
    // still the old one.
    EXPECT_TRUE(service->Switch().IsStaged());
    EXPECT_EQ(State().LiveAccount, account.Number);  // the window commits the switch itself
    EXPECT_FALSE(CardOpen());
}

TEST_F(SignInCardTest, TheSavedAccountListPicksAnAccountAndForgetsOnlyTheOneAsked) {
    // Each key is the host and the account joined by a bar. The three entries give the list two
    // numbers and one account called *, and only 100400 also gets a saved cookie below.
    seededServers = {{QStringLiteral("%1|100200").arg(Host()), QStringLiteral("OndelMarketsdevDemo")},
                     {QStringLiteral("%1|*").arg(Host()), QStringLiteral("OndelMarketsdevDemo")},
                     {QStringLiteral("%1|100400").arg(Host()), QStringLiteral("OndelMarketsdevLive")}};
    // SetUp has already run with an empty map, so the settings must be rebuilt for the seeds to
    // count.
    Rebuild();
    CredentialStore::Save(CredentialStore::SessionKey(Host(), QStringLiteral("100400")), QStringLiteral("100400"),
                          QStringLiteral("cookie-100400"));
    Open();
    Click(Find(QStringLiteral("AccountBox")));
    // Down in the account field opens the list without the button.
    Key(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("AccountList")) || Shown(QStringLiteral("AccountListPanel")); }, 2000));
    // The rows come out as 100200, 100400 and *, whatever the order of the seeds, so SavedAccount1
    // is 100400 and SavedAccount2 is *.
    ASSERT_EQ(Vm().SavedAccounts().size(), 3);
    EXPECT_EQ(Vm().SavedAccounts().at(0).Account, QStringLiteral("100200"));  // numbers first, in order
    EXPECT_TRUE(Vm().SavedAccounts().at(1).Remembered);

    Click(QStringLiteral("SavedAccount1"));
    EXPECT_EQ(Vm().Account(), QStringLiteral("100400"));
    EXPECT_TRUE(Vm().PasswordRemembered());
    // Picking an account also selects the server saved with it, here the live one, although the
    // fixture's last mode is DEMO.
    EXPECT_EQ(Vm().ServerName(), QStringLiteral("OndelMarketsdevLive"));
    EXPECT_FALSE(controller->Card()->property("accountListOpen").toBool());

    // The fixture's clock stands still by itself, so the guard time has to be added by hand before
    // the button may open the list again.
    menuNow += ui::MenuHost::ReopenGuardMs;  // a later press, not the one that closed the list
    Click(QStringLiteral("AccountListButton"));
    ASSERT_TRUE(controller->Card()->property("accountListOpen").toBool());
    // The search starts inside the third row, because a search from the window would return the
    // first ForgetAccount it met.
    Click(FindNamed(Find(QStringLiteral("SavedAccount2")), QStringLiteral("ForgetAccount")));
    // The click on forget closes the list and only asks; nothing is removed until ForgetYes.
    EXPECT_FALSE(controller->Card()->property("accountListOpen").toBool());
    EXPECT_EQ(Vm().Account(), QStringLiteral("100400"));  // not picked
    EXPECT_EQ(Vm().ForgetConfirmText(), QStringLiteral("Forget * on this computer?"));
    Click(QStringLiteral("ForgetYes"));
    EXPECT_EQ(Vm().Status(), QStringLiteral("* is no longer saved on this computer."));
    const auto& servers = State().Settings.AccountServers;
    EXPECT_FALSE(servers.contains(QStringLiteral("%1|*").arg(Host())));
    // Three seeds less the forgotten one leave 2, and the cookie of 100400 must still be there.
    EXPECT_EQ(servers.size(), 2);
    EXPECT_EQ(Saved(QStringLiteral("100400")), QStringLiteral("cookie-100400"));
    EXPECT_EQ(Vm().SavedAccounts().size(), 2);
}

TEST_F(SignInCardTest, MoreServersThanTheSegmentsHoldShowADropDownThatPicksOne) {
    Open();
    EXPECT_FALSE(Shown(QStringLiteral("ServerDropdown")));
    const QList<client::ServerChoice> three = {{QStringLiteral("Alpha Live"), QStringLiteral("LIVE")},
                                               {QStringLiteral("Beta Demo"), QStringLiteral("DEMO")},
                                               {QStringLiteral("Gamma Demo"), QStringLiteral("DEMO")}};
    // The list is set straight on the view model, since the servers from the dev server fit the
    // segments.
    Vm().SetServers(three, three.at(0));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* dropdown = Find(QStringLiteral("ServerDropdown"));
        // Being visible is not enough: until it has its width, a click on its centre could miss.
        return dropdown && dropdown->isVisible() && dropdown->width() > 300;
    }, 2000));
    EXPECT_FALSE(Shown(QStringLiteral("ServerSegments")));
    QQuickItem* dropdown = Find(QStringLiteral("ServerDropdown"));
    EXPECT_EQ(dropdown->property("currentText").toString(), QStringLiteral("Alpha Live"));
    Click(dropdown);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* option = Find(QStringLiteral("Option2"));
        return option && option->isVisible() && option->width() > 0;
    }, 2000));
    // Options count from 0, so Option2 is the third server. Beta and Gamma are both DEMO, so a
    // choice made by kind would stop at Beta; the name check proves that the row itself was
    // picked.
    Click(QStringLiteral("Option2"));
    EXPECT_EQ(Vm().ServerName(), QStringLiteral("Gamma Demo"));
    EXPECT_EQ(dropdown->property("currentText").toString(), QStringLiteral("Gamma Demo"));
    // A busy card takes no other server.
    Vm().SetBusy(true);
    EXPECT_FALSE(dropdown->isEnabled());
}

TEST_F(SignInCardTest, TheForgottenPasswordStepSendsTheRequest) {
    Open();
    Click(QStringLiteral("ForgotLink"));
    ASSERT_TRUE(Shown(QStringLiteral("ForgotStep")));
    EXPECT_FALSE(Shown(QStringLiteral("SignInStep")));
    // Removes any number carried over from the sign-in step, so that the empty case is really
    // tested.
    Vm().SetAccount(QString());
    Click(QStringLiteral("SendForgotButton"));
    // No wait is needed, because a missing number is reported on the card before anything is sent.
    EXPECT_EQ(Vm().Error(), QStringLiteral("Enter your account number."));
    EXPECT_TRUE(Shown(QStringLiteral("ForgotError")));
    Type(Find(QStringLiteral("ForgotAccountBox")), account.Number);
    Key(Qt::Key_Return);  // only the button sends
    // Still idle right after Return, which shows that the key started no request.
    EXPECT_FALSE(Vm().Busy());
    Click(QStringLiteral("SendForgotButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Vm().ForgotSent(); }, 10000)) << Vm().Error().toStdString();
    EXPECT_TRUE(Shown(QStringLiteral("ForgotSentBox")));
    // With the button gone, the same step cannot send the request a second time.
    EXPECT_FALSE(Shown(QStringLiteral("SendForgotButton")));
    Click(QStringLiteral("BackToSignIn"));
    EXPECT_TRUE(Shown(QStringLiteral("SignInStep")));
}

// Once a sign-in through the card is live, the screen a crash report names is the window's own, not the card.
TEST_F(SignInCardTest, ASignInThroughTheCardLeavesTheWindowsScreenAsTheLastOneNoted) {
    // Reports go to a temporary folder that is deleted with the test. The folder setting is shared
    // beyond this test, so the previous one is kept and set again at the end.
    QTemporaryDir reports;
    const QString previous = client::CrashGuard::ReportFolder();
    client::CrashGuard::SetDirectory(reports.path());
    Open();
    QSignalSpy signedIn(controller.get(), &SignInController::SignedIn);
    ASSERT_TRUE(Shown(QStringLiteral("ServerSegments")));
    ChooseServer(QStringLiteral("DEMO"));
    SignInOnTheCard(account.Number, account.Password);
    // Waits for the closed card as well as the signal, because the report has to be written once
    // the card is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.count() > 0 && !CardOpen(); }, 20000)) << Vm().Error().toStdString();
    ASSERT_TRUE(service->IsLive());
    QFile report(client::CrashGuard::WriteReport(QStringLiteral("test"), nullptr));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    // Takes the last "screen: " entry, since the report may hold earlier ones. The search gives -1
    // when there is none, which the next line turns into a failure that prints the report.
    const qsizetype at = text.lastIndexOf(QStringLiteral("screen: "));
    ASSERT_GE(at, 0) << text.toStdString();
    EXPECT_TRUE(text.mid(at).startsWith(QStringLiteral("screen: POS"))) << text.mid(at, 40).toStdString();
    client::CrashGuard::SetDirectory(previous);
}

// The last run's unexpected end is told on the card, whole, where the person signing in reads it.
TEST_F(SignInCardTest, TheLastRunsUnexpectedEndIsToldWholeOnTheCard) {
    Open();
    ASSERT_TRUE(Shown(QStringLiteral("ServerSegments")));
    controller->ShowNotice(client::RunMarker::UnexpectedText);
    // Gives the card a moment to lay out the new text before it is measured.
    QTest::qWait(50);
    QQuickItem* line = FindNamed(window->contentItem(), QStringLiteral("StatusLine"));
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->isVisible());
    // The property holds the full text even when the drawing is cut, so the checks below look at
    // truncation, position and height one by one.
    EXPECT_EQ(line->property("text").toString(), client::RunMarker::UnexpectedText);
    EXPECT_FALSE(line->property("truncated").toBool());
    QQuickItem* card = controller->Card();
    // The line's own rectangle starts at 0, 0, so it is mapped into the card's coordinates before
    // the two are compared.
    const QRectF inCard = line->mapRectToItem(card, QRectF(0, 0, line->width(), line->height()));
    EXPECT_TRUE(QRectF(0, 0, card->width(), card->height()).contains(inCard)) << inCard.y() << " of " << card->height();
    EXPECT_GE(line->height(), line->property("contentHeight").toReal() - 0.5) << "cut off";
}
