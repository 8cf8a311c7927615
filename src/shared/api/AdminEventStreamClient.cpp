#include "shared/api/AdminEventStreamClient.h"

#include "shared/io/Json.h"

#include <QCoroFuture>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>

namespace ondel::api {

class AdminStreamRun : public QObject {
public:
    AdminStreamRun(AdminEventStreamClient& c, std::optional<QUrl> url, std::optional<StreamCookie> cookie)
        : _c(c), _url(std::move(url)), _cookie(std::move(cookie)) {
        for (QTimer* t : {&_ping, &_watchdog, &_retry}) {
            t->setParent(this);
            t->setTimerType(Qt::PreciseTimer);
        }
        _retry.setSingleShot(true);
        connect(&_retry, &QTimer::timeout, this, &AdminStreamRun::Attempt);
        connect(&_ping, &QTimer::timeout, this, &AdminStreamRun::SendPing);
        connect(&_watchdog, &QTimer::timeout, this, &AdminStreamRun::WatchdogLook);
        _finished.start();
    }
    ~AdminStreamRun() override {
        delete _socket;
        _finished.finish();
    }

    std::stop_token _stop;
    QString _host;
    QFuture<void> Finished() { return _finished.future(); }
    bool Cancelled() const { return _stop.stop_requested(); }

    void Begin() {
        _backoff = AdminEventStreamClient::BackoffInitialMs;
        _first = true;
        Attempt();
    }

    void Shutdown() {
        _ping.stop();
        _watchdog.stop();
        _retry.stop();
        if (_socket) {
            _socket->disconnect(this);
            _socket->Abort();
        }
    }

private:
    void Attempt() {
        if (Cancelled())
            return;
        _c.SetState(_first ? StreamState::Connecting : StreamState::Reconnecting, _stop);
        _first = false;
        _opened = false;
        _dropReason.reset();
        delete _socket;
        _socket = new StreamSocket(this);
        connect(_socket, &StreamSocket::Opened, this, &AdminStreamRun::OnOpened);
        connect(_socket, &StreamSocket::FrameReceived, this, [this] { _c._lastRxTick = _c._clock.MonotonicMs(); });
        connect(_socket, &StreamSocket::MessageReceived, this, [this](const QString& text) {
            if (!Cancelled())
                _c.HandleMessage(text);
        });
        connect(_socket, &StreamSocket::Ended, this, &AdminStreamRun::OnEnded);
        const QUrl url = _url ? *_url : QUrl(AdminEventStreamClient::GatewayWsUrl(_host));
        _socket->Open(url, _cookie, _c._clock.Scaled(10000), _c._timings.KeepAliveMs);
    }

    void OnOpened() {
        if (Cancelled())
            return;
        _opened = true;
        {
            std::lock_guard lock(_c._errorLock);
            _c._lastError.clear();
        }
        _c._connectedAtMs = _c._clock.NowMs();
        _c._keepalive = 0;
        _c._lastRxTick = _c._clock.MonotonicMs();
        std::optional<qint64> outage;
        {
            std::lock_guard lock(_c._gate);
            if (_c._outageStartTick != 0) {
                outage = _c._clock.MonotonicMs() - _c._outageStartTick;
                _c._outageStartTick = 0;
                _c._lastDropReason.reset();
            }
        }
        _c.SetState(StreamState::Connected, _stop);
        if (outage && !Cancelled())
            emit _c.Reconnected(*outage);
        // The first ping goes out one keep-alive period after the connect.
        _ping.start(_c._timings.KeepAliveMs);
        _watchdog.start(_c._timings.WatchdogCheckMs);
    }

    void SendPing() {
        if (!_socket || !_socket->IsOpen())
            return;
        QString error;
        if (!_socket->SendText(QStringLiteral("{\"type\":\"ping\",\"t\":%1}").arg(_c._clock.NowMs()), error)) {
            if (!_dropReason)
                _dropReason = QStringLiteral("network error: ping failed: ") + error;
            _socket->Abort();
            return;
        }
        ++_c._pingsSent;
    }

    void WatchdogLook() {
        if (Cancelled() || !_socket || _c._keepalive.load() != 1)
            return;
        if (_c._clock.MonotonicMs() - _c._lastRxTick.load() > _c._timings.WatchdogMs) {
            if (!_dropReason)
                _dropReason = QStringLiteral("no data or keepalive for ") +
                              QString::number(_c._timings.WatchdogMs / 1000.0, 'f', 1).remove(QRegularExpression("\\.0$")) +
                              QStringLiteral(" s (watchdog)");
            _socket->Abort();
        }
    }

