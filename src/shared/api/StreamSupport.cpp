/*
 * Runs price-stream connections on a thread of their own: it builds their addresses and texts,
 * wraps one web socket, and retries with growing waits. StreamRunner holds the state, host and
 * stop token that other threads read under _runLock; a StreamRun does its work on the runner's
 * thread. A run must be passed to Install before Launch, since Install gives it its stop token.
 * Each attempt may fetch a ticket, opens a StreamSocket and ends with that socket's single Ended
 * signal, from which the reason and the next wait are worked out. Stop cancels under the lock and
 * leaves the run's teardown to the stream thread.
 */
#include "shared/api/StreamSupport.h"
#include "shared/io/TlsTrust.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QRandomGenerator>

#include <cmath>

namespace ondel::api {

// NowMs is wall time and may jump when the system clock is set; MonotonicMs only counts up. Its
// timer starts at the first call and is shared by all clocks made here.
StreamClock StreamClock::System() {
    StreamClock c;
    c.NowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    c.MonotonicMs = [] {
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        // Offset so that 0 keeps meaning "never".
        return timer.elapsed() + 1;
    };
    c.Uniform = [] { return QRandomGenerator::global()->generateDouble(); };
    return c;
}

// Negative waits become 0. With a WaitScale of 0.05, 10000 ms becomes 500. The scaled value must
// fit an int.
int StreamClock::Scaled(qint64 ms) const { return int(std::max<qint64>(0, std::llround(double(ms) * WaitScale))); }

QString StreamText::GatewayWsUrl(const QString& host, const QString& path) {
    const QStringList parts = host.split(QLatin1Char('.'));
    const QString feedHost = parts.size() > 2 ? parts.mid(1).join(QLatin1Char('.')) : host;
    return QStringLiteral("wss://feed.") + feedHost + path;
}

// Encoding keeps characters such as '+' and '&' from changing the query: "a+b" goes out as
// "ticket=a%2Bb". A query already in wsUrl is replaced.
QUrl StreamText::TicketUrl(const QString& wsUrl, const QString& ticket) {
    QUrl url(wsUrl);
    url.setQuery(QStringLiteral("ticket=") + QString::fromLatin1(QUrl::toPercentEncoding(ticket)), QUrl::StrictMode);
    return url;
}

// The number is kept even when the code has no name here: 1006 gives "1006 AbnormalClosure", 1012
// gives "1012 Unknown".
QString StreamText::CloseCodeText(int code) {
    const char* name = "Unknown";
    switch (code) {
    case 1000: name = "NormalClosure"; break;
    case 1001: name = "EndpointUnavailable"; break;
    case 1002: name = "ProtocolError"; break;
    case 1003: name = "InvalidMessageType"; break;
    case 1005: name = "Empty"; break;
    case 1006: name = "AbnormalClosure"; break;
    case 1007: name = "InvalidPayloadData"; break;
    case 1008: name = "PolicyViolation"; break;
    case 1009: name = "MessageTooBig"; break;
    case 1010: name = "MandatoryExtension"; break;
    case 1011: name = "InternalServerError"; break;
    default: break;
    }
    return QString::number(code) + QLatin1Char(' ') + QLatin1String(name);
}

QString StreamText::SocketStateName(QAbstractSocket::SocketState state) {
    switch (state) {
    case QAbstractSocket::UnconnectedState: return QStringLiteral("Closed");
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState: return QStringLiteral("Connecting");
    case QAbstractSocket::ConnectedState: return QStringLiteral("Open");
    case QAbstractSocket::ClosingState: return QStringLiteral("CloseSent");
    default: return QStringLiteral("Aborted");
    }
}

// Spreads the wait by up to a fifth either way, so that many clients do not return in step. For
// 1000 ms, u = 0 gives 800, u = 0.25 gives 900 and u = 0.5 leaves 1000.
int StreamText::Jittered(int backoffMs, double u) {
    const double value = backoffMs * (1 + (2 * u - 1) * 0.2);
    return int(std::nearbyint(value));   // the default rounding mode rounds halves to even
}

// A connection that opened but ended before healthyAfterMs gets its lifetime in front: 300 ms
// against a limit of 5000 reads "connection dropped after 300 ms: " and the reason. One that never
// opened gets the reason alone.
QString StreamText::DropText(const QString& reason, bool opened, qint64 lifetimeMs, int healthyAfterMs) {
    QString text = reason.trimmed().isEmpty() ? QStringLiteral("connection ended (no reason reported)") : reason;
    if (opened && lifetimeMs < healthyAfterMs)
        text = QStringLiteral("connection dropped after %1 ms: ").arg(lifetimeMs) + text;
    return text;
}

StreamSocket::StreamSocket(QObject* parent) : QObject(parent) {
    _connectTimer.setSingleShot(true);
    connect(&_connectTimer, &QTimer::timeout, this, [this] {
        if (_opened)
            return;
        // Set before the abort, so that the error handler, which keeps the first text, cannot put
        // another in its place.
        _error = QStringLiteral("connect timed out after 10 s");
        _ws.abort();
        Finish();
    });
    // This is a ping frame of the web socket protocol, apart from the JSON ping message that
    // StreamRun sends as text.
    connect(&_keepAlive, &QTimer::timeout, this, [this] { _ws.ping(); });
    connect(&_ws, &QWebSocket::connected, this, [this] {
        _connectTimer.stop();
        _opened = true;
        emit Opened();
    });
    connect(&_ws, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
        if (_error.isEmpty() && !_aborted)
            _error = _ws.errorString();
    });
    // TLS errors are reported before the general connection error, so the first one's text is kept
    // as the more exact cause.
    connect(&_ws, &QWebSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        if (_error.isEmpty() && !errors.isEmpty())
            _error = errors.first().errorString();
    });
    connect(&_ws, &QWebSocket::disconnected, this, &StreamSocket::Finish);
    // A message may span frames; every data frame, text or binary, is UTF-8. The socket checks and decodes
    // text itself across frames; binary frames gather until the message is whole and are checked then, so a
    // character split between frames arrives intact.
    connect(&_ws, &QWebSocket::textFrameReceived, this, [this](const QString& text, bool final) {
        // Sent for every frame, also one that does not complete a message, so a long message still
        // shows that the connection is alive.
        emit FrameReceived();
        _partial += text;
        if (final) {
            // The buffer is emptied before the signal, so the next message starts from nothing
            // whatever the handler does.
            const QString message = std::exchange(_partial, QString());
            emit MessageReceived(message);
        }
    });
    connect(&_ws, &QWebSocket::binaryFrameReceived, this, [this](const QByteArray& data, bool final) {
        emit FrameReceived();
        if (_closedHere)
            return;
        _partialBytes += data;
        if (!final)
            return;
        const QByteArray message = std::exchange(_partialBytes, QByteArray());
        if (!QByteArrayView(message).isValidUtf8()) {
            // As the socket does for a text message that is not UTF-8.
            _closedHere = true;
            // This starts a closing handshake rather than ending at once. Binary frames that still
            // arrive are not gathered, and Finish reports the end as ClosedHere.
            _ws.close(QWebSocketProtocol::CloseCodeWrongDatatype, QStringLiteral("a binary message is not UTF-8"));
            return;
        }
        emit BytesReceived(message);
    });
}

