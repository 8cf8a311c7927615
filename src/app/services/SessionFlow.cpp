/*
 * Signs a window's account in by password, by two-factor code or by a remembered session cookie,
 * then takes it live and later signs it out or ends it. The three ways in each meet in
 * GoLiveGuardedAsync, which runs the go-live steps and undoes them when they fail. Work left
 * running carries the generation number GoLiveGen and stops once a newer sign-in has raised it.
 * After an await, the weak pointer to _life is asked before the window's state is touched, because
 * the window may have closed meanwhile. Failures of requests arrive in OnApiFailure, possibly on
 * another thread, which marks the session lost at once and posts the rest to the UI thread.
 */
#include "app/services/SessionFlow.h"

#include "app/services/AccountSwitch.h"
#include "app/services/Books.h"
#include "app/services/CalendarFeed.h"
#include "app/services/ChartFeed.h"
#include "app/services/FeedState.h"
#include "app/services/MarketSide.h"
#include "app/services/OrderSend.h"
#include "app/services/PriceAlerts.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/ServiceState.h"
#include "app/services/ShellCapture.h"
#include "app/services/SmartRulesEngine.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingJournal.h"
#include "app/services/WindowClock.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/api/Friendly.h"
#include "shared/api/PlainError.h"
#include "shared/async/Cancel.h"
#include "shared/client/LoginCache.h"
#include "shared/client/ServerList.h"
#include "shared/client/SessionPolicy.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

