/*
 * Decides which polls run at a heartbeat and runs them. A caller adds gates, each with two spans,
 * an action and an optional test, and then calls Heartbeat repeatedly; the time since a gate's
 * last tick, held against the span for the stream's state, decides whether its action runs.
 * Restart only moves the last ticks, while leaving the minimized state runs the enabled gates
 * whatever their spans.
 */
#include "shared/api/PollScheduler.h"

namespace ondel::api {

std::optional<PollRule::Span> PollRule::Interval(bool minimized, bool streamConnected, Span connected, Span disconnected) {
    if (minimized)
        return std::nullopt;
    return streamConnected ? connected : disconnected;
}

bool PollRule::Due(const QDateTime& now, const QDateTime& lastRun, std::optional<Span> interval) {
    // A zero or negative span switches the poll off for that stream state. A span of 5000 ms is
    // due at exactly 5000 ms since the last run, not at 4999.
    if (!interval || interval->count() <= 0)
        return false;
    return lastRun.msecsTo(now) >= interval->count();
}

PollGate::PollGate(QString name, Span connected, Span disconnected, std::function<void()> action,
                   std::function<bool()> enabled)
    : _name(std::move(name)), _connected(connected), _disconnected(disconnected), _action(std::move(action)),
      _enabled(std::move(enabled)), _lastTick(QDate(1, 1, 1), QTime(0, 0), Qt::UTC) {}

void PollGate::Run(const QDateTime& now) {
    // Stamped before the action, so a Heartbeat reached from inside the action already measures
    // from this run.
    _lastTick = now;
    ++_ticks;
    if (_action)
        _action();
}

PollScheduler::PollScheduler() : Clock([] { return QDateTime::currentDateTimeUtc(); }) {}

std::shared_ptr<PollGate> PollScheduler::Add(const QString& name, Span connected, Span disconnected,
                                             std::function<void()> action, std::function<bool()> enabled) {
    auto gate = std::make_shared<PollGate>(name, connected, disconnected, std::move(action), std::move(enabled));
    _gates.append(gate);
    return gate;
}

void PollScheduler::Heartbeat() {
    if (_minimized)
        return;
    const QDateTime now = Clock();
    // A snapshot: an action that changes the list takes effect on the next heartbeat.
    const auto gates = _gates;
    for (const auto& gate : gates) {
        if (!gate->Enabled())
            continue;
        const auto interval = PollRule::Interval(_minimized, StreamConnected, gate->Connected(), gate->Disconnected());
        if (PollRule::Due(now, gate->LastTickUtc(), interval))
            gate->Run(now);
    }
}

void PollScheduler::Restart() {
    const QDateTime now = Clock();
    for (const auto& gate : _gates)
        gate->Rearm(now);
}

void PollScheduler::SetMinimized(bool minimized) {
    if (minimized == _minimized)
        return;
    _minimized = minimized;
    if (minimized)
        return;
    ++_resumes;
    const QDateTime now = Clock();
    // A copy, because an action may add or clear gates during the loop; the shared pointers keep
    // removed gates alive until it ends.
    const auto gates = _gates;
    for (const auto& gate : gates)
        if (gate->Enabled())
            gate->Run(now);
}

}  // namespace ondel::api
