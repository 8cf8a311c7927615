#include "app/viewmodels/StaffOrderClient.h"

#include "shared/api/ApiClient.h"

#include <QUrl>

namespace ondel::app {

namespace {

QString StaffEscaped(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

}  // namespace

QString StaffOrderClient::AccountPath(const QString& accountId) {
    return QStringLiteral("/api/manage/accounts/") + StaffEscaped(accountId);
}

QCoro::Task<api::ApiResult<io::JsonElement>> StaffOrderClient::OpenMarketAsync(api::JsonBody::Object body) {
    co_return co_await _client.PostJsonAsync(QStringLiteral("/api/manage/positions"), api::JsonBody::Value(std::move(body)));
}

QCoro::Task<api::ApiResult<io::JsonElement>> StaffOrderClient::PlacePendingAsync(QString accountId, api::JsonBody::Object body) {
    co_return co_await _client.PostJsonAsync(AccountPath(accountId) + QStringLiteral("/orders"), api::JsonBody::Value(std::move(body)));
}

QCoro::Task<api::ApiResult<io::JsonElement>> StaffOrderClient::ManualAsync(QString accountId, api::JsonBody::Object body) {
    co_return co_await _client.PostJsonAsync(AccountPath(accountId) + QStringLiteral("/manual-positions"),
                                             api::JsonBody::Value(std::move(body)));
}

QCoro::Task<backoffice::PriceTimeAnswer> StaffOrderClient::PriceTimeAsync(QString accountId, QString symbolId, QString side,
                                                                          QString price, std::stop_token cancel) {
    const QString path = AccountPath(accountId) + QStringLiteral("/manual-positions/price-time?symbolId=") + StaffEscaped(symbolId) +
                         QStringLiteral("&side=") + StaffEscaped(side) + QStringLiteral("&price=") + StaffEscaped(price);
    const auto answer = co_await _client.GetJsonAsync(path, cancel);
    // A failed lookup finds no time; the staff member then sets it by hand.
    co_return answer.Ok() ? backoffice::PriceTimeAnswer::FromJson(answer.Value()) : backoffice::PriceTimeAnswer::NotFound();
}

}  // namespace ondel::app
