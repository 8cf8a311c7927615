// Built only by the write-row checks of tests/CMakeLists.txt, once for each ONDEL_WRITE_* below: a write that names
// its row compiles, and a write given by a method and a path does not, through either client, the transport or a
// route named beside the row.
#include "shared/api/ApiClient.h"
#include "shared/api/Changes.h"
#include "shared/api/HttpTransport.h"
#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel {

QCoro::Task<api::ApiResult<io::JsonElement>> WriteOnce(api::ApiClient& api, backoffice::BackOfficeClient& office) {
#if defined(ONDEL_WRITE_WITH_ROW)
    const auto saved = co_await office.Send({api::Change::SettingsUpdate}, std::nullopt, {});
    if (!saved.Ok())
        co_return saved;
    co_return co_await api.SendJsonAsync({api::Change::AlertDelete, QStringLiteral("a-1")}, std::nullopt);
#elif defined(ONDEL_WRITE_METHOD_PATH)
    co_return co_await api.SendJsonAsync(QStringLiteral("DELETE"), QStringLiteral("/api/trade/alerts/a-1"), std::nullopt);
#elif defined(ONDEL_WRITE_RAW)
    co_return co_await api.SendRawAsync(QStringLiteral("DELETE"), QStringLiteral("/api/trade/alerts/a-1"), std::nullopt, {});
#elif defined(ONDEL_WRITE_TRANSPORT)
    // A request of another method made beside the client.
    api::HttpRequest request;
    request._method = "DELETE";
    co_return co_await api.SendJsonAsync({api::Change::AlertDelete, request.Url.path()}, std::nullopt);
#elif defined(ONDEL_WRITE_ROUTE)
    // Where a write goes named beside its row: only the row makes one.
    const api::WriteRoute route(api::Change::AlertDelete, QStringLiteral("POST"), QStringLiteral("/api/trade/orders"));
    co_return co_await api.SendJsonAsync({route.Id(), route.Path()}, std::nullopt);
#elif defined(ONDEL_WRITE_OFFICE_PATH)
    co_return co_await office.Send(QStringLiteral("PATCH"), QStringLiteral("/api/manage/settings"), std::nullopt, {});
#else
#error "one ONDEL_WRITE_* must be defined"
#endif
}

}  // namespace ondel
