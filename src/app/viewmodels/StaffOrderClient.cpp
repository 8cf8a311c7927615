/*
 * Forwards each staff order call to the back-office client and hands its answer back unchanged,
 * except for the price look-up, where a failure becomes an empty optional. The client is either
 * borrowed from the caller, who must keep it alive, or owned by this object.
 */
#include "app/viewmodels/StaffOrderClient.h"

#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::app {

StaffOrderClient::StaffOrderClient(backoffice::BackOfficeClient& office) : _office(office) {}

// _owned is declared before _office, so it is built first and the reference binds to a live
// object; swapping the two members would break this.
StaffOrderClient::StaffOrderClient(api::ApiClient& client)
    : _owned(std::make_unique<backoffice::BackOfficeClient>(client)), _office(*_owned) {}

// Defined here because the header only forward-declares the type that _owned deletes.
StaffOrderClient::~StaffOrderClient() = default;

// Takes no account id of its own, unlike the pending and manual calls: the body has to name the
// account.
QCoro::Task<api::ApiResult<io::JsonElement>> StaffOrderClient::OpenMarketAsync(api::JsonBody::Object body) {
    co_return co_await _office.OpenPositionForAccountAsync(std::move(body));
}

QCoro::Task<api::ApiResult<io::JsonElement>> StaffOrderClient::PlacePendingAsync(QString accountId, api::JsonBody::Object body) {
    co_return co_await _office.PlaceStaffPendingOrderAsync(accountId, std::move(body));
}

QCoro::Task<api::ApiResult<io::JsonElement>> StaffOrderClient::ManualAsync(QString accountId, api::JsonBody::Object body) {
    co_return co_await _office.AddManualPositionAsync(accountId, std::move(body));
}

QCoro::Task<std::optional<backoffice::PriceTimeAnswer>> StaffOrderClient::PriceTimeAsync(QString accountId, QString symbolId,
                                                                                         QString side, QString price,
                                                                                         std::stop_token cancel) {
    const auto answer = co_await _office.FetchPriceTimeAsync(accountId, symbolId, side, price, cancel);
    // A failed look-up is not "no such price": it says nothing, and the open time stays as it is.
    if (!answer.Ok())
        co_return std::nullopt;
    co_return answer.Value();
}

}  // namespace ondel::app
