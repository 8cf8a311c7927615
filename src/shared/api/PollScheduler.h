#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ondel::api {

// The two pure decisions of polling.
class PollRule {
public:
    using Span = std::chrono::milliseconds;
    // None while minimized; else the span of the trading stream's state.
    static std::optional<Span> Interval(bool minimized, bool streamConnected, Span connected, Span disconnected);
    static bool Due(const QDateTime& now, const QDateTime& lastRun, std::optional<Span> interval);
};

// One named poll with its two intervals, its action and an optional enabled test.
class PollGate {
public:
    using Span = PollRule::Span;

    PollGate(QString name, Span connected, Span disconnected, std::function<void()> action,
             std::function<bool()> enabled);

    const QString& Name() const { return _name; }
    int Ticks() const { return _ticks; }
    const QDateTime& LastTickUtc() const { return _lastTick; }
    bool Enabled() const { return !_enabled || _enabled(); }
    Span Connected() const { return _connected; }
    Span Disconnected() const { return _disconnected; }

    void Run(const QDateTime& now);
    void Rearm(const QDateTime& now) { _lastTick = now; }

private:
    QString _name;
    Span _connected;
    Span _disconnected;
    std::function<void()> _action;
    std::function<bool()> _enabled;
    QDateTime _lastTick;   // the zero time until run or rearmed, so a new gate is due at once
    int _ticks = 0;
};

// The named polls of one window: faster while the trading stream is down, none while minimized, and a
// catch-up of every enabled poll when the window comes back. UI thread only.
class PollScheduler {
public:
    using Span = PollRule::Span;

    PollScheduler();

    std::shared_ptr<PollGate> Add(const QString& name, Span connected, Span disconnected, std::function<void()> action,
                                  std::function<bool()> enabled = {});
    void Clear() { _gates.clear(); }
    const QList<std::shared_ptr<PollGate>>& Gates() const { return _gates; }
    void Heartbeat();
    void Restart();

    std::function<QDateTime()> Clock;
    bool StreamConnected = false;
    bool Minimized() const { return _minimized; }
    void SetMinimized(bool minimized);
    int Resumes() const { return _resumes; }

private:
    QList<std::shared_ptr<PollGate>> _gates;
    bool _minimized = false;
    int _resumes = 0;
};

}  // namespace ondel::api
