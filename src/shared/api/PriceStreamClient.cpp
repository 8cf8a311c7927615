#include "shared/api/PriceStreamClient.h"

#include "shared/api/JsonExt.h"
#include "shared/io/Json.h"

#include <QCoroFuture>
#include <QMetaMethod>
#include <QPromise>

#include <cmath>
#include <limits>

namespace ondel::api {

namespace {

// A run's attempt is addressed through this token, so a late ticket answer finds a run that is gone.
struct RunHandle {
    PriceStreamRun* Run = nullptr;
};

}  // namespace

// One start's run on the stream thread: attempts, the connection's ping and watchdog, and the back-off.
class PriceStreamRun : public QObject {
public:
    PriceStreamRun(PriceStreamClient& client, std::stop_token stop, QString host, std::optional<QUrl> endpoint,
                   std::optional<StreamCookie> cookie)
        : _c(client), _stop(std::move(stop)), _host(std::move(host)), _endpoint(std::move(endpoint)),
          _cookie(std::move(cookie)), _handle(std::make_shared<RunHandle>(RunHandle{this})) {
        // Children, so they move to the stream thread with the run.
        for (QTimer* t : {&_ping, &_watchdog, &_retry})
            t->setParent(this);
        _ping.setTimerType(Qt::PreciseTimer);
        _watchdog.setTimerType(Qt::PreciseTimer);
        _retry.setSingleShot(true);
        _retry.setTimerType(Qt::PreciseTimer);
        connect(&_ping, &QTimer::timeout, this, &PriceStreamRun::SendPing);
        connect(&_watchdog, &QTimer::timeout, this, &PriceStreamRun::WatchdogLook);
        connect(&_retry, &QTimer::timeout, this, &PriceStreamRun::Attempt);
        _finished.start();
    }

    ~PriceStreamRun() override {
        _handle->Run = nullptr;
        delete _socket;
        _finished.finish();
    }

    QFuture<void> Finished() { return _finished.future(); }
    bool Cancelled() const { return _stop.stop_requested(); }

