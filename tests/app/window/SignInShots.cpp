/*
 * Puts the sign-in card through a fixed run of states, once per theme, and saves a picture of the
 * window after each. The pictures are compared with nothing. Accounts and settings are seeded
 * once, before the first card opens. Within a pass the states share one card and are set by hand
 * on its view model, so what a shot sets stays until a later line clears it, and the order of the
 * steps matters. The switch card comes last, from an Open of its own.
 */
#include "SignInCardFixture.h"

#include "shared/client/RunMarker.h"
#include "shared_ui/ThemeService.h"

#include <QDir>

namespace ondel::app::test {
namespace {

// Pictures of the card in its states and both themes, for a person to look at, written into the folder
// ONDEL_SCREENSHOT_DIR names (scripts/screenshot-signin.sh runs them under Xvfb).
class SignInShots : public SignInCardTest {
protected:
    void Shoot(const QString& name) {
        // The wait runs the event loop, so that changes just made to the view model can reach the
        // screen before the grab.
        QTest::qWait(150);
        const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
        window->grabWindow().save(QDir(dir).filePath(name + QLatin1Char('-') + ui::ThemeService::Current() +
                                                     QStringLiteral(".png")));
    }
};

TEST_F(SignInShots, EveryStateInBothThemes) {
    // This is also true for a variable that is set but empty: QDir would take an empty path as the
    // working directory.
    if (qEnvironmentVariableIsEmpty("ONDEL_SCREENSHOT_DIR"))
        GTEST_FAIL() << "ONDEL_SCREENSHOT_DIR names no folder";
    seededServers = {{QStringLiteral("%1|100200").arg(Host()), QStringLiteral("OndelMarketsdevDemo")},
                     {QStringLiteral("%1|100400").arg(Host()), QStringLiteral("OndelMarketsdevLive")}};
    Rebuild();
    // Plan, name and session are stored for 100400 alone, so the two seeded accounts differ in
    // what is known of them.
    State().Settings.AccountPlans.insert(QStringLiteral("%1|100400").arg(Host()), QStringLiteral("Pro"));
    State().Settings.AccountNames.insert(QStringLiteral("%1|100400").arg(Host()), QStringLiteral("Test Trader"));
    CredentialStore::Save(CredentialStore::SessionKey(Host(), QStringLiteral("100400")), QStringLiteral("100400"),
                          QStringLiteral("cookie-100400"));
    for (const char* variant : {"dark", "light"}) {
        ui::ThemeService::Apply(QString::fromLatin1(variant), false, nullptr);
        window->setColor(ui::ThemeService::IsDark() ? QColor(0x10, 0x14, 0x1A) : QColor(0xE9, 0xEC, 0xF0));

        Open();
        Shoot(QStringLiteral("signin-plain"));
        Vm().SetAccount(QStringLiteral("100200"));
        Vm().SetError(QStringLiteral("Wrong account number or password."));
        Shoot(QStringLiteral("signin-error"));
        Vm().SetError(QString());
        Vm().SetNeedsTwoFactor(true);
        Vm().SetButtonText(QStringLiteral("VERIFY"));
        Vm().SetStatus(QStringLiteral("Two-step sign-in (2FA): enter the code from your authenticator app."));
        Shoot(QStringLiteral("signin-twofactor"));
        Vm().SetNeedsTwoFactor(false);
        Vm().SetStatus(QString());
        Vm().SetForgotMode(true);
        Shoot(QStringLiteral("signin-forgot"));
        Vm().SetForgotMode(false);
        Vm().SetBusy(true);
        Vm().SetButtonText(QStringLiteral("SIGNING IN\u2026"));
        Vm().SetStatus(QStringLiteral("Signing in\u2026"));
        Shoot(QStringLiteral("signin-busy"));
        Vm().SetBusy(false);
        Vm().SetButtonText(QStringLiteral("SIGN IN"));
        Vm().SetStatus(QString());
        controller->ShowNotice(client::RunMarker::UnexpectedText);
        Shoot(QStringLiteral("signin-crashed"));
        Vm().SetStatus(QString());
        Click(Find(QStringLiteral("AccountBox")));
        Key(Qt::Key_Down);
        Shoot(QStringLiteral("signin-accounts"));
        Key(Qt::Key_Escape);

        LoginOptions options;
        options.IsSwitch = true;
        options.NoResume = true;
        options.CurrentAccount = QStringLiteral("100200");
        Open(options);
        controller->SetUpdateReady(true, QStringLiteral("Update 1.4.2 ready"));
        Vm().SetUpdateConfirm(true);
        Shoot(QStringLiteral("signin-switch"));
        // The card's controller goes before the next theme is applied; the next pass opens its
        // own.
        controller.reset();
    }
    // The theme is set through static calls and outlives this test, so it ends on light whatever
    // variants the loop lists.
    ui::ThemeService::Apply(QStringLiteral("light"), false, nullptr);
}

}  // namespace
}  // namespace ondel::app::test
