/*
 * Runs one sign-in card over a window, from building it to reporting SignedIn or Stayed. The
 * card's signals arrive in the On... slots, and the view model carries fields, messages and the
 * busy state back to it. SignInAsync handles the password and code steps and hands over to
 * SignInRememberedAsync when a saved session stands in for the password; both run under an Attempt
 * that a time limit, the user or the closing card can stop. The saved host, account and cookie
 * form one set and are filled together. A success stores what a later start needs, then Finish
 * closes the card and emits SignedIn. The controller may be destroyed during a co_await, so the
 * coroutines test a QPointer to it before touching members again.
 */
#include "app/window/SignInController.h"

#include "app/app/Brand.h"
#include "app/services/AccountSwitch.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/SignInViewModel.h"
#include "shared/api/ApiClient.h"
#include "shared/api/Friendly.h"
#include "shared/async/Cancel.h"
#include "shared/client/BrandCredentials.h"
#include "shared/client/ClientIdentity.h"
#include "shared/client/CrashGuard.h"
#include "shared/client/SavedAccounts.h"
#include "shared/trading/journal/BreakEvenLog.h"
#include "shared/io/SecretWipe.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/ThemeTokens.h"
#include "shared_ui/overlays/OverlayHost.h"

#include <QFont>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTimer>

