/*
 * Answers whether the order book contains an order with a given idempotency key, using one read
 * for many askers. FindAsync queues a promise and starts RunAsync if no loop is running; the loop
 * waits, takes every queued request as one batch, reads the book once and answers each. It repeats
 * until it finds the queue empty, so requests made during a read are served by the next one. Queue
 * and running flag are shared under one mutex.
 */
#include "shared/trading/ticket/OrderLookup.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <limits>
#include <mutex>

namespace ondel::trading {

using Result = OrderLookup::Found;
using Pending = std::shared_ptr<QPromise<Result>>;

// Held by shared pointer, so a running loop keeps its state alive after the OrderLookup itself is
// destroyed.
struct OrderLookup::State {
    ReadFn Read;
    std::function<int()> GapMs;
    std::function<qint64()> Now;
    std::function<qint64()> LastReadMs;
    std::function<void(qint64)> MarkRead;
    DelayFn Delay;
    QObject Context;   // lives on the owner's thread: the loop starts there

    // Guards Waiters and Running together. It is never held across a co_await, where the coroutine
    // could resume on another thread or block other callers.
    std::mutex Gate;
    QList<std::pair<QString, Pending>> Waiters;
    bool Running = false;
    std::atomic<int> Runs = 0;
};

OrderLookup::OrderLookup(ReadFn read, std::function<int()> gapMs, std::function<qint64()> now,
                         std::function<qint64()> lastReadMs, std::function<void(qint64)> markRead, DelayFn delay)
    : _state(std::make_shared<State>()) {
    _state->Read = std::move(read);
    _state->GapMs = std::move(gapMs);
    _state->Now = std::move(now);
    _state->LastReadMs = std::move(lastReadMs);
    _state->MarkRead = std::move(markRead);
    // A coarse timer may end up to 5 % early, and a read sooner than the gap is what the gap prevents.
    _state->Delay = delay ? std::move(delay) : DelayFn([](int ms) -> QCoro::Task<> {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(ms);
        co_await timer;
    });
}

OrderLookup::~OrderLookup() = default;

int OrderLookup::Runs() const { return _state->Runs.load(); }
void OrderLookup::SetRuns(int runs) { _state->Runs.store(runs); }

QCoro::Task<Result> OrderLookup::FindAsync(const QString& key) {
    auto pending = std::make_shared<QPromise<Result>>();
    pending->start();
    QFuture<Result> future = pending->future();
    bool start = false;
    {
        // Queuing the request and claiming the loop happen under one lock, so two callers at the
        // same moment cannot start two loops.
        std::lock_guard lock(_state->Gate);
        _state->Waiters.append({key, pending});
        if (!_state->Running) {
            _state->Running = true;
            start = true;
        }
    }
    if (start) {
        auto state = _state;
        // A caller on another thread posts the start to the owner's event loop, so the timers of
        // the loop are created there.
        if (QThread::currentThread() == state->Context.thread())
            RunAsync(state);
        else
            QMetaObject::invokeMethod(&state->Context, [state] { RunAsync(state); }, Qt::QueuedConnection);
    }
    // The watcher behind this await resumes the caller from its own event loop, never inside the lookup's loop.
    co_return co_await future;
}

// The state is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the first wait.
QCoro::Task<> OrderLookup::RunAsync(std::shared_ptr<State> state) {
    for (;;) {
        // A short pause first, so that requests made close together end up in the same batch.
        co_await state->Delay(CoalesceMs);
        // What is left of the minimum gap since the last read: a gap of 1000 ms and a read 700 ms
        // ago leave 300 ms. Zero or less reads at once.
        const qint64 wait = static_cast<qint64>(state->GapMs()) - (state->Now() - state->LastReadMs());
        if (wait > 0)
            co_await state->Delay(static_cast<int>(std::min<qint64>(wait, std::numeric_limits<int>::max())));

        QList<std::pair<QString, Pending>> batch;
        {
            std::lock_guard lock(state->Gate);
            // Running is cleared under the same lock that saw the queue empty. Otherwise a request
            // could slip in between, see a running loop and never be answered.
            if (state->Waiters.isEmpty()) {
                state->Running = false;
                co_return;
            }
            // Taken only after both waits and before the read starts, so later requests get a
            // newer read, not one that may predate their order.
            batch.swap(state->Waiters);
        }

        // Marked before the read, so the gap counts from its start and a failed read uses up the
        // gap as well.
        state->MarkRead(state->Now());
        ++state->Runs;
        Orders orders;
        try {
            orders = co_await state->Read();
        } catch (...) {
            // A reader that fails outright counts as a failed read: the batch resolves with nothing.
            orders.reset();
        }

        for (auto& [key, pending] : batch) {
            Result found;
            found.Read = orders.has_value();
            // An empty key matches nothing; without this test it would match the first order that
            // has no key.
            if (!key.isEmpty() && orders) {
                for (const api::OrderInfo& o : *orders) {
                    if (o.IdempotencyKey == key) {
                        found.Order = o;
                        break;
                    }
                }
            }
            if (pending->future().isFinished())
                continue;
            pending->addResult(found);
            pending->finish();
        }
    }
}

}  // namespace ondel::trading
