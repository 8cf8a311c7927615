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
    QString Currency;   // the account's: how many decimals the amount may have; not sent

    bool operator==(const StaffFundsRequest&) const = default;
    // type, amount (two decimals with a point, as a string, or the currency's three; an amount finer than the
    // currency holds is refused before it is sent), paymentMethodId, reference (null when empty), note,
    // idempotencyKey; texts unchanged.
    api::JsonBody::Object Body() const;
};

}  // namespace ondel::backoffice
