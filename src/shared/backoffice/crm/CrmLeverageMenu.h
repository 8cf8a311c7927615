#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/CrmLeverageList.h"

#include <QString>

namespace ondel::backoffice {

// The leverage request row menu. A server refusal blocks approving, never rejecting.
class CrmLeverageMenu {
public:
    // reviewReason: the queue's review reason, empty when the staff member may decide.
    static EntityMenuDef Build(const CrmLeverageRow& request, const QString& reviewReason);
};

}  // namespace ondel::backoffice