namespace ondel::app {

using client::CredentialStore;
using client::ServerList;

namespace {

// The theme switch saves its choice in the window's settings.
class SettingsTheme final : public ui::ThemeSettings {
public:
    // Keeps a reference, so it must not outlive the settings; OnThemeToggle makes one on the stack
    // for a single toggle.
    explicit SettingsTheme(settings::TerminalSettings& s) : _s(s) {}
    void SetTheme(const QString& theme) override { _s.Theme = theme; }
    void Save() override { _s.Save(); }

private:
    settings::TerminalSettings& _s;
};

const QString SignInText = QStringLiteral("SIGN IN");
const QString VerifyText = QStringLiteral("VERIFY");
const QString TimedOutText = QStringLiteral("Cannot reach the server. Check your connection.");
const QString RememberedTimedOutText = QStringLiteral("Cannot reach the server. Check your connection and try again.");

}  // namespace

// One running attempt: its cancellation and the time limit that fires it.
struct SignInController::Attempt {
    // The requests of an attempt get tokens of this source. The limit, CancelBusy and Cleanup all
    // end an attempt by requesting a stop here.
    std::stop_source Source;
    async::TimerHandle Limit;
    bool GoLiveBudget = false;   // a password or code attempt gets a new limit once the login is accepted
};

SignInController::SignInController(QQuickWindow* owner, MarketDataService& market, LoginOptions options,
                                   QObject* parent)
    : QObject(parent),
      _owner(owner),
      _market(market),
      _opts(std::move(options)),
      _s(market.State().Settings),
      _ui(*market.State().Ui) {
    _vm = new SignInViewModel(this);
    const bool broker = IsBroker();
    // A switch stays on the host of the live session. A launch, an expired session, a broker build
    // and a switch without a live host take the launch host.
    _host = broker || !_opts.IsSwitch || _market.State().LiveHost.isEmpty() ? LaunchHostRaw(_s)
                                                                            : _market.State().LiveHost;
    const Brand& brand = Brand::Current();
    _vm->SetBrokerName(brand.Name);
    _vm->SetProductTitle(brand.ProductTitle().toUpper());
    _vm->SetShowHostEditor(!broker);
    _vm->SetHost(_host);
    // An account in the options wins even when it is empty, which is how a switch without a chosen
    // account starts with an empty box.
    _vm->SetAccount(_opts.Account.value_or(_s.LastAccount));
    _vm->SetRemember(_s.RememberMe);
    // Needs the host and account set above, since both are read back from the view model.
    if (_opts.IsSwitch)
        LoadRememberedForSwitch();
    RefreshSavedAccounts();
    _vm->SetIsSwitch(_opts.IsSwitch);
    _vm->SetIsExpired(_opts.IsExpired);
    _vm->SetStayText(_opts.CurrentAccount.isEmpty()
                         ? QStringLiteral("Cancel \u00B7 stay signed in")
                         : QStringLiteral("Cancel \u00B7 stay signed in as ") + _opts.CurrentAccount);
    if (!_opts.Notice.isEmpty())
        _vm->SetStatus(_opts.Notice);
    if (!_opts.Reason.isEmpty())
        _vm->SetError(_opts.Reason);
    // Gives the card a usable server list at once; LoadServersAsync replaces it when the server
    // answers. The host and account must be set by now, because the remembered server is looked up
    // by both.
    ApplyServers(ServerList::Fallback(brand.Name), std::nullopt);

    connect(_vm, &SignInViewModel::ForgetConfirmed, this, &SignInController::ForgetAccount);
    connect(_vm, &SignInViewModel::ClearAllConfirmed, this, &SignInController::ClearSavedSignIn);
    // Connected after the constructor has filled the account, so these handlers answer later
    // changes and not the set-up itself.
    connect(_vm, &SignInViewModel::AccountChanged, this, [this] {
        DropRememberedIfAccountChanged();
        FollowRememberedServer();
    });
    // The go-live step has a budget of its own once the server accepted the login.
    connect(&_market, &MarketDataService::LoginAccepted, this, [this] {
        // The new limit counts from the acceptance, whatever was left of the first. A remembered
        // attempt leaves GoLiveBudget false and keeps its single limit.
        if (_attempt && _attempt->GoLiveBudget)
            Rearm(_attempt, GoLiveBudgetMs);
    });
}

SignInController::~SignInController() {
    // Dispose stops a running attempt and cuts the handle's signals, so closing the card here does
    // not run OnClosed on an object being destroyed.
    Dispose();
    io::Wipe(_savedCookie);
}

QUrl SignInController::CardUrl() { return QUrl(QStringLiteral("qrc:/qt/qml/Ondel/App/SignInCard.qml")); }

// Measures and lays out a short text in each of the card's styles, so that Qt has the font engines
// loaded before the card is built. Without a family in the theme there is nothing to prepare.
void SignInController::WarmCardFonts() {
    const QString family = ui::ThemeTokens::FontFamily(QStringLiteral("FontUi")).value_or(QString());
    if (family.isEmpty())
        return;
    // The card's text styles: a style it gains belongs here, else its engine loads as the card is built.
    struct Style {
        // One of the two sizes is set and the other is 0: {13, 0, 700} is 13 pixels in bold, {0,
        // 8.625, 400} is 8.625 points in normal weight.
        double pixels;
        double points;
        int weight;
        bool symbols;   // the header's and the account box's glyphs are drawn in these
    };
    static constexpr Style styles[] = {{10, 0, 400, false},   {10, 0, 600, false},   {11, 0, 400, false},
                                       {12, 0, 400, true},    {12, 0, 600, false},   {13, 0, 400, true},
                                       {13, 0, 700, false},   {20, 0, 600, false},   {0, 7.875, 400, false},
                                       {0, 8.625, 400, false}, {0, 9.375, 700, false}};
    for (const Style& style : styles) {
        // Built as the card's texts build theirs (a font made from a family name differs in the engine cache).
        QFont font;
        font.setFamily(family);
        if (style.pixels > 0)
            font.setPixelSize(int(style.pixels));
        else
            font.setPointSizeF(style.points);
        font.setWeight(QFont::Weight(style.weight));
        (void)QFontMetricsF(font).height();
        // Laying out the symbols makes Qt find a font for glyphs the family lacks; the metrics
        // above cover the family itself.
        QTextLayout layout(style.symbols ? QStringLiteral("Sign in \u25BE\u263E\u2600\u2715") : QStringLiteral("Sign in"),
                           font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    }
}

// The host comes back as it was saved, so a caller that compares it or builds a key from it has to
// pass it through Normalize. A broker build ignores the saved host.
QString SignInController::LaunchHostRaw(const settings::TerminalSettings& s) {
    if (IsBroker())
        return Brand::Current().DefaultHost;
    return s.LastHost.isEmpty() ? Brand::Current().DefaultHost : s.LastHost;
}

bool SignInController::IsBroker() { return client::ClientIdentity::IsBrokerBuild(); }

QString SignInController::Normalize(const QString& raw) {
    QString h = raw.trimmed();
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")})
        if (h.startsWith(scheme, Qt::CaseInsensitive))
            h = h.mid(scheme.size());
    while (h.endsWith(QLatin1Char('/')))
        h.chop(1);
    return h.toLower();
}

// The case of the host is levelled but that of the account is not: "Host1" and " 1001 " give
// "host1|1001". Scheme and slashes are not removed here, so the host should already be normalised.
QString SignInController::Key(const QString& host, const QString& account) {
    return host.toLower() + QLatin1Char('|') + account.trimmed();
}

bool SignInController::HasRemembered(const QString& host, const QString& account) {
    const auto saved = CredentialStore::Load(CredentialStore::SessionKey(host, account));
    // The record must name this very account and hold a secret; a record without one does not
    // count as remembered.
    return saved.Found && !saved.Secret.isEmpty() && saved.User == account;
}

void SignInController::DropSavedSession(const QString& host, const QString& account) {
    CredentialStore::Delete(CredentialStore::SessionKey(host, account));
    const QString perHost = QStringLiteral("session:") + host;
    // The host-wide record belongs to whichever account was saved last on that host. It goes only
    // if it is this account's, or forgetting one account would lose the saved sign-in of another.
    if (const auto saved = CredentialStore::Load(perHost); saved.Found && saved.User == account)
        CredentialStore::Delete(perHost);
}

// The entry for a launch: it looks for the host-wide saved session of the last account, then shows
// the card. Nothing is sent here; a later submit finds the remembered flag, the cookie and an
// empty password and takes the remembered path.
void SignInController::Start() {
    if (!_opts.NoResume && _s.RememberMe && !_s.LastHost.isEmpty()) {
        const auto saved = CredentialStore::Load(QStringLiteral("session:") + _s.LastHost);
        // The record must belong to the last account, or the card would show one account and
        // resume another.
        if (saved.Found && saved.User == _s.LastAccount && !saved.Secret.isEmpty()) {
            _savedHost = _s.LastHost;
            _savedAccount = saved.User;
            _savedCookie = saved.Secret;
            _vm->SetAccount(saved.User);
            _vm->SetPasswordRemembered(true);
        }
    }
    // The window has not drawn yet: its server list is asked for once the card is on screen (the request would wait
    // for that frame anyway), so the first frame makes no client, thread or name look-up for it.
    _serversOnceDrawn = _owner && _owner->isVisible();
    ShowCard();
}

void SignInController::ShowCard() {
    // A second call while the card is open changes nothing, so no second card is stacked on the
    // first.
    if (_handle && _handle->IsOpen())
        return;
    client::CrashGuard::Note(QStringLiteral("screen: sign-in"));
    BuildCard();
    auto* host = _owner ? ui::OverlayHost::For(_owner) : nullptr;
    // _handle stays null when the card did not load or there is no overlay, so a later call can
    // try again.
    if (!_card || !host)
        return;
    ui::OverlayOptions options;
    options.Key = OverlayKey;
    options.Modal = true;
    // Escape is left to OnEscape, where its meaning depends on whether an attempt is running and
    // on the kind of card.
    options.DismissOnEscape = false;
    options.DismissOnScrim = false;
    options.ScrimOpacity = 0.66;
    options.Horizontal = ui::OverlayOptions::Align::Center;
    options.Vertical = ui::OverlayOptions::Align::Center;
    _handle = host->Show(_card, options);
    if (!_handle)
        return;
    // Cleanup runs once per showing; this makes it ready for the new one.
    _cleanedUp = false;
    connect(_handle, &ui::OverlayHandle::EscapePressed, this,
            [this](ui::OverlayHandle*, QKeyEvent* event) { OnEscape(event); });
    connect(_handle, &ui::OverlayHandle::Closed, this, [this] { OnClosed(); });
    // Deferred to the event loop, so the card is in the overlay before one of its fields takes the
    // focus.
    QTimer::singleShot(0, this, [this] { CallCard("focusFirstEmpty"); });
    // The flag is cleared as it is read: waiting for the first frame is for the first showing, and
    // a card shown again asks at once.
    if (std::exchange(_serversOnceDrawn, false))
        LoadServersOnceDrawn();
    else
        LoadServersAsync();
}

void SignInController::LoadServersOnceDrawn() {
    // Shared by the frame signal and the timer below; whichever comes first sends the request and
    // the other finds it set.
    auto asked = std::make_shared<bool>(false);
    const auto load = [this, asked] {
        if (!std::exchange(*asked, true))
            LoadServersAsync();
    };
    connect(_owner, &QQuickWindow::frameSwapped, this, load,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // A window that does not draw (minimized, never exposed) asks a second later at most.
    QTimer::singleShot(1000, this, load);
}

void SignInController::BuildCard() {
    if (_card)
        return;
    QQmlEngine* engine = ui::EngineFor(_owner);
    QQmlComponent component(engine, CardUrl());
    // Qt 6.4 crashes when a component that did not load is asked for its required properties.
    if (!component.isReady()) {
        qWarning("sign-in card: %s", qPrintable(component.errorString()));
        return;
    }
    auto* card = qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"vm", QVariant::fromValue(_vm)}}));
    if (!card) {
        qWarning("sign-in card: %s", qPrintable(component.errorString()));
        return;
    }
    _card = card;
    _cardWasShown = true;
    // The signals are declared in QML and have no C++ member to point to, hence the string form. A
    // misspelt name shows up as a warning at run time, not as a compile error.
    connect(card, SIGNAL(submitRequested()), this, SLOT(OnSubmit()));
    connect(card, SIGNAL(cancelBusyRequested()), this, SLOT(OnCancelBusy()));
    connect(card, SIGNAL(forgotRequested()), this, SLOT(OnForgot()));
    connect(card, SIGNAL(backToSignInRequested()), this, SLOT(OnBackToSignIn()));
    connect(card, SIGNAL(sendForgotRequested()), this, SLOT(OnSendForgot()));
    connect(card, SIGNAL(backFromCodeRequested()), this, SLOT(OnBackFromCode()));
    connect(card, SIGNAL(stayRequested()), this, SLOT(OnStay()));
    connect(card, SIGNAL(themeToggleRequested()), this, SLOT(OnThemeToggle()));
    connect(card, SIGNAL(updateClickRequested()), this, SLOT(OnUpdateClick()));
    connect(card, SIGNAL(updateRestartRequested()), this, SLOT(OnUpdateRestart()));
    connect(card, SIGNAL(updateLaterRequested()), this, SLOT(OnUpdateLater()));
    connect(card, SIGNAL(closeAppRequested()), this, SLOT(OnCloseApp()));
    connect(card, SIGNAL(accountListRequested()), this, SLOT(OnAccountListRequested()));
    connect(card, SIGNAL(accountPicked(QString)), this, SLOT(OnAccountPicked(QString)));
    // The connection is kept so that Cleanup can end it when the card closes, while the theme
    // service lives on.
    _themeChanged = connect(&ui::ThemeService::Instance(), &ui::ThemeService::Changed, this,
                            &SignInController::RefreshThemeGlyph);
    // The connection reports later changes only, so the first glyph is set by hand.
    RefreshThemeGlyph();
}

