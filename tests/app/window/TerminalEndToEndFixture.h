#pragma once

#include "WindowFixture.h"

#include "app/services/TradingJournal.h"
#include "app/window/ChartHost.h"
#include "app/window/SignInController.h"
#include "shared/client/BrandCredentials.h"
#include "shared/client/MemoryCredentialBackend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace ondel::test {

// The session controller's window over the real dev server, driven by mouse and keys.
class TerminalEndToEnd : public WindowFixture {
protected:
    void SetUp() override {
        _oldBackend = client::BrandCredentials::Backend();
        client::BrandCredentials::SetBackend(std::make_shared<client::MemoryCredentialBackend>());
        WindowFixture::SetUp();
        // The card starts on the dev server, as the run script's brand does.
        session = std::make_unique<app::SessionController>(engine);
        session->SetServiceOptions([this] {
            app::MarketDataService::Options o;
            o.Settings = Settings();
            if (o.Settings->LastHost.isEmpty()) {
                o.Settings->LastHost = Host();
                o.Settings->LastAccountMode = QStringLiteral("DEMO");
            }
            return o;
        });
    }
    void TearDown() override {
        // Windows close first, so that their services stop and their answers settle before they go.
        for (auto* w : session->findChildren<app::MainWindow*>())
            w->Close();
        QTest::qWait(500);
        RunMainLoopToTheExit();
        session.reset();
        WindowFixture::TearDown();
        client::BrandCredentials::SetBackend(_oldBackend);
    }

    // Closing the last window ends the application (ShutdownGuard asks QCoreApplication to exit), as it ends the
    // program. A test runs no main loop, so Qt would keep that request: every later event loop of the process
    // (QCoro::waitFor, QSignalSpy::wait) would return at once, and calls awaited through them would come back
    // unanswered. The main loop runs here to that exit, as main()'s exec() does, and the process can start a
    // terminal again, as a new process would.
    static void RunMainLoopToTheExit() {
        QCoreApplication::sendPostedEvents();       // a close's exit request still queued is made now
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();                   // clears a pending exit request on entry and on return
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(7); });
        EXPECT_EQ(probe.exec(), 7) << "event loops still end at once";
    }

    app::MainWindow* Launch() {
        app::MainWindow* w = session->StartLaunch({}, true, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w->Window()));
        EXPECT_TRUE(PanelsShown(w->Window()));
        w->Window()->resize(1600, 900);
        return w;
    }
    app::SignInController* Card(app::MainWindow* w) {
        auto* c = qobject_cast<app::SignInController*>(w->SignIn());
        EXPECT_TRUE(QTest::qWaitFor([&] { return c && c->Card() && c->Card()->isVisible(); }, 5000));
        // The server list arrives; its segments are laid out on the next frame.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QQuickItem* segment = FindIn(w->Window()->contentItem(), QStringLiteral("Segment1"));
            return segment && segment->width() > 0;
        }, 5000));
        QTest::qWait(50);
        return c;
    }
    QQuickItem* Find(app::MainWindow* w, const QString& name) { return FindIn(w->Window()->contentItem(), name); }
    // A row the dock has just rebuilt is laid out on the next frame: clicks wait for it.
    static void Frame(app::MainWindow* w) {
        QSignalSpy swapped(w->Window(), &QQuickWindow::frameSwapped);
        w->Window()->update();
        swapped.wait(2000);
    }
    void Click(app::MainWindow* w, QQuickItem* item) {
        ASSERT_TRUE(item);
        Frame(w);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(w->Window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void DoubleClick(app::MainWindow* w, QQuickItem* item) {
        ASSERT_TRUE(item);
        Frame(w);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseDClick(w->Window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void Type(app::MainWindow* w, const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(w->Window(), c.toLatin1());
    }
    void TypeInto(app::MainWindow* w, QQuickItem* field, const QString& text) {
        Click(w, field);
        EXPECT_TRUE(field && field->hasActiveFocus());
        QTest::keyClick(w->Window(), Qt::Key_A, Qt::ControlModifier);
        Type(w, text);
    }
    // The trader's settings ask before trade actions: accept the question when it comes.
    void AcceptIfAsked(app::MainWindow* w) {
        if (QTest::qWaitFor([&] { return w->Host().ConfirmOpen(); }, 1500))
            w->Host().AcceptPendingConfirm();
    }
    bool JournalHas(app::MainWindow* w, const QString& part) {
        for (const auto& line : w->Market().Journal().Lines())
            if (line.Message.contains(part, Qt::CaseInsensitive))
                return true;
        return false;
    }

    std::unique_ptr<app::SessionController> session;

private:
    std::shared_ptr<client::ICredentialBackend> _oldBackend;
};

}  // namespace ondel::test
