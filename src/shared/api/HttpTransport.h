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

// A read unless ApiClient makes it otherwise: the method and the content are its alone to set, so that every write
// goes out as a row of the change table and a write made beside it does not compile.
class HttpRequest {
public:
    struct Part {
        QByteArray Name;
        QByteArray FileName;       // set for a file part
        QByteArray Data;
        QByteArray ContentType;    // empty: none given
    };

    QUrl Url;
    HeaderList Headers;
    qsizetype MaxBodyBytes = 0;         // an answer body beyond this ends the request (TooLarge); 0: no limit
    std::shared_ptr<diagnostics::ApiTiming> Timing;

    const QByteArray& Method() const { return _method; }
    const std::optional<QByteArray>& Body() const { return _body; }   // none: no content at all
    const QList<Part>& Multipart() const { return _multipart; }       // a multipart form when not empty

private:
    friend class ApiClient;
    friend class RawRequests;   // the transport's own tests
    QByteArray _method = QByteArrayLiteral("GET");     // a literal: no allocation for every request made
    std::optional<QByteArray> _body;
    QList<Part> _multipart;
};

struct HttpResponse {
    enum class Outcome { Answered, TimedOut, Cancelled, Failed };
    Outcome Result = Outcome::Failed;
    int Status = 0;
    HeaderList Headers;     // in arrival order, names as sent
    QByteArray Body;
    QString Error;          // the failure's message when no answer came
    bool RequestSent = false;   // the request (or part of it) was written: the server may have acted
    bool TooLarge = false;      // the body passed the request's MaxBodyBytes and the transfer was stopped
    QByteArray SentCookies;     // the Cookie header the request went out with
};

// The REST transport: libcurl's multi interface driven by one I/O thread of its own, with a connection pool
// (5 minutes' lifetime, 2 minutes' idle limit), the client's own cookie store, IPv4 addresses tried first,
// an overall time-out per request and cancellation by the caller's token. The host's name is looked up when
// a connection to it is opened, on a helper thread, inside the request's time-out and cancellation; a live
// pooled connection needs no look-up. Certificate and host checks are always on; the CA bundle comes from
// SSL_CERT_FILE when set.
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
        // A look-up that hangs holds only its own helper thread.
        std::function<int(const char* host, addrinfo** out)> Lookup;
    };

    // Runs once per request: on the I/O thread, inside Begin when the request ends before it is sent, or on
    // the caller's thread when that thread read the answer itself (Reading::CallersLoop).
    using Completion = std::function<void(HttpResponse answer)>;

    // Who reads the answer of a request the caller sent itself on an idle pooled connection. CallersLoop: the
    // caller returns to its event loop (the application's main thread only), which then reads a small answer
    // itself, one thread wake-up fewer; a large answer, or one the I/O thread has to look after, is read on
    // the I/O thread as with IoThread.
    enum class Reading { IoThread, CallersLoop };

    explicit HttpTransport(Options options);
    // Cancels every pending request; never waits for a name look-up.
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Never blocks. On an idle pooled connection the caller writes its request itself; anything else is handed to
    // the I/O thread. The answer is read whole into memory, on the I/O thread unless `reading` says otherwise.
    void Begin(HttpRequest request, std::stop_token cancel, Completion done, Reading reading = Reading::IoThread);
    QFuture<HttpResponse> Send(HttpRequest request, std::stop_token cancel);

    // At the end of the process: stops and joins the I/O thread of every transport still alive; what they still
    // had open ends without its callbacks, and a transport made later sends nothing.
    static void StopAll();

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};

}  // namespace ondel::api