void SignInController::CallCard(const char* method) {
    // Deferred calls can arrive after the card has closed, and then do nothing.
    if (_card)
        QMetaObject::invokeMethod(_card, method);
}

ui::OverlayHandle* SignInController::Handle() const { return _handle; }

void SignInController::OnEscape(QKeyEvent* event) {
    // Accepted whatever follows, so Escape goes no further even on an idle launch card, where it
    // does nothing.
    if (event)
        event->accept();
    // A running attempt comes first: on a switch card one Escape cancels the attempt, and another,
    // once it has ended, closes the card.
    if (_vm->Busy())
        CancelBusy();
    else if (_vm->IsSwitch() && _handle)
        _handle->Close();
}

void SignInController::ShowNotice(const QString& text) {
    // While an attempt runs, the status line shows its progress, so the notice is dropped and not
    // kept for later.
    if (_vm && !_vm->Busy())
        _vm->SetStatus(text);
}

void SignInController::OnClosed() {
    // Finish sets _signedIn before it closes the handle, so a successful sign-in is not taken here
    // for the user staying with the old account.
    if (!_signedIn && _opts.IsSwitch) {
        _market.Switch().AbandonSwitch();
        emit Stayed();
    }
    // The card no longer covers a live window: a crash report names the window's own screen from here.
    if (_market.IsLive())
        client::CrashGuard::Note(QStringLiteral("screen: ") + _market.State().Vm->Dock()->ActiveTab());
    Cleanup();
    if (_card)
        _card->deleteLater();
    // With both pointers cleared, ShowCard can build and show a new card.
    _card = nullptr;
    _handle = nullptr;
}

