/*
 * Holds the decisions around leaving an account, losing a session and a refused two-factor code,
 * as functions that only compute and change nothing themselves. For builds the plan of a leave,
 * which DeleteSavedSession and AfterLeave then read. For a failed call, IsLoss looks at status and
 * path, and Message turns the body into words through ReasonOf.
 */
#include "shared/client/SessionPolicy.h"

#include "shared/io/Json.h"

namespace ondel::client {

SessionPolicy::Plan SessionPolicy::For(Leave kind) {
    switch (kind) {
    case Leave::SignOutAndForget:
        // The three flags follow the field order of Plan: revoke the session, keep the account
        // number, keep the remember choice.
        return {kind, true, false, false, QStringLiteral("Sign out and forget this computer"),
                QStringLiteral("Sign out and remove this account from this computer? The account number and any saved "
                               "sign-in are deleted; you will type both again next time."),
                QStringLiteral("Sign out")};
    case Leave::Switch:
        return {kind, true, true, true, QStringLiteral("Switch account"), QString(), QStringLiteral("Switch account")};
    default:
        return {Leave::SignOut, true, true, true, QStringLiteral("Sign out"),
                QStringLiteral("You\u2019ll need your password to sign in again."), QStringLiteral("Sign out")};
    }
}

bool SessionPolicy::DeleteSavedSession(const Plan& plan, const std::optional<QString>& savedUser,
                                       const QString& leaving) {
    if (!plan.RevokeServerSession || !savedUser)
        return false;
    if (plan.Kind != Leave::Switch)
        return true;
    // On a switch the saved sign-in goes only if it belongs to the account being left; another
    // account's stays. Spaces around the names are ignored, case is not.
    return savedUser->trimmed() == leaving.trimmed();
}

std::pair<QString, bool> SessionPolicy::AfterLeave(const Plan& plan, const QString& lastAccount, bool remember) {
    // The remember choice can be kept or cleared here, never turned on.
    return {plan.KeepAccountNumber ? lastAccount : QString(), plan.KeepRememberChoice && remember};
}

bool SessionLoss::IsLoss(int status, const QString& path) {
    if (status != 401 || !path.startsWith(u"/api/trade/", Qt::CaseInsensitive))
        return false;
    // A 401 from these calls does not mean a running session ended. They are matched as prefixes,
    // so "/api/trade/login/verify" is excluded too, while "/api/trade/orders" counts as a loss.
    for (const char* excluded : {"/api/trade/login", "/api/trade/forgot", "/api/trade/logout"}) {
        if (path.startsWith(QLatin1String(excluded), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QString SessionLoss::ReasonOf(const QString& body) {
    const QString t = body.trimmed();
    if (!t.startsWith(u'{'))
        return {};
    const io::JsonElement root = io::ParseJson(t.toUtf8());
    // "reason" goes before "code"; a reason that is not a string is passed over, but an empty
    // string is returned as it is.
    for (const char* key : {"reason", "code"}) {
        if (root[key].IsString())
            return root[key].String();
    }
    return {};
}

QString SessionLoss::Message(const QString& body) {
    // Case and spaces are levelled first, so "session revoked" matches SESSION_REVOKED. An unknown
    // or missing reason ends in the general expiry text.
    const QString r = ReasonOf(body).toUpper().replace(u' ', u'_');
    if (r == u"PASSWORD_RESET" || r == u"PASSWORD_CHANGED")
        return QStringLiteral("Your password was reset. Sign in again.");
    if (r == u"SIGNED_IN_ELSEWHERE" || r == u"SESSION_REPLACED")
        return QStringLiteral("You signed in on another device. Sign in again.");
    if (r == u"SESSION_REVOKED" || r == u"REVOKED")
        return QStringLiteral("Your session was ended. Sign in again.");
    return Expired;
}

TwoFactorAnswer::Kind TwoFactorAnswer::Classify(int status, const QString& error) {
    const QString e = error.toLower();
    // The order matters, as the texts overlap: "Too many wrong codes" and "The code expired" both
    // contain "code" and must be caught before the wrong-code case.
    if (status == 429 || e.contains(u"too many"))
        return Kind::TooManyAttempts;
    if (e.contains(u"expired") || e.contains(u"sign in again") || (status == 400 && e.contains(u"pendingtoken")))
        return Kind::Expired;
    // A 400 or 401 that gets this far is a wrong code whatever its text; another status needs
    // "code" in the text.
    if (status != 401 && status != 400 && !e.contains(u"code"))
        return Kind::Other;
    return Kind::WrongCode;
}

}  // namespace ondel::client
