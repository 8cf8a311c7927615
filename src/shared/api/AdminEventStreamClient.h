/*
 * Runs the admin event stream on a StreamRunner and hands events, state changes, drops and
 * recoveries to the rest of the program as signals. Start and Stop drive it; the counters behind
 * the getters are atomics, and the outage fields and the last error have a mutex each.
 * AdminStreamRun is a friend because it writes those members while a connection opens, lives and
 * ends.
 */
#pragma once

#include "shared/api/StreamState.h"
#include "shared/api/StreamSupport.h"
#include "shared/api/TradingEvent.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <optional>

namespace ondel::api {

// All in milliseconds. By default the watchdog limit covers three ping periods (3 x 15000), so one
// late pong does not end a quiet connection.
struct AdminStreamTimings {
    int KeepAliveMs = 15000;
    int WatchdogMs = 45000;
    int WatchdogCheckMs = 1000;

    bool operator==(const AdminStreamTimings&) const = default;
};

class AdminStreamRun;

// The back office's staff event stream, authorised by the staff session cookie: pings every 15 s, a
// watchdog once the server has shown keepalives, and jittered reconnects.
class AdminEventStreamClient : public QObject {
    Q_OBJECT
public:
    static constexpr int HealthyAfterMs = 5000;
    static constexpr int BackoffInitialMs = 1000;
    static constexpr int BackoffMaxMs = 30000;

    explicit AdminEventStreamClient(AdminStreamTimings timings = {}, StreamClock clock = StreamClock::System(),
                                    QObject* parent = nullptr);
    ~AdminEventStreamClient() override;

    static QString GatewayWsUrl(const QString& host);

    void Start(const QString& host, const std::optional<StreamCookie>& cookie);
    void Stop();
    QCoro::Task<> StopAsync();
    void Dispose() { Stop(); }

    StreamState State() const { return _runner.State(); }
    // Speaks of the latest connection: the flag is cleared at each open, not at the drop.
    bool KeepaliveSeen() const { return _keepalive.load() == 1; }
    qint64 ConnectedAtMs() const { return _runner.ConnectedAtMs.load(); }
    int ReconnectAttempt() const { return _runner.ReconnectAttempt.load(); }
    int EventsReceived() const { return _eventsReceived.load(); }
    int PingsSent() const { return _pingsSent.load(); }
    QString LastError() const;
    const AdminStreamTimings& Timings() const { return _timings; }
    // Start reads it, so a change applies from the next Start; empty goes back to the address made
    // from the host.
    void SetEndpointOverride(const std::optional<QUrl>& url) { _endpointOverride = url; }

signals:
    void EventReceived(const ondel::api::AdminEvent& event);
    void StateChanged(ondel::api::StreamState state);
    void Dropped(const QString& reason);
    void Reconnected(qint64 outageMs);

private:
    friend class AdminStreamRun;
    void HandleMessage(const QString& text);

    AdminStreamTimings _timings;
    StreamClock _clock;
    StreamRunner _runner;
    std::atomic<int> _keepalive{0};
    std::atomic<qint64> _lastRxTick{0};
    std::mutex _gate;
    qint64 _outageStartTick = 0;
    std::optional<QString> _lastDropReason;
    std::atomic<int> _eventsReceived{0};
    std::atomic<int> _pingsSent{0};
    mutable std::mutex _errorLock;
    QString _lastError;
    std::optional<QUrl> _endpointOverride;
};

}  // namespace ondel::api
