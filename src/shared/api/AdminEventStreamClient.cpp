/*
 * Keeps one socket open to the admin event stream and turns its text messages into Qt signals.
 * Start installs and launches an AdminStreamRun; the run opens the socket, watches it for silence,
 * and when it ends records the reason and asks for another attempt after a jittered delay. What
 * has to outlast a single connection sits in the client, where the run writes it: the outage
 * fields under _gate, the last error under _errorLock.
 */
#include "shared/api/AdminEventStreamClient.h"

#include "shared/io/Json.h"

#include <QRegularExpression>

namespace ondel::api {

// Lasts from one Start to the next Stop and keeps its own copies of address and cookie, so a
// changed cookie takes effect only with a new Start.
class AdminStreamRun : public StreamRun {
public:
    AdminStreamRun(AdminEventStreamClient& c, QString host, std::optional<QUrl> url, std::optional<StreamCookie> cookie)
        : StreamRun(c._runner, AdminEventStreamClient::BackoffInitialMs), _c(c), _host(std::move(host)),
          _url(std::move(url)), _cookie(std::move(cookie)) {}

private:
    void Attempt() override {
        if (!BeginAttempt())
            return;
        OpenSocket(_url ? *_url : QUrl(AdminEventStreamClient::GatewayWsUrl(_host)), _cookie, _c._timings.KeepAliveMs);
    }

    void OnOpened() override {
        _opened = true;
        {
            std::lock_guard lock(_c._errorLock);
            _c._lastError.clear();
        }
        _runner.ConnectedAtMs = Clock().NowMs();
        // Each connection has to show a keepalive anew before the watchdog may end it.
        _c._keepalive = 0;
        _c._lastRxTick = Clock().MonotonicMs();
        std::optional<qint64> outage;
        {
            std::lock_guard lock(_c._gate);
            // Zero means no outage is running. The start tick is kept through failed attempts, so
            // a first drop at tick 10000 and an open at 17000 report 7000 ms.
            if (_c._outageStartTick != 0) {
                outage = Clock().MonotonicMs() - _c._outageStartTick;
                _c._outageStartTick = 0;
                _c._lastDropReason.reset();
            }
        }
        SetState(StreamState::Connected);
        if (outage && !Cancelled())
            emit _c.Reconnected(*outage);
        // The first ping goes out one keep-alive period after the connect.
        _ping.start(_c._timings.KeepAliveMs);
        _watchdog.start(_c._timings.WatchdogCheckMs);
    }

    void OnFrame() override { _c._lastRxTick = Clock().MonotonicMs(); }

    void OnMessage(const QString& text) override { _c.HandleMessage(text); }

    void SendPing() override {
        if (_socket && _socket->IsOpen() && SendPingAt(Clock().NowMs()))
            ++_c._pingsSent;
    }

    void WatchdogLook() override {
        if (Cancelled() || !_socket || _c._keepalive.load() != 1)
            return;
        // With the default 45000 ms the reason reads "45 s"; 1500 would read "1.5 s".
        if (Clock().MonotonicMs() - _c._lastRxTick.load() > _c._timings.WatchdogMs)
            Drop(QStringLiteral("no data or keepalive for ") +
                 QString::number(_c._timings.WatchdogMs / 1000.0, 'f', 1).remove(QRegularExpression("\\.0$")) +
                 QStringLiteral(" s (watchdog)"));
    }

    void OnEnded(const StreamSocket::End& end) override {
        if (Cancelled())
            return;
        // Carries only the closing parenthesis; the opening one ends the sentences it is joined
        // to.
        const QString code = StreamText::CloseCodeText(end.CloseCode) +
                             (end.CloseReason.isEmpty() ? QString() : QStringLiteral(": ") + end.CloseReason) + QLatin1Char(')');
        // A close this side started, on data it could not take, is worded as ours, never as the server's.
        QString reason = end.ClosedHere && !_dropReason
                             ? QStringLiteral("the client closed the connection on data it could not read (") + code
                             : EndReason(end, QStringLiteral("server closed the connection (") + code,
                                         QStringLiteral("socket ") + end.SocketState);
        ReleaseSocket();

        BeginReconnect();
        const qint64 lifetime = SettleLifetime(AdminEventStreamClient::HealthyAfterMs);
        reason = StreamText::DropText(reason, _opened, lifetime, AdminEventStreamClient::HealthyAfterMs);
        {
            std::lock_guard lock(_c._errorLock);
            _c._lastError = reason;
        }
        bool changed = false;
        {
            std::lock_guard lock(_c._gate);
            // Only the first drop of an outage sets the start.
            if (_c._outageStartTick == 0)
                _c._outageStartTick = Clock().MonotonicMs();
            changed = _c._lastDropReason != reason;
            _c._lastDropReason = reason;
        }
        // A reason that repeats from one attempt to the next is announced once, while LastError is
        // renewed at every end.
        if (changed)
            emit _c.Dropped(reason);
        Retry(NextJitteredDelay(AdminEventStreamClient::BackoffMaxMs));
    }

    AdminEventStreamClient& _c;
    QString _host;
    std::optional<QUrl> _url;
    std::optional<StreamCookie> _cookie;
};

AdminEventStreamClient::AdminEventStreamClient(AdminStreamTimings timings, StreamClock clock, QObject* parent)
    : QObject(parent), _timings(timings), _clock(std::move(clock)),
      _runner(QStringLiteral("admin-stream"), _clock, [this](StreamState state) { emit StateChanged(state); }) {
    qRegisterMetaType<AdminEvent>();
    qRegisterMetaType<StreamState>();
}

// The run holds a reference to this object, so it is stopped and joined before the members go.
AdminEventStreamClient::~AdminEventStreamClient() {
    Stop();
    _runner.Join();
}

QString AdminEventStreamClient::GatewayWsUrl(const QString& host) {
    return StreamText::GatewayWsUrl(host, QStringLiteral("/v1/events/stream"));
}

void AdminEventStreamClient::Start(const QString& host, const std::optional<StreamCookie>& cookie) {
    Stop();
    auto* run = new AdminStreamRun(*this, host, _endpointOverride, cookie);
    _runner.Install(run, host);
    {
        // Cleared before the launch, so that the first connection of a new Start does not report
        // an outage left from the last one.
        std::lock_guard lock(_gate);
        _outageStartTick = 0;
        _lastDropReason.reset();
    }
    _runner.Launch(run);
}

void AdminEventStreamClient::Stop() {
    if (_runner.Stop().value_or(false))
        emit StateChanged(StreamState::Stopped);
}

QCoro::Task<> AdminEventStreamClient::StopAsync() {
    return _runner.StopAsync([this] { Stop(); });
}

QString AdminEventStreamClient::LastError() const {
    std::lock_guard lock(_errorLock);
    return _lastError;
}

// Keepalive words arm the watchdog and go no further; they are neither counted nor emitted. Text
// that parses to nothing is dropped, whereas JSON that is no object still goes out, with an empty
// type.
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