// Without the host editor the view model's host is not the user's to change, so the host chosen in
// the constructor counts.
QString SignInController::CurrentHost() const { return Normalize(_vm->ShowHostEditor() ? _vm->Host() : _host); }

QCoro::Task<void> SignInController::LoadServersAsync() {
    const QString h = Normalize(_host);
    if (h.isEmpty())
        co_return;
    QPointer<SignInController> self(this);
    // A client of its own: the window's client may be serving a live session on another host.
    std::unique_ptr<api::ApiClient> client = _market.Switch().NewProbe(h);
    async::CancelScope limit(_ui, ServerListLimitMs);
    QString brandName = Brand::Current().Name;
    api::ApiResult<io::JsonElement> answer;
    try {
        answer = co_await client->FetchBrokerBrandingAsync(limit.Token());
    } catch (...) {
        // Any failure, the time limit included, leaves the fallback list in place without a
        // message. No member is touched, since the controller may be gone.
        co_return;
    }
    if (!self || !answer.Ok())
        co_return;
    const io::JsonElement branding = answer.Value();
    if (branding.IsObject() && branding.Get(u"brokerName").IsString())
        brandName = branding.Get(u"brokerName").String();
    const QList<client::ServerChoice> list = ServerList::FromBranding(branding, brandName);
    // Read after the wait, because the user may have picked a server meanwhile; that choice is
    // carried into the new list unless the options name a server.
    const QString selected = _vm->ServerName();
    ApplyServers(list, selected.isEmpty() ? std::nullopt : std::optional<QString>(selected));
}

void SignInController::ApplyServers(const QList<client::ServerChoice>& list,
                                    const std::optional<QString>& preferredName) {
    // The order of preference is the server named by the options, the one passed in, the one
    // remembered for this account on this host, and then the last one used.
    QString name;
    if (_opts.ServerName)
        name = *_opts.ServerName;
    else if (preferredName)
        name = *preferredName;
    else
        name = _s.AccountServers.value(Key(Normalize(_host), _vm->Account()), _s.LastServerName);
    const QString kind = _opts.ServerKind.value_or(_s.LastAccountMode);
    _vm->SetServers(list, ServerList::Pick(list, name, kind));
}

void SignInController::FollowRememberedServer() {
    const QString key = Key(Normalize(_host), _vm->Account());
    // An account with no remembered server leaves the selection alone, so typing a new number does
    // not undo the user's choice.
    if (!_s.AccountServers.contains(key))
        return;
    const QString name = _s.AccountServers.value(key);
    if (!_vm->SelectedServer() || _vm->SelectedServer()->Name() != name)
        _vm->Select(name);
}

void SignInController::RefreshSavedAccounts() {
    // The list is built from the settings at the time of the call, so it has to be refreshed after
    // the account maps change.
    _vm->SetSavedAccounts(client::SavedAccounts::For(_s.AccountServers, CurrentHost(), &HasRemembered, _s.LastAccount,
                                                     _s.AccountPlans, _s.AccountNames));
}

bool SignInController::LoadRemembered(const QString& account) {
    const QString h = CurrentHost();
    if (h.isEmpty() || account.isEmpty())
        return false;
    // Reads the account's own record, where Start reads the host-wide one. Until the checks below
    // have passed nothing is changed, so a false leaves the card and the saved set as they were.
    const auto saved = CredentialStore::Load(CredentialStore::SessionKey(h, account));
    if (!saved.Found || saved.Secret.isEmpty() || saved.User != account)
        return false;
    _savedHost = h;
    _savedAccount = account;
    _savedCookie = saved.Secret;
    // The password must be empty for SignInAsync to use the saved session; a typed one takes
    // precedence.
    _vm->SetPassword(QString());
    _vm->SetPasswordRemembered(true);
    _vm->SetRemember(true);
    return true;
}

void SignInController::LoadRememberedForSwitch() { LoadRemembered(_vm->Account().trimmed()); }

void SignInController::DropRememberedIfAccountChanged() {
    // Keeps one account's session from being used for another. Clearing the flag is enough, as
    // SignInAsync does not use the cookie without it.
    if (_vm->PasswordRemembered() && _vm->Account().trimmed() != _savedAccount)
        _vm->SetPasswordRemembered(false);
}

