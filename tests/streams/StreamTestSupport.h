#pragma once

#include "shared/api/StreamSupport.h"
#include "support/DevServerProcess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>
#include <mutex>

namespace ondel::test {

struct HttpAnswer {
    long Status = 0;
    QByteArray Body;
};

// A signed-in trader of the dev server, by plain verified HTTPS with its own cookie jar.
class TraderSession : public api::StreamTicketSource {
public:
    TraderSession(QString baseUrl, QString account, QString password);
    ~TraderSession() override;

    bool SignIn();
    HttpAnswer Post(const QString& path, const QByteArray& body);
    HttpAnswer Get(const QString& path);
    HttpAnswer Send(const QString& method, const QString& path, const QByteArray& body);
    QCoro::Task<api::ApiResult<QString>> FetchWsTicketAsync(std::stop_token cancel) override;
    int TicketsAsked() const { return _ticketsAsked; }
    QString Cookie(const QString& name);

private:
    QString _baseUrl, _account, _password;
    void* _curl = nullptr;
    std::mutex _lock;
    std::atomic<int> _ticketsAsked{0};
};

// The dev server with two traders (the second with a second factor) and one staff user from a seed file;
// its markets never close, so the tests run on any day.
class BrokerFixture {
public:
    explicit BrokerFixture(QStringList extraArgs = {});
    ~BrokerFixture();
    BrokerFixture(const BrokerFixture&) = delete;
    BrokerFixture& operator=(const BrokerFixture&) = delete;
    bool Start(QString* error);
    QString Host() const;           // trade.ondel.localhost:port
    QString BaseUrl() const { return _server->BaseUrl(); }
    // A control call; the answer's status.
    long Control(const QString& path, const QByteArray& body);
    QString Log() const { return _server->Log(); }
    DevServerProcess& Server() { return *_server; }

    static constexpr const char* Trader = "5001";
    static constexpr const char* TraderPassword = "trader-pass-1";
    static constexpr const char* StaffEmail = "desk@ondel.localhost";
    static constexpr const char* StaffPassword = "staff-pass-1";

private:
    QTemporaryDir _dir;
    QStringList _extraArgs;
    std::unique_ptr<DevServerProcess> _server;
    // Control calls share one kept-alive connection: a fresh TLS set-up per call costs the soak's process
    // memory of its own and would hide what the client does.
    void* _control = nullptr;
    std::mutex _controlLock;
};

// A plain ws:// server on loopback that a test scripts message by message.
class ScriptedStreamServer {
public:
    ScriptedStreamServer();
    QUrl Url() const;
    QWebSocket* Last() const { return _sockets.isEmpty() ? nullptr : _sockets.last(); }
    int Connections() const { return _connections; }
    QStringList Received() const { return _received; }

private:
    QWebSocketServer _server;
    QList<QWebSocket*> _sockets;
    QStringList _received;
    int _connections = 0;
};

// Trusts the dev CA for every TLS connection of this process (the WebSocket clients included).
void TrustDevCa();
// The stream clients' clock with waits cut to a fraction and a fixed jitter draw.
api::StreamClock FastClock(double waitScale, double uniform = 0.5);

}  // namespace ondel::test
