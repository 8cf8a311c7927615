#pragma once

#include "shared/diagnostics/ApiTiming.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <stop_token>

struct addrinfo;

namespace ondel::api {

class CookieJar;
class ProxyDecision;
struct Transfer;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    struct Part {
        QByteArray Name;
        QByteArray FileName;       // set for a file part
        QByteArray Data;
        QByteArray ContentType;    // empty: none given
    };

    QByteArray Method = "GET";
    QUrl Url;
    HeaderList Headers;
    std::optional<QByteArray> Body;     // none: no content at all
    QList<Part> Multipart;              // a multipart form when not empty
    std::shared_ptr<diagnostics::ApiTiming> Timing;
};

struct HttpResponse {
    enum class Outcome { Answered, TimedOut, Cancelled, Failed };
    Outcome Result = Outcome::Failed;
    int Status = 0;
    HeaderList Headers;     // in arrival order, names as sent
    QByteArray Body;
    QString Error;          // the failure's message when no answer came
};

// The REST transport: libcurl's multi interface on one I/O thread of its own, with a connection pool
// (5 minutes' lifetime, 2 minutes' idle limit), the client's own cookie store, IPv4 addresses tried first,
// an overall time-out per request and cancellation by the caller's token. Certificate and host checks are
// always on; the CA bundle comes from SSL_CERT_FILE when set.
class HttpTransport {
public:
    struct Options {
        int TimeoutMs = 20000;
        int ConnectTimeoutMs = 5000;
        long PooledLifetimeS = 300;
        long PooledIdleS = 120;
        CookieJar* Cookies = nullptr;
        ProxyDecision* Proxy = nullptr;
        // Name look-up with the contract of getaddrinfo (hints: any family, stream sockets); getaddrinfo when unset.
        std::function<int(const char* host, addrinfo** out)> Lookup;
    };

    explicit HttpTransport(Options options);
    // Cancels every pending request.
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Never blocks: the request is handed to the I/O thread. The answer is read whole into memory.
    QFuture<HttpResponse> Send(HttpRequest request, std::stop_token cancel);

    struct Impl;

private:
    static bool Prepare(Transfer& t, Impl* impl, bool mayWait);
    std::unique_ptr<Impl> _impl;
};

}  // namespace ondel::api
