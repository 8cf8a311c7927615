#include "shared/api/HttpTransport.h"

#include "shared/api/CookieJar.h"
#include "shared/api/LoopDelivery.h"
#include "shared/api/ProxyDecision.h"
#include "shared/api/Recent.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPromise>
#include <QSocketNotifier>
#include <QThread>

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ondel::api {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using Clock = std::chrono::steady_clock;

// Addresses of a host, IPv4 before IPv6.
struct Resolved {
    QList<QByteArray> Addresses;
    bool BothFamilies = false;
    double LookupMs = 0;
};

// Name resolution on a helper thread; an error text when the name does not resolve.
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

// One host and port: its last addresses, kept for as long as libcurl holds a connection to it.
struct HostEntry {
    std::optional<Resolved> Addresses;
    bool Resolving = false;
    int LiveSockets = 0;
    int Busy = 0;                   // transfers in the multi handle
    std::function<void(curl_socket_t)> Closed;     // the transport forgets the socket's registrations
    std::vector<std::shared_ptr<Transfer>> Waiting;
    // The addresses libcurl's name cache holds for this host, when known: those of the last CURLOPT_RESOLVE line
    // handed, once a transfer with it reached the point of sending (libcurl takes the line before connecting).
    // libcurl keeps such an entry until another line for the host replaces it, so the same line is not handed
    // again. Unknown from the moment another line is handed until a transfer with it gets that far.
    std::optional<QList<QByteArray>> Loaded;
    quint64 LinesHanded = 0;
};

// A header's name, in any letter case (the length first: most names differ in it).
bool IsHeaderName(QByteArrayView name, QByteArrayView wanted) {
    return name.size() == wanted.size() && qstrnicmp(name.data(), name.size(), wanted.data(), wanted.size()) == 0;
}

// A request's header lines as libcurl takes them. The last list built is shared by the requests that follow
// with the same headers (libcurl only reads it while a transfer runs).
struct CurlHeaders {
    HeaderList Source;
    bool WithBody = false;
    QByteArray Lead;        // the Host line (and Cookie line) written by us, or empty: libcurl writes them
    bool TakesLead = false;     // the source has an Accept line with a value, and no Host or Cookie line of its own
    curl_slist* List = nullptr;

    // libcurl writes each entry as its text and a line end, a byte at a time, and looks at the names of some (to
    // leave out its own of the same name, or to send none for an empty value). A run of "X-" lines with values,
    // none of them a name libcurl looks at, goes as one entry of lines: the same bytes for a fraction of the work.
    // libcurl reads only an entry's first name, so an Accept line with a value may lead such a run: libcurl still
    // leaves out its own, and never drops the entry, as it may one that starts with Host or Cookie.
    // libcurl also formats its own Host line twice, first into a text of its own, then into the request. With a lead,
    // an empty Host entry turns that off and the lead's lines go in the same place (see HostLead): ahead of a first
    // entry led by Accept, in one entry with it (an empty Accept entry then keeps libcurl's own Accept out, since
    // libcurl no longer sees that name at the start of an entry), or else as an entry of their own.
    CurlHeaders(const HeaderList& source, bool withBody, const QByteArray& lead)
        : Source(source), WithBody(withBody), Lead(lead) {
        std::vector<std::string> entries;
        std::string lines;  // one buffer for every entry: libcurl keeps its own copy
        bool joinable = false;
        bool acceptFirst = false;
        for (const auto& [name, value] : source) {
            const bool valued = !value.trimmed().isEmpty();
            const bool extension = name.size() > 2 && (name[0] == 'X' || name[0] == 'x') && name[1] == '-' && valued;
            const bool accept = valued && IsHeaderName(name, "accept");
            if (entries.empty() && lines.empty())
                acceptFirst = accept;
            if (joinable && extension) {
                lines.append("\r\n");
            } else {
                if (!lines.empty())
                    entries.push_back(std::move(lines));
                lines.clear();
            }
            lines.append(name.constData(), size_t(name.size())).append(": ").append(value.constData(), size_t(value.size()));
            joinable = extension || accept;
        }
        if (!lines.empty())
            entries.push_back(std::move(lines));
        TakesLead = TakesLeadOf(source);
        if (!lead.isEmpty()) {
            List = curl_slist_append(List, "Host:");
            const std::string leadLines(lead.constData(), size_t(lead.size()));
            if (acceptFirst) {
                List = curl_slist_append(List, "Accept:");
                entries.front().insert(0, leadLines + "\r\n");
            } else {
                entries.insert(entries.begin(), leadLines);
            }
        }
        for (const std::string& entry : entries)
            List = curl_slist_append(List, entry.c_str());
        // libcurl adds "Expect: 100-continue" only to a request with a body; this empty line turns it off.
        if (withBody)
            List = curl_slist_append(List, "Expect:");
    }
    // Whether a request with these headers may have its Host and Cookie lines written by us (HostLead).
    static bool TakesLeadOf(const HeaderList& headers) {
        bool accept = false;
        for (const auto& [name, value] : headers) {
            if (IsHeaderName(name, "host") || IsHeaderName(name, "cookie"))
                return false;
            accept = accept || (IsHeaderName(name, "accept") && !value.trimmed().isEmpty());
        }
        return accept;
    }
    ~CurlHeaders() { curl_slist_free_all(List); }
    CurlHeaders(const CurlHeaders&) = delete;
    CurlHeaders& operator=(const CurlHeaders&) = delete;
};

// An address as libcurl parses it, and the request target libcurl writes for it: its path (encoded as libcurl
// encodes it), then "?" and its query when it has one. Handed written out, the target is copied into the request
// whole rather than formatted a byte at a time.
struct ParsedAddress {
    std::shared_ptr<CURLU> Url;
    QByteArray Target;      // empty: libcurl makes it itself
    QByteArray HostLine;    // "Host: " and the host as libcurl writes it for this address; empty: left to libcurl
};

// The Host line libcurl writes for an address: its host as libcurl reads it (an IPv6 address in brackets), and the
// port unless it is the scheme's own. Empty where libcurl would do more (another scheme, a host not in ASCII).
QByteArray HostLineOf(CURLU* url) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    char* zone = nullptr;
    QByteArray line;
    // libcurl leaves an IPv6 address's zone out of its Host line: such an address is left to it.
    const bool zoned = curl_url_get(url, CURLUPART_ZONEID, &zone, 0) == CURLUE_OK;
    if (!zoned && curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && scheme && host && *host) {
        const QByteArrayView s(scheme);
        const QByteArray name(host);
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7f; });
        const int defaultPort = s.compare("https", Qt::CaseInsensitive) == 0 ? 443 : s.compare("http", Qt::CaseInsensitive) == 0 ? 80 : 0;
        if (ascii && defaultPort) {
            line = "Host: " + name;
            if (curl_url_get(url, CURLUPART_PORT, &port, 0) == CURLUE_OK && port && QByteArray(port).toInt() != defaultPort)
                line.append(':').append(port);
        }
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_free(zone);
    return line;
}

curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    const curl_socket_t s = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (s != CURL_SOCKET_BAD && user)
        ++static_cast<HostEntry*>(user)->LiveSockets;
    return s;
}

int CloseSocket(void* user, curl_socket_t s) {
    if (auto* entry = static_cast<HostEntry*>(user)) {
        --entry->LiveSockets;
        entry->Closed(s);    // closing ends the registration; the number may come back for another socket
    }
    return ::close(s);
}

}  // namespace

// What an easy handle's callbacks and its error text reach, made with the handle and kept with it: a handle that
// keeps its options from one request to the next keeps pointing at it, and only the transfer it runs changes.
struct HandleSlot {
    Transfer* Current = nullptr;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
};

