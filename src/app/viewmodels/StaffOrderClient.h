#pragma once

#include "app/viewmodels/IStaffOrderApi.h"

namespace ondel::api {
class ApiClient;
}

namespace ondel::app {

// The staff order calls over the server client; the client carries the staff member's session.
class StaffOrderClient : public IStaffOrderApi {
public:
    explicit StaffOrderClient(api::ApiClient& client) : _client(client) {}

    QCoro::Task<api::ApiResult<io::JsonElement>> OpenMarketAsync(api::JsonBody::Object body) override;
    QCoro::Task<api::ApiResult<io::JsonElement>> PlacePendingAsync(QString accountId, api::JsonBody::Object body) override;
    QCoro::Task<api::ApiResult<io::JsonElement>> ManualAsync(QString accountId, api::JsonBody::Object body) override;
    QCoro::Task<backoffice::PriceTimeAnswer> PriceTimeAsync(QString accountId, QString symbolId, QString side, QString price,
                                                            std::stop_token cancel) override;

    static QString AccountPath(const QString& accountId);

private:
    api::ApiClient& _client;
};

}  // namespace ondel::app
