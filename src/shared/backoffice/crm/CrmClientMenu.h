#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/CrmClientList.h"

#include <QList>

#include <optional>

namespace ondel::backoffice {

// The CRM client row menu and the account its "Open in CLI" opens.
class CrmClientMenu {
public:
    // The first live account, else the first account; none for none.
    static std::optional<CrmClientAccount> AccountToOpen(const QList<CrmClientAccount>& accounts);
    static EntityMenuDef Build(const CrmClientRow& client, bool readOnly, bool ownersLoaded, bool cliAllowed);
};

}  // namespace ondel::backoffice
