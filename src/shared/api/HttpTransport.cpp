#include "shared/api/HttpTransport.h"

#include "shared/api/CookieJar.h"
#include "shared/api/ProxyDecision.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPromise>
#include <QThreadPool>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <netdb.h>
#include <pthread.h>
#include <sys/socket.h>

namespace ondel::api {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Addresses of a host, IPv4 before IPv6, cached as long as libcurl caches its own look-ups.
struct Resolved {
    QList<QByteArray> Addresses;
    bool BothFamilies = false;
    double LookupMs = 0;
};

class ResolveCache {
public:
    std::optional<Resolved> Find(const QString& host) {
        std::lock_guard lock(_gate);
        const auto it = _entries.constFind(host);
        if (it == _entries.cend() || it->second.hasExpired())
            return std::nullopt;
        Resolved cached = it->first;
        cached.LookupMs = 0;
        return cached;
    }
    void Store(const QString& host, const Resolved& resolved) {
        std::lock_guard lock(_gate);
        QDeadlineTimer expiry(60000);
        _entries.insert(host, {resolved, expiry});
    }

private:
    std::mutex _gate;
    QHash<QString, std::pair<Resolved, QDeadlineTimer>> _entries;
};

ResolveCache& Cache() {
    static ResolveCache* cache = new ResolveCache;
    return *cache;
}

// Name resolution off the I/O thread; an error text when the name does not resolve.
std::variant<Resolved, QString> Resolve(const QString& host, int port,
                                        const std::function<int(const char*, addrinfo**)>& lookup) {
    QElapsedTimer timer;
    timer.start();
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const QByteArray name = host.toUtf8();
    const int rc = lookup ? lookup(name.constData(), &list) : ::getaddrinfo(name.constData(), nullptr, &hints, &list);
    if (rc != 0 || !list)
        return QString::fromUtf8(gai_strerror(rc)) + QStringLiteral(" (%1:%2)").arg(host).arg(port);
    QList<QByteArray> v4, v6;
    for (addrinfo* a = list; a; a = a->ai_next) {
        const QHostAddress address(a->ai_addr);
        QByteArray text = address.toString().toLatin1();
        if (a->ai_family == AF_INET && !v4.contains(text))
            v4 << text;
        else if (a->ai_family == AF_INET6 && !v6.contains('[' + text + ']'))
            v6 << '[' + text + ']';
    }
    ::freeaddrinfo(list);
    Resolved r;
    r.Addresses = v4 + v6;
    r.BothFamilies = !v4.isEmpty() && !v6.isEmpty();
    r.LookupMs = double(timer.nsecsElapsed()) / 1e6;
    return r;
}

}  // namespace

struct Transfer {
    HttpTransport::Impl* Owner = nullptr;
    HttpRequest Request;
    QPromise<HttpResponse> Promise;
    std::atomic<bool> CancelRequested{false};
    std::optional<std::stop_callback<std::function<void()>>> OnCancel;
    CURL* Easy = nullptr;
    curl_slist* HeaderList = nullptr;
    curl_slist* ResolveList = nullptr;
    curl_mime* Mime = nullptr;
    HttpResponse Response;
    std::optional<Resolved> Addresses;
    QByteArray UrlText;
    QByteArray CookieHeader;
    QByteArray Proxy;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
    bool Finished = false;
};

struct HttpTransport::Impl {
    Options options;
    QByteArray caFile;
    CURLM* multi = nullptr;
    std::thread io;
    std::mutex gate;
    std::deque<std::shared_ptr<Transfer>> incoming;
    std::vector<std::shared_ptr<Transfer>> active;
    bool stopping = false;
    std::atomic<int> resolving{0};
    std::condition_variable resolvingDone;

    void Wake() {
        std::lock_guard lock(gate);
        if (multi)
            curl_multi_wakeup(multi);
    }

