#pragma once

#include "app/window/LoginOptions.h"
#include "shared/async/Clock.h"
#include "shared/client/ServerList.h"
#include "shared/settings/TerminalSettings.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace ondel::ui {
class OverlayHandle;
}

namespace ondel::app {

class MarketDataService;
class SignInViewModel;

// Drives one sign-in card over one main window: fills its view model, shows it as the window's modal
// "signin" overlay, keeps the servers and the saved accounts of this computer, runs the sign-in attempts
// through the window's service, and says when the window is signed in or the user stayed on a switch.
class SignInController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 ServerListLimitMs = 8000;
    static constexpr qint64 AttemptLimitMs = 12000;
    static constexpr qint64 GoLiveBudgetMs = 30000;
    static constexpr qint64 RememberedLimitMs = 20000;
    static inline const QString OverlayKey = QStringLiteral("signin");

    SignInController(QQuickWindow* owner, MarketDataService& market, LoginOptions options = {},
                     QObject* parent = nullptr);
    ~SignInController() override;

    // The card's view.
    static QUrl CardUrl();
    // Loads, on the calling (UI) thread, the font engines of the card's text styles and the fall-backs of its
    // symbols, which the UI sans lacks: the card's texts then find them in that thread's font cache. The start
    // calls it while the engine's loader thread still reads the first window's views.
    static void WarmCardFonts();
    static QString LaunchHostRaw(const settings::TerminalSettings& s);
    static QString LaunchHost(const settings::TerminalSettings& s) { return Normalize(LaunchHostRaw(s)); }
    static bool IsBroker();
    static QString Normalize(const QString& raw);
    static QString NormalizeHost(const QString& raw) { return Normalize(raw); }
    static QString Key(const QString& host, const QString& account);
    static bool HasRemembered(const QString& host, const QString& account);
    static void DropSavedSession(const QString& host, const QString& account);
    static inline const QString RememberNotSavedText =
        QStringLiteral("Remember me: no secret store answered on this computer, so this sign-in is not saved; "
                       "you will type the password next time");
    // Why "Remember me" saved nothing at the last sign-in; empty when it did (or was not asked).
    QString RememberNotice() const { return _rememberNotice; }

    // A new window: offers the remembered session of the last account (unless NoResume), then shows the card.
    void Start();
    void ShowCard();
    // A notice for the person at the card (the last run's unexpected end), on the card's status line.
    void ShowNotice(const QString& text);
    QString CurrentHost() const;
    QCoro::Task<void> LoadServersAsync();
    void LoadServersOnceDrawn();
    void ApplyServers(const QList<client::ServerChoice>& list, const std::optional<QString>& preferredName);
    void FollowRememberedServer();
    void RefreshSavedAccounts();
    void PickAccount(const QString& account);
    bool LoadRemembered(const QString& account);
    void LoadRememberedForSwitch();
    void DropRememberedIfAccountChanged();
    void ForgetAccount(const QString& account);
    void ClearSavedSignIn();
    void RefreshThemeGlyph();
    void Finish();
    void Cleanup();
    void Dispose();

    QCoro::Task<bool> SignInAsync();
    QCoro::Task<bool> SignInRememberedAsync();
    QCoro::Task<void> SendForgotAsync();
    void Remember(const QString& host);
    void WrongServer(const QString& actualKind, const QString& message);
    void BackToCredentials(const QString& error);
    void CancelBusy();

    // The updater is the window's: it tells the card whether an update is ready to apply.
    void SetUpdateReady(bool ready, const QString& text);

    SignInViewModel* Vm() const { return _vm; }
    QQuickItem* Card() const { return _card; }
    ui::OverlayHandle* Handle() const;
    const LoginOptions& Options() const { return _opts; }
    MarketDataService& Market() const { return _market; }
    bool CardWasShown() const { return _cardWasShown; }
    bool IsSignedIn() const { return _signedIn; }

signals:
    // The service is live (or, on a switch card, the other account is staged for the window to commit).
    void SignedIn();
    // A switch card closed without signing in; the staged switch was abandoned.
    void Stayed();
    void CloseAppRequested();
    void UpdateApplyRequested();

private slots:
    void OnSubmit();
    void OnCancelBusy();
    void OnForgot();
    void OnBackToSignIn();
    void OnSendForgot();
    void OnBackFromCode();
    void OnStay();
    void OnThemeToggle();
    void OnUpdateClick();
    void OnUpdateRestart();
    void OnUpdateLater();
    void OnCloseApp();
    void OnAccountListRequested() { RefreshSavedAccounts(); }
    void OnAccountPicked(const QString& account) { PickAccount(account); }

private:
    struct Attempt;
    QString _rememberNotice;

    void BuildCard();
    void CallCard(const char* method);
    void OnEscape(QKeyEvent* event);
    void OnClosed();
    std::shared_ptr<Attempt> StartAttempt(qint64 limitMs);
    void Rearm(const std::shared_ptr<Attempt>& attempt, qint64 limitMs);
    std::optional<QString> SelectedKindToSend() const;

    QPointer<QQuickWindow> _owner;
    MarketDataService& _market;
    LoginOptions _opts;
    settings::TerminalSettings& _s;
    async::Dispatcher& _ui;
    QString _host;
    SignInViewModel* _vm = nullptr;
    QPointer<QQuickItem> _card;
    QPointer<ui::OverlayHandle> _handle;
    bool _cardWasShown = false;
    QString _savedHost, _savedAccount, _savedCookie;
    std::shared_ptr<Attempt> _attempt;
    bool _userCancelled = false;
    QString _pendingToken;
    bool _signedIn = false;
    bool _cleanedUp = false;
    bool _serversOnceDrawn = false;
    QMetaObject::Connection _themeChanged;
};

}  // namespace ondel::app
