#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/CrmLeverageList.h"

#include <QString>

namespace ondel::backoffice {

// The partner payout request row menu. Marking a request done only closes it: paying is done on the partners screen.
class CrmIbPayoutMenu {
public:
    static EntityMenuDef Build(const CrmIbPayoutRow& request, const QString& reviewReason, bool partnersAllowed);
};

}  // namespace ondel::backoffice