    void Enqueue(const std::shared_ptr<Transfer>& t) {
        std::lock_guard lock(gate);
        if (stopping) {
            Complete(*t, HttpResponse::Outcome::Cancelled, QStringLiteral("the client was closed"));
            return;
        }
        incoming.push_back(t);
        curl_multi_wakeup(multi);
    }

    static void Complete(Transfer& t, HttpResponse::Outcome outcome, const QString& error = {}) {
        if (t.Finished)
            return;
        t.Finished = true;
        t.Response.Result = outcome;
        if (outcome != HttpResponse::Outcome::Answered) {
            t.Response.Status = 0;
            t.Response.Body.clear();
            t.Response.Error = error;
        }
        t.Promise.addResult(std::move(t.Response));
        t.Promise.finish();
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        static_cast<Transfer*>(user)->Response.Body.append(data, qsizetype(size * count));
        return size * count;
    }

    size_t OnHeader(Transfer& t, const char* data, size_t length) {
        const QByteArray line = QByteArray(data, qsizetype(length)).trimmed();
        if (line.startsWith("HTTP/")) {
            t.Response.Headers.clear();    // a new block: an interim answer came first
            return length;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return length;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (t.Request.Timing)
            t.Request.Timing->MarkHeaders();
        t.Response.Headers.append({name, value});
        if (options.Cookies && name.compare("set-cookie", Qt::CaseInsensitive) == 0)
            options.Cookies->SetFromHeader(t.Request.Url, value, QDateTime::currentDateTimeUtc());
        return length;
    }

    static size_t HeaderThunk(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        return t->Owner->OnHeader(*t, data, size * count);
    }

    // Runs on the I/O thread.
    bool Setup(Transfer& t) {
        CURL* e = curl_easy_init();
        if (!e)
            return false;
        t.Easy = e;
        t.UrlText = t.Request.Url.toEncoded();
        curl_easy_setopt(e, CURLOPT_URL, t.UrlText.constData());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.ErrorBuffer);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(options.TimeoutMs));
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(options.ConnectTimeoutMs));
        curl_easy_setopt(e, CURLOPT_MAXLIFETIME_CONN, options.PooledLifetimeS);
        curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, options.PooledIdleS);
        curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        t.Owner = this;
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::HeaderThunk);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        // Our proxy decision replaces libcurl's own reading of the environment.
        curl_easy_setopt(e, CURLOPT_PROXY, t.Proxy.constData());
        if (t.Addresses && !t.Addresses->Addresses.isEmpty()) {
            const int port = t.Request.Url.port(443);
            const QByteArray entry = t.Request.Url.host().toUtf8() + ':' + QByteArray::number(port) + ':' + t.Addresses->Addresses.join(',');
            t.ResolveList = curl_slist_append(nullptr, entry.constData());
            curl_easy_setopt(e, CURLOPT_RESOLVE, t.ResolveList);
            // The other family gets its turn only when the first address had its own time.
            if (t.Addresses->BothFamilies)
                curl_easy_setopt(e, CURLOPT_HAPPY_EYEBALLS_TIMEOUT_MS, long(options.ConnectTimeoutMs / 2));
        }
        if (options.Cookies) {
            t.CookieHeader = options.Cookies->HeaderFor(t.Request.Url, QDateTime::currentDateTimeUtc());
            if (!t.CookieHeader.isEmpty())
                curl_easy_setopt(e, CURLOPT_COOKIE, t.CookieHeader.constData());
        }
        for (const auto& [name, value] : t.Request.Headers)
            t.HeaderList = curl_slist_append(t.HeaderList, (name + ": " + value).constData());
        t.HeaderList = curl_slist_append(t.HeaderList, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.HeaderList);

        if (!t.Request.Multipart.isEmpty()) {
            t.Mime = curl_mime_init(e);
            for (const HttpRequest::Part& p : t.Request.Multipart) {
                curl_mimepart* part = curl_mime_addpart(t.Mime);
                curl_mime_name(part, p.Name.constData());
                curl_mime_data(part, p.Data.constData(), size_t(p.Data.size()));
                if (!p.FileName.isEmpty())
                    curl_mime_filename(part, p.FileName.constData());
                if (!p.ContentType.isEmpty())
                    curl_mime_type(part, p.ContentType.constData());
            }
            curl_easy_setopt(e, CURLOPT_MIMEPOST, t.Mime);
        } else if (t.Request.Body) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.Request.Body->size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.Request.Body->constData());
        }
        if (t.Request.Method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (t.Request.Method != "POST" || (!t.Request.Body && t.Request.Multipart.isEmpty())) {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.Request.Method.constData());
            if (!t.Request.Body && t.Request.Multipart.isEmpty() && t.Request.Method != "HEAD")
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);
        }
        return true;
    }

    void Release(Transfer& t) {
        if (t.Easy) {
            curl_multi_remove_handle(multi, t.Easy);
            curl_easy_cleanup(t.Easy);
            t.Easy = nullptr;
        }
        if (t.Mime)
            curl_mime_free(t.Mime);
        t.Mime = nullptr;
        curl_slist_free_all(t.HeaderList);
        curl_slist_free_all(t.ResolveList);
        t.HeaderList = t.ResolveList = nullptr;
    }

    void Done(Transfer& t, CURLcode code) {
        CURL* e = t.Easy;
        curl_off_t namelookup = 0, connect = 0, appconnect = 0, total = 0;
        long connects = 0, status = 0;
        curl_easy_getinfo(e, CURLINFO_NAMELOOKUP_TIME_T, &namelookup);
        curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connect);
        curl_easy_getinfo(e, CURLINFO_APPCONNECT_TIME_T, &appconnect);
        curl_easy_getinfo(e, CURLINFO_TOTAL_TIME_T, &total);
        curl_easy_getinfo(e, CURLINFO_NUM_CONNECTS, &connects);
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        if (t.Request.Timing && connects > 0 && connect > 0) {
            const double lookupMs = (t.Addresses ? t.Addresses->LookupMs : 0) + double(namelookup) / 1000;
            t.Request.Timing->MarkPhases(lookupMs, double(connect - namelookup) / 1000,
                                         appconnect > 0 ? double(appconnect - connect) / 1000 : -1);
        }
        const QString host = t.Request.Url.host();
        const QString message = t.ErrorBuffer[0] ? QString::fromUtf8(t.ErrorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
        Release(t);
        if (code == CURLE_OK) {
            t.Response.Status = int(status);
            Complete(t, HttpResponse::Outcome::Answered);
        } else if (code == CURLE_COULDNT_CONNECT || (code == CURLE_OPERATION_TIMEDOUT && connect == 0 && total < curl_off_t(options.TimeoutMs) * 1000 - 50000)) {
            Complete(t, HttpResponse::Outcome::Failed, QStringLiteral("could not connect to ") + host);
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            Complete(t, HttpResponse::Outcome::TimedOut, message);
        } else {
            Complete(t, HttpResponse::Outcome::Failed, message);
        }
    }

    void Loop() {
        for (;;) {
            std::vector<std::shared_ptr<Transfer>> added;
            bool stop;
            {
                std::lock_guard lock(gate);
                stop = stopping;
                while (!incoming.empty()) {
                    added.push_back(std::move(incoming.front()));
                    incoming.pop_front();
                }
            }
            for (auto& t : added) {
                if (stop || t->CancelRequested) {
                    Complete(*t, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
                    continue;
                }
                if (!Setup(*t)) {
                    Release(*t);
                    Complete(*t, HttpResponse::Outcome::Failed, QStringLiteral("could not prepare the request"));
                    continue;
                }
                curl_multi_add_handle(multi, t->Easy);
                active.push_back(t);
            }
            for (auto it = active.begin(); it != active.end();) {
                if (stop || (*it)->CancelRequested) {
                    Release(**it);
                    Complete(**it, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
                    (*it)->OnCancel.reset();
                    it = active.erase(it);
                } else {
                    ++it;
                }
            }
            if (stop)
                return;
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                Transfer* raw = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
                const CURLcode code = msg->data.result;
                auto it = std::find_if(active.begin(), active.end(), [&](const auto& p) { return p.get() == raw; });
                if (it == active.end())
                    continue;
                std::shared_ptr<Transfer> t = *it;
                active.erase(it);
                Done(*t, code);
                t->OnCancel.reset();
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
};

HttpTransport::HttpTransport(Options options) : _impl(std::make_unique<Impl>()) {
    GlobalInit();
    _impl->options = options;
    _impl->caFile = qgetenv("SSL_CERT_FILE");
    _impl->multi = curl_multi_init();
    _impl->io = std::thread([impl = _impl.get()] { impl->Loop(); });
    pthread_setname_np(_impl->io.native_handle(), "http-io");
}

HttpTransport::~HttpTransport() {
    {
        std::unique_lock lock(_impl->gate);
        _impl->stopping = true;
        curl_multi_wakeup(_impl->multi);
        // Look-ups still running hand their requests over before the thread goes.
        _impl->resolvingDone.wait(lock, [&] { return _impl->resolving.load() == 0; });
    }
    _impl->io.join();
    for (auto& t : _impl->incoming)
        Impl::Complete(*t, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
    curl_multi_cleanup(_impl->multi);
}

// The proxy and the ordered addresses of the request's host; false when that needs a wait and mayWait is
// false, or when the look-up failed (the transfer is then completed).
bool HttpTransport::Prepare(Transfer& t, Impl* impl, bool mayWait) {
    const QString host = t.Request.Url.host();
    std::optional<QString> proxy;
    if (impl->options.Proxy)
        proxy = impl->options.Proxy->GetProxy(host);
    t.Proxy = proxy ? proxy->toUtf8() : QByteArray("");
    if (proxy || !QHostAddress(host).isNull())
        return true;
    if (auto cached = Cache().Find(host)) {
        t.Addresses = cached;
        return true;
    }
    if (!mayWait)
        return false;
    auto resolved = Resolve(host, t.Request.Url.port(443), impl->options.Lookup);
    if (auto* r = std::get_if<Resolved>(&resolved)) {
        Cache().Store(host, *r);
        t.Addresses = *r;
        return true;
    }
    Impl::Complete(t, HttpResponse::Outcome::Failed, std::get<QString>(resolved));
    return false;
}

QFuture<HttpResponse> HttpTransport::Send(HttpRequest request, std::stop_token cancel) {
    auto t = std::make_shared<Transfer>();
    t->Request = std::move(request);
    t->Promise.start();
    QFuture<HttpResponse> future = t->Promise.future();
    const QUrl& url = t->Request.Url;
    if (!url.isValid() || url.host().isEmpty() || url.scheme().isEmpty()) {
        Impl::Complete(*t, HttpResponse::Outcome::Failed, QStringLiteral("invalid request address"));
        return future;
    }
    if (cancel.stop_requested()) {
        Impl::Complete(*t, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
        return future;
    }
    std::weak_ptr<Transfer> weak = t;
    Impl* impl = _impl.get();
    t->OnCancel.emplace(cancel, std::function<void()>([weak, impl] {
        if (auto live = weak.lock()) {
            live->CancelRequested = true;
            impl->Wake();
        }
    }));

    // Proxy and address look-ups may wait; they run here only when their answers are at hand.
    const bool decided = !_impl->options.Proxy || _impl->options.Proxy->Decided();
    if (decided && Prepare(*t, impl, false)) {
        _impl->Enqueue(t);
        return future;
    }
    {
        std::lock_guard lock(_impl->gate);
        _impl->resolving.fetch_add(1);
    }
    QThreadPool::globalInstance()->start([t, impl] {
        if (Prepare(*t, impl, true))
            impl->Enqueue(t);
        std::lock_guard lock(impl->gate);
        impl->resolving.fetch_sub(1);
        impl->resolvingDone.notify_all();
    });
    return future;
}

}  // namespace ondel::api
