/*
 * Turns JSON rows about identity checks, live-account applications and portal sign-ups into plain
 * value records. Three readers return a record whatever element they get; the sign-up reader
 * checks for an object first and can refuse. Most values are handed over by position, so the order
 * of the reads must match the order of the fields in the header. The readers share no state.
 */
#include "shared/backoffice/records/KycRequest.h"

#include "shared/api/records/RecordFields.h"
#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

namespace f = api::fields;
using api::JsonExt;

KycRequest KycRequest::FromJson(const io::JsonElement& e) {
    // Neighbouring fields are text, so two swapped reads would still compile and put, say, the
    // phone under the country.
    return {f::Text(e, u"id"),            f::Text(e, u"status"),          f::Text(e, u"documentType"),
            f::Text(e, u"rejectionReason"), f::Text(e, u"accountNumber"), f::Text(e, u"accountFullName"),
            f::Text(e, u"accountCountry"), f::Text(e, u"accountPhone"),   f::Text(e, u"createdAt"),
            JsonExt::GetBoolOr(e, u"hasAddressProof", false)};
}

ClientKycRequest ClientKycRequest::FromJson(const io::JsonElement& e) {
    // The address-proof flag stands fifth here, between the texts, not last as in KycRequest.
    ClientKycRequest r{f::Text(e, u"id"),
                       f::Text(e, u"status"),
                       f::Text(e, u"documentType"),
                       f::Text(e, u"rejectionReason"),
                       JsonExt::GetBoolOr(e, u"hasAddressProof", false),
                       f::Text(e, u"annualIncome"),
                       f::Text(e, u"sourceOfFunds"),
                       f::Text(e, u"tradingExperience"),
                       f::Text(e, u"employmentStatus"),
                       f::Text(e, u"riskTolerance"),
                       f::Text(e, u"clientFullName"),
                       f::Text(e, u"clientEmail"),
                       f::Text(e, u"clientCountry"),
                       f::Text(e, u"clientPhone"),
                       f::Text(e, u"createdAt")};
    r.ClientId = f::Text(e, u"clientId");
    // Kept optional so that an answer that does not say stays apart from false; GetBoolOr with a
    // false fallback would merge the two.
    r.ClientEmailVerified = bo::OptFlag(e.Get(u"clientEmailVerified"));
    return r;
}

// The positional list ends at CreatedAt, so a field declared before it needs its read at the same
// place here.
LiveAccountRequest LiveAccountRequest::FromJson(const io::JsonElement& e) {
    LiveAccountRequest r{f::Text(e, u"id"),           f::Text(e, u"status"),        f::Text(e, u"rejectionReason"),
                         f::Text(e, u"accountTypeName"), f::Text(e, u"createdAccountNumber"), f::Text(e, u"clientFullName"),
                         f::Text(e, u"clientEmail"),  f::Text(e, u"clientCountry"), f::Text(e, u"clientPhone"),
                         f::Text(e, u"createdAt")};
    r.ClientId = f::Text(e, u"clientId");
    r.ClientEmailVerified = bo::OptFlag(e.Get(u"clientEmailVerified"));
    return r;
}

ReadResult<PortalRegistration> PortalRegistration::FromJson(const io::JsonElement& e) {
    if (!e.IsObject())
        return ReadResult<PortalRegistration>::Refused(bo::NotAnObject(e));
    // Verified needs the JSON literal true: the text "true" or the number 1 leaves it false.
    return PortalRegistration{f::Text(e, u"id"),         f::Text(e, u"email"),     f::Text(e, u"fullName"),
                              f::Text(e, u"status"),     e.Get(u"verified").Kind() == io::JsonKind::True,
                              f::Text(e, u"verifiedAt"), f::Text(e, u"createdAt"), f::Text(e, u"country"),
                              f::Text(e, u"phone")};
}

}  // namespace ondel::backoffice
