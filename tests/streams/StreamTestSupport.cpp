/*
 * Runs the dev server for the stream tests, speaks HTTPS to it as a trader or as a control caller,
 * and hosts a WebSocket server inside the test process. BrokerFixture::Start must come first: it
 * writes the seed file and launches the process that supplies the port, base URL and log. Each
 * session and fixture keeps one libcurl handle for life, behind a mutex because a handle may serve
 * only one thread at a time. The libcurl handles load the dev CA themselves, while Qt's sockets
 * get it through TrustDevCa.
 */
#include "StreamTestSupport.h"

#include "shared/io/Json.h"

#include <QCoroFuture>
#include <QFile>
#include <QSslConfiguration>
#include <QtConcurrent/QtConcurrentRun>

#include <curl/curl.h>

namespace ondel::test {

namespace {

// libcurl may deliver one body in several calls, so this appends. Returning any other count than
// the one given would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
    return size * count;
}

// The caller holds the handle's lock and has set its write callback. Status stays 0 when the
// transfer fails. libcurl keeps only a pointer to the body, which must live until the perform call
// returns.
HttpAnswer PlainPost(void* handle, const QString& url, const QByteArray& body) {
    HttpAnswer a;
    CURL* curl = static_cast<CURL*>(handle);
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.Body);
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.Status);
    return a;
}

}  // namespace

// Options set here persist across requests; Send changes only those that vary.
TraderSession::TraderSession(QString baseUrl, QString account, QString password)
    : _baseUrl(std::move(baseUrl)), _account(std::move(account)), _password(std::move(password)) {
    _curl = curl_easy_init();
    CURL* curl = static_cast<CURL*>(_curl);
    static const QByteArray ca = DevCaFile().toUtf8();
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");   // an in-memory cookie jar
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
}

TraderSession::~TraderSession() { curl_easy_cleanup(static_cast<CURL*>(_curl)); }

// Any method but GET goes out as a POST with its verb replaced, so it can carry a body. Status 0
// means that no complete answer came.
HttpAnswer TraderSession::Send(const QString& method, const QString& path, const QByteArray& body) {
    std::lock_guard lock(_lock);
    CURL* curl = static_cast<CURL*>(_curl);
    HttpAnswer a;
    const QByteArray url = (_baseUrl + path).toUtf8(), m = method.toLatin1();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, m.constData());
    // CUSTOMREQUEST changes only the verb. Without HTTPGET, a GET after the login would stay in
    // POST mode and use a pointer to the earlier call's body.
    if (method == QLatin1String("GET")) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.Body);
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.Status);
    return a;
}

HttpAnswer TraderSession::Post(const QString& path, const QByteArray& body) { return Send("POST", path, body); }
HttpAnswer TraderSession::Get(const QString& path) { return Send("GET", path, {}); }

// Gives an empty string when no cookie matches, and the last match when several domains or paths
// share the name.
QString TraderSession::Cookie(const QString& name) {
    std::lock_guard lock(_lock);
    curl_slist* cookies = nullptr;
    curl_easy_getinfo(static_cast<CURL*>(_curl), CURLINFO_COOKIELIST, &cookies);
    QString value;
    for (curl_slist* c = cookies; c; c = c->next) {
        // Netscape format: domain, flag, path, secure, expiry, name, value.
        const QStringList fields = QString::fromUtf8(c->data).split(QLatin1Char('\t'));
        if (fields.size() >= 7 && fields[5] == name)
            value = fields[6];
    }
    curl_slist_free_all(cookies);
    return value;
}

// The login's cookies stay in the handle's jar, so later requests on this session send them.
bool TraderSession::SignIn() {
    const QByteArray body = QStringLiteral(R"({"accountNumber":"%1","password":"%2","remember":false})")
                                .arg(_account, _password)
                                .toUtf8();
    return Post("/api/trade/login", body).Status == 200;
}

// The blocking POST runs on a pool thread, leaving the caller's event loop free. The session must
// outlive the task, and the count includes requests that fail.
QCoro::Task<api::ApiResult<QString>> TraderSession::FetchWsTicketAsync(std::stop_token) {
    ++_ticketsAsked;
    const HttpAnswer a = co_await QtConcurrent::run([this] { return Post("/api/trade/ws-ticket", {}); });
    const auto root = io::ParseJson(a.Body);
    if (a.Status == 200)
        co_return api::ApiResult<QString>::Success(root["ticket"].String(), 200);
    const QString error = a.Status == 0 ? QStringLiteral("network error") : root["error"].String();
    co_return api::ApiResult<QString>::Fail(error, int(a.Status), QString::fromUtf8(a.Body));
}

BrokerFixture::BrokerFixture(QStringList extraArgs) : _extraArgs(std::move(extraArgs)) {
    _control = curl_easy_init();
    CURL* curl = static_cast<CURL*>(_control);
    static const QByteArray ca = DevCaFile().toUtf8();
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
}

BrokerFixture::~BrokerFixture() { curl_easy_cleanup(static_cast<CURL*>(_control)); }

bool BrokerFixture::Start(QString* error) {
    const QString seed = _dir.filePath("seed.json");
    QFile f(seed);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral(R"({"accounts":[{"accountNumber":"%1","password":"%2","balance":10000},
        {"accountNumber":"5002","password":"second-pass","accountMode":"LIVE","twoFactorCode":"246810"}],
        "staff":[{"email":"%3","password":"%4"}]})")
                .arg(Trader, TraderPassword, StaffEmail, StaffPassword)
                .toUtf8());
    // Closing flushes the seed to disk before the server process starts and reads it.
    f.close();
    _server = std::make_unique<DevServerProcess>(QStringList{"--seed", seed, "--always-open"} + _extraArgs);
    return _server->Start(error);
}

QString BrokerFixture::Host() const { return QStringLiteral("trade.ondel.localhost:%1").arg(_server->Port()); }

long BrokerFixture::Control(const QString& path, const QByteArray& body) {
    std::lock_guard lock(_controlLock);
    return PlainPost(_control, BaseUrl() + path, body).Status;
}

// Port 0 lets the system choose a free one, which Url reads back. Accepting needs a running event
// loop. The server object owns the sockets, and messages from all connections land in one list.
ScriptedStreamServer::ScriptedStreamServer()
    : _server(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode) {
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QWebSocketServer::newConnection, [this] {
        while (QWebSocket* ws = _server.nextPendingConnection()) {
            ++_connections;
            _sockets.append(ws);
            QObject::connect(ws, &QWebSocket::textMessageReceived, [this](const QString& t) { _received.append(t); });
        }
    });
}

QUrl ScriptedStreamServer::Url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/prices/stream").arg(_server.serverPort())); }

// Only sockets created afterwards take the new default, so call this before opening any.
void TrustDevCa() {
    auto config = QSslConfiguration::defaultConfiguration();
    auto cas = config.caCertificates();
    cas += QSslCertificate::fromPath(DevCaFile());
    config.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(config);
}

// Uniform returns the same number at every call, which makes the jitter repeatable.
api::StreamClock FastClock(double waitScale, double uniform) {
    auto clock = api::StreamClock::System();
    clock.WaitScale = waitScale;
    clock.Uniform = [uniform] { return uniform; };
    return clock;
}

}  // namespace ondel::test
