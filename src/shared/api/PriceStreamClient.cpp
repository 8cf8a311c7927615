/*
 * Runs one price stream at a time and turns its frames into ticks and its drops into signals.
 * Start replaces the old run with a new PriceStreamRun; an attempt opens a socket, directly or
 * after fetching a ticket, and its end schedules the next. Frames reach HandleMessage, which
 * compares a tick with the last real one of its symbol and passes it on. The raw state follows the
 * socket, while the visible state is kept apart under _gate. Drop and establish reports carry the
 * run's stop token and do nothing once that run is stopped.
 */
#include "shared/api/PriceStreamClient.h"

#include <QMetaMethod>

#include <cmath>
#include <limits>

namespace ondel::api {

// The price stream's run: a ticket, a cookie or a fixed address per attempt, a ping right on connect, and
// every drop reported with its reason.
class PriceStreamRun : public StreamRun {
public:
    PriceStreamRun(PriceStreamClient& client, QString host, std::optional<QUrl> endpoint,
                   std::optional<StreamCookie> cookie)
        : StreamRun(client._runner, PriceStreamClient::BackoffInitialMs), _c(client), _host(std::move(host)),
          _endpoint(std::move(endpoint)), _cookie(std::move(cookie)) {}

    void PingNow() {
        if (_socket && _socket->IsOpen() && !Cancelled()) {
            SendPing();
            // Starting the timer again puts the next regular ping a full interval after this one.
            _ping.start(_c._timings.PingIntervalMs);
        }
    }

    void CheckNudge(qint64 mark) {
        // Only the newest nudge may judge the stream: with marks 1000 and 1200 pending, the check
        // for 1000 ends here and the one for 1200 decides.
        if (Cancelled() || _c._nudgeTick.load() != mark || _c.State() != StreamState::Connected)
            return;
        // Any frame since the mark counts as the answer, not just a pong. Both values come from
        // the monotonic clock, and a frame in the same millisecond passes.
        if (_c._lastRxTick.load() >= mark)
            return;
        RecordDrop(QStringLiteral("no answer after the window came back"));
        ++_c._nudgeDrops;
        if (_socket)
            _socket->Abort();
    }

private:
    void Attempt() override {
        if (!BeginAttempt())
            return;
        // A fixed address wins over a cookie, and a cookie over a ticket; only the ticket needs a
        // request before the socket can open.
        if (_endpoint)
            OpenSocket(*_endpoint, std::nullopt, 0);
        else if (_cookie)
            OpenSocket(QUrl(PriceStreamClient::GatewayWsUrl(_host)), _cookie, 0);
        else
            FetchTicket(_c._api);
    }

    void OnTicket(const ApiResult<QString>& ticket) override {
        // An empty ticket is a failure even with a good status, and the reason then ends in (HTTP
        // 200). No socket was opened, so EndAttempt is called from here to plan the next attempt.
        if (!ticket.Ok() || ticket.Value().isEmpty()) {
            QString why = ticket.Status() > 0 ? QStringLiteral("HTTP ") + QString::number(ticket.Status())
                                              : QStringLiteral("no answer");
            if (!ticket.Error().isEmpty())
                why += QStringLiteral(": ") + ticket.Error();
            EndAttempt(QStringLiteral("could not get a stream ticket (") + why + QLatin1Char(')'));
            return;
        }
        const QUrl url = StreamText::TicketUrl(PriceStreamClient::GatewayWsUrl(_host), ticket.Value());
        OpenSocket(url, std::nullopt, 0);
    }

    void OnOpened() override {
        _opened = true;
        _runner.ConnectedAtMs = Clock().NowMs();
        _established = false;
        SetState(StreamState::Connected);
        // The receive age starts at the connect; a value left from the previous connection could
        // trip the watchdog at its first look.
        _c._lastRxTick = Clock().MonotonicMs();
        SendPing();
        _ping.start(_c._timings.PingIntervalMs);
        _watchdog.start(_c._timings.WatchdogCheckMs);
    }

    void OnFrame() override {
        _c._lastRxTick = Clock().MonotonicMs();
        // A connection counts as established at its first frame, not at the open, so a server that
        // accepts and then stays silent does not end an outage.
        if (!_established && !Cancelled()) {
            _established = true;
            _c.SetLastError(std::nullopt);
            _c.ReportEstablished(_stop);
        }
    }

    void OnMessage(const QString& text) override { _c.ReceiveText(text); }
    void OnBytes(const QByteArray& utf8) override { _c.ReceiveBytes(utf8); }

    void SendPing() override {
        if (!_socket || !_socket->IsOpen())
            return;
        const qint64 now = Clock().NowMs();
        // Stored before the send, so that a quick pong finds it above 0; HandleMessage ignores the
        // pong's time until then.
        _c._lastPingSentMs = now;
        SendPingAt(now);
    }