void SignInController::PickAccount(const QString& account) {
    const QString a = account.trimmed();
    if (a.isEmpty() || _vm->Busy())
        return;
    _vm->SetError(QString());
    // Compared before SetAccount, after which the two would be equal in any case.
    const bool same = a == _vm->Account().trimmed();
    _vm->SetAccount(a);
    // In the forgotten-password and code views only the number is taken over; the saved session
    // and the password are left alone.
    if (_vm->ForgotMode() || _vm->NeedsTwoFactor())
        return;
    FollowRememberedServer();
    // The account's session is already loaded, so the store is not read again.
    if (same && _vm->PasswordRemembered() && !_savedCookie.isEmpty() && _savedAccount == a)
        return;
    if (LoadRemembered(a))
        return;
    // Nothing is saved for the new account, so the flag, the password and the cookie of the one
    // before it must all go.
    _vm->SetPasswordRemembered(false);
    _vm->SetPassword(QString());
    io::Wipe(_savedCookie);
}

void SignInController::ForgetAccount(const QString& account) {
    const QString a = account.trimmed();
    const QString h = CurrentHost();
    if (a.isEmpty())
        return;
    // These entries are filed under the host. With no host only the last account and the card's
    // fields are cleared.
    if (!h.isEmpty()) {
        const QString key = Key(h, a);
        _s.AccountServers.remove(key);
        _s.AccountPlans.remove(key);
        _s.AccountNames.remove(key);
        _s.Accounts.remove(trading::AccountSettingsKey::For(h, a));
        DropSavedSession(h, a);
    }
    // RememberMe goes with the last account, so the next Start does not look for a session that
    // has been dropped.
    if (_s.LastAccount == a) {
        _s.LastAccount.clear();
        _s.RememberMe = false;
    }
    _s.Save();
    // The card is emptied only if it shows the forgotten account; another number being typed is
    // kept.
    if (_vm->Account().trimmed() == a) {
        _vm->SetAccount(QString());
        _vm->SetPassword(QString());
        _vm->SetPasswordRemembered(false);
        io::Wipe(_savedCookie);
    }
    RefreshSavedAccounts();
    _vm->SetStatus(a + QStringLiteral(" is no longer saved on this computer."));
}

void SignInController::ClearSavedSignIn() {
    // Clears the stored credentials for all accounts. The per-account entries in Accounts are not
    // touched here, whereas ForgetAccount removes those of its account.
    client::BrandCredentials::ClearAll();
    _s.AccountServers.clear();
    _s.AccountPlans.clear();
    _s.AccountNames.clear();
    _s.LastAccount.clear();
    _s.RememberMe = false;
    _s.Save();
    _vm->SetAccount(QString());
    _vm->SetPassword(QString());
    _vm->SetPasswordRemembered(false);
    _vm->SetRemember(false);
    io::Wipe(_savedCookie);
    RefreshSavedAccounts();
    _vm->SetStatus(QStringLiteral("No sign-in is saved on this computer."));
}

void SignInController::RefreshThemeGlyph() {
    if (_card)
        QMetaObject::invokeMethod(_card, "setThemeGlyph", Q_ARG(bool, ui::ThemeService::IsDark()));
}

void SignInController::Finish() {
    if (_signedIn)
        return;
    // Must be set before the handle closes: OnClosed would otherwise abandon the switch that has
    // just succeeded and emit Stayed.
    _signedIn = true;
    if (_handle)
        _handle->Close();
    emit SignedIn();
}

void SignInController::Cleanup() {
    // Both OnClosed and Dispose come through here, and the second call must find nothing left to
    // do.
    if (_cleanedUp)
        return;
    _cleanedUp = true;
    disconnect(_themeChanged);
    // Closing the card ends a running attempt. Its coroutine still resumes and drops the attempt
    // itself, if the controller is there.
    if (_attempt)
        _attempt->Source.request_stop();
}

void SignInController::Dispose() {
    if (_handle) {
        // Disconnected before closing, so that taking the controller down does not count as the
        // user's choice to stay.
        disconnect(_handle, nullptr, this, nullptr);
        _handle->Close();
        _handle = nullptr;
    }
    if (_card)
        _card->deleteLater();
    Cleanup();
}

void SignInController::SetUpdateReady(bool ready, const QString& text) {
    _vm->SetUpdateReady(ready);
    _vm->SetUpdateText(ready ? text : QString());
}

// -- card events ------------------------------------------------------------------------------------------

void SignInController::OnSubmit() { SignInAsync(); }
void SignInController::OnCancelBusy() { CancelBusy(); }

void SignInController::OnForgot() {
    _vm->SetError(QString());
    _vm->SetStatus(QString());
    // Reset so that opening the view again offers the form and not the confirmation of an earlier
    // request.
    _vm->SetForgotSent(false);
    _vm->SetForgotMode(true);
}

void SignInController::OnBackToSignIn() {
    _vm->SetError(QString());
    _vm->SetForgotMode(false);
}

void SignInController::OnSendForgot() { SendForgotAsync(); }

// The empty text clears the error line: going back by choice is not a failure.
void SignInController::OnBackFromCode() { BackToCredentials(QString()); }

void SignInController::OnStay() {
    // The rest happens in OnClosed, which emits Stayed for a switch card. During an attempt the
    // request is ignored.
    if (!_vm->Busy() && _handle)
        _handle->Close();
}

void SignInController::OnThemeToggle() {
    SettingsTheme settings(_s);
    ui::ThemeService::Toggle(settings);
    RefreshThemeGlyph();
}

void SignInController::OnUpdateClick() {
    // A click before an update is ready has no effect.
    if (_vm->UpdateReady())
        emit UpdateApplyRequested();
}

void SignInController::OnUpdateRestart() {
    _vm->SetUpdateConfirm(false);
    emit UpdateApplyRequested();
}

void SignInController::OnUpdateLater() { _vm->SetUpdateConfirm(false); }

