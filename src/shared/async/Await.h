#pragma once

#include "shared/async/Cancel.h"
#include "shared/async/Clock.h"

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ondel::async {

// A one-shot wake-up that a coroutine awaits: the first Fire wins and resumes the waiter on the dispatcher's
// thread, whatever thread fired it.
class Wakeup {
public:
    explicit Wakeup(Dispatcher& dispatcher);
    void Fire(Ending why) const;
    bool Fired() const;

    struct Awaiter {
        std::shared_ptr<struct WakeupState> S;
        bool await_ready() const noexcept;
        bool await_suspend(std::coroutine_handle<> h) noexcept;
        Ending await_resume() const noexcept;
    };
    Awaiter operator co_await() const { return Awaiter{_s}; }

private:
    std::shared_ptr<struct WakeupState> _s;
};

// Waits the given time; ends early, as Cancelled, when the token is cancelled.
QCoro::Task<Ending> DelayAsync(Dispatcher& dispatcher, qint64 ms, std::stop_token cancel = {});

// Waits until the token is cancelled (Cancelled) or the time has passed (TimedOut).
QCoro::Task<Ending> UntilCancelledAsync(Dispatcher& dispatcher, std::stop_token cancel, qint64 ms);

// A first-in, first-out async semaphore. Waits end Done (a slot is held; Release gives it back), TimedOut or
// Cancelled (no slot is held). Used on the dispatcher's thread.
class AsyncSemaphore {
public:
    AsyncSemaphore(Dispatcher& dispatcher, int count);
    ~AsyncSemaphore();
    QCoro::Task<Ending> WaitAsync(qint64 timeoutMs, std::stop_token cancel = {});
    void Release();
    int Available() const { return _free; }
    int Waiting() const { return int(_waiters.size()); }

private:
    struct Waiter;
    Dispatcher& _d;
    int _free;
    std::deque<std::shared_ptr<Waiter>> _waiters;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);  // a late cancel from another thread checks it
};

// Awaits every task (QCoro tasks start when they are made, so they already run side by side) and gives their
// results in the order given.
template <typename T>
QCoro::Task<std::vector<T>> WhenAll(std::vector<QCoro::Task<T>> tasks) {
    std::vector<T> results;
    results.reserve(tasks.size());
    for (auto& t : tasks)
        results.push_back(co_await t);
    co_return results;
}

inline QCoro::Task<void> WhenAll(std::vector<QCoro::Task<void>> tasks) {
    for (auto& t : tasks)
        co_await t;
}

}  // namespace ondel::async