namespace {

// The socket closes by itself on data it cannot take; these are its words for it.
bool SocketClosedItself(const QString& reason) {
    static const char* const texts[] = {
        "Invalid UTF-8 code encountered.",
        "Received message is too big.",
        "Received Continuation frame, while there is nothing to continue.",
        "All data frames after the initial data frame must have opcode 0 (continuation).",
    };
    // Qt passes these texts through its translator, so the comparison does the same; otherwise a
    // translated reason would count as the server's close.
    for (const char* text : texts)
        if (reason == QCoreApplication::translate("QWebSocketDataProcessor", text))
            return true;
    return false;
}

}  // namespace

// With _ended set and the signals cut before the abort, deleting a socket never emits Ended.
StreamSocket::~StreamSocket() {
    _ended = true;
    _ws.disconnect(this);
    _ws.abort();
}

// Call once per object: _opened and _ended are never reset, so a new connection needs a new
// StreamSocket. A keepAliveMs of 0 or less sends no ping frames.
void StreamSocket::Open(const QUrl& url, const std::optional<StreamCookie>& cookie, int connectTimeoutMs, int keepAliveMs) {
    QNetworkRequest request(url);
    if (cookie)
        request.setRawHeader("Cookie", (cookie->Name + QLatin1Char('=') + cookie->Value).toUtf8());
    if (keepAliveMs > 0)
        _keepAlive.start(keepAliveMs);
    _connectTimer.start(connectTimeoutMs);
    _ws.open(request);
}