    void OnEnded(const StreamSocket::End& end) {
        _ping.stop();
        _watchdog.stop();
        if (Cancelled())
            return;
        QString reason;
        if (_dropReason)
            reason = *_dropReason;
        else if (!end.Error.isEmpty())
            reason = QStringLiteral("network error: ") + end.Error;
        else if (end.CloseFrame)
            reason = QStringLiteral("server closed the connection (") + StreamText::CloseCodeText(end.CloseCode) +
                     (end.CloseReason.isEmpty() ? QString() : QStringLiteral(": ") + end.CloseReason) + QLatin1Char(')');
        else
            reason = QStringLiteral("socket ") + end.SocketState;
        _socket->deleteLater();
        _socket = nullptr;

        ++_c._reconnectAttempt;
        _c.SetState(StreamState::Reconnecting, _stop);
        const qint64 lifetime = _opened ? _c._clock.NowMs() - _c._connectedAtMs.load() : 0;
        if (_opened && lifetime >= AdminEventStreamClient::HealthyAfterMs) {
            _backoff = AdminEventStreamClient::BackoffInitialMs;
            _c._reconnectAttempt = 0;
        }
        if (reason.trimmed().isEmpty())
            reason = QStringLiteral("connection ended (no reason reported)");
        if (_opened && lifetime < AdminEventStreamClient::HealthyAfterMs)
            reason = QStringLiteral("connection dropped after %1 ms: ").arg(lifetime) + reason;
        {
            std::lock_guard lock(_c._errorLock);
            _c._lastError = reason;
        }
        bool changed = false;
        {
            std::lock_guard lock(_c._gate);
            if (_c._outageStartTick == 0)
                _c._outageStartTick = _c._clock.MonotonicMs();
            changed = _c._lastDropReason != reason;
            _c._lastDropReason = reason;
        }
        if (changed)
            emit _c.Dropped(reason);
        const int delay = StreamText::Jittered(_backoff, _c._clock.Uniform());
        _backoff = std::min(2 * _backoff, AdminEventStreamClient::BackoffMaxMs);
        _retry.start(_c._clock.Scaled(delay));
    }

    AdminEventStreamClient& _c;
    std::optional<QUrl> _url;
    std::optional<StreamCookie> _cookie;
    QPromise<void> _finished;
    StreamSocket* _socket = nullptr;
    QTimer _ping, _watchdog, _retry;
    int _backoff = AdminEventStreamClient::BackoffInitialMs;
    bool _first = true;
    bool _opened = false;
    std::optional<QString> _dropReason;
};

AdminEventStreamClient::AdminEventStreamClient(AdminStreamTimings timings, StreamClock clock, QObject* parent)
    : QObject(parent), _timings(timings), _clock(std::move(clock)), _anchor(new QObject) {
    qRegisterMetaType<AdminEvent>();
    qRegisterMetaType<StreamState>();
    _thread.setObjectName(QStringLiteral("admin-stream"));
    _anchor->moveToThread(&_thread);
    connect(&_thread, &QThread::finished, _anchor, &QObject::deleteLater);
    _thread.start();
}

AdminEventStreamClient::~AdminEventStreamClient() {
    Stop();
    // Events run in order: once this returns, the stopped run has been taken down.
    QMetaObject::invokeMethod(_anchor, [] {}, Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
}

QString AdminEventStreamClient::GatewayWsUrl(const QString& host) {
    return StreamText::GatewayWsUrl(host, QStringLiteral("/v1/events/stream"));
}

void AdminEventStreamClient::Start(const QString& host, const std::optional<StreamCookie>& cookie) {
    Stop();
    auto* run = new AdminStreamRun(*this, _endpointOverride, cookie);
    run->_host = host;
    {
        std::lock_guard lock(_runLock);
        _stop.emplace();
        run->_stop = _stop->get_token();
        _run = run;
        _finished = run->Finished();
    }
    _reconnectAttempt = 0;
    {
        std::lock_guard lock(_gate);
        _outageStartTick = 0;
        _lastDropReason.reset();
    }
    run->moveToThread(&_thread);
    QMetaObject::invokeMethod(run, [run] { run->Begin(); }, Qt::QueuedConnection);
}

void AdminEventStreamClient::Stop() {
    AdminStreamRun* run = nullptr;
    bool announce = false;
    {
        std::lock_guard lock(_runLock);
        if (!_stop)
            return;
        _stop->request_stop();
        _stop.reset();
        run = std::exchange(_run, nullptr);
        announce = State() != StreamState::Stopped;
        _state = int(StreamState::Stopped);
    }
    if (run)
        QMetaObject::invokeMethod(run, [run] {
            run->Shutdown();
            delete run;
        }, Qt::QueuedConnection);
    if (announce)
        emit StateChanged(StreamState::Stopped);
}

QCoro::Task<> AdminEventStreamClient::StopAsync() {
    QFuture<void> finished;
    {
        std::lock_guard lock(_runLock);
        finished = _finished;
    }
    Stop();
    if (finished.isValid() && !finished.isFinished())
        co_await finished;
}

QString AdminEventStreamClient::LastError() const {
    std::lock_guard lock(_errorLock);
    return _lastError;
}

bool AdminEventStreamClient::SetState(StreamState state, const std::stop_token& run) {
    {
        std::lock_guard lock(_runLock);
        if (run.stop_requested() || State() == state)
            return false;
        _state = int(state);
    }
    emit StateChanged(state);
    return true;
}

void AdminEventStreamClient::HandleMessage(const QString& text) {
    const io::JsonElement root = io::ParseJson(text.toUtf8());
    if (root.IsUndefined())
        return;
    QString type = root.IsObject() ? root["type"].String() : QString();
    for (const char* keep : {"pong", "ping", "keepalive", "heartbeat"})
        if (type.compare(QLatin1String(keep), Qt::CaseInsensitive) == 0) {
            _keepalive = 1;
            return;
        }
    if (type.isEmpty() && root.IsObject())
        type = root["subject"].String();
    ++_eventsReceived;
    emit EventReceived(AdminEvent{type, root, _clock.NowMs()});
}

}  // namespace ondel::api