namespace ondel::app {

using client::ServerList;

namespace {

// The longest a sign-out waits for the server, in milliseconds; after these 5 seconds the local
// reset goes ahead without an answer.
constexpr qint64 LogoutLimitMs = 5000;

// Whole words or codes only: "rate" must not match "generate" or "accurate".
bool HasWord(const QString& lower, const QString& word) {
    // The look-around classes hold small letters, digits and the underscore, so the text must be
    // lower-cased first. The underscore counts as part of a word: "rate" is found in "rate
    // exceeded" but not in "rate_limited", which is why Classify lists such codes separately. The
    // word is escaped, so a space or a symbol in it is matched literally.
    const QRegularExpression re(QStringLiteral("(?<![a-z0-9_])") + QRegularExpression::escape(word) +
                                QStringLiteral("(?![a-z0-9_])"));
    return re.match(lower).hasMatch();
}

bool HasAnyWord(const QString& lower, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (HasWord(lower, QString::fromLatin1(w)))
            return true;
    return false;
}

void RawLog(const QString& line) {
    // Without a sink installed the line is dropped; logging never decides the outcome of a
    // sign-in.
    if (const auto sink = api::PlainError::RawLog())
        sink(line);
}

QString TrimFullStops(QString text) {
    // Takes off each full stop at the end, so that a caller can add exactly one: "Busy..." becomes
    // "Busy". A text of nothing but full stops becomes empty.
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// The session cookie travels only over https: a host written with a plain http scheme is refused.
bool InsecureHost(const QString& host) { return host.trimmed().startsWith(QStringLiteral("http://"), Qt::CaseInsensitive); }

const QString InsecureText = QStringLiteral("This server address is not secure (https is required).");

// The account's kind in upper case, from the answer's own accountMode or else from the one inside
// its account object. Empty when the answer is no object or neither place holds a string, so
// callers must expect an unknown kind.
QString SessionModeOf(const io::JsonElement& answer) {
    if (!answer.IsObject())
        return {};
    if (answer.Get(u"accountMode").IsString())
        return answer.Get(u"accountMode").String().toUpper();
    const io::JsonElement account = answer.Get(u"account");
    if (account.IsObject() && account.Get(u"accountMode").IsString())
        return account.Get(u"accountMode").String().toUpper();
    return {};
}

}  // namespace

// Turns a failed sign-in into a result kind and a text for the user. The first rule that fits
// wins, so their order matters: status 403 with the text "too many attempts" is an inactive
// account, not a rate limit. A status of 400 that names no server kind falls through to the word
// checks below.
SignInResult SessionFlow::Classify(const QString& error, int status, const QString& host) {
    const QString lower = error.toLower();
    if (status == 400) {
        const QString kind = ServerList::KindFromRefusal(error);
        if (!kind.isEmpty())
            return {SignInKind::WrongServer, ServerList::MismatchText(kind), {}, kind};
        // The server's own sentence is shown here, with a capital and a full stop: "select the
        // demo server" becomes "Select the demo server."
        if (lower.contains(u"select the")) {
            QString text = error;
            if (!text.isEmpty())
                text[0] = text[0].toUpper();
            return {SignInKind::Failed, text + QLatin1Char('.'), {}, {}};
        }
    }
    if (status == 401 || HasAnyWord(lower, {"invalid credentials", "invalid_credentials", "unauthorized"}))
        return {SignInKind::WrongCredentials, QStringLiteral("Wrong account number or password."), {}, {}};
    // The user gets a general wording, while the server's reason goes to the raw log, where
    // support can find it.
    if (status == 403 || HasAnyWord(lower, {"disabled", "suspended", "locked"})) {
        RawLog(QStringLiteral("sign-in refused: ") + error);
        return {SignInKind::AccountInactive, QStringLiteral("This account can't sign in now. Contact support."), {}, {}};
    }
    if (status == 429 || HasAnyWord(lower, {"rate", "rate_limited", "too many", "too_many_attempts", "too_many_requests"}))
        return {SignInKind::Failed, QStringLiteral("Too many sign-in attempts. Wait a minute and try again."), {}, {}};
    // Status 0 stands for no answer at all. The words catch the same trouble when it is reported
    // in the text, such as "connection refused" or "request timed out".
    if (status == 0 || lower.startsWith(u"network error") ||
        HasAnyWord(lower, {"timed out", "no such host", "ssl", "refused"})) {
        RawLog(QStringLiteral("sign-in unreachable ") + host + QStringLiteral(": ") + error);
        return {SignInKind::Unreachable, QStringLiteral("Cannot reach the server. Check your internet connection."), {}, {}};
    }
    // The full stops are trimmed before one is added: if Friendly gives "Server busy.", the
    // message reads "Sign-in failed: Server busy." and not with two.
    return {SignInKind::Failed, QStringLiteral("Sign-in failed: ") + TrimFullStops(api::Friendly(error)) + QLatin1Char('.'),
            {}, {}};
}

// The code step has its own meanings for a refusal, so they are tried before the password rules:
// an expired challenge must send the user back to the start, while a wrong code lets them type
// again. What is left over goes through Classify.
SignInResult SessionFlow::ClassifyTwoFactor(const QString& error, int status, const QString& host) {
    switch (client::TwoFactorAnswer::Classify(status, error)) {
    case client::TwoFactorAnswer::Kind::Expired:
        return {SignInKind::ChallengeExpired, client::TwoFactorAnswer::ExpiredText, {}, {}};
    case client::TwoFactorAnswer::Kind::WrongCode:
        return {SignInKind::WrongCredentials, client::TwoFactorAnswer::WrongCodeText, {}, {}};
    case client::TwoFactorAnswer::Kind::TooManyAttempts:
        return {SignInKind::Failed, client::TwoFactorAnswer::TooManyText, {}, {}};
    case client::TwoFactorAnswer::Kind::Other: break;
    }
    return Classify(error, status, host);
}

SignInResult SessionFlow::WindowClosed() { return {SignInKind::Failed, WindowClosedText(), {}, {}}; }

std::optional<QString> SessionFlow::SessionCookie() const { return _s.Api->ExportCookie(api::ApiClient::TradeSessionCookie); }

// The folder of the settings file, so the login cache lies beside the settings. A SavePath set on
// the settings moves both together.
QString SessionFlow::CacheFolder() const {
    const QString path = _s.Settings.SavePath.isEmpty() ? settings::TerminalSettings::PathFor() : _s.Settings.SavePath;
    return QFileInfo(path).absolutePath();
}

// Ends the server session, but waits no longer than LogoutLimitMs. Each exception is swallowed, a
// cancel at the limit included, so callers go on to their local reset. The window may close during
// the wait, so they must ask _life again before touching its state.
QCoro::Task<void> SessionFlow::LogoutBoundedAsync() {
    async::CancelScope limit(*_s.Ui, LogoutLimitMs);
    try {
        co_await _s.Api->LogoutAsync(limit.Token());
    } catch (...) {
        // The local sign-out goes ahead whatever the server did.
    }
}

// Signs in with a password and goes live. The steps are login, a possible stop for the two-factor
// code, a first check of the account's kind, go-live, and a second check of the kind. Refusals and
// failures come back as a result; a cancelled login or go-live leaves as RequestCancelled instead.
QCoro::Task<SignInResult> SessionFlow::SignInAsync(QString host, QString account, QString password, std::stop_token ct,
                                                   std::optional<QString> accountMode, bool remember, bool inPlace) {
    // The window, its service and view model may go while an answer is awaited: then nothing of them is touched.
    const std::weak_ptr<int> life = _life;
    MainViewModel& vm = *_s.Vm;
    if (InsecureHost(host))
        co_return SignInResult{SignInKind::Failed, InsecureText, {}, {}};
    // Another account while this one stays live: staged on a probe client, committed by the window.
    if (inPlace)
        co_return co_await _service.Switch().SwitchSignInAsync(host, account, password, ct, accountMode, remember);
    // The sign-in replaces the session: no drawings of the account before it may be pushed under it.
    _service.Charts().Drawings().StopSync();
    // The login below is given no host of its own, and CompleteTwoFactorAsync later reads this one
    // back from the client.
    _s.Api->SetHost(host);
    vm.SetConnectionState(QStringLiteral("SIGNING IN…"));
    vm.SetIsStreamConnected(false);
    // A blank mode counts as no choice, so both checks of the account's kind are skipped for it.
    const std::optional<QString> chosen =
        accountMode && !accountMode->trimmed().isEmpty() ? accountMode : std::optional<QString>();
    api::ApiResult<api::LoginOutcome> login;
    try {
        login = co_await _s.Api->LoginAsync(account, password, remember, ct, chosen);
    } catch (const api::RequestCancelled&) {
        // The status would otherwise stay at "SIGNING IN…" after a cancel. The view model goes
        // with the window, hence the test before this line.
        if (!life.expired())
            vm.SetConnectionState(QStringLiteral("OFFLINE"));
        throw;
    }
    if (life.expired())
        co_return WindowClosed();
    if (!login.Ok()) {
        vm.SetConnectionState(QStringLiteral("SIGN-IN FAILED"));
        co_return Classify(login.Error(), login.Status(), host);
    }
    const api::LoginOutcome answer = login.Value();
    // Nothing is live yet at this point. The pending token goes back to the caller, who passes it
    // with the code to CompleteTwoFactorAsync.
    if (answer.RequiresTwoFactor) {
        vm.SetConnectionState(QStringLiteral("2FA REQUIRED"));
        co_return SignInResult{SignInKind::TwoFactorRequired, QStringLiteral("two-factor code required"),
                               answer.PendingToken, {}};
    }
    // Checked before go-live, so an account of the wrong kind never loads its lists or starts the
    // streams. The login has opened a server session already, which is why it is ended first. An
    // answer that names no mode passes here and is checked after go-live instead.
    if (chosen && !answer.AccountMode.trimmed().isEmpty() && !ServerList::Matches(*chosen, answer.AccountMode)) {
        co_await LogoutBoundedAsync();
        if (life.expired())
            co_return WindowClosed();
        _service.ResetLocal(false);
        const QString actual = answer.AccountMode.trimmed().toUpper();
        co_return SignInResult{SignInKind::WrongServer, ServerList::MismatchText(actual), {}, actual};
    }
    // The revoke flag is true because this sign-in opened the server session itself: if go-live
    // fails, that session is ended too. A window closed on the way also comes back as an error
    // text, so it can't be taken for a success.
    if (const auto error = co_await GoLiveGuardedAsync(host, account, ct, true))
        co_return SignInResult{SignInKind::Failed, *error, {}, {}};
    // With no kind chosen this is an empty string, and the check returns false without asking the
    // server.
    const bool refused = co_await RefuseIfWrongServerAsync(chosen.value_or(QString()));
    // RefuseIfWrongServerAsync also answers false when the window closed, so without this test a
    // closed window would be reported as signed in.
    if (life.expired())
        co_return WindowClosed();
    if (refused) {
        QString actual = answer.AccountMode.trimmed().toUpper();
        // The second check returns no kind, just yes or no. When the login answer named none
        // either, the other one of the two kinds is shown: an account refused for the live server
        // is reported as demo. A refusal needs a chosen kind, so chosen holds a value here.
        if (actual.isEmpty())
            actual = chosen->trimmed() == ServerList::Live ? ServerList::Demo : ServerList::Live;
        co_return SignInResult{SignInKind::WrongServer, ServerList::MismatchText(actual), {}, actual};
    }
    co_return SignInResult{SignInKind::Success, QStringLiteral("signed in as ") + account, {}, {}};
}

// True when the account is not of the chosen kind, and then the session has been ended already. It
// runs after go-live, so it has to undo a live session rather than just a login.
QCoro::Task<bool> SessionFlow::RefuseIfWrongServerAsync(QString chosenKind) {
    if (chosenKind.trimmed().isEmpty())
        co_return false;
    const std::weak_ptr<int> life = _life;
    // The account's kind as the server reads it now.
    const auto me = co_await _s.Api->FetchAccountInfoAsync();
    if (life.expired())
        co_return false;   // the caller finds its window gone too
    // A failed read gives an empty kind and leaves the verdict to Matches.
    const QString actual = me.Ok() ? SessionModeOf(me.Value()) : QString();
    if (ServerList::Matches(chosenKind, actual))
        co_return false;
    // The server session is ended as well, while the chart scope is not released.
    co_await EndSessionAsync(true, false);
    co_return true;
}

// Second half of a sign-in that stopped for a code. The client must still hold the host that
// SignInAsync set, as no host is passed here; the account number comes from the server's answer.
QCoro::Task<SignInResult> SessionFlow::CompleteTwoFactorAsync(QString pendingToken, QString code, bool remember,
                                                              std::stop_token ct, bool inPlace,
                                                              std::optional<QString> chosenKind) {
    if (inPlace)
        co_return co_await _service.Switch().SwitchTwoFactorAsync(pendingToken, code, remember, chosenKind, ct);
    Q_UNUSED(chosenKind);  // a two-factor sign-in of the window's own session is not checked against the kind
    const std::weak_ptr<int> life = _life;
    const auto verify = co_await _s.Api->VerifyTwoFactorAsync(pendingToken, code, remember, ct);
    if (life.expired())
        co_return WindowClosed();
    // No reset is needed after a refused code, because nothing went live. The status stays at "2FA
    // REQUIRED", so the user can try again.
    if (!verify.Ok()) {
        co_return ClassifyTwoFactor(verify.Error(), verify.Status(), _s.Api->Host());
    }
    const QString account = verify.Value().AccountNumber;
    if (const auto error = co_await GoLiveGuardedAsync(_s.Api->Host(), account, ct, true))
        co_return SignInResult{SignInKind::Failed, *error, {}, {}};
    co_return SignInResult{SignInKind::Success, QStringLiteral("signed in as ") + account, {}, {}};
}

// Goes live with a remembered session cookie instead of a password. On false, the Resume fields of
// the state tell more: ResumeRefusal holds a text to show, and ResumeUnreachable means the server
// gave no answer. With neither set, the server refused the session or go-live failed.
QCoro::Task<bool> SessionFlow::ResumeAsync(QString host, QString account, QString sessionCookie, std::stop_token ct,
                                           QString expectedKind) {
    const std::weak_ptr<int> life = _life;
    _s.ResumeRefusal.clear();
    _s.ResumeActualKind.clear();
    _s.ResumeUnreachable = false;
    if (InsecureHost(host)) {
        _s.ResumeRefusal = InsecureText;
        co_return false;
    }
    _service.Charts().Drawings().StopSync();
    // The account read that follows goes out with this cookie, so its answer shows whether the
    // server still accepts the session.
    _s.Api->ImportCookie(host, api::ApiClient::TradeSessionCookie, sessionCookie);
    try {
        _s.Vm->SetConnectionState(QStringLiteral("RESUMING…"));
        const auto me = co_await _s.Api->FetchAccountInfoAsync(ct);
        if (life.expired())
            co_return false;
        if (!me.Ok()) {
            // No answer at all says nothing about the session: the caller keeps it for the next try.
            _s.ResumeUnreachable = me.Status() == 0;
            _s.Vm->SetConnectionState(QStringLiteral("OFFLINE"));
            co_return false;
        }
        const QString kind = SessionModeOf(me.Value());
        // A blank expected kind skips the check. On a mismatch the server session is ended, unlike
        // after a failed go-live below, where the cookie stays usable.
        if (!expectedKind.trimmed().isEmpty() && !ServerList::Matches(expectedKind, kind)) {
            co_await LogoutBoundedAsync();
            if (life.expired())
                co_return false;
            _service.ResetLocal(false);
            // Written after the reset, so the reason is there for the caller whatever the reset
            // empties.
            _s.ResumeActualKind = kind;
            _s.ResumeRefusal = ServerList::MismatchText(kind);
            co_return false;
        }
        // A remembered session stays valid on the server when going live fails here: reset, keep the cookie.
        const auto error = co_await GoLiveGuardedAsync(host, account, ct, false);
        // The error text is dropped here; the caller learns just that the session is not live.
        co_return !error.has_value();
    } catch (const api::RequestCancelled&) {
        // A cancel during go-live comes here after GoLiveGuardedAsync has reset the window once,
        // so ResetLocal must bear being run twice in a row.
        if (!life.expired())
            _service.ResetLocal(true);
        throw;
    }
}

// A plain form of SignInAsync: no kind is checked and the session is not remembered. Empty means
// signed in; anything else is the message, including the one that asks for a two-factor code,
// whose token is not handed on.
QCoro::Task<std::optional<QString>> SessionFlow::LoginAndGoLiveAsync(QString host, QString account, QString password,
                                                                     std::stop_token ct) {
    const SignInResult r = co_await SignInAsync(host, account, password, ct, std::nullopt, false, false);
    if (r.Kind == SignInKind::Success)
        co_return std::nullopt;
    co_return r.Message;
}

// Runs GoLiveAsync and cleans up after it. Empty means live. With revoke the server session is
// ended as well; without it just the window is reset, which is what a remembered session needs.
QCoro::Task<std::optional<QString>> SessionFlow::GoLiveGuardedAsync(QString host, QString account, std::stop_token ct,
                                                                    bool revoke) {
    // A failed go-live leaves no half-live session behind: the server session it opened ends, the window resets.
    const std::weak_ptr<int> life = _life;
    std::optional<QString> error;
    bool cancelled = false;
    try {
        error = co_await GoLiveAsync(host, account, ct);
    } catch (const api::RequestCancelled&) {
        // C++ allows no co_await inside a catch block, so the cancel is noted here and thrown
        // again once the clean-up has run.
        cancelled = true;
    }
    // A failed sign-in always says so.
    if (error && error->trimmed().isEmpty())
        error = QStringLiteral("Sign-in failed. Try again.");
    // A closed window has nothing left to end or reset; the caller still hears of no success.
    const auto closed = [&]() -> std::optional<QString> {
        // A cancel goes first, then go-live's own error, then the closed-window text, so this
        // never returns the empty value that means success.
        if (cancelled)
            throw api::RequestCancelled();
        return error.value_or(WindowClosedText());
    };
    if (life.expired())
        co_return closed();
    if (cancelled || error) {
        if (revoke) {
            co_await LogoutBoundedAsync();
            if (life.expired())
                co_return closed();
        }
        _service.ResetLocal(false);
        // One of the two brought us in here, so no error text means it was a cancel.
        if (!error)
            throw api::RequestCancelled();
    }
    co_return error;
}

// Whether background work begun in generation gen may still touch the state. A task started in
// generation 3 gets false once the next sign-in has made it 4. The lost flag is asked separately
// because OnApiFailure sets it without ending the live state.
bool SessionFlow::StillLive(qint32 gen) const {
    return _s.IsLive.load() && gen == _s.GoLiveGen && !_s.SessionIsLost.load();
}

// Replaces the whole symbol list, then tells the ticks and the charts, which hold conclusions
// drawn from the old one.
void SessionFlow::RebuildSymbols(const QList<api::SymbolInfo>& symbols) {
    _s.Symbols.clear();
    _s.SymbolOrder.clear();
    for (const api::SymbolInfo& info : symbols) {
        const QString key = info.Name.toUpper();
        // Asked before the insert, or each name would look known. If the server lists "EURUSD" and
        // later "eurusd", the order keeps the first spelling once and the map keeps the later
        // record.
        if (!_s.Symbols.contains(key))
            _s.SymbolOrder.append(info.Name);
        _s.Symbols.insert(key, info);
    }
    _service.Ticks().ForgetMarketVerdicts();
    _service.Charts().OfferGridSymbols();
}

// The go-live steps in order. Empty means success, a text means failure, and a cancel is thrown.
// It undoes nothing itself, so it must be called through GoLiveGuardedAsync. After an await, life
// is tested before lost(), since lost() reads state that goes with the window.
QCoro::Task<std::optional<QString>> SessionFlow::GoLiveAsync(QString host, QString account, std::stop_token ct) {
    // The window and its service may go while an answer is awaited: then nothing of them is touched.
    const std::weak_ptr<int> life = _life;
    const QString gone = WindowClosedText();
    MainViewModel& vm = *_s.Vm;
    // The server may end the session while any answer is awaited: nothing more starts then.
    const auto lost = [this] { return _s.SessionIsLost.load(); };
    // The lost flag is set at once, on whichever thread saw the failure, but its text arrives
    // later through the UI queue. In between, the general wording stands in.
    const auto lostText = [this] {
        return _s.SessionLostText.isEmpty() ? client::SessionLoss::Message(QString()) : _s.SessionLostText;
    };
    // The failure hook takes a loss only while live: an answer asked for before going live took its loss here.
    const auto takeLoss = [this](const auto& answer, const QString& path) {
        // The chart and branding requests start before the session is live, when OnApiFailure
        // ignores a loss. Their failures are therefore handed to it again at their own steps. If
        // the loss was taken already, it returns without acting twice.
        if (!answer.Ok() && client::SessionLoss::IsLoss(answer.Status(), path))
            OnApiFailure(api::ApiFailure{QStringLiteral("GET"), path, answer.Status(), answer.Error(), answer.ErrorBody()});
    };
    // 1-4: a clean start of a new generation.
    _s.SessionIsLost = false;
    _s.SessionLostText.clear();
    _service.Feed().ResetFeedStale();
    _s.Seeded.clear();
    _service.Shell().ClearLastKnown();
    emit _service.LoginAccepted();
    // From here on, background work of the sign-in before this one finds its number outdated and
    // stops.
    const qint32 gen = ++_s.GoLiveGen;
    // A start noted earlier is kept, so the timings also count what came before go-live.
    if (_s.SignInStartedTs == 0)
        _s.SignInStartedTs = _s.HiResNowNs();

    // 5: three requests at once; each is awaited at its own step below.
    auto symbolsFetch = _s.Api->FetchAllSymbolsRawAsync(ct);
    auto chartFetch = _s.Api->FetchChartSettingsAsync(ct);
    auto brandFetch = _s.Api->FetchBrokerBrandingAsync(ct);

    // 6: the login cache lets the chart come up before the server has listed the symbols.
    const QString folder = CacheFolder();
    const QDateTime now = _s.Ui->Time().UtcNow();
    const auto cached = client::LoginCache::TryLoad(folder, host, now);
    QList<api::SymbolInfo> symbols;
    if (cached && cached->Symbols)
        symbols = api::ApiClient::ParseSymbols(*cached->Symbols);
    // A cached list that parses to no symbols counts as no cache, and the server's list is then
    // awaited.
    _s.FirstLoadFromCache = !symbols.isEmpty();

    std::optional<QCoro::Task<std::optional<QString>>> fresh;
    // Without a cached list there is nothing to show, so a failure to load the symbols ends the
    // sign-in here. With one, the same failure merely leads to a retry.
    if (!_s.FirstLoadFromCache) {
        const auto answer = co_await std::move(symbolsFetch);
        if (life.expired())
            co_return gone;
        if (lost())
            co_return lostText();
        if (!answer.Ok()) {
            vm.SetConnectionState(QStringLiteral("COULD NOT LOAD SYMBOLS"));
            co_return api::Friendly(answer.Error());
        }
        symbols = api::ApiClient::ParseSymbols(answer.Value());
        client::LoginCache::Save(folder, host, answer.Value().ToJson(), std::nullopt, now);
    } else {
        // Runs beside the steps below and is collected near the end. It applies its list only
        // while live, so no await may come between here and SetLive: an answer arriving in that
        // gap would be dropped and still reported as no error.
        fresh.emplace(ApplyFreshSymbolsAsync(std::move(symbolsFetch), host, gen));
    }
    RebuildSymbols(symbols);  // 9

    _service.SetLive(true);
    vm.SetAccountNumber(account);
    vm.SetUserName(account);
    vm.SetAccountMode(QString());
    _s.Api->SetExecAccountNumber(account);
    vm.SetEquityText(_s.IsSwitching ? QStringLiteral("connecting…") : QStringLiteral("unavailable"));
    // The brand name improves in steps: first one made from the host, then the cached broker name,
    // then the server's own once branding has answered.
    vm.SetBrandName(Books::BrandFallback(host));
    _s.LiveHost = host;
    _s.LiveAccount = account;

    _service.UseChartAccount(host, account);
    _s.Settings.UseAccount(host, account);
    // Read after UseAccount, so that the sort order is the one saved for this account.
    vm.Dock()->SetHistorySort(_s.Settings.HistorySort);
    _service.Clock().ApplySoundVolume();
    _service.Journal().LoadJournal(settings::TerminalSettings::AccountKey(host, account));
    // Before any press can come: a press of a held symbol and side reads the server first.
    _service.Send().UseHoldsOf(host, account);
    _service.Rules().UseAccount(host, account);
    _service.Charts().ChartSync().Reset();

    // The cached name is shown but not stored in BrokerDisplayName, so it never replaces a name
    // the server gave and does not appear in the "Signed in" line.
    if (_s.FirstLoadFromCache && cached && !cached->Broker.isEmpty() && _s.BrokerDisplayName.isEmpty())
        vm.SetBrandName(cached->Broker.toUpper());

    const auto chart = co_await std::move(chartFetch);
    if (life.expired())
        co_return gone;
    takeLoss(chart, QStringLiteral("/api/trade/chart-settings"));
    if (lost())
        co_return lostText();
    if (chart.Ok()) {
        _service.Charts().ApplyVisual(charting::ChartVisualSettings::FromJson(chart.Value()));
        _service.Charts().ChartSync().MarkLoaded();
    } else {
        // Not fatal: the look in use is applied again. MarkLoaded is left out on purpose, so the
        // sync does not take these settings for the server's and save them over the real ones.
        _service.Charts().ApplyVisual(_service.Charts().Visual());
        _service.Journal().Add(QStringLiteral("local"),
                               QStringLiteral("Chart settings not loaded (") + api::Friendly(chart.Error()) +
                                   QStringLiteral("); they are read again before anything is saved"));
    }

    const auto brand = co_await std::move(brandFetch);
    if (life.expired())
        co_return gone;
    takeLoss(brand, QStringLiteral("/api/trade/broker-branding"));
    if (lost())
        co_return lostText();
    // A failed or odd answer gives an empty element, which is no string and so ends in the branch
    // without a name.
    const io::JsonElement brokerName = brand.Ok() && brand.Value().IsObject() ? brand.Value().Get(u"brokerName")
                                                                               : io::JsonElement();
    if (brokerName.IsString() && !brokerName.String().trimmed().isEmpty()) {
        _s.BrokerDisplayName = brokerName.String().trimmed();
        vm.SetBrandName(_s.BrokerDisplayName.toUpper());
        emit _service.BrandResolved(_s.BrokerDisplayName);
        // A slot of the signal just emitted may have closed the window, so this is asked here
        // although nothing was awaited.
        if (life.expired())
            co_return gone;
        client::LoginCache::Save(folder, host, std::nullopt, _s.BrokerDisplayName, now);
    } else {
        if (!brand.Ok())
            RawLog(QStringLiteral("branding: ") + brand.Error());
        _service.Journal().Add(QStringLiteral("local"), QStringLiteral("Broker name not loaded yet"));
    }
    // Wider than lost(): it also notices a sign-out or a newer sign-in during the awaits above,
    // before any stream is started for this one.
    if (!StillLive(gen))
        co_return QStringLiteral("Cancelled.");

    // 15: prices then watchlist, and the account, overlap with the stream start and the chart.
    auto prices = PricesThenWatchlistAsync(ct);
    auto accountRefresh = _service.Book().RefreshAccountAsync(ct);
    // Left running without an await; no later step of the sign-in depends on the calendar.
    _service.Market().EcoCalendar().RefreshCalendarAsync(ct);

    if (_s.Stream->StartOnce(host))
        _service.Feed().StreamLog(QStringLiteral("stream started (sign-in, start #%1)").arg(_s.Stream->StartCount()));
    else
        _service.Feed().StreamLog(QStringLiteral("stream already running: sign-in did not restart it"));
    _s.Events->StartOnce(host);

    // Raised just while the first chart loads. Each way out has to lower it again, a thrown cancel
    // included, or it would stay raised for the session; with the window gone there is no flag
    // left to lower.
    _s.DeferDayLevels = true;
    if (ChartFeed::ChartSlot* single = _service.Charts().SingleSlot()) {
        try {
            co_await _service.Charts().SelectSlotAsync(single, single->Symbol, single->Tf, ct);
        } catch (...) {
            if (!life.expired())
                _s.DeferDayLevels = false;
            throw;
        }
        if (life.expired())
            co_return gone;
    }
    _s.DeferDayLevels = false;
    if (lost())
        co_return lostText();
    _s.ChartReadyMs = _service.SinceSignIn();

    // Both tasks are held by this coroutine, so they can be awaited before asking whether the
    // window is still there.
    co_await std::move(prices);
    co_await std::move(accountRefresh);
    if (life.expired())
        co_return gone;
    if (lost())
        co_return lostText();

    // Set just when the cached list was used. This is where the result of the refresh begun above
    // is collected.
    if (fresh) {
        // The cached list is in use and the session is live: a failed refresh is not fatal.
        const auto error = co_await std::move(*fresh);
        if (life.expired())
            co_return gone;
        if (lost())
            co_return lostText();
        if (error)
            SymbolsRefreshFailed(*error, host, gen);
    }

    _service.Charts().ReconcileGridDefaults();

    _s.ListsReadyMs = -1;
    // Not awaited: the sign-in counts as done while the lists are still loading.
    GoLiveTailAsync(gen);

    // 24: the alerts list, left running
    [](PriceAlerts* alerts, std::stop_token token) -> QCoro::Task<void> {
        // The alerts and the token come in as parameters and not as captures. Parameters are kept
        // in the coroutine's frame, while captures would go with the temporary lambda at the end
        // of this statement. A failed alerts read is swallowed, so it can't undo the sign-in.
        try {
            co_await alerts->RefreshAlertsAsync(token);
        } catch (...) {
        }
    }(&_service.Alerts(), ct);

    QString line = QStringLiteral("Signed in as ") + account;
    if (!_s.BrokerDisplayName.isEmpty())
        line += QStringLiteral(" with ") + _s.BrokerDisplayName;
    _service.Journal().Add(QStringLiteral("local"), line);

    // The error returns all lie above, so a go-live that fails never gets as far as starting the
    // polls.
    _service.Config().StartPolls();
    // What the account's held trades became, told now rather than at the next press.
    [](OrderSend* send) -> QCoro::Task<void> {
        try {
            co_await send->SettleHeldAfterGoLiveAsync();
        } catch (...) {
        }
    }(&_service.Send());
    _service.SoundSessionOn();
    _service.Shell().FirstSaveAfterAMinute(_s.Ui->Time().UtcNow());
    co_return std::nullopt;
}

QCoro::Task<void> SessionFlow::PricesThenWatchlistAsync(std::stop_token ct) {
    // The window (and this service) may be gone when the prices answer: nothing of it may be touched then.
    const std::weak_ptr<int> life = _life;
    // The watchlist is asked for after the prices have answered. The stop token is tested as well,
    // because the price read may return normally after a cancel.
    co_await _service.Ticks().RefreshPricesSnapshotAsync(ct);
    if (life.expired() || ct.stop_requested())
        co_return;
    co_await _service.Market().LoadWatchlistAsync(ct);
}

// Journals the failure and schedules one more try. A try that fails comes back here, so it repeats
// every SymbolsRetryMs until a list is read or the session is over.
void SessionFlow::SymbolsRefreshFailed(const QString& error, const QString& host, qint32 gen) {
    _service.Journal().Add(QStringLiteral("local"), QStringLiteral("Symbol list not refreshed (") + error +
                                                        QStringLiteral("); the saved list stays in use"));
    _s.SymbolsRetry = _s.Ui->Schedule(SymbolsRetryMs, [this, host, gen] { RetryFreshSymbols(host, gen); });
}

void SessionFlow::RetryFreshSymbols(QString host, qint32 gen) {
    // The timer may fire after a sign-out or into a newer session, whose symbols this try must not
    // touch.
    if (!StillLive(gen))
        return;
    [](SessionFlow* self, std::weak_ptr<int> life, QString h, qint32 g) -> QCoro::Task<void> {
        try {
            // Sent without a stop token: the sign-in and its token are over by now, and the
            // generation number takes over the part of stopping it.
            auto fetch = self->_s.Api->FetchAllSymbolsRawAsync();
            const auto error = co_await self->ApplyFreshSymbolsAsync(std::move(fetch), h, g);
            // The life test must come before self is used, because the service may have gone
            // during the fetch.
            if (error && !life.expired() && self->StillLive(g))
                self->SymbolsRefreshFailed(*error, h, g);
        } catch (...) {
        }
    }(this, _life, host, gen);
}

// Waits for a fetch that is already running and puts its list in use. A text means the read failed
// and can be tried again. Empty means there is nothing to repeat, even when the list was not
// applied.
QCoro::Task<std::optional<QString>> SessionFlow::ApplyFreshSymbolsAsync(
    QCoro::Task<api::ApiResult<io::JsonElement>> fetch, QString host, qint32 gen) {
    const std::weak_ptr<int> life = _life;
    try {
        const auto answer = co_await std::move(fetch);
        if (life.expired())
            co_return WindowClosedText();
        if (!answer.Ok())
            co_return api::Friendly(answer.Error());
        // A list that arrives after a sign-out or for an older generation is dropped without an
        // error, as a retry would be of no use.
        if (gen == _s.GoLiveGen && _s.IsLive.load()) {
            const auto symbols = api::ApiClient::ParseSymbols(answer.Value());
            // An empty list neither replaces the one in use nor reaches the cache, so the next
            // sign-in still has symbols to start with.
            if (!symbols.isEmpty()) {
                RebuildSymbols(symbols);
                client::LoginCache::Save(CacheFolder(), host, answer.Value().ToJson(), std::nullopt,
                                         _s.Ui->Time().UtcNow());
                emit _service.FreshSymbolsApplied();
            }
        }
        co_return std::nullopt;
    } catch (const api::RequestCancelled&) {
        throw;
    } catch (const std::exception& e) {
        // An answer that can't be processed becomes a text, so the caller schedules a retry as for
        // a failed request. Nothing of the window is touched here, so life need not be asked.
        RawLog(QStringLiteral("symbols refresh: ") + QString::fromUtf8(e.what()));
        co_return api::Friendly(QString::fromUtf8(e.what()));
    }
}

// Loads the lists behind a finished sign-in in stages, the most needed first: positions and
// orders, the visible history, balance and audit, then the remaining history. Each stage asks
// live() anew, so a sign-out or a newer sign-in stops the rest.
QCoro::Task<void> SessionFlow::GoLiveTailAsync(qint32 gen) {
    const std::weak_ptr<int> life = _life;
    const auto live = [&] { return !life.expired() && StillLive(gen); };
    try {
        Books& books = _service.Book();
        if (live()) {
            // The three reads are started together and then collected, so the stage takes as long
            // as the slowest and not the sum of all three.
            auto positions = books.RefreshPositionsAsync();
            auto orders = books.RefreshOrdersAsync();
            auto all = books.RefreshAllOrdersAsync();
            co_await std::move(positions);
            co_await std::move(orders);
            co_await std::move(all);
        }
        if (live())
            co_await books.RefreshHistoryVisibleFirstAsync();
        if (live()) {
            auto balance = books.RefreshBalanceAsync();
            auto audit = books.RefreshAuditAsync();
            co_await std::move(balance);
            co_await std::move(audit);
        }
        if (live()) {
            // Noted before the remaining history, which can be long and is not part of the time
            // until the lists are ready.
            _s.ListsReadyMs = _service.SinceSignIn();
            co_await books.RefreshHistoryRestAsync();
        }
    } catch (const std::exception& e) {
        RawLog(QStringLiteral("sign-in lists: ") + QString::fromUtf8(e.what()));
    }
    if (life.expired())
        co_return;
    // If generation 4 has begun while this tail of generation 3 ran out, the start time belongs to
    // 4 and must stay.
    if (gen == _s.GoLiveGen)
        _s.SignInStartedTs = 0;
}

// Signs out in a fixed order: the drawings are pushed while the session is still valid, then the
// server session is ended if revoke asks for it, and the window is reset last. Without revoke the
// session stays open on the server.
QCoro::Task<void> SessionFlow::EndSessionAsync(bool revoke, bool releaseChartScope) {
    const std::weak_ptr<int> life = _life;
    // Drawing edits still waiting for their push go out under this session, for a few seconds at most.
    if (_s.IsLive.load()) {
        co_await _service.Charts().Drawings().FlushAsync();
        if (life.expired())
            co_return;
    }
    if (revoke) {
        co_await LogoutBoundedAsync();
        if (life.expired())
            co_return;   // the window closed meanwhile: its state went with it
    }
    _service.ResetLocal(releaseChartScope);
    _service.Journal().Add(QStringLiteral("local"), QStringLiteral("Signed out"));
}

// Sorts out a failed request: an update demand first, whether live or not, then the loss of the
// live session. Other failures are left to the code that made the request. It may run on any
// thread, so it changes just atomic flags itself and posts the rest.
void SessionFlow::OnApiFailure(const api::ApiFailure& failure) {
    // Only the server's own refusal of this version asks for an update; any other 426 is a plain failure.
    if (const auto info = client::UpdateRequiredInfo::FromFailure(failure)) {
        RequireUpdate(failure, *info);
        return;
    }
    if (!_s.IsLive.load() || _s.SessionIsLost.load())
        return;
    // A late refusal of a session signed out of (or replaced) since says nothing of the one held now.
    if (failure.FormerSession || !client::SessionLoss::IsLoss(failure.Status, failure.Path))
        return;
    // Of several failures arriving together on different threads, exactly one goes on.
    bool expected = false;
    if (!_s.SessionIsLost.compare_exchange_strong(expected, true))
        return;
    const QString text = client::SessionLoss::Message(failure.Body);
    // Taken now and compared again on the UI thread: if the user signs in anew before the posted
    // block runs, 3 no longer equals 4 and the new session is left alone.
    const qint32 gen = _s.GoLiveGen;
    QPointer<MarketDataService> service(&_service);
    _s.Ui->Post([service, text, gen] {
        if (!service)
            return;
        ServiceState& s = service->State();
        // Signed out (or in again) before this ran: the session it was about has gone already.
        if (s.GoLiveGen != gen || !s.IsLive.load())
            return;
        // The text is stored before anything else, so a go-live still under way reports the
        // server's reason. The signal comes last, when the streams and polls have stopped and the
        // status is already right for whoever listens.
        s.SessionLostText = text;
        service->Feed().StreamLog(QStringLiteral("stream stopped (session ended)"));
        service->SoundSessionOff();
        s.Stream->Stop();
        s.Events->Stop();
        service->Config().StopPolls();
        s.Vm->SetConnectionState(QStringLiteral("SESSION ENDED"));
        s.Vm->SetIsStreamConnected(false);
        service->Journal().Add(QStringLiteral("local"), text);
        emit service->SessionLost(text);
    });
}

// Acts once per window, since the flag it sets is not cleared again; later demands return at once.
void SessionFlow::RequireUpdate(const api::ApiFailure& failure, const client::UpdateRequiredInfo& info) {
    bool expected = false;
    if (!_s.UpdateIsRequired.compare_exchange_strong(expected, true))
        return;
    // Runs at once on the calling thread, so the gate is closed before the UI thread gets to the
    // posted part.
    client::UpdateGate::Block(info);
    QPointer<MarketDataService> service(&_service);
    _s.Ui->Post([service, failure] {
        if (!service)
            return;
        ServiceState& s = service->State();
        s.UpdateFailure = failure;
        // During a sign-in or after a sign-out there are no polls or events to stop, but the
        // status and the signal below are still due.
        if (s.IsLive.load()) {
            service->Feed().StreamLog(QStringLiteral("stream stopped (update required)"));
            service->SoundSessionOff();
            s.Events->Stop();   // the price stream keeps running
            service->Config().StopPolls();
        }
        s.Vm->SetConnectionState(QStringLiteral("UPDATE REQUIRED"));
        s.Vm->SetIsStreamConnected(false);
        emit service->UpdateRequiredNeeded(failure.Error);
    });
}

}  // namespace ondel::app
