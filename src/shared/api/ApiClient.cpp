/*
 * Sends the application's HTTP requests as coroutines and turns each answer into an ApiResult.
 * Reads start in GetJsonAsync; a change first needs a WriteRoute, and then a JSON, text or
 * multipart method builds its request. All of them meet in Start, whose completion reads the
 * answer, classifies and reports a failure, and lets the waiting caller go on through Pending.
 * That completion may run on another thread and after the client has gone, so it reaches the
 * client only through Shared, under its gate. A cancelled request leaves as a RequestCancelled
 * exception, not as a result.
 */
#include "shared/api/ApiClient.h"

#include "shared/api/Changes.h"

#include "shared/api/ClientInstance.h"
#include "shared/api/LoopDelivery.h"
#include "shared/api/ProxyDecision.h"
#include "shared/api/Recent.h"
#include "shared/api/UserActivity.h"
#include "shared/diagnostics/ApiTiming.h"
#include "shared/diagnostics/UiOps.h"

#include <QAbstractEventDispatcher>
#include <QCoroFuture>
#include <QDateTime>
#include <QLocale>
#include <QMetaMethod>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <coroutine>

namespace ondel::api {

using io::JsonElement;

// Held by the client and by each request's slot, so a completion that comes late still has a gate
// to lock and a count to lower. A null owner means that the client is gone.
struct ApiClient::Shared {
    std::mutex gate;
    ApiClient* owner = nullptr;
    std::atomic<int> awaited{0};   // requests begun whose callers have not yet gone on
};

// The count falls when a slot is destroyed, not when its answer arrives, so a request whose caller
// has yet to resume is still in it.
int ApiClient::RequestsInFlight() const { return _shared->awaited.load(std::memory_order_acquire); }

// Only a snapshot: the client may go as soon as the gate is released. Code that goes on to use the
// owner has to hold the gate meanwhile, as the completion in Start does.
bool ApiClient::Alive(const std::shared_ptr<Shared>& shared) {
    std::lock_guard lock(shared->gate);
    return shared->owner != nullptr;
}

ApiClient::ApiClient(QObject* parent) : ApiClient(Options(), parent) {}

ApiClient::ApiClient(Options options, QObject* parent)
    : QObject(parent), _options(std::move(options)), _cookies(std::make_shared<CookieJar>()),
      _shared(std::make_shared<Shared>()) {
    ProxyDecision* proxy = _options.Proxy ? _options.Proxy : &ProxyDecision::Instance();
    proxy->StartCore();
    HttpTransport::Options transport;
    transport.TimeoutMs = _options.TimeoutMs;
    transport.ConnectTimeoutMs = ConnectTimeoutMs;
    transport.PooledLifetimeS = PooledConnectionLifetimeS;
    transport.PooledIdleS = 120;
    // The transport gets a bare pointer to the jar, which therefore has to outlive it; the
    // destructor ends the transport explicitly, before the members go.
    transport.Cookies = _cookies.get();
    transport.Proxy = proxy;
    transport.Lookup = _options.Lookup;
    _transport = std::make_unique<HttpTransport>(transport);
    _shared->owner = this;
}

// Clearing the owner waits for a report in progress and keeps later completions from touching this
// object. The gate is free again before the transport ends, because a completion running at that
// time takes it too.
ApiClient::~ApiClient() {
    {
        std::lock_guard lock(_shared->gate);
        _shared->owner = nullptr;
    }
    _transport.reset();
}

QString ApiClient::Host() const {
    std::lock_guard lock(_hostGate);
    return _host;
}

void ApiClient::SetHost(const QString& host) {
    std::lock_guard lock(_hostGate);
    _host = host.trimmed();
}

QString ApiClient::BaseUrl() const { return QStringLiteral("https://") + Host(); }

// Empty when no host is set or the host makes no valid address; ExportCookie then finds nothing.
std::optional<QUrl> ApiClient::CookieUrl() const {
    if (Host().isEmpty())
        return std::nullopt;
    const QUrl url(BaseUrl() + u'/');
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// Names compare without regard to case and the first match wins. A cookie with an empty value
// gives an empty string, a missing one nullopt.
std::optional<QString> ApiClient::ExportCookie(const QString& name) const {
    const auto url = CookieUrl();
    if (!url)
        return std::nullopt;
    for (const CookieJar::Cookie& c : _cookies->CookiesFor(*url, QDateTime::currentDateTimeUtc()))
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return c.Value;
    return std::nullopt;
}

// True when the request went out with another session cookie than the jar holds now, so that a 401
// can be told apart from a refusal of the current session. Sent "abc" with "def" in the jar is
// true; none sent and none in the jar is false.
bool ApiClient::FormerSession(const QByteArray& sentCookies) const {
    std::optional<QString> sent;
    for (const QByteArray& pair : sentCookies.split(';')) {
        const QByteArray item = pair.trimmed();
        const qsizetype eq = item.indexOf('=');
        if (eq > 0 && QString::fromUtf8(item.left(eq)).compare(TradeSessionCookie, Qt::CaseInsensitive) == 0) {
            sent = QString::fromUtf8(item.mid(eq + 1));
            break;
        }
    }
    return sent != ExportCookie(TradeSessionCookie);
}

// The host is set first because both the expiry and the new cookie's domain are taken from it. An
// unusable host leaves the host changed but no cookie stored.
void ApiClient::ImportCookie(const QString& host, const QString& name, const QString& value) {
    SetHost(host);
    ExpireCookies(name);
    const QUrl url(BaseUrl() + u'/');
    if (!url.isValid() || url.host().isEmpty())
        return;
    CookieJar::Cookie c;
    c.Name = name;
    c.Value = value;
    c.Domain = url.host().toLower();
    c.HostOnly = true;
    c.Path = QStringLiteral("/");
    c.HttpOnly = true;
    c.Secure = BaseUrl().startsWith(QStringLiteral("https"), Qt::CaseInsensitive);
    _cookies->Set(c);
}

void ApiClient::ExpireCookies(const QString& name) {
    if (Host().isEmpty())
        return;
    const QUrl url(BaseUrl() + u'/');
    if (url.isValid() && !url.host().isEmpty())
        _cookies->Expire(url, name, QDateTime::currentDateTimeUtc());
}

namespace {

// Reading an address costs more than the rest of a request's set-up, and the same few (the polls) come again and
// again: the last ones read on this thread are kept, by host and path.
QUrl ReadUrl(const QString& host, const QString& path) {
    // One store per thread needs no lock, and with the host in the key a change of host cannot
    // bring back an old address.
    thread_local Recent<std::pair<QString, QString>, QUrl> read;
    return read.Get({host, path}, [](const std::pair<QString, QString>& key) {
        return QUrl(QStringLiteral("https://") + key.first + key.second, QUrl::StrictMode);
    });
}

}  // namespace

HttpRequest ApiClient::MakeRequest(const QByteArray& method, const QString& path) const {
    HttpRequest r;
    r._method = method;
    r.Url = ReadUrl(Host(), path);
    // The header lines are made once for each build id (one per client, the same few clients) and idle state,
    // and shared by every request that sends them.
    thread_local Recent<std::pair<QString, bool>, HeaderList, 4> lines;
    // The key has to name whatever the lines depend on and can change. The client id is read only
    // when a list is made, so it must stay the same while the process runs.
    r.Headers = lines.Get({_options.BuildId, UserActivity::IsIdle()}, [](const std::pair<QString, bool>& key) {
        HeaderList headers;
        headers.reserve(6);     // room for a content type without another allocation
        // Accept first: it leads the X- lines in one of libcurl's header entries (CurlHeaders).
        headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
        headers.append({QByteArrayLiteral("X-Client-Platform"), QByteArrayLiteral("DESKTOP_NATIVE")});
        headers.append({QByteArrayLiteral("X-Client-Build"), key.first.toUtf8()});
        headers.append({ClientInstance::Header.toUtf8(), ClientInstance::Id().toUtf8()});
        if (key.second)
            headers.append({UserActivity::BackgroundHeader.toUtf8(), QByteArrayLiteral("1")});
        return headers;
    });
    return r;
}

// The awaited end of one call. Filled by the transport's I/O thread, which posts the resumption to the
// awaiting thread's event loop (one hand-over, no thread in between), or by the awaiting thread's own event
// loop when it read the answer itself: the caller then goes on at once, without another turn of its loop.
class ApiClient::Pending {
public:
    // The state settles a race between the caller and the completion. If the caller comes first it
    // goes from Running to Awaited, and Finish resumes it; if Finish comes first it goes from
    // Running to Ready, and the caller finds that out and never suspends.
    struct Slot {
        enum State { Running, Awaited, Ready };
        std::atomic<int> state{Running};
        Outcome out;
        std::coroutine_handle<> caller;
        // Becomes null if the dispatcher is destroyed; hadLoop tells that case from a thread that
        // never had one.
        QPointer<QObject> loop;     // the awaiting thread's event dispatcher
        bool hadLoop = false;       // it had one when it began to wait
        // What the answer is read with, kept here so that the transport's completion holds one pointer only.
        std::shared_ptr<Shared> shared;
        QString method;
        QString path;
        std::shared_ptr<diagnostics::ApiTiming> timing;
        std::stop_token cancel;
        bool upload = false;

        ~Slot() {
            if (shared)
                shared->awaited.fetch_sub(1, std::memory_order_acq_rel);
        }

        // fromLoop: the awaiting thread's own event loop delivers the answer, so the caller may go on here.
        void Finish(bool fromLoop) {
            // Anything but Awaited means the caller has not suspended yet; it will see Ready
            // itself, and resuming it here as well would run it twice.
            if (state.exchange(Ready, std::memory_order_acq_rel) != Awaited)
                return;
            if (loop && !(fromLoop && loop->thread() == QThread::currentThread())) {
                QMetaObject::invokeMethod(loop.data(), [h = caller] { h.resume(); }, Qt::QueuedConnection);
            } else if (hadLoop && !loop) {
                // Its event loop has gone (the process is ending): the caller is never resumed on this thread,
                // where it could end the transport whose thread this is.
            } else {
                caller.resume();    // from its own event loop, or the caller has no event loop to return to
            }
        }
    };

    explicit Pending(std::shared_ptr<Slot> slot) : _slot(std::move(slot)) {}

    bool await_ready() const noexcept { return _slot->state.load(std::memory_order_acquire) == Slot::Ready; }
    bool await_suspend(std::coroutine_handle<> caller) {
        // Handle and loop are written before the exchange, whose release makes them visible to
        // Finish on the other thread.
        _slot->caller = caller;
        _slot->loop = QAbstractEventDispatcher::instance(QThread::currentThread());
        _slot->hadLoop = !_slot->loop.isNull();
        int expected = Slot::Running;
        // A failed exchange means the answer came in between: false lets the coroutine go on
        // without suspending.
        return _slot->state.compare_exchange_strong(expected, Slot::Awaited, std::memory_order_acq_rel);
    }
    Outcome await_resume() { return std::move(_slot->out); }

private:
    std::shared_ptr<Slot> _slot;
};

namespace {

// A write that names no row of the change table is not sent: nothing would read its answer.
ApiResult<JsonElement> NotAChange(const QString& method, const QString& path) {
    qWarning("not a known change, not sent: %s %s", qPrintable(method), qPrintable(path.section(u'?', 0, 0)));
    return ApiResult<JsonElement>::Fail(QStringLiteral("could not prepare the request"), 0, QString()).WithDelivery(Delivery::NotSent);
}

}  // namespace

// Begins one request and returns what its caller awaits. The completion holds the slot, so the
// slot lives until both the transport and the caller have let go of it; the answer may even be
// there before this returns.
ApiClient::Pending ApiClient::Start(const QString& method, const QString& path, HttpRequest request,
                                    std::stop_token cancel, bool upload) {
    auto slot = std::make_shared<Pending::Slot>();
    _shared->awaited.fetch_add(1, std::memory_order_acq_rel);
    slot->shared = _shared;
    slot->method = method;
    slot->path = path;
    slot->timing = request.Timing;
    slot->cancel = cancel;
    slot->upload = upload;
    diagnostics::UiScope scope("http.SendAsync(sync part)");
    _transport->Begin(std::move(request), cancel, [slot](HttpResponse answer) {
        const bool fromLoop = TakeLoopDelivery();
        const QString& method = slot->method;
        const QString& path = slot->path;
        const std::shared_ptr<Shared>& shared = slot->shared;
        const std::stop_token& cancel = slot->cancel;
        const bool upload = slot->upload;
        Outcome& out = slot->out;
        int status = 0;
        switch (answer.Result) {
        case HttpResponse::Outcome::Answered:
            status = answer.Status;
            out.Result = ReadResult(answer);
            // A read answered 200 with nothing in it has no document to read either; a change answered 2xx
            // with nothing in it tells nothing of what was done (a proxy, a cut connection), unless the
            // server said so with 204. Classify below makes the change's "outcome unknown".
            if (out.Result.Ok() && answer.Body.trimmed().isEmpty()) {
                const bool get = method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0;
                const bool head = method.compare(QLatin1String("HEAD"), Qt::CaseInsensitive) == 0;
                // So an empty GET fails at 200 but passes at 204, an empty POST fails at 200 or
                // 201 and passes at 204, and an empty HEAD passes at any 2xx.
                if (get ? answer.Status == 200 : !head && answer.Status != 204)
                    out.Result = ApiResult<JsonElement>::Fail(UnreadableAnswer, answer.Status, QString());
            }
            break;
        case HttpResponse::Outcome::Cancelled:
        case HttpResponse::Outcome::TimedOut:
            // An upload ends as cancelled either way, and so does any other request whose caller
            // asked for the stop. A cancellation nobody asked for counts as a timeout.
            if (upload || (answer.Result == HttpResponse::Outcome::Cancelled && cancel.stop_requested())) {
                out.Cancelled = true;
            } else {
                out.Result = ApiResult<JsonElement>::Fail(QStringLiteral("request timed out"), 0, QString());
            }
            break;
        case HttpResponse::Outcome::Failed:
            out.Result = ApiResult<JsonElement>::Fail(NetworkError(answer), 0, QString());
            break;
        }
        if (!out.Cancelled && !out.Result.Ok())     // a success stays as it is
            out.Result = Classify(method, answer, out.Result);
        if (slot->timing)
            slot->timing->Finish(status);
        if (!out.Cancelled && !out.Result.Ok()) {
            // The gate stays locked through the report, which keeps the destructor from finishing
            // while the signal goes out. A slot called directly must not call Alive or delete the
            // client, since both lock this gate.
            std::lock_guard lock(shared->gate);
            if (shared->owner) {
                // Only a refused session needs to know which one it was.
                const bool former = status == 401 && shared->owner->FormerSession(answer.SentCookies);
                shared->owner->Report(method, path, out.Result, former);
            }
        }
        // Comes last: the caller may resume inside this call, and by then the outcome has to be
        // complete.
        slot->Finish(fromLoop);
    }, HttpTransport::Reading::CallersLoop);
    return Pending(std::move(slot));
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::GetJsonAsync(QString path, std::stop_token cancel) {
    HttpRequest request = MakeRequest(QByteArrayLiteral("GET"), path);
    request.Timing = diagnostics::ApiTiming::Begin(QStringLiteral("GET"), path);
    Outcome out = co_await Start(QStringLiteral("GET"), path, std::move(request), cancel, false);
    if (out.Cancelled)
        throw RequestCancelled();
    co_return std::move(out.Result);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::GetRawAsync(QString path, std::stop_token cancel) {
    co_return co_await GetJsonAsync(std::move(path), cancel);
}

// A write whose identifiers give no route comes back as not sent, and without the RequestFailed
// signal.
QCoro::Task<ApiResult<JsonElement>> ApiClient::SendJsonAsync(Write write, std::optional<JsonBody::Value> body,
                                                             std::stop_token cancel) {
    std::optional<WriteRoute> route = WriteRoute::Of(write);
    if (!route)
        co_return InvalidIdentifierResult();
    co_return co_await SendChangeAsync(std::move(*route), std::move(body), cancel);
}

// Looks the route up from method and path. Unlike in SendJsonAsync, a miss here is also reported
// through RequestFailed.
QCoro::Task<ApiResult<JsonElement>> ApiClient::SendRawAsync(QString method, QString path, std::optional<JsonBody::Value> body,
                                                            std::stop_token cancel) {
    std::optional<WriteRoute> route = WriteRoute::OfRequest(method, path);
    if (!route)
        co_return Report(method, path, NotAChange(method, path));
    co_return co_await SendChangeAsync(std::move(*route), std::move(body), cancel);
}

// The update gate is asked first, then the body is serialised, and only then is the request built,
// so a refusal at either step costs no traffic. A refusal by the gate is returned without being
// reported; the caller alone hears of it.
QCoro::Task<ApiResult<JsonElement>> ApiClient::SendChangeAsync(WriteRoute route, std::optional<JsonBody::Value> body,
                                                               std::stop_token cancel) {
    const QString& method = route.Method();
    const QString& path = route.Path();
    if (_options.UpdateGate) {
        if (const auto refusal = _options.UpdateGate(method, path))
            co_return ApiResult<JsonElement>::Fail(refusal->Error, refusal->Status, refusal->ErrorBody);
    }
    QByteArray content;
    if (body) {
        const std::optional<QString> text = JsonBody::Serialize(*body);
        if (!text) {
            // A number that is not finite would be sent as garbage: refuse before sending.
            co_return Report(method, path, ApiResult<JsonElement>::Fail(QStringLiteral("network error: invalid request body"), 0, QString()));
        }
        content = text->toUtf8();
    }
    HttpRequest request = MakeRequest(method.toUpper().toLatin1(), path);
    request.Headers.append({QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
    // Copied, not moved: the same bytes are parsed below for the check of the answer.
    request._body = content;
    request.Timing = diagnostics::ApiTiming::Begin(method, path);
    // The answer must name this request: what it sent, read back as the server reads it.
    const SentChange sent{path, content.isEmpty() ? JsonElement() : io::ParseJson(content)};
    const Outcome out = co_await Start(method, path, std::move(request), cancel, false);
    if (out.Cancelled)
        throw RequestCancelled();
    // sent lives in the coroutine's frame, so its address still holds after the wait.
    co_return ReadChangeResult(route.Id(), out.Result, &sent);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::SendTextAsync(Write write, QString text, std::optional<QString> mediaType,
                                                             std::stop_token cancel) {
    std::optional<WriteRoute> route = WriteRoute::Of(write);
    if (!route)
        co_return InvalidIdentifierResult();
    co_return co_await SendTextChangeAsync(std::move(*route), std::move(text), std::move(mediaType), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::SendTextRawAsync(QString method, QString path, QString text,
                                                                std::optional<QString> mediaType, std::stop_token cancel) {
    std::optional<WriteRoute> route = WriteRoute::OfRequest(method, path);
    if (!route)
        co_return Report(method, path, NotAChange(method, path));
    co_return co_await SendTextChangeAsync(std::move(*route), std::move(text), std::move(mediaType), cancel);
}

// The text goes out as it is, and the record of what was sent holds the path but no JSON, so
// ReadChangeResult has only the path to compare with.
QCoro::Task<ApiResult<JsonElement>> ApiClient::SendTextChangeAsync(WriteRoute route, QString text, std::optional<QString> mediaType,
                                                                   std::stop_token cancel) {
    const QString& method = route.Method();
    const QString& path = route.Path();
    // Missing or blank falls back to text/plain; " text/csv " is sent as "text/csv;
    // charset=utf-8".
    const QString media = mediaType && !mediaType->trimmed().isEmpty() ? mediaType->trimmed() : QStringLiteral("text/plain");
    HttpRequest request = MakeRequest(method.toUpper().toLatin1(), path);
    request.Headers.append({QByteArray("Content-Type"), (media + QStringLiteral("; charset=utf-8")).toLatin1()});
    request._body = text.toUtf8();
    request.Timing = diagnostics::ApiTiming::Begin(method, path);
    // Start reports failures and tells a lost answer to a write as "outcome unknown".
    const SentChange sent{path, JsonElement()};
    const Outcome out = co_await Start(method, path, std::move(request), cancel, false);
    if (out.Cancelled)
        throw RequestCancelled();
    co_return ReadChangeResult(route.Id(), out.Result, &sent);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::PostMultipartAsync(Write write, QList<QPair<QString, QString>> fields,
                                                                  QList<FilePart> files, std::stop_token cancel) {
    std::optional<WriteRoute> route = WriteRoute::Of(write);
    if (!route)
        co_return InvalidIdentifierResult();
    co_return co_await PostMultipartChangeAsync(std::move(*route), std::move(fields), std::move(files), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::PostMultipartRawAsync(QString path, QList<QPair<QString, QString>> fields,
                                                                     QList<FilePart> files, std::stop_token cancel) {
    // An upload is a form, which only a POST carries.
    const QString post = QStringLiteral("POST");
    std::optional<WriteRoute> route = WriteRoute::OfRequest(post, path);
    if (!route)
        co_return Report(post, path, NotAChange(post, path));
    co_return co_await PostMultipartChangeAsync(std::move(*route), std::move(fields), std::move(files), cancel);
}

QCoro::Task<ApiResult<JsonElement>> ApiClient::PostMultipartChangeAsync(WriteRoute route, QList<QPair<QString, QString>> fields,
                                                                        QList<FilePart> files, std::stop_token cancel) {
    const QString& method = route.Method();
    const QString& path = route.Path();
    HttpRequest request = MakeRequest(method.toLatin1(), path);
    // Text fields come before the files, each group in its list's order.
    for (const auto& [name, text] : fields)
        request._multipart.append(HttpRequest::Part{name.toUtf8(), QByteArray(), text.toUtf8(), "text/plain; charset=utf-8"});
    for (const FilePart& f : files)
        request._multipart.append(HttpRequest::Part{f.Field.toUtf8(), f.FileName.toUtf8(), f.Bytes, QByteArray()});
    // With no part to send the request still gets a body, an empty one.
    if (request._multipart.isEmpty())
        request._body = QByteArray();
    const SentChange sent{path, JsonElement()};
    // The last argument marks an upload, for which Start turns a timeout into a cancellation: the
    // caller gets RequestCancelled, not an unknown outcome.
    const Outcome out = co_await Start(method, path, std::move(request), cancel, true);
    if (out.Cancelled)
        throw RequestCancelled();
    co_return ReadChangeResult(route.Id(), out.Result, &sent);
}

ApiResult<JsonElement> ApiClient::InvalidIdentifierResult() {
    return ApiResult<JsonElement>::Fail(InvalidIdentifier, 0, QString()).WithDelivery(Delivery::NotSent);
}

// Reads status, body and headers into a result without regard to the method; Start and Classify
// refine it with the method in hand.
ApiResult<JsonElement> ApiClient::ReadResult(const HttpResponse& answer) {
    const int status = answer.Status;
    std::optional<JsonElement> parsed;
    // An empty body leaves parsed unset, which is not yet an error: a 2xx then succeeds with an
    // undefined element, and Start decides whether that will do.
    if (!answer.Body.isEmpty()) {
        const io::JsonDocument doc = io::JsonDocument::Parse(answer.Body);
        if (doc.IsValid())
            parsed = doc.Root();
    }
    QStringList timing;
    // The length test (13 characters in "server-timing") spares names of another length the
    // comparison. Repeated headers are joined by commas, which makes one list of them.
    for (const auto& [name, value] : answer.Headers)
        if (name.size() == 13 && name.compare("server-timing", Qt::CaseInsensitive) == 0)
            timing << QString::fromUtf8(value);
    const std::optional<double> serverMs = timing.isEmpty() ? std::nullopt : ServerAppMs(timing.join(u','));
    // A success whose body is not JSON (a proxy's HTML page, a body cut short) tells nothing: it is no success.
    const bool unreadable = status >= 200 && status <= 299 && !parsed && !answer.Body.trimmed().isEmpty();
    // A 200 with an HTML page fails as unreadable and keeps its first 512 bytes, a 200 with JSON
    // succeeds, and a 404 fails with the text found in its body.
    ApiResult<JsonElement> result =
        unreadable ? ApiResult<JsonElement>::Fail(UnreadableAnswer, status, QString::fromUtf8(answer.Body.left(512)))
        : status >= 200 && status <= 299
            ? ApiResult<JsonElement>::Success(parsed.value_or(JsonElement()), status)
            : ApiResult<JsonElement>::Fail(ErrorFromBody(parsed, status), status,
                                           parsed ? QString::fromUtf8(parsed->ToJson()) : QString::fromUtf8(answer.Body));
    return result.WithServerMs(serverMs).WithHeaders(XHeaders(answer.Headers));
}

// Keeps only names that start with "x-", under lower-cased keys. "X-A: 1" and "X-A: 2" give "1,2";
// an "x-a: 3" after them replaces that with "3".
ApiResult<JsonElement>::Headers_t ApiClient::XHeaders(const HeaderList& headers) {
    ApiHeaders map;
    QHash<QString, QByteArray> sentAs;    // the exact name behind each lower-cased key
    for (const auto& [name, value] : headers) {
        if (name.size() < 2 || (name[0] != 'x' && name[0] != 'X') || name[1] != '-')
            continue;
        const QString key = QString::fromLatin1(name).toLower();
        // Repeats of one name join their values; another name that only lower-cases alike replaces them.
        if (map.contains(key) && sentAs.value(key) == name)
            map[key] += u',' + QString::fromLatin1(value);
        else
            map.insert(key, QString::fromLatin1(value));
        sentAs.insert(key, name);
    }
    if (map.isEmpty())
        return ApiResult<JsonElement>::EmptyHeaders();
    return std::make_shared<const ApiHeaders>(std::move(map));
}

// A body with an error key gives its text, which is empty when the value is no string; anything
// else gives "request failed (404)" with the status. MARKET_CLOSED is worded with the opening time
// if that can be read, and else stays as the bare code.
QString ApiClient::ErrorFromBody(const std::optional<JsonElement>& body, int status) {
    if (body && body->IsObject() && body->Has(u"error")) {
        const JsonElement error = body->Get(u"error");
        const QString text = error.IsString() ? error.String() : QString();
        if (text == u"MARKET_CLOSED") {
            const JsonElement next = body->Get(u"nextOpenAt");
            if (next.IsString()) {
                QDateTime at = QDateTime::fromString(next.String().trimmed(), Qt::ISODateWithMs);
                if (!at.isValid())
                    at = QDateTime::fromString(next.String().trimmed(), Qt::ISODate);
                if (at.isValid()) {
                    // A time without a zone is read as local by Qt; it is relabelled as UTC here
                    // without moving its digits. One with an offset is converted: Monday 08:00 at
                    // +02:00 gives "opens Monday 06:00 UTC".
                    if (at.timeSpec() == Qt::LocalTime)
                        at.setTimeSpec(Qt::UTC);
                    at = at.toUTC();
                    return QStringLiteral("Market closed, opens ") + QLocale::c().dayName(at.date().dayOfWeek()) + u' ' +
                           at.toString(QStringLiteral("HH:mm")) + QStringLiteral(" UTC");
                }
            }
        }
        return text;
    }
    return QStringLiteral("request failed (%1)").arg(status);
}

QString ApiClient::NetworkError(const HttpResponse& failure) {
    switch (failure.Result) {
    case HttpResponse::Outcome::Cancelled:
    case HttpResponse::Outcome::TimedOut:
        return QStringLiteral("request timed out");
    default:
        return QStringLiteral("network error: ") + (failure.Error.isEmpty() ? QStringLiteral("transport failure") : failure.Error);
    }
}

// Finds the duration of the "app" entry: "db;dur=5, app;dur=12.5" gives 12.5. A negative or
// unreadable duration is passed over and the search goes on, so nullopt means that no entry gave a
// usable one.
std::optional<double> ApiClient::ServerAppMs(const QString& serverTiming) {
    if (serverTiming.trimmed().isEmpty())
        return std::nullopt;
    for (const QString& entry : serverTiming.split(u',')) {
        const QStringList parts = entry.split(u';');
        if (parts.first().trimmed().compare(QStringLiteral("app"), Qt::CaseInsensitive) != 0)
            continue;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const qsizetype eq = parts[i].indexOf(u'=');
            if (eq < 0 || parts[i].left(eq).trimmed().compare(QStringLiteral("dur"), Qt::CaseInsensitive) != 0)
                continue;
            QString value = parts[i].mid(eq + 1).trimmed();
            // Quotes go from either end, a lone one too.
            if (value.startsWith(u'"'))
                value.remove(0, 1);
            if (value.endsWith(u'"'))
                value.chop(1);
            const std::optional<double> ms = io::ParseInvariantDouble(value.trimmed());
            if (ms && *ms >= 0)
                return ms;
        }
    }
    return std::nullopt;
}

// Decides whether a failed change was refused, never sent, or may have happened. The order
// matters: answered 2xx first, then other answers, then requests that never left, and last those
// that left and got no answer.
ApiResult<JsonElement> ApiClient::Classify(const QString& method, const HttpResponse& answer,
                                          const ApiResult<JsonElement>& result) {
    if (result.Ok())
        return result;
    if (answer.Result == HttpResponse::Outcome::Answered && answer.Status >= 200 && answer.Status <= 299) {
        // An unreadable success of a change: it may well have happened, only a look-up can tell.
        const bool read = method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0
            || method.compare(QLatin1String("HEAD"), Qt::CaseInsensitive) == 0;
        return read ? result : ApiResult<JsonElement>::Unknown(result.ErrorBody());
    }
    if (answer.Result == HttpResponse::Outcome::Answered) {
        // A repeated key means an earlier send of this very request reached the server: its outcome is
        // the first answer's, which only a look-up can tell. It is never a refusal.
        const io::JsonDocument doc = io::JsonDocument::Parse(answer.Body);
        const JsonElement root = doc.IsValid() ? doc.Root() : JsonElement();
        const bool repeated = root.IsObject() && (root.Get(u"error").String() == u"DUPLICATE_REQUEST"
                                                  || root.Get(u"code").String() == u"DUPLICATE_REQUEST");
        return answer.Status == 409 && repeated ? ApiResult<JsonElement>::Unknown(result.ErrorBody()) : result;
    }
    // Nothing went out, so even a change cannot have happened; reads and changes are marked alike.
    if (!answer.RequestSent)
        return result.WithDelivery(Delivery::NotSent);
    // A read may simply be asked again; a change that went out may already have happened.
    const bool read = method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0
        || method.compare(QLatin1String("HEAD"), Qt::CaseInsensitive) == 0;
    // A POST that timed out after it was sent ends here as unknown; had it timed out before, the
    // test above would have marked it as not sent.
    return read ? result : ApiResult<JsonElement>::Unknown();
}

// Returns the result unchanged, so a caller can report and return in one step. The failure is put
// together only if someone listens.
ApiResult<JsonElement> ApiClient::Report(const QString& method, const QString& path, const ApiResult<JsonElement>& result,
                                       bool formerSession) {
    if (!result.Ok() && isSignalConnected(QMetaMethod::fromSignal(&ApiClient::RequestFailed))) {
        // An exception from a directly connected slot ends here. Past this point it would keep
        // Start's completion from reaching Finish, and the caller would wait for ever.
        try {
            emit RequestFailed(ApiFailure{method, path, result.Status(), result.Error(), result.ErrorBody(),
                                          result.OutcomeUnknown(), formerSession});
        } catch (...) {
        }
    }
    return result;
}

namespace {

bool Given(const QString& text) { return !text.isEmpty(); }

}  // namespace

// The first six entries are sent even when empty; the sl and tp entries and the source appear only
// when they hold text. Prices and volumes travel as strings, so no digit is lost to floating
// point.
JsonBody::Object ApiClient::MarketOrderBody(const QString& symbol, const QString& side, const QString& volume,
                                            const QString& price, const QString& slPrice, const QString& tpPrice,
                                            const QString& idempotencyKey, const QString& source,
                                            const QString& slAmount, const QString& tpAmount) {
    JsonBody::Object body = {{"symbol", symbol}, {"side", side},   {"type", "MARKET"},
                             {"volume", volume}, {"price", price}, {"idempotencyKey", idempotencyKey}};
    for (const auto& [key, text] : {std::pair{"slPrice", slPrice}, {"tpPrice", tpPrice}, {"slAmount", slAmount},
                                    {"tpAmount", tpAmount}, {"source", source}})
        if (Given(text))
            body.emplace_back(QString::fromLatin1(key), text);
    return body;
}

// An absent or empty source becomes DESKTOP_NATIVE. An absent volume leaves the key out, but a
// given one goes in even if empty.
JsonBody::Object ApiClient::CloseBody(const QString& closePrice, const std::optional<QString>& volume,
                                      const std::optional<QString>& source) {
    JsonBody::Object body = {{"closePrice", closePrice},
                             {"source", source && Given(*source) ? *source : QStringLiteral("DESKTOP_NATIVE")}};
    if (volume)
        body.emplace_back(QStringLiteral("volume"), *volume);
    return body;
}

// Absent and empty mean the same for the optional entries: the key is left out. An empty list of
// ids is thus not sent as an empty array.
JsonBody::Object ApiClient::CloseBulkBody(const QString& scope, const std::optional<QString>& symbol,
                                          const std::optional<QString>& source, const std::optional<QStringList>& positionIds) {
    JsonBody::Object body = {{"scope", scope}};
    if (symbol && Given(*symbol))
        body.emplace_back(QStringLiteral("symbol"), *symbol);
    if (source && Given(*source))
        body.emplace_back(QStringLiteral("source"), *source);
    if (positionIds && !positionIds->isEmpty())
        body.emplace_back(QStringLiteral("positionIds"), JsonBody::Value(*positionIds));
    return body;
}

}  // namespace ondel::api
