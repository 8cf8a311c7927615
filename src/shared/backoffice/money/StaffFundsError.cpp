/*
 * Turns a failed staff-funds answer into an error that carries its status, the server's refusal
 * code and a sentence to show. From reads the code out of the body, has Words pick the sentence,
 * and lets ServerRefusal replace it only when no code was found. WarningWords stands apart from
 * that path: it words warnings on an answered entry and is called by StaffFundsResult.
 */
#include "shared/backoffice/money/StaffFundsError.h"

#include "shared/api/records/RecordFields.h"
#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/io/Json.h"

#include <QHash>

namespace ondel::backoffice {

StaffFundsError StaffFundsError::From(int status, const QString& body, const QString& fallback) {
    // OutcomeUnknown is not in this list and stays false; nothing in From decides it.
    StaffFundsError e{status, QString(), QString()};
    // Only a body whose first non-blank character is "{" reaches the parser, so an HTML page or an
    // empty body leaves Code empty.
    qsizetype i = 0;
    while (i < body.size() && body[i].isSpace())
        ++i;
    if (i < body.size() && body[i] == u'{') {
        const io::JsonElement parsed = io::ParseJson(body.toUtf8());
        e.Code = api::fields::Text(parsed, u"code");
    }
    // Code has to be set by now: a 404 with NOT_FOUND gives the sentence about the account, a 404
    // without a code the one about the server update.
    e.Message = Words(status, e.Code, fallback);
    // An account outside the staff member's scope is worded as on every other staff path.
    if (e.Code.isEmpty())
        if (const ServerRefusal r = ServerRefusal::From(status, fallback, body); r.Code == ServerRefusal::OutOfScopeCode)
            e.Message = r.Message;
    return e;
}

QString StaffFundsError::Words(int status, const QString& code, const QString& fallback) {
    static const QHash<QString, QString> words{
        {"IDEMPOTENCY_KEY_REQUIRED", "The request was incomplete. Close the form and open it again."},
        {"TYPE_INVALID", "Choose a deposit or a withdrawal."},
        {"AMOUNT_INVALID", "Enter an amount greater than 0, with at most 2 decimals."},
        {"NOTE_REQUIRED", "Write the reason."},
        {"NOTE_TOO_LONG", "The reason is too long (500 characters at most)."},
        {"REFERENCE_TOO_LONG", "The reference is too long (100 characters at most)."},
        {"NOT_FOUND", "This account was not found. Refresh and try again."},
        {"ACCOUNT_NOT_ACTIVE", "This account is not active."},
        {"FORBIDDEN", "You need the Deposit & withdrawal approval right for this."},
        {"OWN_REQUEST", "You recorded this entry, so another admin approves it. You can still reject it."},
        {"NO_APPROVER", "No other staff member can approve this entry, so it cannot be recorded. Ask an admin."},
        {"KYC_REQUIRED", "KYC not verified"},
        {"METHOD_INVALID", "That payment method is not available any more. Pick another."},
        {"MARGIN_TOO_LOW", "This withdrawal would put the account's margin level at or below its margin call level. Close "
                           "positions or withdraw less."},
        {"INSUFFICIENT_BALANCE", "The balance is too low for this withdrawal."},
        {"NO_CONVERSION_RATE", "An open position on this account cannot be valued right now. Try again in a moment."},
    };
    // A known code wins over the status, so the 404 test below is reached only by codes missing
    // from the table.
    const auto it = words.constFind(code);
    if (it != words.cend())
        return *it;
    if (status == 404 && code.isEmpty())
        return QStringLiteral("The server needs an update before deposits and withdrawals can be recorded here.");
    return fallback;
}

QString StaffFundsError::WarningWords(const QString& code) {
    if (code == u"BELOW_METHOD_MIN")
        return QStringLiteral("below this payment method's minimum (recorded anyway)");
    if (code == u"ABOVE_METHOD_MAX")
        return QStringLiteral("above this payment method's maximum (recorded anyway)");
    // An unknown text passes unchanged, which also lets through the plain messages that
    // StaffFundsResult keeps for warnings without a code.
    return code;
}

}  // namespace ondel::backoffice