struct Transfer {
    enum class Stage { Queued, Waiting, Active };
    HttpTransport::Impl* Owner = nullptr;
    HttpRequest Request;
    HttpTransport::Completion OnDone;
    std::atomic<bool> CancelRequested{false};
    std::optional<std::stop_callback<std::function<void()>>> OnCancel;
    Clock::time_point Deadline;
    long TimeoutMs = 0;             // what was left of the limit when the transfer was started
    Stage At = Stage::Queued;
    CURL* Easy = nullptr;
    std::unique_ptr<HandleSlot> Slot;   // the handle's, while the transfer holds it
    std::shared_ptr<const ParsedAddress> ParsedUrl;    // the address as libcurl parsed it, handed with CURLOPT_CURLU
    std::shared_ptr<CurlHeaders> HeaderLines;
    curl_slist* ResolveList = nullptr;
    std::optional<QList<QByteArray>> Resolving;    // the addresses of the CURLOPT_RESOLVE line handed with it
    quint64 ResolvingLine = 0;                      // and which of the host's lines it was
    curl_mime* Mime = nullptr;
    HttpResponse Response;
    std::optional<Resolved> Addresses;
    HostEntry* Host = nullptr;
    QByteArray UrlText;
    QString HostName;               // the address's host and "host:port", read once
    QString HostKey;
    QByteArray CookieHeader;
    QByteArray CookieOption;        // what the handle's CURLOPT_COOKIE was set to (empty when the lead carries it)
    long EyeballsMs = CURL_HET_DEFAULT;     // as set on its handle
    QByteArray Proxy;
    bool Finished = false;
    int Sends = 0;                  // how often libcurl was about to write the request
    bool CallerReads = false;       // the main thread's event loop reads the answer (Reading::CallersLoop)
    curl_socket_t ReadOn = CURL_SOCKET_BAD;     // the socket it reads it on
};

namespace {

// The application's main thread, the only one whose event loop reads answers itself: it outlives the
// connections it watches.
bool OnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Above this, an answer read by the main thread is handed to the I/O thread: reading and parsing it would
// hold up the user interface.
constexpr qsizetype CallerReadLimit = 64 * 1024;

// What a transfer reads off its address: the encoded form, the host and "host:port".
struct AddressParts {
    QByteArray Encoded;
    QString Host;
    QString HostKey;
};

// Those of the last addresses sent from this thread: the same few (the polls) come again and again.
AddressParts PartsOf(const QUrl& url) {
    thread_local Recent<QUrl, AddressParts> read;
    return read.Get(url, [](const QUrl& u) {
        const QString host = u.host();
        return AddressParts{u.toEncoded(), host, host + u':' + QString::number(u.port(443))};
    });
}

// The names every answer carries, in the order of SharedHeaderName's list.
enum class CommonHeader { ContentType, ContentLength, Date, ServerTiming, Connection, SetCookie, None };

// A header name as sent, and which of the common names it is: one of them spelt as usual is shared rather than
// copied (None: another name, or a common one spelt otherwise).
std::pair<QByteArray, CommonHeader> SharedHeaderName(QByteArrayView name) {
    static const std::array<QByteArray, 6> common = {
        QByteArrayLiteral("Content-Type"), QByteArrayLiteral("Content-Length"), QByteArrayLiteral("Date"),
        QByteArrayLiteral("Server-Timing"), QByteArrayLiteral("Connection"), QByteArrayLiteral("Set-Cookie")};
    for (std::size_t i = 0; i < common.size(); ++i)
        if (name.size() == common[i].size() && std::memcmp(name.data(), common[i].constData(), size_t(name.size())) == 0)
            return {common[i], CommonHeader(i)};
    return {name.toByteArray(), CommonHeader::None};
}

// The text between begin and end without the blanks and line ends around it (as QByteArrayView::trimmed), read
// in place: a header line has few of them.
QByteArrayView Unpadded(const char* begin, const char* end) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (begin < end && blank(*begin))
        ++begin;
    while (end > begin && blank(end[-1]))
        --end;
    return QByteArrayView(begin, end - begin);
}

// A header value: the one the server's JSON answers all carry is shared rather than copied.
QByteArray SharedHeaderValue(QByteArrayView value) {
    static const QByteArray json = QByteArrayLiteral("application/json");
    if (value.size() == json.size() && value == QByteArrayView(json))
        return json;
    return value.toByteArray();
}

// A Content-Length value as QByteArray::toLongLong reads it (surrounding blanks allowed, decimal digits, an optional
// sign); 0 when it is not a number.
qsizetype AnnouncedLength(QByteArrayView text) {
    text = text.trimmed();
    if (text.startsWith('+'))
        text = text.sliced(1);
    qint64 size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    return error == std::errc() && end == text.data() + text.size() ? qsizetype(size) : 0;
}

// Set while the main thread's event loop delivers an answer it read, until the completion takes it.
thread_local bool loopDelivery = false;

}  // namespace

bool TakeLoopDelivery() { return std::exchange(loopDelivery, false); }

struct HttpTransport::Impl : std::enable_shared_from_this<HttpTransport::Impl> {
    Options options;
    QByteArray caFile;
    CURLM* multi = nullptr;
    std::thread io;
    int poller = -1;                // epoll: libcurl's sockets and the wake-up
    int wakeFd = -1;

    // Shared with callers, helper threads and cancel callbacks.
    std::mutex gate;
    std::deque<std::shared_ptr<Transfer>> incoming;
    std::deque<std::pair<std::shared_ptr<Transfer>, QByteArray>> proxied;
    std::deque<std::pair<QString, std::variant<Resolved, QString>>> looked;
    std::atomic<bool> stopping{false};
    bool dropAnswers = false;       // the process is ending: what is still open ends without its callbacks
    bool closed = false;            // the wake-up is gone: helpers drop their answers
    int proxyHelpers = 0;
    std::condition_variable proxyHelpersDone;

    // Everything below is used under curlGate: by the I/O thread, and by a caller that sends its own request
    // when the gate is free (the request then leaves at once, without waking the I/O thread).
    std::mutex curlGate;
    std::vector<std::shared_ptr<Transfer>> waiting;     // for the proxy decision or a name look-up
    std::vector<std::shared_ptr<Transfer>> active;
    std::vector<std::shared_ptr<Transfer>> ended;       // completed, their callbacks not yet run
    std::vector<std::pair<CURL*, CURLcode>> doneByCaller;
    std::vector<std::pair<CURL*, CURLcode>> finishedNow;  // TakeFinished's, kept for its capacity
    std::unordered_map<QString, std::unique_ptr<HostEntry>> hosts;
    std::shared_ptr<CurlHeaders> lastHeaders;           // the header lines of the last request set up
    // Finished handles kept for the next requests. A handle whose last request was a plain GET that went out once
    // and was answered keeps its options: the next plain GET sets only what differs from one request to the next.
    // Any other handle is reset before it is used again.
    struct SpareHandle {
        CURL* Easy = nullptr;
        std::unique_ptr<HandleSlot> Slot;
        bool SetForGet = false;
        QByteArray Proxy;       // the proxy it was set up with, when it keeps its options
        // And the address and host it was last set up for: a GET of the same address sets neither again. The
        // handle holds on to the parsed address it points at.
        std::shared_ptr<const ParsedAddress> Url;
        HostEntry* Host = nullptr;
        long EyeballsMs = CURL_HET_DEFAULT;     // and its other options a request may change, as last set
        QByteArray Cookie;
        long TimeoutMs = -1;
        curl_slist* Headers = nullptr;
    };
    std::vector<SpareHandle> spare;
    // Addresses as libcurl parses them, by their encoded text: handed to a transfer already parsed, libcurl neither
    // parses the text again nor writes it anew for every request.
    Recent<QByteArray, std::shared_ptr<const ParsedAddress>> parsedUrls;
    std::optional<Clock::time_point> curlTimer;
    Clock::time_point ioWakesAt;
    std::thread::id ioThread;
    bool callerSending = false;
    std::unordered_map<curl_socket_t, uint32_t> watched;       // what libcurl wants of each socket
    std::unordered_map<curl_socket_t, uint32_t> registered;    // what epoll has of each socket
    // Sockets the main thread's event loop watches, through a duplicate of the socket so that libcurl may close
    // its own at any time on any thread. The notifier is kept across requests on a pooled connection; it lives
    // on the main thread and is only ever deleted later.
    // Watches a duplicate of a socket (and closes it when deleted). It takes the dispatcher's readiness event
    // itself rather than through a signal: the answer is read at once, without a connection's look-up and call.
    class CallerNotifier : public QSocketNotifier {
    public:
        CallerNotifier(int copy, curl_socket_t socket, std::weak_ptr<Impl> owner)
            : QSocketNotifier(qintptr(copy), QSocketNotifier::Read), _copy(copy), _socket(socket), _owner(std::move(owner)) {}
        ~CallerNotifier() override {
            setEnabled(false);      // out of the dispatcher before its number is given back
            ::close(_copy);
        }

