/*
 * Words the prompt, the result and the refusals for marking test accounts, and decides whether the
 * checkbox appears.
 */
#include "shared/backoffice/onboarding/InternalAccountText.h"

#include "shared/backoffice/accounts/GroupsAndSymbols.h"

namespace ondel::backoffice {

QString InternalAccountText::Confirm(const QString& account, bool mark) {
    return mark ? QStringLiteral("Mark ") + account + QStringLiteral(" as a test account? It is left out of totals and reports.")
                : QStringLiteral("Take ") + account + QStringLiteral(" out of the test accounts? It counts in totals and reports again.");
}

QString InternalAccountText::Done(const QString& account, bool mark) {
    return account + (mark ? QStringLiteral(" is a test account") : QStringLiteral(" is no longer a test account"));
}

bool InternalAccountText::ShowCheckbox(const ManageAccount& account, bool allowed) {
    // An account whose internal flag is absent is treated as not internal.
    return allowed && !ClientList::IsSystem(account) && account.IsInternal.value_or(false);
}

QString InternalAccountText::Refusal(int status, const QString& code, const QString& fallback) {
    // Either sign is enough, so a 403 with another code or none reads the same.
    if (code == u"BROKER_ADMIN_ONLY" || status == 403)
        return QStringLiteral("Only an admin can change this");
    // A 404 without a code is taken as a server that lacks the route. A 404 that carries a code is
    // an answer about the request and gets the fallback.
    if (status == 404 && code.isEmpty())
        return QStringLiteral("Server update needed");
    return fallback;
}

}  // namespace ondel::backoffice
