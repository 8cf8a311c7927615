/*
 * Reads two request queues, leverage changes and IB payouts, whose rows both sit under the key
 * "requests".
 */
#include "shared/backoffice/records/CrmLeverageList.h"

#include "shared/backoffice/records/CrmLeadList.h"

namespace ondel::backoffice {

CrmLeverageRow CrmLeverageRow::FromJson(const io::JsonElement& v) {
    // Txt is used for figures too, because a detour through a number type would lose the spelling:
    // 1.0 could come back as 1. Values fill the fields by position, so from, to and current must
    // keep the header's order.
    return {CrmJson::Txt(v, u"id"),          CrmJson::Txt(v, u"accountNumber"), CrmJson::Txt(v, u"fullName"),
            CrmJson::Txt(v, u"from"),        CrmJson::Txt(v, u"to"),            CrmJson::Txt(v, u"current"),
            CrmJson::Txt(v, u"requestedAt"), CrmJson::Txt(v, u"marginLevel"),   CrmJson::Txt(v, u"marginLevelAfter"),
            CrmJson::Txt(v, u"refusal")};
}

CrmLeverageList CrmLeverageList::FromJson(const io::JsonElement& v) {
    return {CrmLeadList::Items(v, u"requests", CrmLeverageRow::FromJson)};
}

CrmIbPayoutRow CrmIbPayoutRow::FromJson(const io::JsonElement& v) {
    return {CrmJson::Txt(v, u"id"), CrmJson::Txt(v, u"client"), CrmJson::Txt(v, u"ibAccount"), CrmJson::Txt(v, u"amount"),
            CrmJson::Txt(v, u"requestedAt")};
}

CrmIbPayoutList CrmIbPayoutList::FromJson(const io::JsonElement& v) {
    return {CrmLeadList::Items(v, u"requests", CrmIbPayoutRow::FromJson)};
}

}  // namespace ondel::backoffice
