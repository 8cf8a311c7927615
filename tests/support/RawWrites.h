#pragma once

#include "shared/api/ApiClient.h"

// The tests' own writes by method and path: the dev server's controls, and routes a test sends as a stranger
// would. The row is found from the method and path, and a write that matches none is not sent. The product
// writes only through rows (api::Write).
namespace ondel::api {

// A request of any method and content straight to the transport, for the transport's own tests.
class RawRequests {
public:
    static HttpRequest Make(QByteArray method, QUrl url, HeaderList headers = {}, std::optional<QByteArray> body = {}) {
        HttpRequest r;
        r._method = std::move(method);
        r.Url = std::move(url);
        r.Headers = std::move(headers);
        r._body = std::move(body);
        return r;
    }
};

class RawWrites {
public:
    explicit RawWrites(ApiClient& api) : _api(api) {}
    QCoro::Task<ApiResult<io::JsonElement>> SendJsonAsync(QString method, QString path, std::optional<JsonBody::Value> body,
                                                          std::stop_token cancel = {}) {
        return _api.SendRawAsync(std::move(method), std::move(path), std::move(body), cancel);
    }
    QCoro::Task<ApiResult<io::JsonElement>> PostJsonAsync(QString path, std::optional<JsonBody::Value> body,
                                                          std::stop_token cancel = {}) {
        return _api.SendRawAsync(QStringLiteral("POST"), std::move(path), std::move(body), cancel);
    }
    QCoro::Task<ApiResult<io::JsonElement>> SendTextAsync(QString method, QString path, QString text,
                                                          std::optional<QString> mediaType = std::nullopt,
                                                          std::stop_token cancel = {}) {
        return _api.SendTextRawAsync(std::move(method), std::move(path), std::move(text), std::move(mediaType), cancel);
    }
    QCoro::Task<ApiResult<io::JsonElement>> PostMultipartAsync(QString path, QList<QPair<QString, QString>> fields,
                                                               QList<ApiClient::FilePart> files, std::stop_token cancel = {}) {
        return _api.PostMultipartRawAsync(std::move(path), std::move(fields), std::move(files), cancel);
    }

private:
    ApiClient& _api;
};

inline RawWrites Raw(ApiClient& api) { return RawWrites(api); }

}  // namespace ondel::api
