#include "app/viewmodels/StaffOrderClient.h"

#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::app {

StaffOrderClient::StaffOrderClient(backoffice::BackOfficeClient& office) : _office(office) {}

StaffOrderClient::StaffOrderClient(api::ApiClient& client)
    : _owned(std::make_unique<backoffice::BackOfficeClient>(client)), _office(*_owned) {}

StaffOrderClient::~StaffOrderClient() = default;

QCoro::Task<api::ApiResult<io::JsonElement>> StaffOrderClient::OpenMarketAsync(api::JsonBody::Object body) {
    co_return co_await _office.OpenPositionForAccountAsync(std::move(body));
}

QCoro::Task<api::ApiResult<io::JsonElement>> StaffOrderClient::PlacePendingAsync(QString accountId, api::JsonBody::Object body) {
    co_return co_await _office.PlaceStaffPendingOrderAsync(accountId, std::move(body));
}

QCoro::Task<api::ApiResult<io::JsonElement>> StaffOrderClient::ManualAsync(QString accountId, api::JsonBody::Object body) {
    co_return co_await _office.AddManualPositionAsync(accountId, std::move(body));
}

QCoro::Task<backoffice::PriceTimeAnswer> StaffOrderClient::PriceTimeAsync(QString accountId, QString symbolId, QString side,
                                                                          QString price, std::stop_token cancel) {
    const auto answer = co_await _office.FetchPriceTimeAsync(accountId, symbolId, side, price, cancel);
    // A failed look-up finds no time; the staff member then sets it by hand.
    co_return answer.Ok() ? answer.Value() : backoffice::PriceTimeAnswer::NotFound();
}

}  // namespace ondel::app