bool StreamSocket::SendText(const QString& text, QString& error) {
    if (!IsOpen()) {
        error = QStringLiteral("the socket is not open");
        return false;
    }
    // Zero bytes sent is a failure only when there was text to send.
    if (_ws.sendTextMessage(text) <= 0 && !text.isEmpty()) {
        error = _ws.errorString();
        return false;
    }
    return true;
}

// _aborted comes first, so errors raised by the abort are not recorded. Finish is called directly
// because a socket that never connected may not signal a disconnect; Ended is therefore emitted
// before Abort returns.
void StreamSocket::Abort() {
    _aborted = true;
    _ws.abort();
    Finish();
}

bool StreamSocket::IsOpen() const { return !_ended && _ws.state() == QAbstractSocket::ConnectedState; }

// Reached from a disconnect, the connect timeout and Abort, sometimes twice for one end; _ended
// lets only the first through.
void StreamSocket::Finish() {
    if (_ended)
        return;
    _ended = true;
    _connectTimer.stop();
    _keepAlive.stop();
    End end;
    end.Opened = _opened;
    end.Error = _error;
    end.SocketState = StreamText::SocketStateName(_ws.state());
    end.CloseCode = int(_ws.closeCode());
    end.CloseReason = _ws.closeReason();
    // Only a connection that opened, was not aborted and met no error counts as closed. It is then
    // either ClosedHere or CloseFrame, never both.
    const bool closed = _opened && !_aborted && _error.isEmpty();
    end.ClosedHere = closed && (_closedHere || SocketClosedItself(end.CloseReason));
    end.CloseFrame = closed && !end.ClosedHere;
    emit Ended(end);
}

StreamRunner::StreamRunner(const QString& threadName, const StreamClock& clock,
                           std::function<void(StreamState)> stateChanged)
    : _clock(clock), _stateChanged(std::move(stateChanged)), _anchor(new QObject) {
    _thread.setObjectName(threadName);
    _anchor->moveToThread(&_thread);
    // The anchor lives on the stream thread and receives work posted there, so it is deleted as
    // that thread finishes.
    QObject::connect(&_thread, &QThread::finished, _anchor, &QObject::deleteLater);
}

StreamRunner::~StreamRunner() { Join(); }

