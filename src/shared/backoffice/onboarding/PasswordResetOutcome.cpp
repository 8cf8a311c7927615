/*
 * Reads the server's answer to a password reset and words it for staff. From fills the outcome,
 * Message gives the full text with the password when there is one to hand over, and Toast and the
 * debug operator give short forms without it.
 */
#include "shared/backoffice/onboarding/PasswordResetOutcome.h"

#include "shared/api/records/JsonExt.h"

namespace ondel::backoffice {

PasswordResetOutcome PasswordResetOutcome::From(const io::JsonElement& answer) {
    PasswordResetOutcome o;
    // An answer that is not an object leaves the defaults, which Message reports as a reset with
    // neither password nor e-mail.
    if (!answer.IsObject())
        return o;
    using api::JsonExt;
    o.Emailed = JsonExt::GetBoolOr(answer, u"emailed", false);
    o.To = JsonExt::GetStringOr(answer, u"to", {});
    o.Password = JsonExt::GetStringOr(answer, u"password", {});
    o.EmailFallback = JsonExt::GetBoolOr(answer, u"emailFallback", false);
    o.NotEmailedReason = JsonExt::GetStringOr(answer, u"notEmailedReason", {});
    // Separates an answer without this key from one whose reason is merely empty.
    o.ReasonKnown = answer.Has(u"notEmailedReason");
    return o;
}

QString PasswordResetOutcome::Message(const QString& account) const {
    // Tested first, so a password that came along with an e-mailed reset is not displayed.
    if (Emailed)
        return QStringLiteral("Account ") + account + QStringLiteral(": a new password was e-mailed to ") +
               (To.isEmpty() ? QStringLiteral("the trader") : To) +
               QStringLiteral(".\n\nNothing to hand over: the trader signs in with the e-mailed password.");
    if (Password.isEmpty())
        return QStringLiteral("Account ") + account +
               QStringLiteral(": password reset. The server returned no password and did not report an e-mail.");
    QString m = QStringLiteral("Account ") + account + QStringLiteral("\n\nNew password:  ") + Password +
                QStringLiteral("\n\nCopy it now: it cannot be shown again.");
    // The warning appears only when the server reported the fallback, not for each reset that
    // returned a password.
    if (EmailFallback)
        m += QStringLiteral("\n\nIt was NOT e-mailed (e-mail is not set up, or sending failed): pass it to the trader over a secure channel.");
    return m;
}

QString PasswordResetOutcome::Toast(const QString& account) const {
    return account + (Emailed ? QStringLiteral(" · new password e-mailed") : QStringLiteral(" · password reset"));
}

QDebug operator<<(QDebug d, const PasswordResetOutcome& o) {
    // Restores the stream's spacing when the function returns, so nospace does not leak into the
    // caller's output.
    QDebugStateSaver keep(d);
    d.nospace() << "PasswordResetOutcome(emailed " << o.Emailed << ", to " << o.To << ", password "
                << (o.Password.isEmpty() ? "none" : "***") << ", fallback " << o.EmailFallback << ')';
    return d;
}

}  // namespace ondel::backoffice
