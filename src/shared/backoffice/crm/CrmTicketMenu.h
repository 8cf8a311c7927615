#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/CrmTicketList.h"

namespace ondel::backoffice {

// The support ticket row menu.
class CrmTicketMenu {
public:
    static EntityMenuDef Build(const CrmTicketRow& ticket, bool readOnly);
};

}  // namespace ondel::backoffice
