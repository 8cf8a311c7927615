/*
 * Turns the JSON answers of the client list and the client page into plain records. The two answer
 * readers, CrmClientList and CrmClientDetail, split the answer into blocks with CrmJson::Part and
 * arrays with CrmLeadList::Items, and hand each piece to the smaller readers. Nothing is computed
 * or cross-checked here, and tasks and activity reuse the lead records.
 */
#include "shared/backoffice/records/CrmClientList.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::backoffice {

namespace f = api::fields;
using api::JsonExt;

CrmClientRow CrmClientRow::FromJson(const io::JsonElement& e) {
    // The values fill the struct by position, so their order must follow the field order in the
    // header. Two neighbouring texts swapped, such as ref and fullName, would still compile and
    // land in the wrong fields.
    return {f::Text(e, u"id"),          f::Text(e, u"ref"),         f::Text(e, u"fullName"),
            f::Text(e, u"email"),       f::Text(e, u"kyc"),         f::Whole(e, u"accounts", 0),
            f::Text(e, u"balance"),     f::Text(e, u"depositsLtd"), f::Text(e, u"lastLoginAt"),
            CrmOwner::Short(e, u"owner"), f::Text(e, u"stage"),     JsonExt::GetBoolOr(e, u"suspended", false),
            JsonExt::GetBoolOr(e, u"otherCurrency", false), f::Text(e, u"createdAt")};
}

CrmClientCounts CrmClientCounts::FromJson(const io::JsonElement& e) {
    return {f::Whole(e, u"total", 0), f::Whole(e, u"kycPending", 0), f::Whole(e, u"funded", 0),
            f::Whole(e, u"dormant60d", 0), f::Text(e, u"deposits30d")};
}

CrmClientList CrmClientList::FromJson(const io::JsonElement& e) {
    // Two totals are kept apart: counts.total goes into Counts, while the answer's own total goes
    // into Total; neither is derived from the number of rows.
    return {CrmClientCounts::FromJson(CrmJson::Part(e, u"counts")), f::Text(e, u"currency"), f::Whole(e, u"total", 0),
            CrmLeadList::Items(e, u"rows", CrmClientRow::FromJson), CrmLeadList::Items(e, u"owners", CrmOwner::FromJson)};
}

CrmClientHead CrmClientHead::FromJson(const io::JsonElement& e) {
    return {f::Text(e, u"id"),           f::Text(e, u"ref"),         f::Text(e, u"fullName"), f::Text(e, u"email"),
            f::Text(e, u"phone"),        f::Text(e, u"country"),     f::Text(e, u"registeredAt"),
            f::Text(e, u"lastLoginAt"),  f::Text(e, u"kyc"),         f::Text(e, u"source"),
            CrmOwner::Short(e, u"owner"), JsonExt::GetBoolOr(e, u"suspended", false)};
}

CrmClientAccount CrmClientAccount::FromJson(const io::JsonElement& e) {
    return {f::Text(e, u"id"),      f::Text(e, u"accountNumber"), f::Text(e, u"plan"),  f::Text(e, u"mode"),
            f::Text(e, u"balance"), f::Text(e, u"currency"),      f::Text(e, u"status")};
}

CrmLifetime CrmLifetime::FromJson(const io::JsonElement& e) {
    return {f::Text(e, u"deposits"), f::Text(e, u"withdrawals"), f::Text(e, u"net")};
}

CrmClientDetail CrmClientDetail::FromJson(const io::JsonElement& e) {
    // A missing client or lifetime block still yields a record, because Part passes on the absent
    // value and the block's reader runs on it.
    return {CrmClientHead::FromJson(CrmJson::Part(e, u"client")),
            CrmLeadList::Items(e, u"accounts", CrmClientAccount::FromJson),
            CrmLifetime::FromJson(CrmJson::Part(e, u"lifetime")), CrmLeadList::Items(e, u"tasks", CrmTask::FromJson),
            CrmLeadList::Items(e, u"activity", CrmActivity::FromJson)};
}

}  // namespace ondel::backoffice