void SignInController::OnCloseApp() { emit CloseAppRequested(); }

// -- attempts ---------------------------------------------------------------------------------------------

std::shared_ptr<SignInController::Attempt> SignInController::StartAttempt(qint64 limitMs) {
    auto attempt = std::make_shared<Attempt>();
    Rearm(attempt, limitMs);
    _attempt = attempt;
    return attempt;
}

void SignInController::Rearm(const std::shared_ptr<Attempt>& attempt, qint64 limitMs) {
    // The attempt owns its timer, so the timer holds it weakly: a strong reference would make a
    // cycle, and a limit that fires after the attempt has gone finds nothing to stop.
    std::weak_ptr<Attempt> weak = attempt;
    attempt->Limit = _ui.Schedule(limitMs, [weak] {
        if (auto a = weak.lock())
            a->Source.request_stop();
    });
}

std::optional<QString> SignInController::SelectedKindToSend() const {
    // No server chosen from the list counts as one outside it.
    const QString kind = _vm->ServerKind();
    return client::LoginServerRules::AccountModeToSend(!_vm->ShowServerSelector(), kind.isEmpty(), kind);
}

void SignInController::CancelBusy() {
    if (!_attempt)
        return;
    // Set before the stop is requested, since the stop may act at once; the flag is what later
    // tells "Cancelled." from a time-out.
    _userCancelled = true;
    _attempt->Source.request_stop();
}

QCoro::Task<bool> SignInController::SignInAsync() {
    // One attempt at a time: a second press of the button returns false and leaves the first
    // running.
    if (_vm->Busy())
        co_return false;
    _vm->SetError(QString());
    const QString h = CurrentHost();
    if (h.isEmpty()) {
        _vm->SetError(QStringLiteral("Enter the broker server."));
        co_return false;
    }
    const bool codeStep = _vm->NeedsTwoFactor();
    if (codeStep) {
        if (_vm->Code().trimmed().size() < 6) {
            _vm->SetError(QStringLiteral("Enter the 6-digit code from your authenticator app."));
            co_return false;
        }
    } else {
        // The saved session is used only with the password box empty, so typing a password
        // overrides it.
        if (_vm->PasswordRemembered() && !_savedCookie.isEmpty() && _vm->Password().isEmpty())
            co_return co_await SignInRememberedAsync();
        if (_vm->Account().trimmed().isEmpty()) {
            _vm->SetError(QStringLiteral("Enter your account number."));
            co_return false;
        }
        if (_vm->Password().isEmpty()) {
            _vm->SetError(QStringLiteral("Enter your password."));
            co_return false;
        }
    }
    const std::optional<QString> mode = SelectedKindToSend();
    const QString account = _vm->Account().trimmed();
    _vm->SetBusy(true);
    _vm->SetButtonText(codeStep ? QStringLiteral("VERIFYING\u2026") : QStringLiteral("SIGNING IN\u2026"));
    _vm->SetStatus(codeStep ? QStringLiteral("Verifying the code\u2026") : QStringLiteral("Signing in\u2026"));
    _userCancelled = false;
    const auto attempt = StartAttempt(AttemptLimitMs);
    // Lets the LoginAccepted handler give the attempt a fresh limit for going live.
    attempt->GoLiveBudget = true;
    ServiceState& state = _market.State();
    state.SignInStartedTs = state.HiResNowNs ? state.HiResNowNs() : 0;
    QPointer<SignInController> self(this);

    SignInResult result;
    bool cancelled = false;
    try {
        if (codeStep)
            result = co_await _market.Session().CompleteTwoFactorAsync(_pendingToken, _vm->Code().trimmed(),
                                                                      _vm->Remember(), attempt->Source.get_token(),
                                                                      _opts.IsSwitch, mode);
        else
            result = co_await _market.Session().SignInAsync(h, account, _vm->Password(), attempt->Source.get_token(),
                                                            mode, _vm->Remember(), _opts.IsSwitch);
    } catch (const api::RequestCancelled&) {
        cancelled = true;
    } catch (const std::exception& e) {
        // Other errors become an ordinary failed result, so they reach the card by the same path
        // as a refusal.
        result = {SignInKind::Failed, QStringLiteral("Sign-in failed: ") + QString::fromUtf8(e.what()), {}, {}};
    }
    if (!self)
        co_return false;
    // A stopped request may also come back as a plain failure. It is then treated as cancelled, so
    // the card speaks of the time-out or the user's cancel; a success that arrived in spite of the
    // stop is kept.
    if (!cancelled && result.Kind != SignInKind::Success && attempt->Source.stop_requested())
        cancelled = true;

    bool ok = false;
    if (cancelled) {
        // A switch gives up only the pending change, as the window may still have its live
        // session. Any other attempt resets the local state.
        if (_opts.IsSwitch)
            _market.Switch().AbandonSwitch();
        else
            _market.ResetLocal(true);
        _vm->SetError(_userCancelled ? QStringLiteral("Cancelled.") : TimedOutText);
        _vm->SetStatus(QString());
    } else {
        switch (result.Kind) {
        case SignInKind::Success:
            // Runs before Finish, because a receiver of SignedIn reads the notice that Remember
            // may leave.
            Remember(h);
            _vm->SetPassword(QString());
            _vm->SetStatus(QString());
            _pendingToken.clear();
            _vm->SetNeedsTwoFactor(false);
            ok = true;
            break;
        case SignInKind::TwoFactorRequired:
            // The code step sends this token in place of the account and password.
            _pendingToken = result.PendingToken;
            _vm->SetNeedsTwoFactor(true);
            _vm->SetCode(QString());
            _vm->SetStatus(QStringLiteral("Two-step sign-in (2FA): enter the code from your authenticator app."));
            QTimer::singleShot(0, this, [this] { CallCard("focusCode"); });
            break;
        case SignInKind::ChallengeExpired: BackToCredentials(result.Message); break;
        case SignInKind::WrongServer: WrongServer(result.ActualKind, result.Message); break;
        case SignInKind::AccountInactive: {
            // The account leaves the saved list: its three entries are removed and stored before
            // the list is built again.
            const QString key = Key(h, _vm->Account());
            _s.AccountServers.remove(key);
            _s.AccountPlans.remove(key);
            _s.AccountNames.remove(key);
            _s.Save();
            _vm->SetError(result.Message);
            _vm->SetStatus(QString());
            RefreshSavedAccounts();
            break;
        }
        case SignInKind::WrongCredentials:
        case SignInKind::Unreachable:
        case SignInKind::Failed:
            _vm->SetError(result.Message);
            _vm->SetStatus(QString());
            break;
        }
    }
    _vm->SetBusy(false);
    // NeedsTwoFactor has its final value by now, so the button reads VERIFY after a request for a
    // code and SIGN IN otherwise.
    _vm->SetButtonText(_vm->NeedsTwoFactor() ? VerifyText : SignInText);
    if (_attempt == attempt)
        _attempt.reset();
    // Comes last, because it closes the card and emits SignedIn, whose receivers may act on the
    // window and this controller. After it only the local result is read.
    if (ok)
        Finish();
    co_return ok;
}