// Must not be called on the stream thread: it waits for that thread to handle an event and then to
// end. A run has to be stopped first, so that its teardown is already in the queue.
void StreamRunner::Join() {
    if (std::exchange(_joined, true))
        return;
    // A client that never streamed never started its thread; none starts once joined.
    bool started = true;
    // If Launch has used the flag, this lambda does not run and started stays true. Otherwise the
    // flag is used up here, and a later Launch cannot start the thread.
    std::call_once(_started, [&started] { started = false; });
    if (!started) {
        delete _anchor;
        return;
    }
    // Events run in order: once this returns, the stopped run has been taken down.
    QMetaObject::invokeMethod(_anchor, [] {}, Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
}

// The stop check and the write share one lock with Stop, so a cancelled run cannot overwrite
// Stopped. The callback runs after the lock is released and may call back into the runner. False
// means that nothing changed.
bool StreamRunner::SetState(StreamState state, const std::stop_token& run) {
    {
        std::lock_guard lock(_runLock);
        if (run.stop_requested() || State() == state)
            return false;
        _state = int(state);
    }
    _stateChanged(state);
    return true;
}

void StreamRunner::Install(StreamRun* run, const QString& host) {
    {
        std::lock_guard lock(_runLock);
        _host = host;
        _stop.emplace();
        // A Stop that comes between Install and Begin is thus still seen by the run.
        run->_stop = _stop->get_token();   // taken now, not when the run begins
        _run = run;
        _finished = run->Finished();
    }
    ReconnectAttempt = 0;
}

void StreamRunner::Launch(StreamRun* run) {
    // The thread starts with the first run: a window still at its sign-in card holds no stream thread.
    std::call_once(_started, [this] { _thread.start(); });
    // Moved before Begin is posted, so the run's timers are started on the thread they belong to.
    run->moveToThread(&_thread);
    QMetaObject::invokeMethod(run, [run] { run->Begin(); }, Qt::QueuedConnection);
}

// Gives nullopt when nothing was running, else whether the state was still other than Stopped. It
// does not call _stateChanged; that is left to the caller. whileLocked runs only for a real stop,
// with _runLock held.
std::optional<bool> StreamRunner::Stop(const std::function<void()>& whileLocked) {
    StreamRun* run = nullptr;
    bool announce = false;
    {
        std::lock_guard lock(_runLock);
        if (!_stop)
            return std::nullopt;
        if (whileLocked)
            whileLocked();
        _stop->request_stop();
        _stop.reset();
        run = std::exchange(_run, nullptr);
        // Under the same lock as the run's state changes, so a stopped run cannot write after this.
        announce = State() != StreamState::Stopped;
        _state = int(StreamState::Stopped);
    }
    // Timers and sockets must be taken down on their own thread. A Begin still in the queue runs
    // before this, and BeginAttempt turns it down because the token is already stopped.
    if (run)
        QMetaObject::invokeMethod(run, [run] {
            run->Shutdown();
            delete run;
        }, Qt::QueuedConnection);
    return announce;
}

QCoro::Task<> StreamRunner::StopAsync(std::function<void()> stop) {
    QFuture<void> finished;
    {
        std::lock_guard lock(_runLock);
        // Copied before stop() runs, so the wait is for this run even if another is installed
        // meanwhile. The future finishes at the end of ~StreamRun.
        finished = _finished;
    }
    stop();
    if (finished.isValid() && !finished.isFinished())
        co_await finished;
}

bool StreamRunner::IsRunning() const {
    std::lock_guard lock(_runLock);
    return _stop.has_value();
}

bool StreamRunner::IsRunningFor(const QString& host) const {
    std::lock_guard lock(_runLock);
    return _stop && _host.compare(host, Qt::CaseInsensitive) == 0;
}

QString StreamRunner::RunningHost() const {
    std::lock_guard lock(_runLock);
    return _stop ? _host : QString();
}

// The lock covers reading the pointer, not the life of the run, which is deleted on the stream
// thread after a Stop.
StreamRun* StreamRunner::Current() const {
    std::lock_guard lock(_runLock);
    return _run;
}

// A run's attempt is addressed through this token, so a late ticket answer finds a run that is gone.
struct StreamRunHandle {
    StreamRun* Run = nullptr;
};

StreamRun::StreamRun(StreamRunner& runner, int backoffInitialMs)
    : _runner(runner), _backoffInitialMs(backoffInitialMs), _backoff(backoffInitialMs),
      _handle(std::make_shared<StreamRunHandle>(StreamRunHandle{this})) {
    // Children, so they move to the stream thread with the run.
    for (QTimer* t : {&_ping, &_watchdog, &_retry}) {
        t->setParent(this);
        // Qt's default coarse timers may be off by some 5 percent.
        t->setTimerType(Qt::PreciseTimer);
    }
    _retry.setSingleShot(true);
    connect(&_ping, &QTimer::timeout, this, [this] { SendPing(); });
    connect(&_watchdog, &QTimer::timeout, this, [this] { WatchdogLook(); });
    connect(&_retry, &QTimer::timeout, this, [this] { Attempt(); });
    // Started here so that the future Install takes already stands for a run in progress.
    _finished.start();
}

// The handle is cleared first, so late tickets find no run; the future finishes last, so whoever
// awaits StopAsync resumes after the socket is gone.
StreamRun::~StreamRun() {
    _handle->Run = nullptr;
    delete _socket;
    _finished.finish();
}

void StreamRun::Begin() {
    _backoff = _backoffInitialMs;
    _first = true;
    Attempt();
}

void StreamRun::Shutdown() {
    _ping.stop();
    _watchdog.stop();
    _retry.stop();
    if (_socket) {
        // Abort emits Ended at once; without the disconnect a stopped run would go on into
        // OnEnded.
        _socket->disconnect(this);
        _socket->Abort();
    }
}

// Clears what the last attempt left behind. The new id makes older tickets stale: one asked for in
// attempt 3 is ignored once attempt 4 has begun. On false the caller must not go on.
bool StreamRun::BeginAttempt() {
    if (Cancelled())
        return false;
    SetState(_first ? StreamState::Connecting : StreamState::Reconnecting);
    _first = false;
    _opened = false;
    _dropReason.reset();
    ++_attemptId;
    return true;
}

// Everything the coroutine needs is passed by value or as a weak handle, because the run may be
// deleted while the request is out.
void StreamRun::FetchTicket(StreamTicketSource* api) {
    FetchTicketAsync(api, _stop, _handle, _attemptId, _runner.Anchor());
}

QCoro::Task<> StreamRun::FetchTicketAsync(StreamTicketSource* api, std::stop_token stop,
                                          std::weak_ptr<StreamRunHandle> handle, quint64 attemptId, QObject* anchor) {
    ApiResult<QString> result = ApiResult<QString>::Fail(QStringLiteral("no ticket source"), 0, QString());
    if (api) {
        try {
            result = co_await api->FetchWsTicketAsync(stop);
        } catch (const std::exception& e) {
            // An exception becomes a failed result, so the run hears of it through OnTicket like
            // any other failure.
            result = ApiResult<QString>::Fail(QString::fromUtf8(e.what()), 0, QString());
        }
    }
    // A client taken down while its ticket was on the way has no run left, and its anchor may be gone too.
    if (const auto h = handle.lock(); !h || !h->Run)
        co_return;
    QMetaObject::invokeMethod(
        anchor,
        [handle, attemptId, result] {
            // Looked up again, since the run may have been deleted after the call was posted. Both
            // happen on the stream thread, so the run cannot vanish during the call.
            if (const auto h = handle.lock(); h && h->Run)
                h->Run->TicketArrived(attemptId, result);
        },
        Qt::QueuedConnection);
}

void StreamRun::TicketArrived(quint64 attemptId, const ApiResult<QString>& ticket) {
    if (attemptId != _attemptId || Cancelled())
        return;
    OnTicket(ticket);
}

void StreamRun::OnTicket(const ApiResult<QString>&) {}

void StreamRun::OpenSocket(const QUrl& url, const std::optional<StreamCookie>& cookie, int keepAliveMs) {
    // A web socket takes Qt's default TLS configuration when it is made: the trusted authorities first.
    io::TlsTrust::AwaitQtDefaults();
    // A socket left from an earlier attempt goes without an Ended signal, so its end is not taken
    // for that of the new one.
    delete _socket;
    _socket = new StreamSocket(this);
    connect(_socket, &StreamSocket::Opened, this, [this] {
        if (!Cancelled())
            OnOpened();
    });
    connect(_socket, &StreamSocket::FrameReceived, this, [this] { OnFrame(); });
    // A subscriber that throws ends this connection, which then reconnects; it never ends the process.
    connect(_socket, &StreamSocket::MessageReceived, this, [this](const QString& text) {
        if (!Cancelled())
            Guarded([&] { OnMessage(text); });
    });
    connect(_socket, &StreamSocket::BytesReceived, this, [this](const QByteArray& utf8) {
        if (!Cancelled())
            Guarded([&] { OnBytes(utf8); });
    });
    connect(_socket, &StreamSocket::Ended, this, [this](const StreamSocket::End& end) {
        // Stopped before OnEnded, so neither timer fires for a connection that is over.
        _ping.stop();
        _watchdog.stop();
        OnEnded(end);
    });
    _socket->Open(url, cookie, Clock().Scaled(10000), keepAliveMs);
}

void StreamRun::ReleaseSocket() {
    if (_socket) {
        // Deleted later because this may be called from one of the socket's own signals; the
        // pointer is cleared now, so nothing uses it meanwhile.
        _socket->deleteLater();
        _socket = nullptr;
    }
}

// Needs a socket. On false the connection has been dropped and OnEnded has possibly run already,
// so the caller should not touch the socket afterwards.
bool StreamRun::SendPingAt(qint64 now) {
    QString error;
    if (!_socket->SendText(QStringLiteral("{\"type\":\"ping\",\"t\":%1}").arg(now), error)) {
        Drop(QStringLiteral("network error: ping failed: ") + error);
        return false;
    }
    return true;
}

// The first reason wins until BeginAttempt clears it: later ones are mostly results of the drop
// itself.
void StreamRun::RecordDrop(const QString& reason) {
    if (!_dropReason)
        _dropReason = reason;
}

void StreamRun::Guarded(const std::function<void()>& handle) {
    try {
        handle();
    } catch (const std::exception& e) {
        Drop(QStringLiteral("a subscriber failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Drop(QStringLiteral("a subscriber failed"));
    }
}

void StreamRun::Drop(const QString& reason) {
    // Recorded before the abort, which emits Ended at once and so leads to EndReason reading it.
    RecordDrop(reason);
    if (_socket)
        _socket->Abort();
}

// The run's own reason comes before the socket's error, and that before the two texts for an end
// without error.
QString StreamRun::EndReason(const StreamSocket::End& end, const QString& closedText, const QString& socketText) const {
    if (_dropReason)
        return *_dropReason;
    if (!end.Error.isEmpty())
        return QStringLiteral("network error: ") + end.Error;
    return end.CloseFrame ? closedText : socketText;
}

void StreamRun::BeginReconnect() {
    // Raised before the state change, so a listener told of Reconnecting already reads the new
    // count.
    ++_runner.ReconnectAttempt;
    SetState(StreamState::Reconnecting);
}

// Call before NextJitteredDelay, so that a healthy connection's end starts again from the shortest
// wait. With a limit of 5000, a lifetime of 7000 ms resets the backoff and 3000 leaves it growing.
// Gives 0 if the connection never opened.
qint64 StreamRun::SettleLifetime(int healthyAfterMs) {
    const qint64 lifetime = _opened ? Clock().NowMs() - _runner.ConnectedAtMs.load() : 0;
    if (_opened && lifetime >= healthyAfterMs) {
        _backoff = _backoffInitialMs;
        _runner.ReconnectAttempt = 0;
    }
    return lifetime;
}

// Returns the present step with jitter, then doubles the step up to the cap. From 1000 with a cap
// of 30000 the steps are 1000, 2000, 4000, 8000, 16000, 30000. Jitter comes after the cap, so a
// wait can reach 36000.
int StreamRun::NextJitteredDelay(int backoffMaxMs) {
    const int delay = StreamText::Jittered(_backoff, Clock().Uniform());
    _backoff = std::min(2 * _backoff, backoffMaxMs);
    return delay;
}

// The timer fires once and calls Attempt; another call before that starts the wait afresh.
void StreamRun::Retry(int delayMs) { _retry.start(Clock().Scaled(delayMs)); }

}  // namespace ondel::api
