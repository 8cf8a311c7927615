/*
 * Decides from a screen code, the CRM switch and the caller's predicates whether a screen opens,
 * where its code leads and whether the sidebar lists it.
 */
#include "shared/backoffice/crm/CrmNav.h"

namespace ondel::backoffice {

namespace {

bool CrmSame(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

QStringList CrmNav::All() { return {Leads, Clients, Tickets, Leverage, IbPayouts}; }

bool CrmNav::IsCrmCode(const QString& code) {
    for (const QString& c : All())
        if (CrmSame(code, c))
            return true;
    return false;
}

bool CrmNav::Allows(const QString& code, bool crmEnabled, const Predicate& allows, const Predicate& hasPermission) {
    // Calling an empty std::function throws, so a missing menu predicate counts as a refusal.
    const auto menu = [&allows](const QString& c) { return allows && allows(c); };
    // OldLeads is not in All(), so "CRM" is handled here like an ordinary screen code, whatever
    // the switch says.
    if (!IsCrmCode(code))
        return menu(code);
    if (!crmEnabled)
        return false;
    if (!hasPermission)
        return menu(OldLeads);
    const bool leads = menu(Leads);
    if (CrmSame(code, Leverage))
        return leads || hasPermission(QStringLiteral("ACCOUNT_FINANCE"));
    if (CrmSame(code, IbPayouts))
        return leads || hasPermission(QStringLiteral("IB_PAYOUTS"));
    return leads;
}

// With the CRM on, "crm" becomes "CRL"; other codes come back unchanged, letter case included.
QString CrmNav::Redirect(const QString& code, bool crmEnabled) { return crmEnabled && CrmSame(code, OldLeads) ? Leads : code; }

bool CrmNav::InSidebar(const QString& code, bool crmEnabled) {
    if (IsCrmCode(code))
        return crmEnabled;
    // The old leads entry gives way once the CRM is on, so the sidebar doesn't offer both it and
    // its replacement.
    return !(crmEnabled && CrmSame(code, OldLeads));
}

}  // namespace ondel::backoffice
