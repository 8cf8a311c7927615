/*
 * Runs the trading stream as a repeating cycle: fetch a ticket, open a socket with it, pass
 * messages on, and wait before the next attempt when the ticket is refused or the socket ends. The
 * run object drives one start's attempts, while the client owns the runner, the counters and the
 * signals. Starting always stops the previous run first.
 */
#include "shared/api/TradingEventStreamClient.h"

#include "shared/io/Json.h"


namespace ondel::api {

class TradingStreamRun : public StreamRun {
public:
    TradingStreamRun(TradingEventStreamClient& c, QString host)
        : StreamRun(c._runner, TradingEventStreamClient::BackoffInitialMs), _c(c), _host(std::move(host)) {}

private:
    void Attempt() override {
        if (BeginAttempt())
            FetchTicket(_c._api);
    }

    void OnTicket(const ApiResult<QString>& ticket) override {
        // A refused ticket is retried silently: no reason is kept.
        if (!ticket.Ok() || ticket.Value().isEmpty()) {
            EndAttempt();
            return;
        }
        const QUrl url = StreamText::TicketUrl(TradingEventStreamClient::GatewayWsUrl(_host), ticket.Value());
        OpenSocket(url, std::nullopt, TradingEventStreamClient::KeepAliveMs);
    }

    void OnOpened() override {
        _opened = true;
        // A connection that opened clears the earlier failures, so the back-off starts again from
        // 1 s.
        _backoff = TradingEventStreamClient::BackoffInitialMs;
        _runner.ReconnectAttempt = 0;
        _runner.ConnectedAtMs = Clock().NowMs();
        SetState(StreamState::Connected);
    }

    void OnMessage(const QString& text) override { _c.HandleMessage(text); }

    void OnEnded(const StreamSocket::End&) override {
        ReleaseSocket();
        EndAttempt();
    }

    void EndAttempt() {
        // A cancelled run must not announce a reconnect or schedule another attempt.
        if (Cancelled())
            return;
        BeginReconnect();
        Retry(TradingEventStreamClient::NextDelay(_opened, _backoff));
    }

    TradingEventStreamClient& _c;
    QString _host;
};

TradingEventStreamClient::TradingEventStreamClient(StreamTicketSource* api, StreamClock clock, QObject* parent)
    : QObject(parent), _api(api), _clock(std::move(clock)),
      _runner(QStringLiteral("trading-stream"), _clock, [this](StreamState state) { emit StateChanged(state); }) {
    // Registration lets both types travel through queued signal connections.
    qRegisterMetaType<TradingEvent>();
    qRegisterMetaType<StreamState>();
}

TradingEventStreamClient::~TradingEventStreamClient() {
    Stop();
    // The run and the runner's callback both refer to this client, so the runner is joined while
    // the members still exist.
    _runner.Join();
}

QString TradingEventStreamClient::GatewayWsUrl(const QString& host) {
    return StreamText::GatewayWsUrl(host, QStringLiteral("/v1/trading/stream"));
}

int TradingEventStreamClient::NextDelay(bool opened, int& backoffMs) {
    // The delay is taken before doubling: failed attempts in a row wait 1, 2, 4, 8 and then 15 s,
    // as 16 is capped.
    const int delay = opened ? BackoffInitialMs : backoffMs;
    backoffMs = std::min(2 * backoffMs, BackoffMaxMs);
    return delay;
}

void TradingEventStreamClient::Start(const QString& host) {
    Stop();
    ++_startCount;
    auto* run = new TradingStreamRun(*this, host);
    _runner.Install(run, host);
    _runner.Launch(run);
}

bool TradingEventStreamClient::StartOnce(const QString& host) {
    // Only a run for the same host is left alone; another host replaces the current run.
    if (_runner.IsRunningFor(host))
        return false;
    Start(host);
    return true;
}

void TradingEventStreamClient::Stop() {
    // Stopped is announced only when the runner reports true; an empty or false answer emits
    // nothing.
    if (_runner.Stop().value_or(false))
        emit StateChanged(StreamState::Stopped);
}

QCoro::Task<> TradingEventStreamClient::StopAsync() {
    return _runner.StopAsync([this] { Stop(); });
}

void TradingEventStreamClient::HandleMessage(const QString& text) {
    std::optional<TradingEvent> event = TradingEvent::Read(text.toUtf8(), _clock.NowMs());
    if (!event)
        return;
    // Only readable events count, and the count rises before the signal, so a directly connected
    // slot already sees this event included.
    ++_eventsReceived;
    emit EventReceived(*event);
}

}  // namespace ondel::api
