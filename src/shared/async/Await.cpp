/*
 * Lets coroutines sleep, time out, be cancelled and queue for a limited number of slots, resuming
 * suspended ones through the dispatcher. All rest on a one-shot wakeup whose copies share one
 * locked state: the first Fire decides the ending and later ones do nothing. The semaphore's queue
 * and free count have no lock, so waiting and releasing belong on the dispatcher's thread.
 */
#include "shared/async/Await.h"

namespace ondel::async {

struct WakeupState {
    Dispatcher* D = nullptr;
    std::mutex Lock;
    std::coroutine_handle<> Handle;
    bool Fired = false;
    Ending Why = Ending::Done;
};

Wakeup::Wakeup(Dispatcher& dispatcher) : _s(std::make_shared<WakeupState>()) { _s->D = &dispatcher; }

void Wakeup::Fire(Ending why) const {
    std::coroutine_handle<> handle;
    {
        std::lock_guard lock(_s->Lock);
        if (_s->Fired)
            return;
        _s->Fired = true;
        _s->Why = why;
        // Taken under the lock but posted after it, so the handle is resumed at most once.
        handle = std::exchange(_s->Handle, {});
    }
    if (handle)
        _s->D->Post([handle] { handle.resume(); });
}

bool Wakeup::Fired() const {
    std::lock_guard lock(_s->Lock);
    return _s->Fired;
}

bool Wakeup::Awaiter::await_ready() const noexcept {
    std::lock_guard lock(S->Lock);
    return S->Fired;
}

// Fire may come between await_ready and this call; returning false then continues the coroutine at
// once, since no handle was there to post.
bool Wakeup::Awaiter::await_suspend(std::coroutine_handle<> h) noexcept {
    std::lock_guard lock(S->Lock);
    if (S->Fired)
        return false;
    S->Handle = h;
    return true;
}

Ending Wakeup::Awaiter::await_resume() const noexcept {
    std::lock_guard lock(S->Lock);
    return S->Why;
}

QCoro::Task<Ending> DelayAsync(Dispatcher& dispatcher, qint64 ms, std::stop_token cancel) {
    if (cancel.stop_requested())
        co_return Ending::Cancelled;
    Wakeup wake(dispatcher);
    TimerHandle timer = dispatcher.Schedule(ms, [wake] { wake.Fire(Ending::Done); });
    // If the stop came after the check above, this runs Fire right here, and the await below finds
    // it already fired.
    std::stop_callback onCancel(cancel, [wake] { wake.Fire(Ending::Cancelled); });
    co_return co_await wake;
}

QCoro::Task<Ending> UntilCancelledAsync(Dispatcher& dispatcher, std::stop_token cancel, qint64 ms) {
    const Ending e = co_await DelayAsync(dispatcher, ms, cancel);
    // Here the delay running out is the timeout, so Done is renamed and a cancellation passes
    // through.
    co_return e == Ending::Done ? Ending::TimedOut : e;
}

struct AsyncSemaphore::Waiter {
    explicit Waiter(Dispatcher& d) : Wake(d) {}
    Wakeup Wake;
};


AsyncSemaphore::AsyncSemaphore(Dispatcher& dispatcher, int count) : _d(dispatcher), _free(count) {}

AsyncSemaphore::~AsyncSemaphore() {
    // The waiters' coroutines still resume, with Cancelled, and a late timer finds them fired and
    // leaves the queue alone.
    for (auto& w : _waiters)
        w->Wake.Fire(Ending::Cancelled);
}

QCoro::Task<Ending> AsyncSemaphore::WaitAsync(qint64 timeoutMs, std::stop_token cancel) {
    if (cancel.stop_requested())
        co_return Ending::Cancelled;
    // FIFO: a free slot goes to a new caller only when nobody is queued before it.
    if (_free > 0 && _waiters.empty()) {
        --_free;
        co_return Ending::Done;
    }
    auto waiter = std::make_shared<Waiter>(_d);
    _waiters.push_back(waiter);
    std::weak_ptr<Waiter> weak = waiter;
    auto leave = [this, weak](Ending why) {
        auto w = weak.lock();
        // An already fired waiter has left the queue or lost its semaphore, so whichever of slot,
        // timeout and cancel comes first wins.
        if (!w || w->Wake.Fired())
            return;
        std::erase(_waiters, w);
        w->Wake.Fire(why);
    };
    TimerHandle timer = _d.Schedule(timeoutMs, [leave] { leave(Ending::TimedOut); });
    // The caller may cancel from any thread; the queue is touched only on the dispatcher's.
    Dispatcher* d = &_d;
    std::weak_ptr<int> alive = _alive;
    std::stop_callback onCancel(cancel, [d, leave, alive] {
        d->Post([leave, alive] {
            if (!alive.expired())
                leave(Ending::Cancelled);
        });
    });
    co_return co_await waiter->Wake;
}

void AsyncSemaphore::Release() {
    while (!_waiters.empty()) {
        auto w = _waiters.front();
        _waiters.pop_front();
        if (!w->Wake.Fired()) {
            // The slot passes straight to the waiter, so the free count stays unchanged; it grows
            // only when nobody waits.
            w->Wake.Fire(Ending::Done);
            return;
        }
    }
    ++_free;
}

}  // namespace ondel::async
