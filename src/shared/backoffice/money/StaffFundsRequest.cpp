/*
 * Builds the JSON body of a staff deposit or withdrawal; Currency only shapes the amount's
 * decimals and is not sent itself.
 */
#include "shared/backoffice/money/StaffFundsRequest.h"

#include "shared/backoffice/client/StaffAmount.h"


namespace ondel::backoffice {

api::JsonBody::Object StaffFundsRequest::Body() const {
    using api::JsonBody;
    // The amount goes out as formatted text, which keeps the exact decimal from passing through a
    // double.
    return JsonBody::Object{{"type", Type},
                            {"amount", Amount.Format(StaffAmount::Pattern(u"0.00", Currency))},
                            {"paymentMethodId", PaymentMethodId},
                            {"reference", Reference.isEmpty() ? JsonBody::Value(nullptr) : JsonBody::Value(Reference)},
                            {"note", Note},
                            {"idempotencyKey", IdempotencyKey}};
}

}  // namespace ondel::backoffice