    protected:
        bool event(QEvent* e) override {
            if (e->type() != QEvent::SockAct && e->type() != QEvent::SockClose)
                return QSocketNotifier::event(e);
            if (auto impl = _owner.lock()) {
                impl->CallerReadable(_socket, this);
            } else {
                setEnabled(false);
                deleteLater();
            }
            return true;
        }

    private:
        int _copy;
        curl_socket_t _socket;
        std::weak_ptr<Impl> _owner;
    };
    struct CallerSocket {
        QSocketNotifier* Notifier = nullptr;
        Transfer* Reader = nullptr;     // the transfer whose answer the main thread reads now
    };
    std::unordered_map<curl_socket_t, CallerSocket> callerSockets;

    void WakeLocked() {
        if (!closed) {
            const quint64 one = 1;
            [[maybe_unused]] const auto n = ::write(wakeFd, &one, sizeof one);
        }
    }
    void Wake() {
        std::lock_guard lock(gate);
        WakeLocked();
    }

    // Marks the transfer ended; its callback runs once curlGate is left (Deliver).
    void Complete(const std::shared_ptr<Transfer>& t, HttpResponse::Outcome outcome, const QString& error = {}) {
        if (Finish(*t, outcome, error))
            ended.push_back(t);
    }

    static bool Finish(Transfer& t, HttpResponse::Outcome outcome, const QString& error) {
        if (t.Finished)
            return false;
        t.Finished = true;
        t.Response.Result = outcome;
        if (outcome != HttpResponse::Outcome::Answered) {
            t.Response.Status = 0;
            t.Response.Body.clear();
            t.Response.Error = error;
        }
        return true;
    }

    static void Run(Transfer& t) {
        HttpTransport::Completion done = std::move(t.OnDone);
        t.OnDone = nullptr;
        if (done) {
            try {
                done(std::move(t.Response));
            } catch (...) {
            }
        }
        t.OnCancel.reset();
    }

    // Outside curlGate: the callbacks of what ended.
    static void Deliver(std::vector<std::shared_ptr<Transfer>>& list) {
        for (auto& t : list)
            Run(*t);
        list.clear();
    }

    // The same, called by the main thread's event loop: each callback may take that (TakeLoopDelivery).
    static void DeliverFromLoop(Transfer& t) {
        loopDelivery = true;
        Run(t);
        loopDelivery = false;
    }
    static void DeliverFromLoop(std::vector<std::shared_ptr<Transfer>>& list) {
        for (auto& t : list)
            DeliverFromLoop(*t);
        list.clear();
    }

    // Ends a transfer that never reached the I/O thread.
    static void CompleteNow(Transfer& t, HttpResponse::Outcome outcome, const QString& error) {
        if (Finish(t, outcome, error))
            Run(t);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        Transfer* t = static_cast<HandleSlot*>(user)->Current;
        const qsizetype limit = t->Request.MaxBodyBytes;
        if (limit > 0 && t->Response.Body.size() + qsizetype(size * count) > limit) {
            t->Response.TooLarge = true;
            t->Response.Body = QByteArray();    // what was read is never used: give it back now
            return 0;   // libcurl stops the transfer with a write error
        }
        t->Response.Body.append(data, qsizetype(size * count));
        if (t->CallerReads && t->Response.Body.size() > CallerReadLimit)
            t->CallerReads = false;     // the rest is the I/O thread's (CallerReadable hands the socket over)
        return size * count;
    }

