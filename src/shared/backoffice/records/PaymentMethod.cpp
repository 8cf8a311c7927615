/*
 * Builds payment methods, transfer movements and broker links by looking up each member by its
 * key. These readers return the record itself and not a ReadResult, so they have no refusal to
 * report.
 */
#include "shared/backoffice/records/PaymentMethod.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::backoffice {

namespace f = api::fields;

PaymentMethod PaymentMethod::FromJson(const io::JsonElement& e) {
    // The values are matched to the fields by position, so their order must follow the struct's
    // declaration. Swapping two text fields there would still compile and would silently swap
    // their contents.
    return {f::Text(e, u"id"),         f::Text(e, u"type"),       api::JsonExt::GetBoolOr(e, u"enabled", false),
            f::Text(e, u"minAmount"),  f::Text(e, u"maxAmount"),  f::Text(e, u"feePercent"),
            f::Text(e, u"feeFixed"),   f::Text(e, u"instructions"), f::Text(e, u"walletAddress")};
}

TransferRow TransferRow::FromJson(const io::JsonElement& e) {
    TransferRow r{f::Text(e, u"id"),   f::Text(e, u"accountNumber"), f::Text(e, u"type"),
                  f::Number(e, u"amount"), f::Text(e, u"note"),      f::Text(e, u"createdAt")};
    // Set by name after the six positional values, as the field stands last in the struct.
    r.Currency = f::Text(e, u"currency");
    return r;
}

IbRelationship IbRelationship::FromJson(const io::JsonElement& e) {
    IbRelationship r{f::Text(e, u"id"),
                     f::Text(e, u"ibAccountId"),
                     f::Text(e, u"ibAccountNumber"),
                     f::Text(e, u"ibAccountFullName"),
                     f::Text(e, u"clientAccountId"),
                     f::Text(e, u"clientAccountNumber"),
                     f::Text(e, u"clientAccountFullName"),
                     f::Text(e, u"commissionType"),
                     f::Text(e, u"commissionRate"),
                     f::Number(e, u"pendingCommission"),
                     f::Text(e, u"lastPayoutAt"),
                     f::Text(e, u"createdAt")};
    // The last three fields are set by name, after the twelve positional ones.
    r.Currency = f::Text(e, u"currency");
    r.PartnerSuspendedAt = f::Text(e, u"partnerSuspendedAt");
    r.PartnerAccountStatus = f::Text(e, u"partnerAccountStatus");
    return r;
}

}  // namespace ondel::backoffice
