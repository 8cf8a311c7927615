#pragma once

#include <QDateTime>

#include <functional>
#include <utility>
#include <memory>

namespace ondel::async {

// Monotonic and wall-clock time behind one interface, so services run on virtual time in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 MonotonicMs() const = 0;
    virtual QDateTime UtcNow() const = 0;
};

// A scheduled action; destroying or cancelling the handle stops it from running.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
    TimerHandle(TimerHandle&& other) noexcept : _cancel(std::exchange(other._cancel, {})) {}
    TimerHandle& operator=(TimerHandle&& other) noexcept {
        if (this != &other) {
            Cancel();
            _cancel = std::exchange(other._cancel, {});
        }
        return *this;
    }
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle() { Cancel(); }
    void Cancel() {
        if (auto c = std::exchange(_cancel, {}))
            c();
    }
    bool Armed() const { return bool(_cancel); }
    // Forget the handle without cancelling: the action still runs.
    void Release() { _cancel = {}; }

private:
    std::function<void()> _cancel;
};

// Runs actions on the owning (UI) thread. Post may be called from any thread; Schedule from the owning thread.
class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    virtual void Post(std::function<void()> action) = 0;
    [[nodiscard]] virtual TimerHandle Schedule(qint64 delayMs, std::function<void()> action) = 0;
    virtual const Clock& Time() const = 0;
};

// The real clock and the application's event loop.
class SystemClock final : public Clock {
public:
    qint64 MonotonicMs() const override;
    QDateTime UtcNow() const override;
    static const SystemClock& Instance();
};

class QtDispatcher final : public Dispatcher {
public:
    void Post(std::function<void()> action) override;
    TimerHandle Schedule(qint64 delayMs, std::function<void()> action) override;
    const Clock& Time() const override { return SystemClock::Instance(); }
    static QtDispatcher& Instance();
};

// Virtual time for tests: nothing runs until the test advances the clock or drains the posted actions.
class VirtualDispatcher final : public Dispatcher, public Clock {
public:
    explicit VirtualDispatcher(QDateTime utcStart = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));
    ~VirtualDispatcher() override;

    void Post(std::function<void()> action) override;
    TimerHandle Schedule(qint64 delayMs, std::function<void()> action) override;
    const Clock& Time() const override { return *this; }
    qint64 MonotonicMs() const override;
    QDateTime UtcNow() const override;

    // Runs posted actions (and what they post) until none is left.
    void RunPosted();
    // Moves time forward, running every timer that falls due, in time order, with posted actions in between.
    void Advance(qint64 ms);
    int PendingTimers() const;

private:
    struct State;
    std::shared_ptr<State> _s;
};

}  // namespace ondel::async
