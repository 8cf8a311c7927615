/*
 * Carries window bounds to and from the settings and takes main windows through launch, sign-out,
 * account switch and a lost session. A launch makes a window in its signed-out shell, places it
 * and opens a sign-in card when the window reports Opened; sign-out leaves the account first, then
 * launches a fresh window and closes the old one. A switch or an expired session puts its card
 * over the window that is already there. The three purposes meet in OpenSignIn, which wires the
 * card's signals and keeps _signIn on the open card, while _current is set once a launch card has
 * signed in. Windows and cards may go while a coroutine or timer is pending, so they are held in
 * QPointers and tested before use.
 */
#include "app/window/SessionController.h"

#include "app/app/Brand.h"
#include "app/app/ShutdownGuard.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/window/MainWindow.h"
#include "app/window/SignInController.h"
#include "shared/client/UpdateService.h"
#include "shared/api/records/AccountInfo.h"
#include "shared/client/ClientIdentity.h"
#include "shared_ui/WindowFit.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ondel::app {

// ---- bounds ----

void BoundsStore::Apply(QQuickWindow* window, const settings::TerminalSettings& s) {
    if (!window)
        return;
    // A saved size under 700 by 400 is not applied, and its position is skipped with it: 640 by
    // 480 leaves the window as it was made.
    if (s.WindowWidth >= 700 && s.WindowHeight >= 400) {
        window->resize(static_cast<int>(s.WindowWidth), static_cast<int>(s.WindowHeight));
        // Both coordinates must be saved, one alone is ignored. They are rounded, so 99.6 becomes
        // 100, while the size above is cut to whole numbers.
        if (s.WindowX && s.WindowY)
            window->setPosition(static_cast<int>(std::nearbyint(*s.WindowX)), static_cast<int>(std::nearbyint(*s.WindowY)));
    }
    if (s.WindowMaximized)
        window->setWindowState(Qt::WindowMaximized);
}

void BoundsStore::Save(QQuickWindow* window, settings::TerminalSettings& s) {
    if (!window)
        return;
    const Qt::WindowStates state = window->windowStates();
    // Recorded before the early return: a maximised window is remembered as such, while the size
    // and position in the settings stay those of its last normal state.
    s.WindowMaximized = state.testFlag(Qt::WindowMaximized);
    if (state.testFlag(Qt::WindowMaximized) || state.testFlag(Qt::WindowMinimized) ||
        state.testFlag(Qt::WindowFullScreen))
        return;
    // The same minimum as in Apply, so that a size Apply would turn down is not stored.
    if (window->width() >= 700 && window->height() >= 400) {
        s.WindowWidth = window->width();
        s.WindowHeight = window->height();
        s.WindowX = window->x();
        s.WindowY = window->y();
    }
}

void BoundsStore::Copy(QQuickWindow* from, const settings::TerminalSettings& fromSettings, QQuickWindow* to) {
    if (!from || !to)
        return;
    if (from->windowStates().testFlag(Qt::WindowMaximized)) {
        // The maximised size is the screen's: the new window restores to the size the old one last had unmaximised.
        Apply(to, fromSettings);
        // Set again after Apply, because the settings hold the state of the last Save and may not
        // yet say maximised.
        to->setWindowState(Qt::WindowMaximized);
        return;
    }
    // A width or height of 0 is not copied: the new window keeps its own for that side.
    to->resize(from->width() > 0 ? from->width() : to->width(), from->height() > 0 ? from->height() : to->height());
    to->setPosition(from->position());
}

void BoundsStore::ClampToScreens(QQuickWindow* window) {
    if (!window)
        return;
    const auto screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const double scaling = window->devicePixelRatio();
    const QPoint centre(window->x() + static_cast<int>(window->width() * scaling * 0.5),
                        window->y() + static_cast<int>(window->height() * scaling * 0.5));
    // The centre decides: a window whose edges hang off the screen stays put as long as its centre
    // lies in some screen's work area.
    for (const QScreen* screen : screens)
        if (screen->availableGeometry().contains(centre))
            return;
    ui::WindowFit::ApplyToWorkArea(window, window->width(), window->height());
}

// ---- session controller ----

