#pragma once

#include "shared/api/ApiResult.h"
#include "shared/api/records/JsonBody.h"
#include "shared/backoffice/dealing/ManualRecords.h"
#include "shared/io/Json.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stop_token>

namespace ondel::app {

// The server calls of the staff ticket; the host supplies them, authorised by the staff member's session.
class IStaffOrderApi {
public:
    virtual ~IStaffOrderApi() = default;
    // The body names the client account ("accountId").
    virtual QCoro::Task<api::ApiResult<io::JsonElement>> OpenMarketAsync(api::JsonBody::Object body) = 0;
    virtual QCoro::Task<api::ApiResult<io::JsonElement>> PlacePendingAsync(QString accountId, api::JsonBody::Object body) = 0;
    // With "dryRun" in the body the answer holds the preview and nothing is booked.
    virtual QCoro::Task<api::ApiResult<io::JsonElement>> ManualAsync(QString accountId, api::JsonBody::Object body) = 0;
    // None when the look-up failed (refused, no answer): the open time is then left as it stands.
    virtual QCoro::Task<std::optional<backoffice::PriceTimeAnswer>> PriceTimeAsync(QString accountId, QString symbolId,
                                                                                   QString side, QString price,
                                                                                   std::stop_token cancel) = 0;
};

}  // namespace ondel::app
