#include "shared/api/TradingEventStreamClient.h"

#include "shared/io/Json.h"

#include <QCoroFuture>
#include <QPromise>
#include <QTimer>

namespace ondel::api {

namespace {
struct TradingRunHandle {
    TradingStreamRun* Run = nullptr;
};
}  // namespace

class TradingStreamRun : public QObject {
public:
    TradingStreamRun(TradingEventStreamClient& c, QString host)
        : _c(c), _host(std::move(host)), _handle(std::make_shared<TradingRunHandle>(TradingRunHandle{this})) {
        _retry.setParent(this);
        _retry.setSingleShot(true);
        _retry.setTimerType(Qt::PreciseTimer);
        connect(&_retry, &QTimer::timeout, this, &TradingStreamRun::Attempt);
        _finished.start();
    }
    ~TradingStreamRun() override {
        _handle->Run = nullptr;
        delete _socket;
        _finished.finish();
    }

    std::stop_token _stop;
    QFuture<void> Finished() { return _finished.future(); }
    bool Cancelled() const { return _stop.stop_requested(); }

    void Begin() {
        _backoff = TradingEventStreamClient::BackoffInitialMs;
        _first = true;
        Attempt();
    }

    void Shutdown() {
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
        ++_attemptId;
        FetchTicket(_c._api, _stop, _handle, _attemptId, _c._anchor);
    }

    static QCoro::Task<> FetchTicket(StreamTicketSource* api, std::stop_token stop, std::weak_ptr<TradingRunHandle> handle,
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
        // A refused ticket is retried silently: no reason is kept.
        if (!ticket.Ok() || ticket.Value().isEmpty()) {
            EndAttempt();
            return;
        }
        QUrl url(TradingEventStreamClient::GatewayWsUrl(_host));
        url.setQuery(QStringLiteral("ticket=") + QString::fromLatin1(QUrl::toPercentEncoding(ticket.Value())),
                     QUrl::StrictMode);
        delete _socket;
        _socket = new StreamSocket(this);
        connect(_socket, &StreamSocket::Opened, this, [this] {
            if (Cancelled())
                return;
            _opened = true;
            _backoff = TradingEventStreamClient::BackoffInitialMs;
            _c._reconnectAttempt = 0;
            _c._connectedAtMs = _c._clock.NowMs();
            _c.SetState(StreamState::Connected, _stop);
        });
        connect(_socket, &StreamSocket::MessageReceived, this, [this](const QString& text) {
            if (!Cancelled())
                _c.HandleMessage(text);
        });
        connect(_socket, &StreamSocket::Ended, this, [this](const StreamSocket::End&) {
            if (_socket) {
                _socket->deleteLater();
                _socket = nullptr;
            }
            EndAttempt();
        });
        _socket->Open(url, std::nullopt, _c._clock.Scaled(10000), TradingEventStreamClient::KeepAliveMs);
    }

    void EndAttempt() {
        if (Cancelled())
            return;
        ++_c._reconnectAttempt;
        _c.SetState(StreamState::Reconnecting, _stop);
        const int delay = TradingEventStreamClient::NextDelay(_opened, _backoff);
        _retry.start(_c._clock.Scaled(delay));
    }

    TradingEventStreamClient& _c;
    QString _host;
    std::shared_ptr<TradingRunHandle> _handle;
    QPromise<void> _finished;
    StreamSocket* _socket = nullptr;
    QTimer _retry;
    int _backoff = TradingEventStreamClient::BackoffInitialMs;
    bool _first = true;
    bool _opened = false;
    quint64 _attemptId = 0;
};

TradingEventStreamClient::TradingEventStreamClient(StreamTicketSource* api, StreamClock clock, QObject* parent)
    : QObject(parent), _api(api), _clock(std::move(clock)), _anchor(new QObject) {
    qRegisterMetaType<TradingEvent>();
    qRegisterMetaType<StreamState>();
    _thread.setObjectName(QStringLiteral("trading-stream"));
    _anchor->moveToThread(&_thread);
    connect(&_thread, &QThread::finished, _anchor, &QObject::deleteLater);
    _thread.start();
}

TradingEventStreamClient::~TradingEventStreamClient() {
    Stop();
    // Events run in order: once this returns, the stopped run has been taken down.
    QMetaObject::invokeMethod(_anchor, [] {}, Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
}

QString TradingEventStreamClient::GatewayWsUrl(const QString& host) {
    return StreamText::GatewayWsUrl(host, QStringLiteral("/v1/trading/stream"));
}

int TradingEventStreamClient::NextDelay(bool opened, int& backoffMs) {
    const int delay = opened ? BackoffInitialMs : backoffMs;
    backoffMs = std::min(2 * backoffMs, BackoffMaxMs);
    return delay;
}

void TradingEventStreamClient::Start(const QString& host) {
    Stop();
    ++_startCount;
    auto* run = new TradingStreamRun(*this, host);
    {
        std::lock_guard lock(_runLock);
        _host = host;
        _stop.emplace();
        run->_stop = _stop->get_token();
        _run = run;
        _finished = run->Finished();
    }
    _reconnectAttempt = 0;
    run->moveToThread(&_thread);
    QMetaObject::invokeMethod(run, [run] { run->Begin(); }, Qt::QueuedConnection);
}

bool TradingEventStreamClient::StartOnce(const QString& host) {
    {
        std::lock_guard lock(_runLock);
        if (_stop && _host.compare(host, Qt::CaseInsensitive) == 0)
            return false;
    }
    Start(host);
    return true;
}

void TradingEventStreamClient::Stop() {
    TradingStreamRun* run = nullptr;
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

QCoro::Task<> TradingEventStreamClient::StopAsync() {
    QFuture<void> finished;
    {
        std::lock_guard lock(_runLock);
        finished = _finished;
    }
    Stop();
    if (finished.isValid() && !finished.isFinished())
        co_await finished;
}

bool TradingEventStreamClient::IsRunning() const {
    std::lock_guard lock(_runLock);
    return _stop.has_value();
}

bool TradingEventStreamClient::SetState(StreamState state, const std::stop_token& run) {
    {
        std::lock_guard lock(_runLock);
        if (run.stop_requested() || State() == state)
            return false;
        _state = int(state);
    }
    emit StateChanged(state);
    return true;
}

void TradingEventStreamClient::HandleMessage(const QString& text) {
    const io::JsonElement root = io::ParseJson(text.toUtf8());
    if (!root.IsObject())
        return;
    const QString type = root["type"].String();
    if (type.isEmpty())
        return;
    ++_eventsReceived;
    emit EventReceived(TradingEvent{type, root, _clock.NowMs()});
}

}  // namespace ondel::api
