#pragma once

#include "shared/api/ApiResult.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <functional>
#include <stop_token>

namespace ondel::api {

// Where the stream clients get their one-time tickets; the REST client implements it.
class StreamTicketSource {
public:
    virtual ~StreamTicketSource() = default;
    virtual QCoro::Task<ApiResult<QString>> FetchWsTicketAsync(std::stop_token cancel) = 0;
};

// Time and chance as the stream clients see them, replaceable in tests. WaitScale shortens the
// reconnect waits and the connect time-out (never the reported delays).
struct StreamClock {
    std::function<qint64()> NowMs;          // Unix ms, UTC
    std::function<qint64()> MonotonicMs;
    std::function<double()> Uniform;        // [0, 1)
    double WaitScale = 1.0;

    static StreamClock System();
    int Scaled(qint64 ms) const;
};

// A name with a value, sent as a cookie with the connection request.
struct StreamCookie {
    QString Name;
    QString Value;
};

class StreamText {
public:
    // "wss://feed." + the host less its first label when it has three or more labels + path.
    static QString GatewayWsUrl(const QString& host, const QString& path);
    // The close status as its number, a blank and its name.
    static QString CloseCodeText(int code);
    static QString SocketStateName(QAbstractSocket::SocketState state);
    // backoff × (1 + (2u − 1) × 0.2), rounded half to even.
    static int Jittered(int backoffMs, double u);
};

// One WebSocket connection attempt on the stream's thread: connect time-out, protocol keep-alive,
// frames and messages, and one report of how it ended.
class StreamSocket : public QObject {
    Q_OBJECT
public:
    struct End {
        bool Opened = false;
        bool CloseFrame = false;      // the server closed with a close frame
        int CloseCode = 0;
        QString CloseReason;
        QString Error;                // a connect, send or receive failure; "" when none
        QString SocketState;
    };

    explicit StreamSocket(QObject* parent = nullptr);
    ~StreamSocket() override;

    void Open(const QUrl& url, const std::optional<StreamCookie>& cookie, int connectTimeoutMs, int keepAliveMs);
    bool SendText(const QString& text, QString& error);
    void Abort();
    bool IsOpen() const;

signals:
    void Opened();
    void FrameReceived();
    void MessageReceived(const QString& text);
    void Ended(const ondel::api::StreamSocket::End& end);

private:
    void Finish();

    QWebSocket _ws;
    QTimer _connectTimer;
    QTimer _keepAlive;
    bool _opened = false;
    bool _ended = false;
    bool _aborted = false;
    QString _error;
    QString _partial;
};

}  // namespace ondel::api
