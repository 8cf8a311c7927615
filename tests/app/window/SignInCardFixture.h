/*
 * Builds a session, a shown window and, on demand, a sign-in controller attached to that window,
 * so tests can work the card as a user would. SetUp swaps in a memory credential backend and a
 * menu clock the test moves by hand before the base fixture starts. Open then creates the
 * controller and waits until the broker's servers have arrived and been laid out. The helpers that
 * reach the view model or the card need Open first, since the controller is null until then. Items
 * are looked up by object name in the window's item tree.
 */
#pragma once

// The sign-in card in a real window over the dev server, driven by mouse and keys.
#include "../services/SessionSupport.h"
#include "support/QuickClick.h"

#include "app/services/AccountSwitch.h"
#include "app/viewmodels/SignInViewModel.h"
#include "app/window/SignInController.h"
#include "shared/client/BrandCredentials.h"
#include "shared/client/MemoryCredentialBackend.h"
#include "shared/client/SessionPolicy.h"
#include "shared_ui/MenuHost.h"

#include <QQuickWindow>
#include <QTest>

namespace ondel::app::test {

using client::CredentialStore;

// Searches depth first, parent before children, so the first match wins when names repeat. A null
// item gives null, which lets one lookup be nested in another.
inline QQuickItem* FindNamed(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindNamed(child, name))
            return found;
    return nullptr;
}

class SignInCardTest : public ondel::test::SessionFixture {
protected:
    void SetUp() override {
        // The clock captures this fixture, so TearDown has to clear it before the fixture is gone.
        ui::MenuHost::SetClock([this] { return menuNow; });
        _oldBackend = client::BrandCredentials::Backend();
        client::BrandCredentials::SetBackend(std::make_shared<client::MemoryCredentialBackend>());
        SessionFixture::SetUp();
        window = std::make_unique<QQuickWindow>();
        window->resize(900, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        ui::MenuHost::SetClock({});
        // The controller was built on the window and the service, so it goes before both.
        controller.reset();
        window.reset();
        SessionFixture::TearDown();
        client::BrandCredentials::SetBackend(_oldBackend);
    }

    // seededServers is read when this runs; a test that fills it after SetUp must have the
    // settings built again.
    settings::TerminalSettings Settings() const override {
        settings::TerminalSettings s = SessionFixture::Settings();
        s.LastHost = Host();
        s.LastAccountMode = QStringLiteral("DEMO");
        s.AccountServers = seededServers;
        return s;
    }

    SignInController& Open(LoginOptions options = {}) {
        // On a second Open the new controller is built before the old one is destroyed, and spies
        // on the old one record nothing more.
        controller = std::make_unique<SignInController>(window.get(), *service, std::move(options));
        controller->Start();
        EXPECT_TRUE(controller->Card() != nullptr);
        // The broker's own list replaces the fallback servers.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Vm().ServerName().startsWith(u"OndelMarketsdev"); }, 5000));
        // The new server rows are laid out on the next frame.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // Segment1 is the second segment, so an x above 0 shows that the row has been placed
            // and a click will hit the right one.
            QQuickItem* segment = Find(QStringLiteral("Segment1"));
            return segment && segment->width() > 0 && segment->x() > 0;
        }, 2000));
        return *controller;
    }

    SignInViewModel& Vm() { return *controller->Vm(); }
    QQuickItem* Find(const QString& name) { return FindNamed(window->contentItem(), name); }
    bool Shown(const QString& name) {
        QQuickItem* item = Find(name);
        return item && item->isVisible();
    }
    bool CardOpen() { return controller->Handle() && controller->Handle()->IsOpen(); }

    void Click(QQuickItem* item) {
        ASSERT_TRUE(item);
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, ondel::test::PlacedCentre(item));
    }
    void Click(const QString& name) { Click(Find(name)); }
    void Type(QQuickItem* field, const QString& text) {
        Click(field);
        ASSERT_TRUE(field->hasActiveFocus());
        Keys(text);
    }
    void Keys(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }
    QQuickItem* PasswordField() { return FindNamed(Find(QStringLiteral("PasswordBox")), QStringLiteral("Field")); }
    void Key(Qt::Key key) { QTest::keyClick(window.get(), key); }
    void ChooseServer(const QString& kind) {
        // The first row of the kind is taken, and its index names the segment: index 1 clicks
        // Segment1. The kind must be in the list, because the search result is dereferenced
        // directly.
        const int index = Vm().Servers().indexOf(*std::find_if(Vm().Servers().cbegin(), Vm().Servers().cend(),
                                                                [&](const ServerChoiceRow* r) { return r->Kind() == kind; }));
        Click(QStringLiteral("Segment%1").arg(index));
        ASSERT_EQ(Vm().ServerKind(), kind);
    }
    void SignInOnTheCard(const QString& account, const QString& password) {
        Type(Find(QStringLiteral("AccountBox")), account);
        Type(PasswordField(), password);
        Click(QStringLiteral("SignInButton"));
    }
    // Counts over the whole request log, so tests compare two readings.
    int Logins() { return static_cast<int>(Requests().filter(QStringLiteral("/api/trade/login")).size()); }
    QString Saved(const QString& account) {
        return CredentialStore::Load(CredentialStore::SessionKey(Host(), account)).Secret;
    }

    QMap<QString, QString> seededServers;
    qint64 menuNow = 1'000'000;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<SignInController> controller;

private:
    std::shared_ptr<client::ICredentialBackend> _oldBackend;
};

}  // namespace ondel::app::test
