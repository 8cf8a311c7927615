#pragma once

#include "shared/api/ApiFailure.h"
#include "shared/api/ApiResult.h"
#include "shared/api/CookieJar.h"
#include "shared/api/HttpTransport.h"
#include "shared/api/JsonBody.h"
#include "shared/io/Json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace ondel::api {

class ProxyDecision;

// Raised out of a call whose caller cancelled its own token (and out of an upload that timed out).
// QCoro 0.8's waitFor never returns when the awaited task throws: await a cancellable call inside a
// coroutine that catches this.
class RequestCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "request cancelled"; }
};

// The update gate's local refusal of a request while an update is required.
struct GateRefusal {
    QString Error;
    QString ErrorBody;
    int Status = 426;
};

// The REST client of the broker's trading server: default headers, the client's own cookie session, GET,
// JSON sends and multipart uploads, each answer read into an ApiResult. Server and transport failures
// come back as results (and through RequestFailed), never as exceptions.
class ApiClient : public QObject {
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = 5000;
    static constexpr int PooledConnectionLifetimeS = 300;
    static inline const QString TradeSessionCookie = QStringLiteral("ondel_trade_session");

    struct Options {
        QString BuildId = QStringLiteral("dev");    // the brand's build id, sent as X-Client-Build
        // Asked before every JSON send; a refusal is returned without sending.
        std::function<std::optional<GateRefusal>(const QString& method, const QString& path)> UpdateGate;
        int TimeoutMs = 20000;
        ProxyDecision* Proxy = nullptr;              // the process-wide decision when none
        std::function<int(const char* host, addrinfo** out)> Lookup;   // getaddrinfo when unset
    };

    struct FilePart {
        QString Field;
        QString FileName;
        QByteArray Bytes;
    };

    explicit ApiClient(QObject* parent = nullptr);
    explicit ApiClient(Options options, QObject* parent = nullptr);
    // Pending requests are cancelled.
    ~ApiClient() override;

    QString Host() const;
    void SetHost(const QString& host);
    QString BaseUrl() const;
    CookieJar& Cookies() { return *_cookies; }

    std::optional<QString> ExportCookie(const QString& name) const;
    void ImportCookie(const QString& host, const QString& name, const QString& value);
    void ExpireCookies(const QString& name);

    QCoro::Task<ApiResult<io::JsonElement>> GetJsonAsync(QString path, std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> GetRawAsync(QString path, std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> SendJsonAsync(QString method, QString path, std::optional<JsonBody::Value> body,
                                                          std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> PostJsonAsync(QString path, std::optional<JsonBody::Value> body,
                                                          std::stop_token cancel = {});
    QCoro::Task<ApiResult<io::JsonElement>> PostMultipartAsync(QString path, QList<QPair<QString, QString>> fields,
                                                               QList<FilePart> files, std::stop_token cancel = {});

    static ApiResult<io::JsonElement> ReadResult(const HttpResponse& answer);
    static ApiResult<io::JsonElement>::Headers_t XHeaders(const HeaderList& headers);
    static QString ErrorFromBody(const std::optional<io::JsonElement>& body, int status);
    static QString NetworkError(const HttpResponse& failure);
    static std::optional<double> ServerAppMs(const QString& serverTiming);

    // Raises RequestFailed for a failed result; a failing subscriber is ignored.
    ApiResult<io::JsonElement> Report(const QString& method, const QString& path, const ApiResult<io::JsonElement>& result);

    static JsonBody::Object MarketOrderBody(const QString& symbol, const QString& side, const QString& volume,
                                            const QString& price, const QString& slPrice, const QString& tpPrice,
                                            const QString& idempotencyKey, const QString& source,
                                            const QString& slAmount, const QString& tpAmount);
    static JsonBody::Object CloseBody(const QString& closePrice, const std::optional<QString>& volume,
                                      const std::optional<QString>& source);
    static JsonBody::Object CloseBulkBody(const QString& scope, const std::optional<QString>& symbol,
                                          const std::optional<QString>& source, const std::optional<QStringList>& positionIds);

signals:
    // Raised on the thread that completes the call (a pool thread); subscribers post where they need to.
    void RequestFailed(const ondel::api::ApiFailure& failure);

private:
    struct Shared;
    struct Outcome {
        ApiResult<io::JsonElement> Result;
        bool Cancelled = false;
    };
    QFuture<Outcome> Start(const QString& method, const QString& path, HttpRequest request, std::stop_token cancel,
                           bool upload);
    HttpRequest MakeRequest(const QByteArray& method, const QString& path) const;

    Options _options;
    std::shared_ptr<CookieJar> _cookies;
    std::unique_ptr<HttpTransport> _transport;
    std::shared_ptr<Shared> _shared;
    mutable std::mutex _hostGate;
    QString _host;
    qint64 _nextCandleRequestId = 1;
};

}  // namespace ondel::api
