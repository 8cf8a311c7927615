#pragma once

#include "shared/api/PriceTickEvent.h"
#include "shared/api/StreamState.h"
#include "shared/api/StreamSupport.h"
#include "shared/api/TickBuffer.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ondel::api {

struct PriceStreamTimings {
    int PingIntervalMs = 10000;
    int WatchdogMs = 30000;
    int VisibleOutageMs = 5000;
    int WatchdogCheckMs = 1000;

    bool operator==(const PriceStreamTimings&) const = default;
};

class PriceStreamRun;

// Keeps the price stream open while signed in: a fresh ticket per attempt, ping and watchdog, reconnect
// with jittered back-off, and a visible state that hides short outages. Signals come from the stream's
// own thread; TickReceived once per tick message, in arrival order.
class PriceStreamClient : public QObject {
    Q_OBJECT
public:
    static constexpr int BackoffInitialMs = 1000;
    static constexpr int BackoffMaxMs = 30000;
    static constexpr int HealthyAfterMs = 5000;
    static constexpr int MaxTickClockSkewMs = 500;

    explicit PriceStreamClient(StreamTicketSource* api, PriceStreamTimings timings = {},
                               StreamClock clock = StreamClock::System(), QObject* parent = nullptr);
    ~PriceStreamClient() override;

    static QString GatewayWsUrl(const QString& host);

    void Start(const QString& host);
    bool StartOnce(const QString& host);
    void Stop();
    // Stops and completes once the old run has wound down.
    QCoro::Task<> StopAsync();
    void Dispose() { Stop(); }
    bool Nudge(int answerMs);

    bool IsRunning() const { return _runner.IsRunning(); }
    QString RunningHost() const { return _runner.RunningHost(); }
    StreamState State() const { return _runner.State(); }
    StreamState VisibleState() const;
    qint64 LastRxAgeMs() const;
    bool IsFlowing(int maxAgeMs) const { return State() == StreamState::Connected && LastRxAgeMs() <= maxAgeMs; }
    int LastPingMs() const { return _lastPingMs.load(); }
    qint64 ConnectedAtMs() const { return _runner.ConnectedAtMs.load(); }
    int ReconnectAttempt() const { return _runner.ReconnectAttempt.load(); }
    int NudgeDrops() const { return _nudgeDrops.load(); }
    std::optional<QString> LastError() const;
    int StartCount() const { return _startCount.load(); }
    int StopCount() const { return _stopCount.load(); }
    const PriceStreamTimings& Timings() const { return _timings; }

    // The receive path of one frame, as the stream's run hands each over (on the stream's thread).
    void ReceiveText(const QString& text) { HandleMessage(_reader.Read(QStringView(text))); }
    void ReceiveBytes(const QByteArray& utf8) { HandleMessage(_reader.Read(QByteArrayView(utf8))); }

    // The stream thread's own receiver of every tick, called with each tick before TickReceived is raised: a
    // receiver that keeps ticks where they arrive (the terminal's tick buffer) takes them without a signal's
    // dispatch, and without a copy when nothing listens to TickReceived. With each tick comes the buffer's place
    // of its symbol, kept here per symbol text (empty the first time), so that the buffer finds it without a
    // look-up of its own. Set it before the first Start; it is called until the client is destroyed.
    using TickSink = std::function<void(PriceTickEvent&&, TickBuffer::Place&)>;
    void SetTickSink(TickSink sink) {
        _tickSink = std::move(sink);
        _symbols.clear();
    }

    // Optional settings, read at Start: a complete address used as is, or a cookie instead of a ticket.
    void SetEndpointOverride(const std::optional<QUrl>& url) { _endpointOverride = url; }
    void SetSessionCookie(const std::optional<StreamCookie>& cookie) { _sessionCookie = cookie; }

signals:
    void TickReceived(const ondel::api::PriceTickEvent& tick);
    void ReconnectScheduled(int attempt, int delayMs, const QString& reason, qint64 lifetimeMs);
    void StateChanged(ondel::api::StreamState state);
    void VisibleStateChanged(ondel::api::StreamState state);
    void Dropped(const QString& reason);
    void Restored(qint64 outageMs, bool shown);
    void Live();
    void Established();

private:
    friend class PriceStreamRun;
    struct LastReal {
        qint64 TickMs = 0;
        double Bid = 0;
        double Ask = 0;
    };

    void ClearOutageLocked();
    void SetVisible(StreamState state);
    void ReportDrop(const QString& reason, const std::stop_token& run);
    void ReportEstablished(const std::stop_token& run);
    void HandleMessage(PriceMessage message);
    void SetLastError(const std::optional<QString>& error);

    StreamTicketSource* _api;
    PriceStreamTimings _timings;
    StreamClock _clock;
    StreamRunner _runner;

    std::atomic<qint64> _lastPingSentMs{0};
    std::atomic<qint64> _lastRxTick{0};
    std::atomic<qint64> _nudgeTick{0};
    std::atomic<bool> _pingNowPending{false};
    std::unordered_map<QString, LastReal> _lastReal;  // receive handler only
    // What a symbol's messages need, by the reader's number of its text: the reader's one look-up of the text
    // finds them (receive handler only).
    struct SymbolPlaces {
        LastReal* Last = nullptr;  // in _lastReal
        TickBuffer::Place Sink;
    };
    std::vector<SymbolPlaces> _symbols;
    PriceMessageReader _reader;            // receive handler only
    TickSink _tickSink;

    mutable std::mutex _gate;
    StreamState _visible = StreamState::Stopped;
    qint64 _outageStartTick = 0;
    bool _outageVisible = false;
    std::optional<QString> _lastDropReason;
    quint64 _outageGeneration = 0;
    bool _everLive = false;

    std::atomic<int> _lastPingMs{-1};
    std::atomic<int> _nudgeDrops{0};
    mutable std::mutex _errorLock;
    std::optional<QString> _lastError;
    std::atomic<int> _startCount{0};
    std::atomic<int> _stopCount{0};
    std::optional<QUrl> _endpointOverride;
    std::optional<StreamCookie> _sessionCookie;
};

}  // namespace ondel::api