QCoro::Task<bool> SignInController::SignInRememberedAsync() {
    // Copies for the whole attempt: the members can be wiped or refilled while the request is on
    // its way, and the right record must still be dropped afterwards.
    const QString host = _savedHost, account = _savedAccount, cookie = _savedCookie;
    _vm->SetBusy(true);
    _vm->SetButtonText(QStringLiteral("SIGNING IN\u2026"));
    _vm->SetStatus(QStringLiteral("Signing in\u2026"));
    _userCancelled = false;
    const auto attempt = StartAttempt(RememberedLimitMs);
    // A switch expects the kind of the server picked on the card; resuming the last account
    // expects the kind it signed in to last time.
    QString expected = _opts.IsSwitch ? SelectedKindToSend().value_or(QString()) : _s.LastAccountMode;
    QPointer<SignInController> self(this);

    bool resumed = false, cancelled = false, failed = false;
    try {
        if (_opts.IsSwitch)
            resumed = co_await _market.Switch().SwitchResumeAsync(host, account, cookie, attempt->Source.get_token(),
                                                                  expected);
        else
            resumed = co_await _market.Session().ResumeAsync(host, account, cookie, attempt->Source.get_token(),
                                                             expected);
    } catch (const api::RequestCancelled&) {
        cancelled = true;
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return false;
    // As in SignInAsync, a false result after a stop counts as cancelled, which keeps the saved
    // session from being dropped as refused.
    if (!cancelled && !resumed && attempt->Source.stop_requested())
        cancelled = true;

    if (resumed && !cancelled) {
        _vm->SetStatus(QString());
        // Resuming the last account outside a switch changes nothing worth storing. In the other
        // cases the account on the card becomes the last one.
        if (_opts.IsSwitch || account != _s.LastAccount) {
            _vm->SetRemember(true);
            Remember(host);
        }
        if (_attempt == attempt)
            _attempt.reset();
        _vm->SetBusy(false);
        _vm->SetButtonText(SignInText);
        Finish();
        co_return true;
    }

    QString error;
    const ServiceState& state = _market.State();
    if (cancelled) {
        error = _userCancelled ? QStringLiteral("Cancelled.") : RememberedTimedOutText;
    } else if (failed) {
        // An unexpected error drops the saved session, unlike a cancel, a time-out or a server out
        // of reach, which keep it for another try.
        error = QStringLiteral("Could not sign in. Enter your password.");
        DropSavedSession(host, account);
        io::Wipe(_savedCookie);
    } else if (state.ResumeUnreachable) {
        // A server out of reach has not refused the session: keep it, as for a time-out.
        error = RememberedTimedOutText;
    } else {
        DropSavedSession(host, account);
        io::Wipe(_savedCookie);
        if (!state.ResumeRefusal.isEmpty()) {
            error = state.ResumeRefusal;
            QList<client::ServerChoice> servers;
            for (const ServerChoiceRow* row : _vm->Servers())
                servers.append(row->Choice());
            // The refusal may name the kind of server the account belongs to. A server of that
            // kind is then selected, with the one remembered for the account as the preferred
            // name, so that the password goes to the right place.
            const auto other = ServerList::ForKind(servers, state.ResumeActualKind,
                                                   _s.AccountServers.value(Key(Normalize(_host), account)));
            if (other) {
                _vm->Select(other->Name);
                _s.LastAccountMode = other->Kind;
            }
        } else {
            error = QStringLiteral("Your session has expired. Enter your password.");
        }
    }
    _vm->SetStatus(QString());
    // Empty here means the session was dropped above, so the password is needed. A cookie that was
    // kept leaves the card as it is, and pressing the button tries it again.
    if (_savedCookie.isEmpty()) {
        _vm->SetPasswordRemembered(false);
        _vm->SetPassword(QString());
        QTimer::singleShot(0, this, [this] { CallCard("focusPassword"); });
    }
    _vm->SetError(error);
    if (_attempt == attempt)
        _attempt.reset();
    _vm->SetBusy(false);
    _vm->SetButtonText(SignInText);
    co_return false;
}

void SignInController::Remember(const QString& host) {
    const QString account = _vm->Account().trimmed();
    _s.LastHost = host;
    _s.LastAccount = account;
    _s.RememberMe = _vm->Remember();
    const bool selector = _vm->ShowServerSelector();
    // Without a server list no kind was chosen, and an empty one is stored rather than the kind of
    // an earlier account.
    _s.LastAccountMode = selector ? _vm->ServerKind() : QString();
    if (selector && _vm->SelectedServer()) {
        _s.AccountServers.insert(Key(host, account), _vm->ServerName());
        _s.LastServerName = _vm->ServerName();
    }
    // New hosts go to the front and the oldest drop off the end beyond eight; a host already
    // listed keeps its place.
    if (!_s.RecentHosts.contains(host)) {
        _s.RecentHosts.prepend(host);
        while (_s.RecentHosts.size() > 8)
            _s.RecentHosts.removeLast();
    }
    _s.Save();
    const ServiceState& state = _market.State();
    QString cookie;
    // In a switch the new account's cookie may still be pending; the session's own cookie serves
    // when none is.
    if (_opts.IsSwitch && !state.PendingSwitchCookie.isEmpty())
        cookie = state.PendingSwitchCookie;
    else
        cookie = _market.Session().SessionCookie().value_or(QString());
    const QString perHost = QStringLiteral("session:") + host;
    const QString perAccount = CredentialStore::SessionKey(host, account);
    _rememberNotice.clear();
    if (_vm->Remember() && !cookie.isEmpty()) {
        // Two records are kept: the host-wide one that Start reads and the account's own, which
        // LoadRemembered reads. If the first cannot be saved the second is not tried, and either
        // failure counts as not remembered.
        const bool saved = CredentialStore::Save(perHost, account, cookie) && CredentialStore::Save(perAccount, account, cookie);
        if (!saved) {
            // Without a secret store nothing is kept: the next start must not promise a saved sign-in.
            _rememberNotice = RememberNotSavedText;
            _s.RememberMe = false;
            _s.Save();
        }
    } else {
        // Not asking to be remembered also removes what an earlier sign-in had saved.
        CredentialStore::Delete(perHost);
        CredentialStore::Delete(perAccount);
    }
    CredentialStore::Delete(host);
}

void SignInController::WrongServer(const QString& actualKind, const QString& message) {
    QList<client::ServerChoice> servers;
    for (const ServerChoiceRow* row : _vm->Servers())
        servers.append(row->Choice());
    // Selects a server of the kind the account really belongs to, preferring the one remembered
    // for it. If the list has none, the selection stays and the message alone explains.
    const auto other =
        ServerList::ForKind(servers, actualKind, _s.AccountServers.value(Key(Normalize(_host), _vm->Account())));
    if (other)
        _vm->Select(other->Name);
    // The password and any code step belonged to the refused server, so the user starts over at
    // the password box.
    _vm->SetPassword(QString());
    _vm->SetNeedsTwoFactor(false);
    _vm->SetCode(QString());
    _pendingToken.clear();
    _vm->SetError(message);
    _vm->SetStatus(QString());
    QTimer::singleShot(0, this, [this] { CallCard("focusPassword"); });
}

void SignInController::BackToCredentials(const QString& error) {
    // Without the token and the code flag, the next submit takes the password path again. The
    // account and password boxes are left as they are.
    _pendingToken.clear();
    _vm->SetCode(QString());
    _vm->SetNeedsTwoFactor(false);
    _vm->SetButtonText(SignInText);
    _vm->SetError(error);
    _vm->SetStatus(QString());
    QTimer::singleShot(0, this, [this] { CallCard("focusPassword"); });
}

QCoro::Task<void> SignInController::SendForgotAsync() {
    const QString h = CurrentHost();
    const QString a = _vm->Account().trimmed();
    if (h.isEmpty()) {
        _vm->SetError(QStringLiteral("Select the server first."));
        co_return;
    }
    if (a.isEmpty()) {
        _vm->SetError(QStringLiteral("Enter your account number."));
        co_return;
    }
    _vm->SetBusy(true);
    _vm->SetError(QString());
    QPointer<SignInController> self(this);
    // A client of its own, so that a live session of this window keeps its host.
    std::unique_ptr<api::ApiClient> client = _market.Switch().NewProbe(h);
    api::ApiResult<io::JsonElement> answer;
    bool sent = false;
    try {
        answer = co_await client->ForgotPasswordAsync(a, _vm->ForgotNote().trimmed());
        // Tells a call that returned from one that threw; after a throw the answer holds nothing
        // to read.
        sent = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    // There are three outcomes: the request was accepted, the server answered with an error, whose
    // text is shown, or no answer came. A status of 0 counts as no answer, just like an exception.
    if (sent && answer.Ok())
        _vm->SetForgotSent(true);
    else if (sent && answer.Status() != 0)
        _vm->SetError(QStringLiteral("Request not sent: ") + api::Friendly(answer.Error()) + QLatin1Char('.'));
    else
        _vm->SetError(QStringLiteral("Can't reach ") + h + QStringLiteral(". Check your connection."));
    _vm->SetBusy(false);
}

}  // namespace ondel::app