    void WatchdogLook() override {
        if (Cancelled() || !_socket)
            return;
        // Monotonic time, so a change of the system clock cannot cause a drop. With the default
        // timings the drop comes at the first one-second look after more than 30 s of silence.
        if (Clock().MonotonicMs() - _c._lastRxTick.load() > _c._timings.WatchdogMs)
            Drop(QStringLiteral("no data for %1 s (watchdog)").arg(_c._timings.WatchdogMs / 1000));
    }

    void OnEnded(const StreamSocket::End& end) override {
        if (Cancelled())
            return;
        const QString code = StreamText::CloseCodeText(end.CloseCode) + QStringLiteral(": ") +
                             (end.CloseReason.isEmpty() ? QStringLiteral("no description") : end.CloseReason) + QLatin1Char(')');
        const QString reason =
            end.ClosedHere && !_dropReason
                ? QStringLiteral("the client closed the stream on data it could not read (") + code
                : EndReason(end, QStringLiteral("server closed the stream (") + code,
                            QStringLiteral("connection closed (") + end.SocketState + QLatin1Char(')'));
        ReleaseSocket();
        EndAttempt(reason);
    }

    void EndAttempt(const QString& dropReason) {
        if (Cancelled())
            return;
        // A round trip measured on the ended connection must not be shown for the next one; -1
        // stands for none.
        _c._lastPingMs = -1;
        BeginReconnect();
        const qint64 lifetime = SettleLifetime(PriceStreamClient::HealthyAfterMs);
        const QString reason = StreamText::DropText(dropReason, _opened, lifetime, PriceStreamClient::HealthyAfterMs);
        // Set before ReportDrop, so a listener of Dropped already reads the new error.
        // ReconnectScheduled below is raised even when Dropped is held back for a repeated reason.
        _c.SetLastError(reason);
        _c.ReportDrop(reason, _stop);
        const int delay = NextJitteredDelay(PriceStreamClient::BackoffMaxMs);
        emit _c.ReconnectScheduled(_runner.ReconnectAttempt.load(), delay, reason, lifetime);
        Retry(delay);
    }

