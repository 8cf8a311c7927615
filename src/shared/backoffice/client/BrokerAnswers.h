#pragma once

#include "shared/api/ApiResult.h"
#include "shared/api/records/JsonBody.h"
#include "shared/backoffice/accounts/GroupMovePreview.h"
#include "shared/io/Json.h"

#include <QString>

namespace ondel::backoffice {

// The typed answers and request bodies of the broker-configuration operations (groups, symbols, risk,
// coverage, liquidity). Pure: never throws, never fails on a missing or mistyped key.
class BrokerAnswers {
public:
    using Json = io::JsonElement;
    template <typename T>
    using Result = api::ApiResult<T>;

    // An ok answer read as it is; a 409 naming LEVERAGE_MOVE_BELOW_STOPOUT in a JSON body is the preview of a
    // move below stop-out (Ok, status 409); any other failure keeps its error, body and status.
    static Result<GroupMovePreview::Figures> MovePreview(const Result<Json>& r);
};

}  // namespace ondel::backoffice