namespace {

// The window's icon is drawn from its SVG by Qt's icon engine and SVG library at every size the window system
// takes. None of that is on the card, so it waits until the window's first frame is on screen and what was queued
// for that frame has run, or a second for a window that does not draw (minimized, never exposed).
void SetIconOnceDrawn(QQuickWindow* window) {
    const QPointer<QQuickWindow> target(window);
    // Reached from the first frame and from the timer; comparing cache keys lets the later call do
    // nothing when the window already holds this icon.
    const auto set = [target] {
        if (target && target->icon().cacheKey() != Brand::WindowIcon().cacheKey())
            target->setIcon(Brand::WindowIcon());
    };
    // frameSwapped can come from the render thread, so it is queued to the window's thread; the
    // zero timer then lets events already waiting go first.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, set] { QTimer::singleShot(0, window, set); },
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(1000, window, set);
}

}  // namespace

SessionController::SessionController(QQmlEngine& engine, QObject* parent) : QObject(parent), _engine(engine) {}

SessionController::~SessionController() = default;

MainWindow* SessionController::NewTerminal() {
    auto* window = new MainWindow(_engine, _options ? _options() : MarketDataService::Options{}, this);
    window->SetSession(this);
    window->ShowSignedOutShell();
    // One freeing check per window, even if Closed is emitted again.
    connect(window, &MainWindow::Closed, this, [this, w = QPointer<MainWindow>(window)] { FreeOnceDone(w); },
            Qt::SingleShotConnection);
    connect(window, &MainWindow::Opened, window, [window] {
        if (window->Window())
            SetIconOnceDrawn(window->Window());
    });
    emit WindowCreated(window);
    return window;
}

std::vector<std::unique_ptr<QQmlComponent>> SessionController::PreloadLaunchViews(QQmlEngine& engine) {
    std::vector<std::unique_ptr<QQmlComponent>> views;
    for (const QUrl& url : {MainWindow::ViewUrl(), SignInController::CardUrl()}) {
        views.push_back(std::make_unique<QQmlComponent>(&engine));
        // Returns before loading has finished, so the caller must not take the components as
        // ready.
        views.back()->loadUrl(url, QQmlComponent::Asynchronous);
    }
    return views;
}

MainWindow* SessionController::StartLaunch(const LoginOptions& options, bool show, MainWindow* boundsFrom) {
    MainWindow* w = NewTerminal();
    if (boundsFrom)
        BoundsStore::Copy(boundsFrom->Window(), boundsFrom->Market().State().Settings, w->Window());
    else
        BoundsStore::Apply(w->Window(), w->Market().State().Settings);
    ShutdownGuard::Attach(w->Window());
    QPointer<MainWindow> guard(w);
    // Connected before Show, so an Opened emitted while showing is not missed. The options are
    // captured by value, since the caller's may be gone by then.
    connect(w, &MainWindow::Opened, this, [this, guard, options] {
        if (guard)
            OpenSignIn(guard, options, Purpose::Launch);
    }, Qt::SingleShotConnection);
    if (show)
        w->Show();
    return w;
}

void SessionController::FreeOnceDone(QPointer<MainWindow> window) {
    // Its service has stopped; an answer it still awaits resumes code that may reach the window, so the window
    // goes once no call of its server client is on its way (a stalled server's answer keeps it until it comes).
    auto* check = new QTimer(this);
    check->setInterval(FreeCheckMs);
    const auto free = [this, window, check] {
        // A window that is already gone falls through to the stop below, so the timer does not run
        // on without it.
        if (window && window->Market().State().Api->RequestsInFlight() > 0)
            return;
        check->stop();
        check->deleteLater();
        if (!window)
            return;
        // deleteLater acts on a later pass of the event loop; clearing here makes Current() null
        // in the meantime.
        if (_current == window)
            _current = nullptr;
        // A window's views and books are tens of megabytes in many small blocks: what they held goes back to the
        // system, not to the allocator's free lists, or every sign-out would add to the resident size.
        connect(window, &QObject::destroyed, this, [] {
#ifdef __GLIBC__
            // destroyed is emitted inside the destructor, before the children are deleted; the
            // queued connection runs this after their memory is released.
            malloc_trim(0);
#endif
        }, Qt::QueuedConnection);
        window->deleteLater();
    };
    connect(check, &QTimer::timeout, this, free);
    check->start();
}

QCoro::Task<void> SessionController::SignOutAsync(MainWindow* from, client::SessionPolicy::Leave kind) {
    QPointer<MainWindow> window(from);
    QPointer<SessionController> self(this);
    const bool left = co_await from->LeaveAccountAsync(client::SessionPolicy::For(kind));
    if (!self || !window || !left)
        co_return;
    LoginOptions options;
    // Keeps Start from offering the saved session of the account that was just left.
    options.NoResume = true;
    options.Notice = kind == client::SessionPolicy::Leave::SignOutAndForget
                         ? QStringLiteral("Signed out. This account was removed from this computer.")
                         : QStringLiteral("Signed out.");
    // Must come before the old window closes, because the new one reads its bounds.
    StartLaunch(options, true, window);
    if (_current == window)
        _current = nullptr;
    window->CloseAfterLeave();
}

