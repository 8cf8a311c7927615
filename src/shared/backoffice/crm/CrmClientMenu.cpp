/*
 * Builds the menu for a CRM client row and picks the account that opening it leads to. Build
 * passes each item a reason text, empty when nothing stands in the way, so the conditions show up
 * as explanations and no item is left out.
 */
#include "shared/backoffice/crm/CrmClientMenu.h"

#include "shared/backoffice/crm/CrmText.h"
#include "shared/backoffice/onboarding/ClientsText.h"

namespace ondel::backoffice {

std::optional<CrmClientAccount> CrmClientMenu::AccountToOpen(const QList<CrmClientAccount>& accounts) {
    // The mode must match "LIVE" exactly. For a DEMO account followed by a LIVE one the second is
    // returned; for two DEMO accounts, the first.
    for (const CrmClientAccount& a : accounts)
        if (a.Mode == u"LIVE")
            return a;
    if (accounts.isEmpty())
        return std::nullopt;
    return accounts.front();
}

EntityMenuDef CrmClientMenu::Build(const CrmClientRow& client, bool readOnly, bool ownersLoaded, bool cliAllowed) {
    const QString ro = readOnly ? QStringLiteral("read-only role") : QString();
    QString cliReason;
    // Having no account outranks the missing menu right, so a client with 0 accounts shows that
    // reason even when both apply. Being read-only does not affect this item.
    if (client.Accounts == 0)
        cliReason = CrmText::NoClientReason;
    else if (!cliAllowed)
        cliReason = QStringLiteral("not in your menu");
    EntityMenuDef m;
    m.Header = client.FullName + QStringLiteral(" · ") + client.Ref;
    auto cli = ClientsText::Item(QStringLiteral("cli"), QStringLiteral("Open in CLI"), MenuSection::Top, cliReason);
    cli.Primary = true;
    cli.KeyHint = QStringLiteral("Enter");
    m.Items.append(cli);
    m.Items.append(ClientsText::Item(QStringLiteral("note"), QStringLiteral("Add note…"), MenuSection::Top, ro));
    m.Items.append(ClientsText::Item(QStringLiteral("task"), QStringLiteral("Add task…"), MenuSection::Top, ro));
    // The read-only reason comes first; the owners' one appears only for a role that could assign,
    // while the owners are not loaded.
    m.Items.append(ClientsText::Item(QStringLiteral("assign"), QStringLiteral("Assign…"), MenuSection::Account,
                                     !ro.isEmpty() ? ro : ownersLoaded ? QString() : CrmText::OwnersReason));
    return m;
}

}  // namespace ondel::backoffice
