#pragma once

#include "app/services/MarketDataService.h"
#include "app/window/LoginOptions.h"
#include "shared/client/SessionPolicy.h"
#include "shared/settings/TerminalSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class QQmlComponent;
class QQmlEngine;
class QQuickWindow;

namespace ondel::api {
struct LinkedAccount;
}

namespace ondel::app {

class MainWindow;

// Carries a window's size, position and maximised state between the window and the settings.
class BoundsStore {
public:
    static void Apply(QQuickWindow* window, const settings::TerminalSettings& settings);
    static void Save(QQuickWindow* window, settings::TerminalSettings& settings);
    // The old window's place and size; a maximised one hands on its restored size (kept in its settings).
    static void Copy(QQuickWindow* from, const settings::TerminalSettings& fromSettings, QQuickWindow* to);
    static void ClampToScreens(QQuickWindow* window);
};

// Decides which main window exists and which sign-in card is open over it. Signing out never reuses a window:
// a fresh one takes the old one's bounds; a switch or a lost session keeps the window and opens a card over it.
// A closed window is freed once its work has ended.
class SessionController : public QObject {
    Q_OBJECT
public:
    explicit SessionController(QQmlEngine& engine, QObject* parent = nullptr);
    ~SessionController() override;

    // What each new window's service is made with (tests give their own settings file and dispatcher).
    void SetServiceOptions(std::function<MarketDataService::Options()> make) { _options = std::move(make); }

    // Begins reading the views a launch shows first (the main window and its sign-in card) on the engine's loader
    // thread, so that their files are compiled while the start-up goes on; the launch's own loads then take them
    // from the engine. The components hold them until the launch has shown them.
    static std::vector<std::unique_ptr<QQmlComponent>> PreloadLaunchViews(QQmlEngine& engine);

    MainWindow* Current() const { return _current; }
    QObject* SignIn() const { return _signIn; }

    // A new window in its signed-out shell, not shown.
    MainWindow* NewTerminal();
    // A new window with a sign-in card that starts when the window opens.
    MainWindow* StartLaunch(const LoginOptions& options, bool show, MainWindow* boundsFrom);
    QCoro::Task<void> SignOutAsync(MainWindow* from, client::SessionPolicy::Leave kind);
    QObject* ShowExpired(MainWindow* window, const QString& reason);
    QObject* SwitchTo(MainWindow* window, const std::optional<api::LinkedAccount>& account);


signals:
    void SignInOpened(QObject* controller);
    void WindowCreated(ondel::app::MainWindow* window);

private:
    static constexpr int FreeCheckMs = 200;
    enum class Purpose { Launch, Expired, Switch };
    // A closed window is deleted once the work it began has ended.
    void FreeOnceDone(QPointer<MainWindow> window);
    QObject* OpenSignIn(MainWindow* window, const LoginOptions& options, Purpose purpose);

    QQmlEngine& _engine;
    QPointer<MainWindow> _current;
    QPointer<QObject> _signIn;
    std::function<MarketDataService::Options()> _options;
};

}  // namespace ondel::app