    PriceStreamClient& _c;
    QString _host;
    std::optional<QUrl> _endpoint;
    std::optional<StreamCookie> _cookie;
    bool _established = false;
};

PriceStreamClient::PriceStreamClient(StreamTicketSource* api, PriceStreamTimings timings, StreamClock clock, QObject* parent)
    : QObject(parent), _api(api), _timings(timings), _clock(std::move(clock)),
      _runner(QStringLiteral("price-stream"), _clock, [this](StreamState state) { emit StateChanged(state); }) {
    qRegisterMetaType<PriceTickEvent>();
    qRegisterMetaType<StreamState>();
}

PriceStreamClient::~PriceStreamClient() {
    Stop();
    // Waits while the members still exist, because a run that is winding down uses them through
    // its reference to the client.
    _runner.Join();
}

QString PriceStreamClient::GatewayWsUrl(const QString& host) {
    return StreamText::GatewayWsUrl(host, QStringLiteral("/v1/prices/stream"));
}

void PriceStreamClient::Start(const QString& host) {
    Stop();
    ++_startCount;
    auto* run = new PriceStreamRun(*this, host, _endpointOverride, _sessionCookie);
    _runner.Install(run, host);
    {
        // Done after Stop and before Launch, so the new run cannot report into the old run's
        // outage.
        std::lock_guard lock(_gate);
        _everLive = false;
        ClearOutageLocked();
    }
    SetVisible(StreamState::Connecting);
    _runner.Launch(run);
}

bool PriceStreamClient::StartOnce(const QString& host) {
    if (_runner.IsRunningFor(host))
        return false;
    Start(host);
    return true;
}

void PriceStreamClient::Stop() {
    const std::optional<bool> announce = _runner.Stop([this] { ++_stopCount; });
    if (!announce)
        return;
    {
        std::lock_guard lock(_gate);
        ClearOutageLocked();
    }
    if (*announce)
        emit StateChanged(StreamState::Stopped);
    SetVisible(StreamState::Stopped);
}

QCoro::Task<> PriceStreamClient::StopAsync() {
    return _runner.StopAsync([this] { Stop(); });
}

StreamState PriceStreamClient::VisibleState() const {
    std::lock_guard lock(_gate);
    return _visible;
}

qint64 PriceStreamClient::LastRxAgeMs() const {
    const qint64 last = _lastRxTick.load();
    // Nothing received yet gives the largest age, so IsFlowing is false for every int limit.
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
    if (!_runner.Current())
        return false;
    // The anchor outlives every run; the run is looked up again on the stream thread.
    const bool wake = !_pingNowPending.exchange(true);
    // Nudges in quick succession share one ping: while one is pending, later calls queue just
    // their own check.
    QMetaObject::invokeMethod(_runner.Anchor(), [this, wake, mark, answerMs] {
        auto* current = static_cast<PriceStreamRun*>(_runner.Current());
        // The run may have stopped since: the flag is cleared all the same, or no later nudge would wake one.
        if (wake)
            _pingNowPending = false;
        if (!current)
            return;
        if (wake)
            current->PingNow();
        // The run is the timer's context object, so a run deleted before the answer time takes its
        // check with it.
        QTimer::singleShot(answerMs, current, [current, mark] { current->CheckNudge(mark); });
    }, Qt::QueuedConnection);
    return true;
}

void PriceStreamClient::ClearOutageLocked() {
    // The caller holds _gate. The new generation outdates a timer still waiting on the cleared
    // outage: one armed with 5 finds 6 and returns without showing anything.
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
    // Raised after the lock is released, since a direct listener may call VisibleState, which
    // takes the same non-recursive mutex.
    emit VisibleStateChanged(state);
}

void PriceStreamClient::ReportDrop(const QString& reason, const std::stop_token& run) {
    if (run.stop_requested())
        return;
    bool changed = false;
    {
        std::lock_guard lock(_gate);
        // The first drop of an outage stamps its start and arms the timer; failed retries change
        // neither. With the default timings, drops at 0, 1 and 3 s still lead to a visible
        // Reconnecting at 5 s.
        if (_outageStartTick == 0) {
            _outageStartTick = _clock.MonotonicMs();
            _outageVisible = false;
            const quint64 generation = ++_outageGeneration;
            QTimer::singleShot(_timings.VisibleOutageMs, Qt::PreciseTimer, _runner.Anchor(), [this, generation, run] {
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
        // Three equal failures in one outage raise Dropped once. ClearOutageLocked forgets the
        // reason, so the same failure in a later outage is raised again.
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
        // Live marks the first establishment since Start and the end of an outage that was shown.
        // A hidden outage after that raises Restored with shown false, but not Live.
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

void PriceStreamClient::HandleMessage(PriceMessage message) {
    const qint64 now = _clock.NowMs();
    if (message.Type == PriceMessage::Kind::Pong) {
        // Wraps rather than overflows on a wild echo.
        if (_lastPingSentMs.load() > 0)
            _lastPingMs = int(qint64(quint64(now) - quint64(TruncToInt64(message.PongT))));
        return;
    }
    if (message.Type != PriceMessage::Kind::Tick)
        return;
    qint64 tickMs = message.TickMs;
    // A 0 means no usable source time and switches the heartbeat test below to prices. With now at
    // 100000, times up to 100500 are kept.
    if (tickMs < 0 || tickMs > now + MaxTickClockSkewMs)
        tickMs = 0;   // a source clock far ahead of ours is not trusted

    // A text the reader made afresh has no number: its places are looked up by the text each time.
    SymbolPlaces afresh;
    const int number = _reader.SymbolNumber();
    // Time frames share the reader's numbering with symbols, so a first symbol may be numbered 2
    // and grow the table to 3 entries. The resize can move the entries, so it has to come before
    // the reference below is taken.
    if (number >= int(_symbols.size()))
        _symbols.resize(size_t(number) + 1);
    SymbolPlaces& places = number >= 0 ? _symbols[size_t(number)] : afresh;
    bool heartbeat = false;
    LastReal* last = places.Last;
    if (!last) {
        const auto [it, fresh] = _lastReal.try_emplace(message.Symbol, LastReal{tickMs, message.Bid, message.Ask});
        // Elements of an unordered_map stay in place through a rehash, so this pointer holds while
        // other symbols are added.
        places.Last = &it->second;
        // A symbol's first tick leaves last null and counts as real. An entry already in the map,
        // as after SetTickSink has cleared the places, is compared as usual.
        if (!fresh)
            last = &it->second;
    }
    if (last) {
        // With source times on both sides, a tick no newer than the last real one is a heartbeat:
        // after 1000, ticks at 1000 or 990 are, and 1001 is not. Otherwise an unchanged bid and
        // ask make it one.
        if (tickMs > 0 && last->TickMs > 0)
            heartbeat = last->TickMs >= tickMs;
        else
            heartbeat = last->Bid == message.Bid && last->Ask == message.Ask;
        if (!heartbeat)
            *last = {tickMs, message.Bid, message.Ask};
    }

    // The symbol is moved out here, so the look-up by its text has to come first.
    PriceTickEvent tick{std::move(message.Symbol), message.Bid, message.Ask, now, tickMs, std::move(message.Bars), heartbeat};
    static const QMetaMethod tickReceived = QMetaMethod::fromSignal(&PriceStreamClient::TickReceived);
    const bool heard = isSignalConnected(tickReceived);
    if (_tickSink) {
        if (!heard)
            return _tickSink(std::move(tick), places.Sink);
        _tickSink(PriceTickEvent(tick), places.Sink);
    }
    emit TickReceived(tick);
}

}  // namespace ondel::api
