/*
 * Signs in to another account on a separate client, the probe, and moves its session into the live
 * client once the switch is committed. A password or two-factor sign-in goes through the check of
 * the account kind and is then staged; a remembered session is checked and staged directly. Staged
 * means that a pending cookie is set in the shared service state, which the commit takes out
 * again. Coroutines that need members after a wait first test a weak pointer to this object's life
 * token, because the window may have closed meanwhile.
 */
#include "app/services/AccountSwitch.h"

#include "app/services/ChartFeed.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/viewmodels/AccountViewModel.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/api/Friendly.h"
#include "shared/async/Cancel.h"
#include "shared/client/BrandCredentials.h"
#include "shared/client/ServerList.h"
#include "shared/client/SessionPolicy.h"

#include <QSet>

namespace ondel::app {

using client::ServerList;

namespace {

// Empty when the answer is no object or has no text in that field. Callers treat an empty kind as
// unknown and do not compare it.
QString ModeOf(const io::JsonElement& answer) {
    if (answer.IsObject() && answer.Get(u"accountMode").IsString())
        return answer.Get(u"accountMode").String().toUpper();
    return {};
}

}  // namespace

AccountSwitch::~AccountSwitch() = default;

// Host and cookie are set on this client alone, so the live client keeps its own.
std::unique_ptr<api::ApiClient> AccountSwitch::NewProbe(const QString& host) const {
    auto probe = std::make_unique<api::ApiClient>(_s.ApiOptions);
    probe->SetHost(host);
    return probe;
}

bool AccountSwitch::IsStaged() const { return !_s.PendingSwitchCookie.isEmpty(); }

// SwitchHost keeps its old value: the commit reads it only after it has seen a pending cookie, and
// staging sets both together.
void AccountSwitch::DropProbe() {
    _s.SwitchProbe.reset();
    _s.PendingSwitchCookie.clear();
    _s.PendingSwitchAccount.clear();
}

// The shared state is cleared before the logout starts, so nothing is staged any more while the
// request is under way.
void AccountSwitch::AbandonSwitch() {
    std::unique_ptr<api::ApiClient> probe = std::move(_s.SwitchProbe);
    _s.PendingSwitchCookie.clear();
    _s.PendingSwitchAccount.clear();
    if (probe)
        LogoutAndDisposeAsync(std::move(probe), _s.Ui);
}

// Static, with the client owned by the coroutine's own frame, so a logout that nobody awaits can
// outlive the AccountSwitch that began it. Exceptions end here, as such a caller could not catch
// them.
QCoro::Task<void> AccountSwitch::LogoutAndDisposeAsync(std::unique_ptr<api::ApiClient> client, async::Dispatcher* ui) {
    async::CancelScope limit(*ui, LogoutLimitMs);
    try {
        co_await client->LogoutAsync(limit.Token());
    } catch (...) {
        // A session left behind expires on the server; nothing waits for this.
    }
}

QCoro::Task<SignInResult> AccountSwitch::SwitchSignInAsync(QString host, QString account, QString password,
                                                           std::stop_token ct, std::optional<QString> accountMode,
                                                           bool remember) {
    // The probe lives in this frame: its answer comes even when the window closed meanwhile.
    const std::weak_ptr<int> life = _life;
    // An earlier staged switch is given up first, so a failed sign-in leaves nothing that could be
    // committed.
    DropProbe();
    auto probe = NewProbe(host);
    // A blank kind, such as two spaces, counts as no choice and switches off the later comparison.
    const std::optional<QString> chosen =
        accountMode && !accountMode->trimmed().isEmpty() ? accountMode : std::optional<QString>();
    const auto login = co_await probe->LoginAsync(account, password, remember, ct, chosen);
    if (life.expired())
        co_return SessionFlow::WindowClosed();
    if (!login.Ok())
        co_return SessionFlow::Classify(login.Error(), login.Status(), host);
    const api::LoginOutcome answer = login.Value();
    if (answer.RequiresTwoFactor) {
        // Kept without a cookie: the code must be sent through this same client, and IsStaged
        // stays false until it is accepted.
        _s.SwitchProbe = std::move(probe);
        co_return SignInResult{SignInKind::TwoFactorRequired, QStringLiteral("two-factor code required"),
                               answer.PendingToken, {}};
    }
    co_return co_await AcceptProbeAsync(host, account, std::move(probe), chosen, answer.AccountMode, ct);
}

QCoro::Task<SignInResult> AccountSwitch::SwitchTwoFactorAsync(QString pendingToken, QString code, bool remember,
                                                              std::optional<QString> chosenKind, std::stop_token ct) {
    if (!_s.SwitchProbe)
        co_return SignInResult{SignInKind::ChallengeExpired, client::TwoFactorAnswer::ExpiredText, {}, {}};
    const std::weak_ptr<int> life = _life;
    api::ApiClient* probe = _s.SwitchProbe.get();
    const auto verify = co_await probe->VerifyTwoFactorAsync(pendingToken, code, remember, ct);
    if (life.expired())   // the probe went with the window
        co_return SessionFlow::WindowClosed();
    if (!verify.Ok()) {
        // The probe stays, so another code can be tried.
        co_return SessionFlow::ClassifyTwoFactor(verify.Error(), verify.Status(), probe->Host());
    }
    if (_s.SwitchProbe.get() != probe)   // dropped or replaced while the code was checked
        co_return SignInResult{SignInKind::ChallengeExpired, client::TwoFactorAnswer::ExpiredText, {}, {}};
    // Ownership moves into this frame, so a refusal further on leaves no probe behind in the
    // shared state.
    std::unique_ptr<api::ApiClient> taken = std::move(_s.SwitchProbe);
    const QString host = taken->Host();
    const api::LoginOutcome answer = verify.Value();
    co_return co_await AcceptProbeAsync(host, answer.AccountNumber, std::move(taken), chosenKind, answer.AccountMode, ct);
}

QCoro::Task<SignInResult> AccountSwitch::AcceptProbeAsync(QString host, QString account,
                                                          std::unique_ptr<api::ApiClient> probe,
                                                          std::optional<QString> chosenKind, QString answeredKind,
                                                          std::stop_token ct) {
    // The server is asked for the kind only when the sign-in answer had none and the caller chose
    // one. If that request fails the kind stays empty, and the sign-in is staged without a
    // comparison.
    QString kind = answeredKind.trimmed().toUpper();
    const QString chosen = chosenKind.value_or(QString()).trimmed();
    if (kind.isEmpty() && !chosen.isEmpty()) {
        const std::weak_ptr<int> life = _life;
        const auto me = co_await probe->GetJsonAsync(QStringLiteral("/api/trade/me"), ct);
        if (life.expired())
            co_return SessionFlow::WindowClosed();
        if (me.Ok())
            kind = ModeOf(me.Value());
    }
    if (!chosen.isEmpty() && !kind.isEmpty() && !ServerList::Matches(chosen, kind))
        co_return co_await RefuseProbeAsync(std::move(probe), kind);
    co_return StageSwitch(host, account, std::move(probe));
}

// The answer waits for the logout, up to its 5000 ms limit. After that wait only values of this
// frame are used, so no life test is needed.
QCoro::Task<SignInResult> AccountSwitch::RefuseProbeAsync(std::unique_ptr<api::ApiClient> probe, QString actualKind) {
    co_await LogoutAndDisposeAsync(std::move(probe), _s.Ui);
    const QString actual = actualKind.toUpper();
    co_return SignInResult{SignInKind::WrongServer, ServerList::MismatchText(actual), {}, actual};
}

// Without a cookie the probe is destroyed on return and the shared state stays as it was. There is
// no wait in here, so the probe, host, account and cookie change together.
SignInResult AccountSwitch::StageSwitch(const QString& host, const QString& account,
                                        std::unique_ptr<api::ApiClient> probe) {
    const QString cookie = probe->ExportCookie(api::ApiClient::TradeSessionCookie).value_or(QString());
    if (cookie.isEmpty())
        return {SignInKind::Failed, QStringLiteral("Sign-in failed. Try again."), {}, {}};
    _s.SwitchProbe = std::move(probe);
    _s.SwitchHost = host;
    _s.PendingSwitchAccount = account;
    _s.PendingSwitchCookie = cookie;
    return {SignInKind::Success, QStringLiteral("signed in as ") + account, {}, {}};
}

QCoro::Task<bool> AccountSwitch::SwitchResumeAsync(QString host, QString account, QString sessionCookie,
                                                   std::stop_token ct, QString expectedKind) {
    const std::weak_ptr<int> life = _life;
    // Cleared before the first request, so the caller never reads the reason of an earlier
    // attempt.
    _s.ResumeRefusal.clear();
    _s.ResumeActualKind.clear();
    _s.ResumeUnreachable = false;
    DropProbe();
    auto probe = NewProbe(host);
    probe->ImportCookie(host, api::ApiClient::TradeSessionCookie, sessionCookie);
    const auto me = co_await probe->GetJsonAsync(QStringLiteral("/api/trade/me"), ct);
    if (life.expired())
        co_return false;
    if (!me.Ok()) {
        // Status 0 marks the server as unreachable; any other failed status leaves the flag false.
        _s.ResumeUnreachable = me.Status() == 0;
        co_return false;
    }
    const QString kind = ModeOf(me.Value());
    // Compared only when both kinds are known; an answer without a kind is let through.
    if (!expectedKind.trimmed().isEmpty() && !kind.isEmpty() && !ServerList::Matches(expectedKind, kind)) {
        _s.ResumeActualKind = kind;
        _s.ResumeRefusal = ServerList::MismatchText(kind);
        co_await LogoutAndDisposeAsync(std::move(probe), _s.Ui);
        co_return false;
    }
    StageSwitch(host, account, std::move(probe));
    co_return true;
}

// Runs in both directions of a commit: before the new cookie goes in, and again before the old one
// is put back.
void AccountSwitch::StopAccountWork() {
    // Before the next session's cookie: a debounced push of this account must not reach the other one's copy.
    _service.Charts().Drawings().StopSync();
    _s.Events->Stop();
    _service.Config().StopPolls();
    _service.ResetAccountScope();
}

QCoro::Task<std::optional<QString>> AccountSwitch::CommitSwitchAsync(bool revokeOld, std::stop_token ct) {
    // Taken before the first wait, because reading the member afterwards would touch an object
    // that may be gone.
    const std::weak_ptr<int> life = _life;
    if (_s.PendingSwitchCookie.isEmpty())
        co_return QStringLiteral("Nothing to switch to.");
    // Drawing edits still waiting for their push go out under this session first, as at a sign-out.
    if (_s.IsLive.load()) {
        co_await _service.Charts().Drawings().FlushAsync();
        if (life.expired())
            co_return SessionFlow::WindowClosed().Message;
        // Tested a second time, since the switch can be abandoned or dropped while the drawings
        // are sent.
        if (_s.PendingSwitchCookie.isEmpty())
            co_return QStringLiteral("Nothing to switch to.");
    }
    // Copied before the pending values are cleared below; the rollback needs both sides.
    const QString newHost = _s.SwitchHost, newAccount = _s.PendingSwitchAccount, newCookie = _s.PendingSwitchCookie;
    const QString oldHost = _s.LiveHost, oldAccount = _s.LiveAccount;
    // Exported before the import below puts the new session in its place; both the rollback and
    // the revoking of the old session depend on it.
    const QString oldCookie = _s.Api->ExportCookie(api::ApiClient::TradeSessionCookie).value_or(QString());
    // The probe's session becomes the live one: it is not logged out.
    _s.SwitchProbe.reset();
    _s.PendingSwitchCookie.clear();
    _s.PendingSwitchAccount.clear();
    // Decided before the host changes. Names that differ only in case count as the same server,
    // and then a running price stream is left alone through the switch.
    const bool pricesStay =
        oldHost.compare(newHost, Qt::CaseInsensitive) == 0 && _s.Stream->State() != api::StreamState::Stopped;

    _s.IsSwitching = true;
    StopAccountWork();
    _s.Vm->AccountPanel()->StartConnecting();
    DockViewModel& dock = *_s.Vm->Dock();
    dock.SetConnecting(true);
    _s.Vm->SetAccountNumber(newAccount);
    _s.Vm->SetUserName(newAccount);
    _s.Api->SetExecAccountNumber(newAccount);
    if (!pricesStay) {
        _s.Stream->Stop();
        _s.Api->SetHost(newHost);
    }
    _s.Api->ImportCookie(newHost, api::ApiClient::TradeSessionCookie, newCookie);

    // Exceptions become a text, so every failure reaches the same rollback below.
    std::optional<QString> error;
    try {
        error = co_await _service.Session().GoLiveAsync(newHost, newAccount, ct);
    } catch (const api::RequestCancelled&) {
        error = QStringLiteral("Cancelled.");
    } catch (const std::exception& e) {
        error = api::Friendly(QString::fromUtf8(e.what()));
    }
    // The window closed while going live: nothing is left to roll back, and no switch happened.
    const auto closed = [&] { return std::optional<QString>(error.value_or(SessionFlow::WindowClosed().Message)); };
    if (life.expired())
        co_return closed();

    if (!error) {
        ++_s.SwitchCount;
        // Logged out through a client of its own, because the live one carries the new session by
        // now. Nothing waits for it.
        if (revokeOld && !oldHost.isEmpty() && !oldCookie.isEmpty()) {
            auto old = NewProbe(oldHost);
            old->ImportCookie(oldHost, api::ApiClient::TradeSessionCookie, oldCookie);
            LogoutAndDisposeAsync(std::move(old), _s.Ui);
        }
    } else if (!oldHost.isEmpty() && !oldCookie.isEmpty()) {
        // Back to the account that was live: the new session is logged out, the old one goes live again.
        StopAccountWork();
        // Asks the client for its present host, as it was only changed when the prices could not
        // stay.
        if (_s.Api->Host().compare(oldHost, Qt::CaseInsensitive) != 0) {
            _s.Stream->Stop();
            _s.Api->SetHost(oldHost);
        }
        _s.Api->ImportCookie(oldHost, api::ApiClient::TradeSessionCookie, oldCookie);
        // The probe was released above, so the new session needs a fresh client with its cookie to
        // be logged out.
        auto left = NewProbe(newHost);
        left->ImportCookie(newHost, api::ApiClient::TradeSessionCookie, newCookie);
        LogoutAndDisposeAsync(std::move(left), _s.Ui);
        // Called without the stop token, so the cancel that ended the switch does not stop the way
        // back too. A failure here is dropped, and the caller gets the error of the switch itself.
        try {
            (void)co_await _service.Session().GoLiveAsync(oldHost, oldAccount);
        } catch (...) {
        }
        if (life.expired())
            co_return closed();
    }
    // Reached after a success, after a rollback, and also when there was no old session to go back
    // to.
    _s.IsSwitching = false;
    dock.SetConnecting(false);
    co_return error;
}

// Keys have the form host|account and are compared without regard to case. With live host "srv"
// and only "101" linked, "SRV|102" is forgotten and "srv|101" stays, as do keys of other hosts. An
// empty list forgets every account remembered for the live host.
void AccountSwitch::PruneRememberedAccounts(const QStringList& linkedAccounts) {
    const QString host = _s.LiveHost.toLower();
    if (host.isEmpty())
        return;
    QSet<QString> keep;
    for (const QString& number : linkedAccounts)
        keep.insert((host + QLatin1Char('|') + number.trimmed()).toLower());
    // Gathered first and removed afterwards, as removing entries would upset the iteration over
    // the same map. The stored spelling is kept, because the removal needs the exact key.
    QStringList stale;
    const QString prefix = host + QLatin1Char('|');
    for (auto it = _s.Settings.AccountServers.cbegin(); it != _s.Settings.AccountServers.cend(); ++it)
        if (it.key().startsWith(prefix, Qt::CaseInsensitive) && !keep.contains(it.key().toLower()))
            stale.append(it.key());
    if (stale.isEmpty())
        return;
    for (const QString& key : stale) {
        _s.Settings.AccountServers.remove(key);
        _s.Settings.AccountPlans.remove(key);
        _s.Settings.AccountNames.remove(key);
        // The part after the first bar: "srv|102" gives "102". The stored session is deleted along
        // with the settings, so no credential stays for an account that is no longer listed.
        const QString account = key.mid(key.indexOf(QLatin1Char('|')) + 1);
        client::CredentialStore::Delete(client::CredentialStore::SessionKey(_s.LiveHost, account));
    }
    // Saved once for all removed keys, and not at all when nothing was stale.
    _s.Settings.Save();
}

}  // namespace ondel::app
