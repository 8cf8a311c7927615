#pragma once

#include "app/viewmodels/IStaffOrderApi.h"

#include <memory>

namespace ondel::api {
class ApiClient;
}
namespace ondel::backoffice {
class BackOfficeClient;
}

namespace ondel::app {

// The staff ticket's calls, passed to the back-office client's staff trade operations; the client carries the
// staff member's session.
class StaffOrderClient : public IStaffOrderApi {
public:
    explicit StaffOrderClient(backoffice::BackOfficeClient& office);
    // Over a back-office client of its own, bound to client.
    explicit StaffOrderClient(api::ApiClient& client);
    ~StaffOrderClient() override;

    QCoro::Task<api::ApiResult<io::JsonElement>> OpenMarketAsync(api::JsonBody::Object body) override;
    QCoro::Task<api::ApiResult<io::JsonElement>> PlacePendingAsync(QString accountId, api::JsonBody::Object body) override;
    QCoro::Task<api::ApiResult<io::JsonElement>> ManualAsync(QString accountId, api::JsonBody::Object body) override;
    QCoro::Task<std::optional<backoffice::PriceTimeAnswer>> PriceTimeAsync(QString accountId, QString symbolId, QString side, QString price,
                                                            std::stop_token cancel) override;

private:
    std::unique_ptr<backoffice::BackOfficeClient> _owned;
    backoffice::BackOfficeClient& _office;
};

}  // namespace ondel::app
