#include "shared/backoffice/money/StaffFundsRequest.h"

#include "shared/core/Decimal.h"

namespace ondel::backoffice {

api::JsonBody::Object StaffFundsRequest::Body() const {
    using api::JsonBody;
    return JsonBody::Object{{"type", Type},
                            {"amount", core::Decimal::Format(Amount, u"0.00")},
                            {"paymentMethodId", PaymentMethodId},
                            {"reference", Reference.isEmpty() ? JsonBody::Value(nullptr) : JsonBody::Value(Reference)},
                            {"note", Note},
                            {"idempotencyKey", IdempotencyKey}};
}

}  // namespace ondel::backoffice
