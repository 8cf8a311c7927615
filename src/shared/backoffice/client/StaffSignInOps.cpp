/*
 * Handles the staff member's own sign-in, two-factor setup, password and sessions. Login comes
 * first; if the server asks for a second factor, the email waits in _pendingEmail until
 * verification succeeds and _signedInEmail can be set. Both steps expire the old session cookie
 * before sending, so the earlier session is not carried into the new one. Login also resets what
 * was learnt from the previous server. Sign-out is the exception among these calls: it has its own
 * time limit and reports nothing.
 */
#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/accounts/ClientPage.h"
#include "shared/backoffice/client/ManageAnswers.h"
#include "shared/backoffice/onboarding/ResendVerificationSupport.h"

#include <QTimer>

namespace ondel::backoffice {

using api::ApiClient;
using api::JsonBody;

namespace {
const QString SessionsPath = QStringLiteral("/api/admin/sessions");
}

BackOfficeClient::Task<ManageLoginOutcome> BackOfficeClient::ManageLoginAsync(QString email, QString password, bool remember,
                                                                              std::stop_token cancel) {
    // The old cookie and both emails go before the request is sent. If the login then fails, no
    // earlier identity is left behind to be taken for the current one.
    _api.ExpireCookies(ApiClient::ManageSessionCookie);
    _signedInEmail.clear();
    _pendingEmail.clear();
    // The server signed in to may be another one: whether it lacks the resend route is learnt afresh.
    ResendVerificationSupport::Reset();
    // Nor do its permission labels carry over: the list is loaded again from the server signed in to.
    StaffPermissionList::Set({});
    // Tells ClientPage which host the coming data belongs to, before any answer from it arrives.
    ClientPage::UseServer(_api.Host());
    JsonBody::Object body{{"email", email}, {"password", password}, {"remember", remember}};
    const Result<Json> r = co_await Send({C::StaffLogin}, std::move(body), cancel);
    Result<ManageLoginOutcome> outcome = ManageAnswers::Login(r, email);
    // Exactly one of the two emails is set on success. A login still waiting for its second factor
    // must not count as signed in, so it fills only _pendingEmail. A failure sets neither.
    if (outcome.Ok() && outcome.Value().RequiresTwoFactor)
        _pendingEmail = email;
    else if (outcome.Ok())
        _signedInEmail = outcome.Value().Email;
    co_return outcome;
}

BackOfficeClient::Task<ManageLoginOutcome> BackOfficeClient::ManageVerifyTwoFactorAsync(QString pendingToken, QString code,
                                                                                        bool remember, bool isBackupCode,
                                                                                        std::stop_token cancel) {
    // The same input goes out under "backupCode" or "code", never both, depending on which kind
    // the user entered.
    JsonBody::Object body{{"pendingToken", pendingToken},
                          {isBackupCode ? QStringLiteral("backupCode") : QStringLiteral("code"), code},
                          {"remember", remember}};
    _api.ExpireCookies(ApiClient::ManageSessionCookie);
    // _pendingEmail is deliberately not cleared here: a wrong code can be tried again, and the
    // fallback below still needs the address.
    _signedInEmail.clear();
    const Result<Json> r =
        co_await Send({C::StaffVerifyTwoFactor}, std::move(body), cancel);
    Result<ManageLoginOutcome> outcome = ManageAnswers::Login(r, QString());
    // Login was given an empty email this time, so if the outcome has none, the address remembered
    // from the password step is used. An answer that still asks for a second factor leaves
    // _signedInEmail empty.
    if (outcome.Ok() && !outcome.Value().RequiresTwoFactor)
        _signedInEmail = outcome.Value().Email.isEmpty() ? _pendingEmail : outcome.Value().Email;
    co_return outcome;
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ManageForgotPasswordAsync(QString email, QString note,
                                                                                    std::stop_token cancel) {
    JsonBody::Object body{{"email", email}, {"note", note}};
    co_return co_await Send({C::StaffForgotPassword}, std::move(body), cancel);
}

BackOfficeClient::Task<AdminTwoFactorStatus> BackOfficeClient::FetchTwoFactorStatusAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(QStringLiteral("/api/admin/two-factor/status"), cancel);
    co_return ManageAnswers::TwoFactorStatus(r);
}

BackOfficeClient::Task<TwoFactorSetup> BackOfficeClient::StartTwoFactorSetupAsync(std::optional<QString> password,
                                                                                  std::stop_token cancel) {
    JsonBody::Object body;
    // An absent password leaves the field out and sends an empty object. A password that is
    // present but empty is still sent, so callers must pass std::nullopt to mean none.
    if (password)
        body.emplace_back(QStringLiteral("password"), *password);
    const Result<Json> r = co_await Send({C::StaffTwoFactorSetup}, std::move(body), cancel);
    co_return ManageAnswers::Setup(r);
}

BackOfficeClient::Task<QStringList> BackOfficeClient::ConfirmTwoFactorAsync(QString code, std::stop_token cancel) {
    // Spaces around a pasted code are dropped, so " 123456 " is sent as "123456". The login
    // verification above sends its code untouched.
    JsonBody::Object body{{"code", code.trimmed()}};
    const Result<Json> r = co_await Send({C::StaffTwoFactorConfirm}, std::move(body), cancel);
    co_return ManageAnswers::BackupCodes(r);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::DisableTwoFactorAsync(QString password, std::stop_token cancel) {
    JsonBody::Object body{{"password", password}};
    co_return co_await Send({C::StaffTwoFactorDisable}, std::move(body), cancel);
}

// On success the result is the number of revoked sessions read from the answer, not the raw JSON
// the other writes return.
BackOfficeClient::Task<int> BackOfficeClient::ChangeOwnPasswordAsync(QString currentPassword, QString newPassword,
                                                                    std::stop_token cancel) {
    JsonBody::Object body{{"currentPassword", currentPassword}, {"newPassword", newPassword}};
    const Result<Json> r = co_await Send({C::StaffChangePassword}, std::move(body), cancel);
    co_return ManageAnswers::RevokedSessions(r);
}

BackOfficeClient::Task<QList<AdminSessionRow>> BackOfficeClient::FetchAdminSessionsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<AdminSessionRow>(SessionsPath, &AdminSessionRow::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::RevokeAdminSessionAsync(QString sessionId, std::stop_token cancel) {
    co_return co_await Send({C::StaffSessionEnd, sessionId}, std::nullopt, cancel);
}

QCoro::Task<void> BackOfficeClient::RevokeManageSessionAsync() {
    // With no host there is no server to sign out from, so the call ends at once without sending.
    if (_api.Host().isEmpty())
        co_return;
    // The timer's handler holds a reference to giveUp, so giveUp is declared first and outlives
    // the timer. Both live in the coroutine frame while the request is pending. If the time limit
    // passes first, the stop request cancels the send; if the answer comes first, the timer is
    // destroyed and never fires.
    std::stop_source giveUp;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&giveUp] { giveUp.request_stop(); });
    timer.start(SignOutWaitMs);
    try {
        co_await Send({C::StaffLogout}, std::nullopt, giveUp.get_token());
    } catch (...) {
        // Sign-out never fails visibly, its own time limit included.
    }
}

}  // namespace ondel::backoffice