    size_t OnHeader(Transfer& t, const char* data, size_t length) {
        // Read in place: only the value is copied (and a name that is not one of the usual ones).
        const char* end = data + length;
        const char* colon = static_cast<const char*>(std::memchr(data, ':', length));
        if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
            t.Response.Headers.clear();    // a new block: an interim answer came first
            return length;
        }
        if (!colon)
            return length;
        const QByteArrayView nameText = Unpadded(data, colon);
        if (nameText.isEmpty())
            return length;
        const auto [name, common] = SharedHeaderName(nameText);
        const QByteArrayView valueText = Unpadded(colon + 1, end);
        const QByteArray value = SharedHeaderValue(valueText);
        if (t.Request.Timing)
            t.Request.Timing->MarkHeaders();
        if (t.Response.Headers.isEmpty())
            t.Response.Headers.reserve(8);
        t.Response.Headers.append({name, value});
        const auto is = [&, common = common](CommonHeader which, QByteArrayView lowerCase) {
            return common == which || (common == CommonHeader::None && IsHeaderName(nameText, lowerCase));
        };
        if (is(CommonHeader::ContentLength, "content-length")) {
            const qsizetype size = AnnouncedLength(valueText);
            // An answer announced beyond the limit ends here, before its body is waited for or read.
            if (t.Request.MaxBodyBytes > 0 && size > t.Request.MaxBodyBytes && t.Request.Method() != "HEAD") {
                t.Response.TooLarge = true;
                return 0;   // libcurl stops the transfer with a write error
            }
            if (size > 0 && size <= 64 * 1024 * 1024)
                t.Response.Body.reserve(size);
        }
        if (options.Cookies && is(CommonHeader::SetCookie, "set-cookie"))
            options.Cookies->SetFromHeader(t.Request.Url, value, QDateTime::currentDateTimeUtc());
        return length;
    }

    // libcurl sends a request again on a fresh connection when a reused one closes without an answer. A
    // read may go again; a change may already have been carried out, so it goes once and a lost answer
    // stays lost (the caller looks it up).
    static int BeforeSend(void* user, char*, char*, int, int) {
        Transfer* t = static_cast<HandleSlot*>(user)->Current;
        // libcurl has taken the transfer's resolve line into its cache by now; it is what the cache holds unless
        // another line was handed since.
        if (t->Resolving && t->Host && t->ResolvingLine == t->Host->LinesHanded)
            t->Host->Loaded = std::move(t->Resolving);
        t->Resolving.reset();
        const bool read = t->Request.Method() == "GET" || t->Request.Method() == "HEAD";
        return ++t->Sends > 1 && !read ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
    }

    static size_t HeaderThunk(char* data, size_t size, size_t count, void* user) {
        Transfer* t = static_cast<HandleSlot*>(user)->Current;
        return t->Owner->OnHeader(*t, data, size * count);
    }

    // A GET with nothing to send but its head.
    static bool PlainGet(const HttpRequest& r) { return r.Method() == "GET" && !r.Body() && r.Multipart().isEmpty(); }

    // The address parsed as libcurl parses the text of CURLOPT_URL; none when libcurl refuses it (it then reads
    // the text itself and says why).
    std::shared_ptr<const ParsedAddress> ParsedUrl(const QByteArray& text) {
        return parsedUrls.Get(text, [](const QByteArray& url) {
            std::shared_ptr<CURLU> parsed(curl_url(), [](CURLU* u) { curl_url_cleanup(u); });
            if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.constData(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
                return std::shared_ptr<const ParsedAddress>();
            auto address = std::make_shared<ParsedAddress>();
            address->Url = std::move(parsed);
            // As libcurl reads the parts of its copy of the address for the request line.
            char* path = nullptr;
            if (curl_url_get(address->Url.get(), CURLUPART_PATH, &path, CURLU_URLENCODE) == CURLUE_OK && path && *path) {
                address->Target = path;
                char* query = nullptr;
                if (curl_url_get(address->Url.get(), CURLUPART_QUERY, &query, 0) == CURLUE_OK && query)
                    address->Target.append('?').append(query);
                curl_free(query);
            }
            curl_free(path);
            address->HostLine = HostLineOf(address->Url.get());
            return std::shared_ptr<const ParsedAddress>(std::move(address));
        });
    }

    bool Setup(Transfer& t) {
        const bool plainGet = PlainGet(t.Request);
        CURL* e = nullptr;
        bool keepsOptions = false;
        bool sameProxy = false;
        std::shared_ptr<const ParsedAddress> lastUrl;
        HostEntry* lastHost = nullptr;
        long lastEyeballs = CURL_HET_DEFAULT;   // libcurl's own default on a new or reset handle
        QByteArray lastCookie;
        long lastTimeout = -1;
        curl_slist* lastList = nullptr;
        std::unique_ptr<HandleSlot> slot;
        if (!spare.empty()) {
            SpareHandle& kept = spare.back();
            e = kept.Easy;
            slot = std::move(kept.Slot);
            keepsOptions = kept.SetForGet;
            sameProxy = keepsOptions && kept.Proxy == t.Proxy;
            if (keepsOptions) {
                lastUrl = std::move(kept.Url);
                lastHost = kept.Host;
                lastEyeballs = kept.EyeballsMs;
                lastCookie = std::move(kept.Cookie);
                lastTimeout = kept.TimeoutMs;
                lastList = kept.Headers;
            }
            spare.pop_back();
            if (keepsOptions && !plainGet) {
                curl_easy_reset(e);
                keepsOptions = false;
                sameProxy = false;
                lastUrl.reset();
                lastHost = nullptr;
                lastEyeballs = CURL_HET_DEFAULT;
                lastCookie.clear();
                lastTimeout = -1;
                lastList = nullptr;
            }
        } else {
            e = curl_easy_init();
        }
        if (!e)
            return false;
        if (!slot)
            slot = std::make_unique<HandleSlot>();
        slot->Current = &t;
        slot->ErrorBuffer[0] = 0;
        t.Easy = e;
        t.Slot = std::move(slot);
        t.Owner = this;
        ReadAddress(t);
        t.ParsedUrl = ParsedUrl(t.UrlText);
        // A kept handle last set up for this parsed address, through the same proxy, has it set already.
        if (!(sameProxy && t.ParsedUrl && t.ParsedUrl == lastUrl)) {
            curl_easy_setopt(e, CURLOPT_URL, t.UrlText.constData());
            curl_easy_setopt(e, CURLOPT_CURLU, t.ParsedUrl ? t.ParsedUrl->Url.get() : nullptr);
            // Through a proxy that is not tunnelled to, libcurl writes the whole address instead: it makes the target then.
            const bool ownTarget = t.ParsedUrl && !t.ParsedUrl->Target.isEmpty() && t.Proxy.isEmpty();
            curl_easy_setopt(e, CURLOPT_REQUEST_TARGET, ownTarget ? t.ParsedUrl->Target.constData() : nullptr);
        }
        // A handle that keeps its options points its callbacks at its slot already.
        if (!keepsOptions) {
            HandleSlot* const own = t.Slot.get();
            curl_easy_setopt(e, CURLOPT_PRIVATE, own);
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, own->ErrorBuffer);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, own);
            curl_easy_setopt(e, CURLOPT_HEADERDATA, own);
            curl_easy_setopt(e, CURLOPT_PREREQDATA, own);
        }
        if (t.TimeoutMs != lastTimeout)
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.TimeoutMs);
        if (!keepsOptions || t.Host != lastHost) {
            curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, t.Host);
            curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, t.Host);
        }
        if (!keepsOptions) {
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(options.ConnectTimeoutMs));
            curl_easy_setopt(e, CURLOPT_MAXLIFETIME_CONN, options.PooledLifetimeS);
            curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, options.PooledIdleS);
            curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!caFile.isEmpty())
                curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
            curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::HeaderThunk);
            curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Impl::BeforeSend);
            // Sockets are counted per host so that its addresses are kept while a connection lives.
            curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
            curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
        }
        // Our proxy decision replaces libcurl's own reading of the environment. Without a proxy, libcurl is also told
        // that no host goes past one, so that it does not read no_proxy from the environment for every request.
        if (!sameProxy) {
            curl_easy_setopt(e, CURLOPT_PROXY, t.Proxy.constData());
            curl_easy_setopt(e, CURLOPT_NOPROXY, t.Proxy.isEmpty() ? "*" : nullptr);
        }
        // A handle that keeps its options has no addresses from its last request (KeepsOptions).
        const bool bothFamilies = t.Addresses && !t.Addresses->Addresses.isEmpty() && t.Addresses->BothFamilies;
        if (t.Addresses && !t.Addresses->Addresses.isEmpty()) {
            const QList<QByteArray>& addresses = t.Addresses->Addresses;
            if (!t.Host || t.Host->Loaded != addresses) {
                const QByteArray entry = HostKeyOf(t).toUtf8() + ':' + addresses.join(',');
                t.ResolveList = curl_slist_append(nullptr, entry.constData());
                curl_easy_setopt(e, CURLOPT_RESOLVE, t.ResolveList);
                t.Resolving = addresses;
                if (t.Host) {
                    t.Host->Loaded.reset();
                    t.ResolvingLine = ++t.Host->LinesHanded;
                }
            }
        }
        // The other family gets its turn only when the first address had its own time.
        t.EyeballsMs = bothFamilies ? long(options.ConnectTimeoutMs / 2) : CURL_HET_DEFAULT;
        if (t.EyeballsMs != lastEyeballs)
            curl_easy_setopt(e, CURLOPT_HAPPY_EYEBALLS_TIMEOUT_MS, t.EyeballsMs);
        if (options.Cookies)
            t.CookieHeader = options.Cookies->HeaderFor(t.Request.Url, QDateTime::currentDateTimeUtc());
        const bool sameSource = lastHeaders && lastHeaders->Source == t.Request.Headers;
        const QByteArray lead = HostLead(t, sameSource ? lastHeaders->TakesLead : CurlHeaders::TakesLeadOf(t.Request.Headers));
        t.CookieOption = lead.isEmpty() ? t.CookieHeader : QByteArray();
        if (t.CookieOption != lastCookie)
            curl_easy_setopt(e, CURLOPT_COOKIE, t.CookieOption.isEmpty() ? nullptr : t.CookieOption.constData());
        const bool withBody = t.Request.Body() || !t.Request.Multipart().isEmpty();
        if (!sameSource || lastHeaders->WithBody != withBody || lastHeaders->Lead != lead)
            lastHeaders = std::make_shared<CurlHeaders>(t.Request.Headers, withBody, lead);
        t.HeaderLines = lastHeaders;
        // libcurl reads the list only while a transfer runs: a handle pointing at this very list is set already.
        if (t.HeaderLines->List != lastList)
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.HeaderLines->List);

        if (!t.Request.Multipart().isEmpty()) {
            t.Mime = curl_mime_init(e);
            for (const HttpRequest::Part& p : t.Request.Multipart()) {
                curl_mimepart* part = curl_mime_addpart(t.Mime);
                curl_mime_name(part, p.Name.constData());
                curl_mime_data(part, p.Data.constData(), size_t(p.Data.size()));
                if (!p.FileName.isEmpty())
                    curl_mime_filename(part, p.FileName.constData());
                if (!p.ContentType.isEmpty())
                    curl_mime_type(part, p.ContentType.constData());
            }
            curl_easy_setopt(e, CURLOPT_MIMEPOST, t.Mime);
        } else if (t.Request.Body()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.Request.Body()->size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.Request.Body()->constData());
        }
        if (t.Request.Method() == "GET") {
            if (!keepsOptions)
                curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (t.Request.Method() != "POST" || (!t.Request.Body() && t.Request.Multipart().isEmpty())) {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.Request.Method().constData());
            if (!t.Request.Body() && t.Request.Multipart().isEmpty() && t.Request.Method() != "HEAD")
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);
        }
        return true;
    }

    // The Host line and the cookie, for us to hand libcurl as one header entry where they come out as libcurl writes
    // them: right after the request line, the cookie next (libcurl writes nothing of its own between them and the
    // request's own lines once the request has its Accept). Not through a proxy, nor for an address whose Host line
    // libcurl makes in its own way. Empty: libcurl writes them.
    static QByteArray HostLead(const Transfer& t, bool takesLead) {
        if (!takesLead || !t.Proxy.isEmpty() || !t.ParsedUrl || t.ParsedUrl->HostLine.isEmpty())
            return {};
        return t.CookieHeader.isEmpty() ? t.ParsedUrl->HostLine : t.ParsedUrl->HostLine + "\r\nCookie: " + t.CookieHeader;
    }

    // Whether the handle of a transfer that ended may keep its options for the next plain GET: the transfer was one
    // itself, went out once and was answered, and handed no addresses (a new connection's) that the next request
    // would have to take back.
    static bool KeepsOptions(const Transfer& t, CURLcode code) {
        return code == CURLE_OK && t.Sends == 1 && PlainGet(t.Request) && !t.ResolveList;
    }

    void Release(Transfer& t, bool keepOptions = false) {
        if (t.ReadOn != CURL_SOCKET_BAD) {
            const auto caller = callerSockets.find(t.ReadOn);
            if (caller != callerSockets.end() && caller->second.Reader == &t)
                caller->second.Reader = nullptr;
            t.ReadOn = CURL_SOCKET_BAD;
        }
        t.CallerReads = false;
        if (t.Easy) {
            if (t.Host)
                --t.Host->Busy;
            curl_multi_remove_handle(multi, t.Easy);
            if (t.Slot)
                t.Slot->Current = nullptr;
            if (spare.size() < 8) {
                if (!keepOptions)
                    curl_easy_reset(t.Easy);
                SpareHandle& kept = spare.emplace_back();
                kept.Easy = t.Easy;
                kept.Slot = std::move(t.Slot);
                if (keepOptions) {
                    kept.SetForGet = true;
                    kept.Proxy = t.Proxy;
                    kept.Url = t.ParsedUrl;
                    kept.Host = t.Host;
                    kept.EyeballsMs = t.EyeballsMs;
                    kept.Cookie = t.CookieOption;
                    kept.TimeoutMs = t.TimeoutMs;
                    kept.Headers = t.HeaderLines ? t.HeaderLines->List : nullptr;
                }
            } else {
                curl_easy_cleanup(t.Easy);
            }
            t.Easy = nullptr;
            t.Slot.reset();
        }
        t.ParsedUrl.reset();
        if (t.Mime)
            curl_mime_free(t.Mime);
        t.Mime = nullptr;
        t.HeaderLines.reset();
        curl_slist_free_all(t.ResolveList);
        t.ResolveList = nullptr;
    }

    void Done(const std::shared_ptr<Transfer>& done, CURLcode code) {
        Transfer& t = *done;
        CURL* e = t.Easy;
        curl_off_t namelookup = 0, connect = 0, appconnect = 0, total = 0;
        long connects = 0, status = 0;
        curl_easy_getinfo(e, CURLINFO_NUM_CONNECTS, &connects);
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        // The phases' times are read only where they are used: a new connection's timing, and a failure's wording.
        if (code != CURLE_OK || (t.Request.Timing && connects > 0)) {
            curl_easy_getinfo(e, CURLINFO_NAMELOOKUP_TIME_T, &namelookup);
            curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connect);
            curl_easy_getinfo(e, CURLINFO_APPCONNECT_TIME_T, &appconnect);
            curl_easy_getinfo(e, CURLINFO_TOTAL_TIME_T, &total);
        }
        // Counts every request written for this transfer, a lost one on a reused connection too.
        t.Response.RequestSent = code == CURLE_OK;
        t.Response.SentCookies = t.CookieHeader;
        if (!t.Response.RequestSent) {
            long requestBytes = 0;
            curl_easy_getinfo(e, CURLINFO_REQUEST_SIZE, &requestBytes);
            t.Response.RequestSent = requestBytes > 0;
        }
        if (t.Request.Timing && connects > 0 && connect > 0) {
            const double lookupMs = (t.Addresses ? t.Addresses->LookupMs : 0) + double(namelookup) / 1000;
            t.Request.Timing->MarkPhases(lookupMs, double(connect - namelookup) / 1000,
                                         appconnect > 0 ? double(appconnect - connect) / 1000 : -1);
        }
        if (code == CURLE_OK) {
            Release(t, KeepsOptions(t, code));
            t.Response.Status = int(status);
            Complete(done, HttpResponse::Outcome::Answered);
            return;
        }
        const char* error = t.Slot ? t.Slot->ErrorBuffer : "";
        const QString message = error[0] ? QString::fromUtf8(error) : QString::fromUtf8(curl_easy_strerror(code));
        Release(t);
        if (code == CURLE_COULDNT_CONNECT || (code == CURLE_OPERATION_TIMEDOUT && connect == 0 && total < curl_off_t(t.TimeoutMs) * 1000 - 50000)) {
            Complete(done, HttpResponse::Outcome::Failed, QStringLiteral("could not connect to ") + t.Request.Url.host());
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            Complete(done, HttpResponse::Outcome::TimedOut, message);
        } else {
            Complete(done, HttpResponse::Outcome::Failed, message);
        }
    }

    static void ReadAddress(Transfer& t) {
        if (!t.HostName.isNull())
            return;
        AddressParts parts = PartsOf(t.Request.Url);
        t.UrlText = std::move(parts.Encoded);
        t.HostName = std::move(parts.Host);
        t.HostKey = std::move(parts.HostKey);
    }
    static const QString& HostNameOf(Transfer& t) {
        ReadAddress(t);
        return t.HostName;
    }
    static const QString& HostKeyOf(Transfer& t) {
        ReadAddress(t);
        return t.HostKey;
    }

    HostEntry& Host(const QString& key) {
        std::unique_ptr<HostEntry>& entry = hosts[key];
        if (!entry) {
            entry = std::make_unique<HostEntry>();
            entry->Closed = [this](curl_socket_t s) { SocketClosed(s); };
        }
        return *entry;
    }

    // Into the multi handle with what is left of the request's limit.
    void Start(const std::shared_ptr<Transfer>& t) {
        t->At = Transfer::Stage::Active;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t->Deadline - Clock::now()).count();
        if (left <= 0) {
            Complete(t, HttpResponse::Outcome::TimedOut, QStringLiteral("timed out before the request was sent"));
            return;
        }
        t->TimeoutMs = long(left);
        if (!Setup(*t)) {
            Release(*t);
            Complete(t, HttpResponse::Outcome::Failed, QStringLiteral("could not prepare the request"));
            return;
        }
        curl_multi_add_handle(multi, t->Easy);
        if (t->Host)
            ++t->Host->Busy;
        active.push_back(t);
    }

    void Wait(const std::shared_ptr<Transfer>& t) {
        if (t->At != Transfer::Stage::Waiting) {
            t->At = Transfer::Stage::Waiting;
            waiting.push_back(t);
        }
    }

    // A host's name is looked up only when libcurl has no live connection to it, i.e. when one is opened.
    // known: the host's entry when the caller has just looked it up.
    void Route(const std::shared_ptr<Transfer>& t, HostEntry* known = nullptr) {
        const QString host = HostNameOf(*t);
        if (!t->Proxy.isEmpty()) {
            t->Host = &Host(QStringLiteral("proxy ") + QString::fromUtf8(t->Proxy));
            Start(t);
            return;
        }
        const int port = t->Request.Url.port(443);
        const QString key = HostKeyOf(*t);
        HostEntry& entry = known ? *known : Host(key);
        t->Host = &entry;
        // A name is only ever looked up (and kept) for a host that is not an address itself.
        if (entry.Addresses && entry.LiveSockets > 0) {
            t->Addresses = entry.Addresses;
            t->Addresses->LookupMs = 0;
            Start(t);
            return;
        }
        if (!QHostAddress(host).isNull()) {
            Start(t);
            return;
        }
        Wait(t);
        entry.Waiting.push_back(t);
        if (entry.Resolving)
            return;
        entry.Resolving = true;
        std::weak_ptr<Impl> self = weak_from_this();
        auto lookup = options.Lookup;
        RunHelper("http-lookup", [self, key, host, port, lookup] {
            auto result = Resolve(host, port, lookup);
            if (auto impl = self.lock()) {
                std::lock_guard lock(impl->gate);
                if (impl->closed)
                    return;
                impl->looked.emplace_back(key, std::move(result));
                impl->WakeLocked();
            }
        });
    }

    void OnLookup(const QString& key, const std::variant<Resolved, QString>& result) {
        HostEntry& entry = Host(key);
        entry.Resolving = false;
        const auto waiters = std::move(entry.Waiting);
        entry.Waiting.clear();
        const auto* resolved = std::get_if<Resolved>(&result);
        if (resolved)
            entry.Addresses = *resolved;
        for (const auto& t : waiters) {
            if (t->Finished)
                continue;
            if (resolved) {
                t->Addresses = *resolved;
                Start(t);
            } else {
                Complete(t, HttpResponse::Outcome::Failed, std::get<QString>(result));
            }
        }
    }

    // The proxy decision may take a while; it is waited for on a helper thread.
    void Admit(const std::shared_ptr<Transfer>& t) {
        if (t->CancelRequested) {
            Complete(t, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
            return;
        }
        ProxyDecision* proxy = options.Proxy;
        if (proxy && !proxy->Decided()) {
            Wait(t);
            {
                std::lock_guard lock(gate);
                ++proxyHelpers;
            }
            std::shared_ptr<Impl> self = shared_from_this();
            RunHelper("http-proxy", [self, t, proxy] {
                const std::optional<QString> chosen = proxy->GetProxy(t->Request.Url.host());
                std::lock_guard lock(self->gate);
                if (!self->closed) {
                    self->proxied.emplace_back(t, chosen ? chosen->toUtf8() : QByteArray(""));
                    self->WakeLocked();
                }
                --self->proxyHelpers;
                self->proxyHelpersDone.notify_all();
            });
            return;
        }
        const std::optional<QString> chosen = proxy ? proxy->GetProxy(t->Request.Url.host()) : std::nullopt;
        t->Proxy = chosen ? chosen->toUtf8() : QByteArray("");
        Route(t);
    }

    static void RunHelper(const char* name, std::function<void()> work) {
        try {
            std::thread helper([name, work = std::move(work)] {
                pthread_setname_np(pthread_self(), name);
                work();
            });
            helper.detach();
        } catch (...) {
            work();     // no thread to be had: do it here rather than never
        }
    }

    void EndAll(std::deque<std::shared_ptr<Transfer>>& added) {
        for (auto& t : added)
            Complete(t, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
        for (auto& t : waiting)
            Complete(t, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
        for (auto& t : active) {
            Release(*t);
            Complete(t, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
        }
        waiting.clear();
        active.clear();
    }

    std::chrono::milliseconds Sweep() {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = now + std::chrono::milliseconds(1000);
        for (auto it = waiting.begin(); it != waiting.end();) {
            const std::shared_ptr<Transfer>& t = *it;
            if (!t->Finished && t->At == Transfer::Stage::Waiting) {
                if (t->CancelRequested)
                    Complete(t, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
                else if (t->Deadline <= now)
                    Complete(t, HttpResponse::Outcome::TimedOut, QStringLiteral("name look-up timed out"));
                else
                    next = std::min(next, t->Deadline);
            }
            if (t->Finished || t->At != Transfer::Stage::Waiting)
                it = waiting.erase(it);
            else
                ++it;
        }
        for (auto it = active.begin(); it != active.end();) {
            if ((*it)->CancelRequested) {
                Release(**it);
                Complete(*it, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
                it = active.erase(it);
            } else {
                ++it;
            }
        }
        if (curlTimer)
            next = std::min(next, *curlTimer);
        return std::chrono::duration_cast<std::chrono::milliseconds>(next - now) + std::chrono::milliseconds(1);
    }

    // ---- libcurl's socket and timer hooks ----
    // A socket libcurl stops watching stays registered until it next reports (then it is dropped) or libcurl
    // watches it again: a pooled connection is not unregistered and registered anew around every request.
    static int OnSocket(CURL* easy, curl_socket_t s, int what, void* user, void*) {
        HandleSlot* slot = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &slot);
        Transfer* t = slot ? slot->Current : nullptr;
        return static_cast<Impl*>(user)->SocketChanged(t, s, what);
    }

    int SocketChanged(Transfer* t, curl_socket_t s, int what) {
        const auto caller = callerSockets.find(s);
        if (what == CURL_POLL_REMOVE) {
            watched.erase(s);
            if (caller != callerSockets.end())
                caller->second.Reader = nullptr;    // its notifier stays for the connection's next request
            return 0;
        }
        const uint32_t events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
        if (t && t->CallerReads && events == EPOLLIN) {
            if (caller != callerSockets.end() && caller->second.Reader == t)
                return 0;
            if (OnMainThread() && ReadOnCaller(*t, s))
                return 0;
        }
        // The I/O thread's from now on, for the transfer and for whatever else uses the socket.
        if (t)
            t->CallerReads = false;
        if (caller != callerSockets.end() && caller->second.Reader) {
            caller->second.Reader->CallerReads = false;
            caller->second.Reader = nullptr;
        }
        watched[s] = events;
        Register(s, events);
        return 0;
    }

    void Register(curl_socket_t s, uint32_t events) {
        const auto registered = this->registered.find(s);
        if (registered != this->registered.end() && registered->second == events)
            return;
        epoll_event ev = {};
        ev.events = events;
        ev.data.fd = s;
        if (::epoll_ctl(poller, EPOLL_CTL_MOD, s, &ev) != 0)
            ::epoll_ctl(poller, EPOLL_CTL_ADD, s, &ev);
        this->registered[s] = events;
    }

    // On the main thread: its event loop watches the socket for the transfer's answer, and epoll no longer
    // does, so that the I/O thread is not woken for it.
    bool ReadOnCaller(Transfer& t, curl_socket_t s) {
        CallerSocket& caller = callerSockets[s];
        if (!caller.Notifier) {
            const int copy = ::fcntl(s, F_DUPFD_CLOEXEC, 0);
            if (copy < 0) {
                callerSockets.erase(s);
                return false;
            }
            caller.Notifier = new CallerNotifier(copy, s, weak_from_this());
        }
        watched.erase(s);
        if (registered.erase(s))
            ::epoll_ctl(poller, EPOLL_CTL_DEL, s, nullptr);
        if (t.ReadOn != CURL_SOCKET_BAD && t.ReadOn != s) {
            const auto before = callerSockets.find(t.ReadOn);
            if (before != callerSockets.end() && before->second.Reader == &t)
                before->second.Reader = nullptr;
        }
        caller.Reader = &t;
        t.ReadOn = s;
        if (!caller.Notifier->isEnabled())
            caller.Notifier->setEnabled(true);
        return true;
    }

    // Back to epoll with what libcurl last asked for (to read), when the main thread stops reading it.
    void GiveToIo(curl_socket_t s) {
        const auto caller = callerSockets.find(s);
        if (caller != callerSockets.end()) {
            caller->second.Reader = nullptr;
            if (caller->second.Notifier && OnMainThread())
                caller->second.Notifier->setEnabled(false);
        }
        watched[s] = EPOLLIN;
        Register(s, EPOLLIN);
    }

    void SocketClosed(curl_socket_t s) {
        registered.erase(s);
        const auto caller = callerSockets.find(s);
        if (caller == callerSockets.end())
            return;
        if (caller->second.Reader)
            caller->second.Reader->CallerReads = false;
        if (caller->second.Notifier)
            caller->second.Notifier->deleteLater();     // on its own thread; until then its duplicate keeps the number
        callerSockets.erase(caller);
    }

    // On a caller's thread, under curlGate: what libcurl finished. A transfer whose answer the main thread reads
    // ends here; the rest are the I/O thread's, which is then to be woken (true).
    bool CollectOnCaller() {
        bool wake = false;
        for (const auto& [easy, code] : TakeFinished()) {
            const auto it = ActiveOf(easy);
            if (it != active.end() && (*it)->CallerReads && OnMainThread()) {
                std::shared_ptr<Transfer> t = std::move(*it);
                active.erase(it);
                Done(t, code);
            } else {
                doneByCaller.emplace_back(easy, code);
                wake = true;
            }
        }
        return wake;
    }

    // What libcurl has finished since last asked; valid until the next call.
    const std::vector<std::pair<CURL*, CURLcode>>& TakeFinished() {
        finishedNow.clear();
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE)
                finishedNow.emplace_back(msg->easy_handle, msg->data.result);
        return finishedNow;
    }

    std::vector<std::shared_ptr<Transfer>>::iterator ActiveOf(CURL* easy) {
        HandleSlot* slot = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &slot);
        const Transfer* raw = slot ? slot->Current : nullptr;
        return std::find_if(active.begin(), active.end(), [&](const auto& p) { return p.get() == raw; });
    }

    // On the main thread, when a socket it watches can be read: libcurl reads it here, and a transfer it ends
    // whose answer the main thread reads is completed here.
    void CallerReadable(curl_socket_t s, QSocketNotifier* notifier) {
        std::vector<std::shared_ptr<Transfer>> toDeliver;
        std::shared_ptr<Transfer> alone;
        {
            std::lock_guard lock(curlGate);
            const auto caller = callerSockets.find(s);
            if (stopping || caller == callerSockets.end() || caller->second.Notifier != notifier || !caller->second.Reader) {
                notifier->setEnabled(false);    // nothing to read here now (e.g. a pooled connection's close)
                return;
            }
            callerSending = true;
            Act(s, CURL_CSELECT_IN);
            RunDueTimers();     // e.g. answer data the TLS layer has read ahead
            bool wake = CollectOnCaller();
            const auto still = callerSockets.find(s);
            if (still != callerSockets.end() && still->second.Reader && !still->second.Reader->CallerReads)
                GiveToIo(s);
            callerSending = false;
            if (wake || (curlTimer && *curlTimer < ioWakesAt))
                Wake();
            // A read mostly ends one transfer: taken out alone, it leaves the list its room for the next one.
            if (ended.size() == 1) {
                alone = std::move(ended.front());
                ended.clear();
            } else {
                toDeliver.swap(ended);
            }
        }
        if (alone)
            DeliverFromLoop(*alone);
        DeliverFromLoop(toDeliver);
    }

    // An event on a socket libcurl no longer watches: unregister it now.
    bool Watched(curl_socket_t s) {
        if (watched.count(s))
            return true;
        ::epoll_ctl(poller, EPOLL_CTL_DEL, s, nullptr);
        registered.erase(s);
        return false;
    }

    static int OnTimer(CURLM*, long timeoutMs, void* user) {
        auto* impl = static_cast<Impl*>(user);
        if (timeoutMs < 0) {
            impl->curlTimer.reset();
            return 0;
        }
        impl->curlTimer = Clock::now() + std::chrono::milliseconds(timeoutMs);
        // Outside the I/O thread, a timer sooner than the I/O thread's own wake-up needs it woken; SendNow
        // decides that once it has run libcurl, by when the last timer stands.
        if (!impl->callerSending && std::this_thread::get_id() != impl->ioThread && *impl->curlTimer < impl->ioWakesAt)
            impl->Wake();
        return 0;
    }

    void Act(curl_socket_t s, int flags) {
        int running = 0;
        curl_multi_socket_action(multi, s, flags, &running);
    }

    // A caller that drove libcurl runs what became due meanwhile itself (libcurl often asks to be run again at
    // once), rather than waking the I/O thread for it, which would then read the caller's answer. libcurl is
    // asked for its next time-out: its timer hook is not called again when the time-out it last gave has passed.
    void RunDueTimers() {
        for (int i = 0; i < 4; ++i) {
            long ms = -1;
            curl_multi_timeout(multi, &ms);
            if (ms < 0) {
                curlTimer.reset();
                return;
            }
            curlTimer = Clock::now() + std::chrono::milliseconds(ms);
            if (ms > 0)
                return;
            Act(CURL_SOCKET_TIMEOUT, 0);
        }
    }

    // Under curlGate, on the I/O thread: the transfers libcurl has finished.
    void Collect() {
        std::vector<std::pair<CURL*, CURLcode>> finished = std::move(doneByCaller);
        doneByCaller.clear();
        for (const auto& done : TakeFinished())
            finished.push_back(done);
        for (const auto& [easy, code] : finished) {
            const auto it = ActiveOf(easy);
            if (it == active.end())
                continue;
            std::shared_ptr<Transfer> t = std::move(*it);
            active.erase(it);
            Done(t, code);
        }
    }

    // Under curlGate, on a caller's thread: the request goes out now on an idle pooled connection; anything
    // more (a proxy, a look-up, a new connection and its TLS set-up) is the I/O thread's. False: not sent.
    bool SendNow(const std::shared_ptr<Transfer>& t, Reading reading) {
        ProxyDecision* proxy = options.Proxy;
        if (proxy && !proxy->Decided())
            return false;
        if (proxy && proxy->GetProxy(HostNameOf(*t)))
            return false;
        const auto known = hosts.find(HostKeyOf(*t));
        if (known == hosts.end() || known->second->LiveSockets <= known->second->Busy)
            return false;
        callerSending = true;
        t->CallerReads = reading == Reading::CallersLoop && OnMainThread();
        // Admit with the decision just made: no proxy for this host.
        if (t->CancelRequested) {
            Complete(t, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
        } else {
            t->Proxy = QByteArrayLiteral("");
            Route(t, known->second.get());
        }
        bool wake = t->At == Transfer::Stage::Waiting && t->Deadline < ioWakesAt;    // its limit is the I/O thread's
        if (t->At == Transfer::Stage::Active && !t->Finished) {
            Act(CURL_SOCKET_TIMEOUT, 0);
            RunDueTimers();
            wake = CollectOnCaller() || wake;
        }
        callerSending = false;
        if (wake || (curlTimer && *curlTimer < ioWakesAt))
            Wake();
        return true;
    }

    void Loop() {
        std::array<epoll_event, 32> events;
        std::chrono::milliseconds wait(0);
        for (;;) {
            const int n = ::epoll_wait(poller, events.data(), int(events.size()), int(std::clamp<qint64>(wait.count(), 0, 1000)));
            std::deque<std::shared_ptr<Transfer>> added;
            std::deque<std::pair<std::shared_ptr<Transfer>, QByteArray>> proxiedNow;
            std::deque<std::pair<QString, std::variant<Resolved, QString>>> lookedNow;
            {
                std::lock_guard lock(gate);
                added.swap(incoming);
                proxiedNow.swap(proxied);
                lookedNow.swap(looked);
            }
            std::vector<std::shared_ptr<Transfer>> toDeliver;
            bool stop = false;
            {
                std::lock_guard lock(curlGate);
                if (stopping) {
                    EndAll(added);
                    stop = true;
                } else {
                    for (int i = 0; i < n; ++i) {
                        if (events[size_t(i)].data.fd == wakeFd) {
                            quint64 count = 0;
                            [[maybe_unused]] const auto r = ::read(wakeFd, &count, sizeof count);
                            continue;
                        }
                        if (!Watched(events[size_t(i)].data.fd))
                            continue;
                        const uint32_t e = events[size_t(i)].events;
                        Act(events[size_t(i)].data.fd, (e & (EPOLLIN | EPOLLHUP | EPOLLERR) ? CURL_CSELECT_IN : 0) |
                                                           (e & EPOLLOUT ? CURL_CSELECT_OUT : 0) |
                                                           (e & EPOLLERR ? CURL_CSELECT_ERR : 0));
                    }
                    for (auto& t : added)
                        Admit(t);
                    for (auto& [t, proxy] : proxiedNow) {
                        if (t->Finished)
                            continue;
                        t->Proxy = proxy;
                        Route(t);
                    }
                    for (const auto& [key, result] : lookedNow)
                        OnLookup(key, result);
                    Sweep();
                    if (curlTimer && *curlTimer <= Clock::now())
                        Act(CURL_SOCKET_TIMEOUT, 0);
                    Collect();
                    wait = Sweep();
                    ioWakesAt = Clock::now() + wait;
                }
                toDeliver.swap(ended);
            }
            if (stop && dropAnswers) {
                for (auto& t : toDeliver) {
                    t->OnDone = nullptr;
                    t->OnCancel.reset();
                }
                toDeliver.clear();
            }
            Deliver(toDeliver);
            if (stop)
                return;
        }
    }

    // Ends the I/O thread once; dropAnswers: no callback runs any more (the process is ending).
    void StopThread(bool drop) {
        std::lock_guard once(joinGate);
        if (!io.joinable())
            return;
        {
            std::unique_lock lock(gate);
            stopping = true;
            dropAnswers = dropAnswers || drop;
            WakeLocked();
            // A proxy decision ends within its own bound; name look-ups are never waited for.
            proxyHelpersDone.wait(lock, [&] { return proxyHelpers == 0; });
        }
        io.join();
    }
    std::mutex joinGate;
};

namespace {

// Every transport of the process, so that the end of main can stop the I/O threads of those still alive (a
// coroutine that never resumed may hold one) before the libraries they use are torn down.
struct LiveTransports {
    std::mutex gate;
    std::vector<std::weak_ptr<HttpTransport::Impl>> list;
    bool ended = false;
};

LiveTransports& Live() {
    static auto* live = new LiveTransports;     // never destroyed: transports may end after static clean-up
    return *live;
}

}  // namespace

void HttpTransport::StopAll() {
    LiveTransports& live = Live();
    std::vector<std::weak_ptr<Impl>> list;
    {
        std::lock_guard lock(live.gate);
        live.ended = true;
        list = live.list;
    }
    // Outside the registry's lock: a callback still running may end a transport of its own.
    for (const auto& weak : list)
        if (const auto impl = weak.lock())
            impl->StopThread(true);
}

HttpTransport::HttpTransport(Options options) : _impl(std::make_shared<Impl>()) {
    GlobalInit();
    Impl& impl = *_impl;
    impl.options = std::move(options);
    impl.caFile = qgetenv("SSL_CERT_FILE");
    impl.multi = curl_multi_init();
    impl.poller = ::epoll_create1(EPOLL_CLOEXEC);
    impl.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev = {};
    ev.events = EPOLLIN;
    ev.data.fd = impl.wakeFd;
    ::epoll_ctl(impl.poller, EPOLL_CTL_ADD, impl.wakeFd, &ev);
    curl_multi_setopt(impl.multi, CURLMOPT_SOCKETFUNCTION, &Impl::OnSocket);
    curl_multi_setopt(impl.multi, CURLMOPT_SOCKETDATA, &impl);
    curl_multi_setopt(impl.multi, CURLMOPT_TIMERFUNCTION, &Impl::OnTimer);
    curl_multi_setopt(impl.multi, CURLMOPT_TIMERDATA, &impl);
    LiveTransports& live = Live();
    std::lock_guard registry(live.gate);
    live.list.push_back(_impl);
    if (live.ended) {
        // Made after the process began to end: it sends nothing.
        impl.stopping = true;
        return;
    }
    std::lock_guard lock(impl.curlGate);
    impl.io = std::thread([self = &impl] { self->Loop(); });
    impl.ioThread = impl.io.get_id();
    pthread_setname_np(impl.io.native_handle(), "http-io");
}

HttpTransport::~HttpTransport() {
    Impl& impl = *_impl;
    if (std::this_thread::get_id() == impl.ioThread) {
        // Ended by a callback on its own thread, which cannot join itself: the thread ends after the callback,
        // and what it uses is left to it for the rest of the process.
        {
            std::lock_guard lock(impl.gate);
            impl.stopping = true;
            impl.WakeLocked();
        }
        impl.io.detach();
        new std::shared_ptr<Impl>(_impl);
        return;
    }
    {
        LiveTransports& live = Live();
        std::lock_guard registry(live.gate);
        std::erase_if(live.list, [&](const std::weak_ptr<Impl>& w) { return w.expired() || w.lock().get() == &impl; });
    }
    impl.StopThread(false);
    std::deque<std::shared_ptr<Transfer>> late;
    {
        std::lock_guard lock(impl.gate);
        impl.closed = true;
        late.swap(impl.incoming);
        impl.proxied.clear();
        impl.looked.clear();
    }
    for (auto& t : late)
        Impl::CompleteNow(*t, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
    std::lock_guard lock(impl.curlGate);
    for (const auto& kept : impl.spare)
        curl_easy_cleanup(kept.Easy);
    impl.spare.clear();
    curl_multi_cleanup(impl.multi);
    impl.multi = nullptr;
    for (auto& [s, caller] : impl.callerSockets)
        if (caller.Notifier)
            caller.Notifier->deleteLater();
    impl.callerSockets.clear();
    impl.hosts.clear();
    ::close(impl.poller);
    ::close(impl.wakeFd);
}

void HttpTransport::Begin(HttpRequest request, std::stop_token cancel, Completion done, Reading reading) {
    auto t = std::make_shared<Transfer>();
    t->Request = std::move(request);
    t->OnDone = std::move(done);
    t->Deadline = Clock::now() + std::chrono::milliseconds(_impl->options.TimeoutMs);
    const QUrl& url = t->Request.Url;
    if (!url.isValid() || url.host().isEmpty() || url.scheme().isEmpty()) {
        Impl::CompleteNow(*t, HttpResponse::Outcome::Failed, QStringLiteral("invalid request address"));
        return;
    }
    if (cancel.stop_requested()) {
        Impl::CompleteNow(*t, HttpResponse::Outcome::Cancelled, QStringLiteral("cancelled"));
        return;
    }
    Impl& impl = *_impl;
    if (cancel.stop_possible()) {
        std::weak_ptr<Transfer> weak = t;
        std::weak_ptr<Impl> owner = _impl;
        t->OnCancel.emplace(cancel, std::function<void()>([weak, owner] {
            auto live = weak.lock();
            auto transport = owner.lock();
            if (live && transport) {
                live->CancelRequested = true;
                transport->Wake();
            }
        }));
    }
    // The caller sends its own request when the I/O thread is not busy; otherwise the I/O thread does.
    if (impl.curlGate.try_lock()) {
        std::vector<std::shared_ptr<Transfer>> toDeliver;
        const bool sent = !impl.stopping && impl.SendNow(t, reading);
        if (!impl.ended.empty())    // an empty list keeps its room
            toDeliver.swap(impl.ended);
        impl.curlGate.unlock();
        // An answer the main thread read while sending is delivered from its event loop, never inside the
        // caller's own call: code after the call may still be setting up for the answer. What was never sent
        // ends here; the list of the rest goes to the event loop as it is.
        if (std::any_of(toDeliver.begin(), toDeliver.end(), [](const auto& done) { return !done->Response.RequestSent; })) {
            std::vector<std::shared_ptr<Transfer>> unsent;
            std::erase_if(toDeliver, [&](const std::shared_ptr<Transfer>& done) {
                const bool out = !done->Response.RequestSent;
                if (out)
                    unsent.push_back(done);
                return out;
            });
            Impl::Deliver(unsent);
        }
        if (!toDeliver.empty())
            QMetaObject::invokeMethod(QCoreApplication::instance(),
                                      [answered = std::move(toDeliver)]() mutable { Impl::DeliverFromLoop(answered); },
                                      Qt::QueuedConnection);
        if (sent)
            return;
    }
    {
        std::lock_guard lock(impl.gate);
        if (!impl.stopping) {
            impl.incoming.push_back(t);
            impl.WakeLocked();
            return;
        }
    }
    Impl::CompleteNow(*t, HttpResponse::Outcome::Cancelled, QStringLiteral("the client was closed"));
}

QFuture<HttpResponse> HttpTransport::Send(HttpRequest request, std::stop_token cancel) {
    auto promise = std::make_shared<QPromise<HttpResponse>>();
    promise->start();
    QFuture<HttpResponse> future = promise->future();
    Begin(std::move(request), std::move(cancel), [promise](HttpResponse answer) {
        promise->addResult(std::move(answer));
        promise->finish();
    });
    return future;
}

}  // namespace ondel::api
