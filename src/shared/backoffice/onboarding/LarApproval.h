#pragma once

#include "shared/api/records/JsonBody.h"
#include "shared/io/Json.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// The approval of a live-account application and the account the server created for it.
class LarApproval {
public:
    // "action": "APPROVE", then "groupId" and "accountTypeId" when not empty, "leverage" (a number) when given.
    static api::JsonBody::Object Body(const QString& groupId, std::optional<int> leverage, const QString& accountTypeId);
    // "accountNumber", else "createdAccountNumber": a string or a number as written; empty otherwise.
    static QString CreatedAccountNumber(const io::JsonElement& answer);
};

}  // namespace ondel::backoffice
