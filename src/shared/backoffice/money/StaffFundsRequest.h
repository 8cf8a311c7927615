#pragma once

#include "shared/api/records/JsonBody.h"
#include "shared/core/ExactDecimal.h"

#include <QString>

namespace ondel::backoffice {

// One deposit or withdrawal entered by staff. The idempotency key is made once per opened form by the
// caller and sent again unchanged when the same entry is sent again.
struct StaffFundsRequest {
    QString Type;   // "DEPOSIT" or "WITHDRAWAL"
    core::ExactDecimal Amount;   // as typed and validated: sent exactly, never through a double
    QString PaymentMethodId;
    QString Reference;
    QString Note;
    QString IdempotencyKey;

    bool operator==(const StaffFundsRequest&) const = default;
    // type, amount (two decimals with a point, as a string; a finer amount is refused before it is sent), paymentMethodId, reference (null when empty),
    // note, idempotencyKey; texts unchanged.
    api::JsonBody::Object Body() const;
};

}  // namespace ondel::backoffice
