#pragma once

#include "shared/api/StreamState.h"
#include "shared/api/StreamSupport.h"
#include "shared/api/TradingEvent.h"

#include <QCoroTask>
#include <QObject>

#include <atomic>

namespace ondel::api {

class TradingStreamRun;

// Keeps the trading-event stream open while signed in and hands on every event message. No ping and no
// watchdog: the socket's keep-alive runs every 20 s; reconnects back off 1 to 15 s without jitter.
class TradingEventStreamClient : public QObject {
    Q_OBJECT
public:
    static constexpr int BackoffInitialMs = 1000;
    static constexpr int BackoffMaxMs = 15000;
    static constexpr int KeepAliveMs = 20000;

    explicit TradingEventStreamClient(StreamTicketSource* api, StreamClock clock = StreamClock::System(),
                                      QObject* parent = nullptr);
    ~TradingEventStreamClient() override;

    static QString GatewayWsUrl(const QString& host);
    // The wait before the next attempt: 1 s after a connection that opened, else the back-off, which
    // then doubles up to the maximum.
    static int NextDelay(bool opened, int& backoffMs);

    void Start(const QString& host);
    bool StartOnce(const QString& host);
    void Stop();
    QCoro::Task<> StopAsync();
    void Dispose() { Stop(); }

    StreamState State() const { return _runner.State(); }
    bool IsRunning() const { return _runner.IsRunning(); }
    qint64 ConnectedAtMs() const { return _runner.ConnectedAtMs.load(); }
    int ReconnectAttempt() const { return _runner.ReconnectAttempt.load(); }
    int EventsReceived() const { return _eventsReceived.load(); }
    int StartCount() const { return _startCount.load(); }

signals:
    void EventReceived(const ondel::api::TradingEvent& event);
    void StateChanged(ondel::api::StreamState state);

private:
    friend class TradingStreamRun;
    void HandleMessage(const QString& text);

    StreamTicketSource* _api;
    StreamClock _clock;
    StreamRunner _runner;
    std::atomic<int> _eventsReceived{0};
    std::atomic<int> _startCount{0};
};

}  // namespace ondel::api
