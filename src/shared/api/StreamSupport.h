#pragma once

#include "shared/api/ApiResult.h"
#include "shared/api/StreamState.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
    // The stream address with the one-time ticket as its query.
    static QUrl TicketUrl(const QString& wsUrl, const QString& ticket);
    // The close status as its number, a blank and its name.
    static QString CloseCodeText(int code);
    static QString SocketStateName(QAbstractSocket::SocketState state);
    // backoff × (1 + (2u − 1) × 0.2), rounded half to even.
    static int Jittered(int backoffMs, double u);
    // A blank reason gets a stand-in; a connection that did not live long enough says how long it lived.
    static QString DropText(const QString& reason, bool opened, qint64 lifetimeMs, int healthyAfterMs);
};

// One WebSocket connection attempt on the stream's thread: connect time-out, protocol keep-alive,
// frames and messages, and one report of how it ended.
class StreamSocket : public QObject {
    Q_OBJECT
public:
    struct End {
        bool Opened = false;
        bool CloseFrame = false;      // the server closed with a close frame
        bool ClosedHere = false;      // this side closed, on data it could not take (CloseCode and CloseReason are ours)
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
    // A message sent as binary frames, whole and checked to be UTF-8.
    void BytesReceived(const QByteArray& utf8);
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
    QByteArray _partialBytes;
    bool _closedHere = false;
};

class StreamRun;

// A stream client's own thread and its current run. Start and stop happen on the caller's thread; the
// run lives on the stream thread, and a stopped run is taken down there.
class StreamRunner {
public:
    StreamRunner(const QString& threadName, const StreamClock& clock, std::function<void(StreamState)> stateChanged);
    ~StreamRunner();
    StreamRunner(const StreamRunner&) = delete;
    StreamRunner& operator=(const StreamRunner&) = delete;

    // Waits until the stopped run has been taken down and ends the thread; the client stops first.
    void Join();

    const StreamClock& Clock() const { return _clock; }
    QObject* Anchor() const { return _anchor; }
    StreamState State() const { return StreamState(_state.load()); }
    // False, and nothing announced, when the run was stopped or the state is unchanged.
    bool SetState(StreamState state, const std::stop_token& run);

    // Makes the run current under a fresh stop source with no attempts counted, then hands it to the stream thread.
    void Install(StreamRun* run, const QString& host);
    void Launch(StreamRun* run);
    // Stops the current run; std::nullopt when none was running, else whether a state is to be announced.
    std::optional<bool> Stop(const std::function<void()>& whileLocked = {});
    QCoro::Task<> StopAsync(std::function<void()> stop);

    bool IsRunning() const;
    bool IsRunningFor(const QString& host) const;
    QString RunningHost() const;
    StreamRun* Current() const;

    std::atomic<qint64> ConnectedAtMs{0};
    std::atomic<int> ReconnectAttempt{0};

private:
    const StreamClock& _clock;
    std::function<void(StreamState)> _stateChanged;
    QThread _thread;                       // started by the first launch
    std::once_flag _started;
    QObject* _anchor;                      // lives on the stream thread for the client's whole life
    bool _joined = false;
    mutable std::mutex _runLock;           // _stop, _run, _host, _finished and the raw state change
    std::optional<std::stop_source> _stop;
    StreamRun* _run = nullptr;
    QString _host;
    QFuture<void> _finished;
    std::atomic<int> _state{int(StreamState::Stopped)};
};

struct StreamRunHandle;

// One start's run on the stream thread: attempts, the ticket, the socket, ping and watchdog timers and the
// retry timer. The clients' runs add what their streams do differently.
class StreamRun : public QObject {
public:
    StreamRun(StreamRunner& runner, int backoffInitialMs);
    ~StreamRun() override;

    QFuture<void> Finished() { return _finished.future(); }
    bool Cancelled() const { return _stop.stop_requested(); }
    void Begin();
    void Shutdown();

protected:
    virtual void Attempt() = 0;
    virtual void OnTicket(const ApiResult<QString>& ticket);
    virtual void OnOpened() = 0;
    virtual void OnFrame() {}
    virtual void OnMessage(const QString& text) = 0;
    // A binary message; read as text unless a run reads the bytes itself.
    virtual void OnBytes(const QByteArray& utf8) { OnMessage(QString::fromUtf8(utf8)); }
    virtual void OnEnded(const StreamSocket::End& end) = 0;
    virtual void SendPing() {}
    virtual void WatchdogLook() {}

    const StreamClock& Clock() const { return _runner.Clock(); }
    bool SetState(StreamState state) { return _runner.SetState(state, _stop); }
    // Connecting on the first attempt, Reconnecting after; false when the run was stopped.
    bool BeginAttempt();
    void FetchTicket(StreamTicketSource* api);
    void OpenSocket(const QUrl& url, const std::optional<StreamCookie>& cookie, int keepAliveMs);
    void ReleaseSocket();
    // Sends a ping stamped now; a failed send drops the connection.
    bool SendPingAt(qint64 now);
    // The first reason of an attempt is the one reported.
    void RecordDrop(const QString& reason);
    void Drop(const QString& reason);
    void Guarded(const std::function<void()>& handle);
    QString EndReason(const StreamSocket::End& end, const QString& closedText, const QString& socketText) const;
    void BeginReconnect();
    // The connection's lifetime; a healthy one resets the back-off and the attempt count.
    qint64 SettleLifetime(int healthyAfterMs);
    int NextJitteredDelay(int backoffMaxMs);
    void Retry(int delayMs);

    StreamRunner& _runner;
    std::stop_token _stop;
    StreamSocket* _socket = nullptr;
    QTimer _ping, _watchdog, _retry;
    const int _backoffInitialMs;
    int _backoff;
    bool _first = true;
    bool _opened = false;
    std::optional<QString> _dropReason;

private:
    friend class StreamRunner;
    // The ticket answer may complete on any thread; it comes back to the stream thread by the anchor.
    static QCoro::Task<> FetchTicketAsync(StreamTicketSource* api, std::stop_token stop,
                                          std::weak_ptr<StreamRunHandle> handle, quint64 attemptId, QObject* anchor);
    void TicketArrived(quint64 attemptId, const ApiResult<QString>& ticket);

    std::shared_ptr<StreamRunHandle> _handle;
    QPromise<void> _finished;
    quint64 _attemptId = 0;
};

}  // namespace ondel::api