    void Begin() {
        _backoff = PriceStreamClient::BackoffInitialMs;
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

    void PingNow() {
        _c._pingNowPending = false;
        if (_socket && _socket->IsOpen() && !Cancelled()) {
            SendPing();
            _ping.start(_c._timings.PingIntervalMs);
        }
    }

    void CheckNudge(qint64 mark) {
        if (Cancelled() || _c._nudgeTick.load() != mark || _c.State() != StreamState::Connected)
            return;
        if (_c._lastRxTick.load() >= mark)
            return;
        RecordDrop(QStringLiteral("no answer after the window came back"));
        ++_c._nudgeDrops;
        if (_socket)
            _socket->Abort();
    }

private:
    void Attempt() {
        if (Cancelled())
            return;
        _c.SetState(_first ? StreamState::Connecting : StreamState::Reconnecting, _stop);
        _first = false;
        _opened = false;
        _dropReason.reset();
        ++_attemptId;
        if (_endpoint) {
            Connect(*_endpoint, std::nullopt);
            return;
        }
        if (_cookie) {
            Connect(QUrl(PriceStreamClient::GatewayWsUrl(_host)), _cookie);
            return;
        }
        FetchTicket(_c._api, _stop, _handle, _attemptId, _c._anchor);
    }

    // The ticket answer may complete on any thread; it comes back to the stream thread by the anchor.
    static QCoro::Task<> FetchTicket(StreamTicketSource* api, std::stop_token stop, std::weak_ptr<RunHandle> handle,
                                     quint64 attemptId, QObject* anchor) {
        ApiResult<QString> result = ApiResult<QString>::Fail(QStringLiteral("no ticket source"), 0, QString());
        if (api) {
            try {
                result = co_await api->FetchWsTicketAsync(stop);
            } catch (const std::exception& e) {
                result = ApiResult<QString>::Fail(QString::fromUtf8(e.what()), 0, QString());
            }
        }
        QMetaObject::invokeMethod(
            anchor,
            [handle, attemptId, result] {
                if (const auto h = handle.lock(); h && h->Run)
                    h->Run->OnTicket(attemptId, result);
            },
            Qt::QueuedConnection);
    }

    void OnTicket(quint64 attemptId, const ApiResult<QString>& ticket) {
        if (attemptId != _attemptId || Cancelled())
            return;
        if (!ticket.Ok() || ticket.Value().isEmpty()) {
            QString why = ticket.Status() > 0 ? QStringLiteral("HTTP ") + QString::number(ticket.Status())
                                              : QStringLiteral("no answer");
            if (!ticket.Error().isEmpty())
                why += QStringLiteral(": ") + ticket.Error();
            EndAttempt(QStringLiteral("could not get a stream ticket (") + why + QLatin1Char(')'));
            return;
        }
        QUrl url(PriceStreamClient::GatewayWsUrl(_host));
        url.setQuery(QStringLiteral("ticket=") + QString::fromLatin1(QUrl::toPercentEncoding(ticket.Value())),
                     QUrl::StrictMode);
        Connect(url, std::nullopt);
    }

    void Connect(const QUrl& url, const std::optional<StreamCookie>& cookie) {
        delete _socket;
        _socket = new StreamSocket(this);
        connect(_socket, &StreamSocket::Opened, this, &PriceStreamRun::OnOpened);
        connect(_socket, &StreamSocket::FrameReceived, this, &PriceStreamRun::OnFrame);
        connect(_socket, &StreamSocket::MessageReceived, this, [this](const QString& text) {
            if (!Cancelled())
                _c.HandleMessage(text);
        });
        connect(_socket, &StreamSocket::Ended, this, &PriceStreamRun::OnEnded);
        _socket->Open(url, cookie, _c._clock.Scaled(10000), 0);
    }

    void OnOpened() {
        if (Cancelled())
            return;
        _opened = true;
        _c._connectedAtMs = _c._clock.NowMs();
        _established = false;
        _c.SetState(StreamState::Connected, _stop);
        _c._lastRxTick = _c._clock.MonotonicMs();
        SendPing();
        _ping.start(_c._timings.PingIntervalMs);
        _watchdog.start(_c._timings.WatchdogCheckMs);
    }

    void OnFrame() {
        _c._lastRxTick = _c._clock.MonotonicMs();
        if (!_established && !Cancelled()) {
            _established = true;
            _c.SetLastError(std::nullopt);
            _c.ReportEstablished(_stop);
        }
    }

    void SendPing() {
        if (!_socket || !_socket->IsOpen())
            return;
        const qint64 now = _c._clock.NowMs();
        _c._lastPingSentMs = now;
        QString error;
        if (!_socket->SendText(QStringLiteral("{\"type\":\"ping\",\"t\":%1}").arg(now), error)) {
            RecordDrop(QStringLiteral("network error: ping failed: ") + error);
            _socket->Abort();
        }
    }

    void WatchdogLook() {
        if (Cancelled() || !_socket)
            return;
        if (_c._clock.MonotonicMs() - _c._lastRxTick.load() > _c._timings.WatchdogMs) {
            RecordDrop(QStringLiteral("no data for %1 s (watchdog)").arg(_c._timings.WatchdogMs / 1000));
            _socket->Abort();
        }
    }

    void RecordDrop(const QString& reason) {
        if (!_dropReason)
            _dropReason = reason;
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
            reason = QStringLiteral("server closed the stream (") + StreamText::CloseCodeText(end.CloseCode) +
                     QStringLiteral(": ") +
                     (end.CloseReason.isEmpty() ? QStringLiteral("no description") : end.CloseReason) + QLatin1Char(')');
        else
            reason = QStringLiteral("connection closed (") + end.SocketState + QLatin1Char(')');
        _socket->deleteLater();
        _socket = nullptr;
        EndAttempt(reason);
    }

    void EndAttempt(QString reason) {
        if (Cancelled())
            return;
        _c._lastPingMs = -1;
        ++_c._reconnectAttempt;
        _c.SetState(StreamState::Reconnecting, _stop);
        const qint64 lifetime = _opened ? _c._clock.NowMs() - _c._connectedAtMs.load() : 0;
        if (_opened && lifetime >= PriceStreamClient::HealthyAfterMs) {
            _backoff = PriceStreamClient::BackoffInitialMs;
            _c._reconnectAttempt = 0;
        }
        if (reason.trimmed().isEmpty())
            reason = QStringLiteral("connection ended (no reason reported)");
        if (_opened && lifetime < PriceStreamClient::HealthyAfterMs)
            reason = QStringLiteral("connection dropped after %1 ms: ").arg(lifetime) + reason;
        _c.SetLastError(reason);
        _c.ReportDrop(reason, _stop);
        const int delay = StreamText::Jittered(_backoff, _c._clock.Uniform());
        _backoff = std::min(2 * _backoff, PriceStreamClient::BackoffMaxMs);
        emit _c.ReconnectScheduled(_c._reconnectAttempt.load(), delay, reason, lifetime);
        _retry.start(_c._clock.Scaled(delay));
    }

    PriceStreamClient& _c;
    std::stop_token _stop;
    QString _host;
    std::optional<QUrl> _endpoint;
    std::optional<StreamCookie> _cookie;
    std::shared_ptr<RunHandle> _handle;
    QPromise<void> _finished;
    StreamSocket* _socket = nullptr;
    QTimer _ping, _watchdog, _retry;
    int _backoff = PriceStreamClient::BackoffInitialMs;
    bool _first = true;
    bool _opened = false;
    bool _established = false;
    std::optional<QString> _dropReason;
    quint64 _attemptId = 0;

    friend class PriceStreamClient;
};

PriceStreamClient::PriceStreamClient(StreamTicketSource* api, PriceStreamTimings timings, StreamClock clock, QObject* parent)
    : QObject(parent), _api(api), _timings(timings), _clock(std::move(clock)), _anchor(new QObject) {
    qRegisterMetaType<PriceTickEvent>();
    qRegisterMetaType<StreamState>();
    _thread.setObjectName(QStringLiteral("price-stream"));
    _anchor->moveToThread(&_thread);
    connect(&_thread, &QThread::finished, _anchor, &QObject::deleteLater);
    _thread.start();
}

PriceStreamClient::~PriceStreamClient() {
    Stop();
    // Events run in order: once this returns, the stopped run has been taken down.
    QMetaObject::invokeMethod(_anchor, [] {}, Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
}

QString PriceStreamClient::GatewayWsUrl(const QString& host) {
    return StreamText::GatewayWsUrl(host, QStringLiteral("/v1/prices/stream"));
}

void PriceStreamClient::Start(const QString& host) {
    Stop();
    ++_startCount;
    auto* run = new PriceStreamRun(*this, {}, host, _endpointOverride, _sessionCookie);
    {
        std::lock_guard lock(_runLock);
        _host = host;
        _stop.emplace();
        run->_stop = _stop->get_token();   // taken now, not when the run begins
        _run = run;
        _finished = run->Finished();
    }
    _reconnectAttempt = 0;
    {
        std::lock_guard lock(_gate);
        _everLive = false;
        ClearOutageLocked();
    }
    SetVisible(StreamState::Connecting);
    run->moveToThread(&_thread);
    QMetaObject::invokeMethod(run, [run] { run->Begin(); }, Qt::QueuedConnection);
}

bool PriceStreamClient::StartOnce(const QString& host) {
    {
        std::lock_guard lock(_runLock);
        if (_stop && _host.compare(host, Qt::CaseInsensitive) == 0)
            return false;
    }
    Start(host);
    return true;
}

void PriceStreamClient::Stop() {
    PriceStreamRun* run = nullptr;
    bool announce = false;
    {
        std::lock_guard lock(_runLock);
        if (!_stop)
            return;
        ++_stopCount;
        _stop->request_stop();
        _stop.reset();
        run = std::exchange(_run, nullptr);
        // Under the same lock as the run's state changes, so a stopped run cannot write after this.
        announce = State() != StreamState::Stopped;
        _state = int(StreamState::Stopped);
    }
    if (run)
        QMetaObject::invokeMethod(run, [run] {
            run->Shutdown();
            delete run;
        }, Qt::QueuedConnection);
    {
        std::lock_guard lock(_gate);
        ClearOutageLocked();
    }
    if (announce)
        emit StateChanged(StreamState::Stopped);
    SetVisible(StreamState::Stopped);
}

QCoro::Task<> PriceStreamClient::StopAsync() {
    QFuture<void> finished;
    {
        std::lock_guard lock(_runLock);
        finished = _finished;
    }
    Stop();
    if (finished.isValid() && !finished.isFinished())
        co_await finished;
}

bool PriceStreamClient::IsRunning() const {
    std::lock_guard lock(_runLock);
    return _stop.has_value();
}

QString PriceStreamClient::RunningHost() const {
    std::lock_guard lock(_runLock);
    return _stop ? _host : QString();
}

StreamState PriceStreamClient::VisibleState() const {
    std::lock_guard lock(_gate);
    return _visible;
}

qint64 PriceStreamClient::LastRxAgeMs() const {
    const qint64 last = _lastRxTick.load();
    if (last == 0)
        return std::numeric_limits<qint64>::max();
    return std::max<qint64>(0, _clock.MonotonicMs() - last);
}

std::optional<QString> PriceStreamClient::LastError() const {
    std::lock_guard lock(_errorLock);
    return _lastError;
}

void PriceStreamClient::SetLastError(const std::optional<QString>& error) {
    std::lock_guard lock(_errorLock);
    _lastError = error;
}

bool PriceStreamClient::Nudge(int answerMs) {
    if (State() != StreamState::Connected)
        return false;
    const qint64 mark = _clock.MonotonicMs();
    _nudgeTick = mark;
    PriceStreamRun* run;
    {
        std::lock_guard lock(_runLock);
        run = _run;
    }
    if (!run)
        return false;
    // The anchor outlives every run; the run is looked up again on the stream thread.
    const bool wake = !_pingNowPending.exchange(true);
    QMetaObject::invokeMethod(_anchor, [this, wake, mark, answerMs] {
        PriceStreamRun* current;
        {
            std::lock_guard lock(_runLock);
            current = _run;
        }
        if (!current)
            return;
        if (wake)
            current->PingNow();
        QTimer::singleShot(answerMs, current, [current, mark] { current->CheckNudge(mark); });
    }, Qt::QueuedConnection);
    return true;
}

void PriceStreamClient::ClearOutageLocked() {
    ++_outageGeneration;
    _outageStartTick = 0;
    _outageVisible = false;
    _lastDropReason.reset();
}

void PriceStreamClient::SetVisible(StreamState state) {
    {
        std::lock_guard lock(_gate);
        if (_visible == state)
            return;
        _visible = state;
    }
    emit VisibleStateChanged(state);
}

bool PriceStreamClient::SetState(StreamState state, const std::stop_token& run) {
    {
        std::lock_guard lock(_runLock);
        if (run.stop_requested() || State() == state)
            return false;
        _state = int(state);
    }
    emit StateChanged(state);
    return true;
}

void PriceStreamClient::ReportDrop(const QString& reason, const std::stop_token& run) {
    if (run.stop_requested())
        return;
    bool changed = false;
    {
        std::lock_guard lock(_gate);
        if (_outageStartTick == 0) {
            _outageStartTick = _clock.MonotonicMs();
            _outageVisible = false;
            const quint64 generation = ++_outageGeneration;
            QTimer::singleShot(_timings.VisibleOutageMs, Qt::PreciseTimer, _anchor, [this, generation, run] {
                if (run.stop_requested())
                    return;
                {
                    std::lock_guard lock(_gate);
                    if (generation != _outageGeneration || _outageStartTick == 0)
                        return;
                    _outageVisible = true;
                }
                SetVisible(StreamState::Reconnecting);
            });
        }
        changed = _lastDropReason != reason;
        _lastDropReason = reason;
    }
    if (changed)
        emit Dropped(reason);
}

void PriceStreamClient::ReportEstablished(const std::stop_token& run) {
    if (run.stop_requested())
        return;
    bool hadOutage = false, shown = false, live = false;
    qint64 outage = 0;
    {
        std::lock_guard lock(_gate);
        if (_outageStartTick != 0) {
            hadOutage = true;
            outage = _clock.MonotonicMs() - _outageStartTick;
            shown = _outageVisible;
            ClearOutageLocked();
        }
        live = !_everLive || shown;
        if (live)
            _everLive = true;
    }
    SetVisible(StreamState::Connected);
    emit Established();
    if (hadOutage)
        emit Restored(outage, shown);
    if (live)
        emit Live();
}

void PriceStreamClient::HandleMessage(const QString& text) {
    const io::JsonElement root = io::ParseJson(text.toUtf8());
    if (!root.IsObject())
        return;
    const qint64 now = _clock.NowMs();
    const QString type = root["type"].String();
    if (type == QLatin1String("pong")) {
        if (_lastPingSentMs.load() > 0) {
            const double t = root["t"].Double().value_or(0);
            _lastPingMs = int(now - qint64(std::trunc(t)));
        }
        return;
    }
    const QString symbol = JsonExt::GetStringOr(root, u"symbol", QString());
    if (symbol.isEmpty())
        return;
    const double bid = JsonExt::GetDoubleOr(root, u"bid", 0), ask = JsonExt::GetDoubleOr(root, u"ask", 0);
    if (!(bid > 0) || !(ask > 0))
        return;
    qint64 tickMs = 0;
    const io::JsonElement tickEl = root["tick_ms"];
    if (tickEl.IsString()) {
        bool ok = false;
        tickMs = tickEl.String().trimmed().toLongLong(&ok);
        if (!ok)
            tickMs = 0;
    } else if (tickEl.IsNumber()) {
        if (const auto whole = tickEl.Int64())
            tickMs = *whole;
        else if (const auto d = tickEl.Double(); d && std::abs(*d) < 9.2e18)
            tickMs = qint64(std::trunc(*d));
    }
    if (tickMs < 0 || tickMs > now + MaxTickClockSkewMs)
        tickMs = 0;   // a source clock far ahead of ours is not trusted

    bool heartbeat = false;
    const auto it = _lastReal.constFind(symbol);
    if (it != _lastReal.cend()) {
        if (tickMs > 0 && it->TickMs > 0)
            heartbeat = it->TickMs >= tickMs;
        else
            heartbeat = it->Bid == bid && it->Ask == ask;
    }
    if (!heartbeat)
        _lastReal.insert(symbol, {tickMs, bid, ask});

    if (!isSignalConnected(QMetaMethod::fromSignal(&PriceStreamClient::TickReceived)))
        return;
    PriceTickEvent tick{symbol, bid, ask, now, tickMs, std::nullopt, heartbeat};
    const io::JsonElement bars = root["bars"];
    if (bars.IsArray()) {
        QList<BrokerBar> list;
        for (const io::JsonElement& b : bars.Items()) {
            if (!b.IsObject())
                continue;
            const QString tf = b["tf"].String();
            const qint64 start = qint64(std::trunc(b["t"].Double().value_or(0)));
            if (tf.isEmpty() || start <= 0)
                continue;
            const qint64 v = qint64(std::trunc(b["v"].Double().value_or(0)));
            list.append({tf, start, b["o"].Double().value_or(0), b["h"].Double().value_or(0), b["l"].Double().value_or(0),
                         std::max<qint64>(0, v)});
        }
        if (!list.isEmpty())
            tick.Bars = std::move(list);
    }
    emit TickReceived(tick);
}

}  // namespace ondel::api