QObject* SessionController::ShowExpired(MainWindow* window, const QString& reason) {
    const ServiceState& s = window->Market().State();
    LoginOptions options;
    options.Account = s.LiveAccount;
    options.ServerKind = window->Vm().AccountMode() == u"DEMO" ? QStringLiteral("DEMO") : QStringLiteral("LIVE");
    if (!s.LiveHost.isEmpty()) {
        // The key has the form SignInController::Key builds: host HOST1 with account 1001 gives
        // "host1|1001". Without an entry the card chooses the server name itself.
        const auto it = s.Settings.AccountServers.find(s.LiveHost.toLower() + QLatin1Char('|') + s.LiveAccount);
        if (it != s.Settings.AccountServers.end())
            options.ServerName = it.value();
    }
    options.NoResume = true;
    options.IsExpired = true;
    options.Reason = reason;
    return OpenSignIn(window, options, Purpose::Expired);
}

QObject* SessionController::SwitchTo(MainWindow* window, const std::optional<api::LinkedAccount>& account) {
    LoginOptions options;
    // With no account given this is an empty string, not an unset option, so the card opens with
    // an empty account box instead of the last account.
    options.Account = account ? account->AccountNumber : QString();
    if (account)
        options.ServerKind = account->IsDemo() ? QStringLiteral("DEMO") : QStringLiteral("LIVE");
    options.NoResume = true;
    options.IsSwitch = true;
    options.CurrentAccount = window->Market().State().LiveAccount;
    return OpenSignIn(window, options, Purpose::Switch);
}

QObject* SessionController::OpenSignIn(MainWindow* window, const LoginOptions& options, Purpose purpose) {
    // The window is the controller's parent, so the controller ends with it at the latest.
    auto* c = new SignInController(window->Window(), window->Market(), options, window);
    QPointer<SignInController> guard(c);
    QPointer<MainWindow> w(window);
    window->AttachSignIn(c);
    connect(c, &SignInController::CloseAppRequested, window, [w] {
        if (w)
            w->Close();
    });
    connect(c, &SignInController::UpdateApplyRequested, window, [w] {
        if (w)
            w->RequestUpdateInstall();
    });
    switch (purpose) {
    case Purpose::Launch: {
        // The card offers an update that is ready to apply.
        client::UpdateService* updater = &window->Updater();
        auto offer = [guard, updater] {
            if (guard)
                guard->SetUpdateReady(updater->ReadyToApply(), updater->Status());
        };
        connect(updater, &client::IUpdateDriver::Changed, c, offer, Qt::QueuedConnection);
        // Called once by hand, for an update that was ready before the connection was made.
        offer();
        connect(c, &SignInController::SignedIn, this, [this, w, guard] {
            _current = w;
            // Cleared only while it still names this card, so a card opened since keeps its place.
            if (_signIn == guard)
                _signIn = nullptr;
            // The card is closed by now, so a sign-in that could not be remembered is reported on
            // the chart panel.
            if (w && guard && !guard->RememberNotice().isEmpty())
                w->ChartPanel().SetActionResult(guard->RememberNotice(), false);
        });
        _signIn = c;
        c->Start();
        break;
    }
    case Purpose::Expired:
        connect(c, &SignInController::SignedIn, this, [this, w, guard] {
            if (_signIn == guard)
                _signIn = nullptr;
            if (w)
                w->OnSignedInAgain();
        });
        _signIn = c;
        // ShowCard, not Start: the host's saved session is not looked up for a session that was
        // lost.
        c->ShowCard();
        break;
    case Purpose::Switch:
        connect(c, &SignInController::SignedIn, this, [this, w, guard] {
            if (_signIn == guard)
                _signIn = nullptr;
            if (w)
                QCoro::connect(w->SwitchInPlaceAsync(), w.data(), [] {});
        });
        // The card was closed without a sign-in; the window keeps its session and only the
        // reference to the card goes.
        connect(c, &SignInController::Stayed, this, [this, guard] {
            if (_signIn == guard)
                _signIn = nullptr;
        });
        _signIn = c;
        c->ShowCard();
        break;
    }
    emit SignInOpened(c);
    return c;
}

}  // namespace ondel::app
