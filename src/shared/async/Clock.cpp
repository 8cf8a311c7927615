/*
 * Provides time and scheduling twice: on the application's event loop, and on a virtual clock that
 * moves only in Advance. The virtual dispatcher keeps its posted actions and timers in one shared
 * State, which RunPosted and Advance drain on the calling thread. Its lock covers the queues but
 * is released before an action runs, so an action may itself post, schedule or cancel.
 */
#include "shared/async/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <map>
#include <algorithm>
#include <limits>
#include <mutex>

namespace ondel::async {

qint64 SystemClock::MonotonicMs() const {
    // The first call sets the zero point, so only differences between two readings mean anything.
    static const QElapsedTimer start = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return start.elapsed();
}

QDateTime SystemClock::UtcNow() const { return QDateTime::currentDateTimeUtc(); }

const SystemClock& SystemClock::Instance() {
    static const SystemClock clock;
    return clock;
}

void QtDispatcher::Post(std::function<void()> action) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
}

TimerHandle QtDispatcher::Schedule(qint64 delayMs, std::function<void()> action) {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QPointer<QTimer> guard(timer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
        // The deletion waits for the event loop, so the timer and the lambda holding the action
        // outlive this call.
        timer->deleteLater();
        action();
    });
    timer->start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    // The guard turns null once the timer is deleted, which makes a cancel after firing harmless.
    return TimerHandle([guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

QtDispatcher& QtDispatcher::Instance() {
    static QtDispatcher dispatcher;
    return dispatcher;
}

struct VirtualDispatcher::State {
    mutable std::mutex Lock;
    std::deque<std::function<void()>> Posted;
    // Due time and sequence number keep timers of the same due time in the order they were set.
    std::map<std::pair<qint64, quint64>, std::function<void()>> Timers;
    quint64 Sequence = 0;
    qint64 Now = 0;
    QDateTime UtcStart;
};

VirtualDispatcher::VirtualDispatcher(QDateTime utcStart) : _s(std::make_shared<State>()) { _s->UtcStart = utcStart; }

VirtualDispatcher::~VirtualDispatcher() = default;

void VirtualDispatcher::Post(std::function<void()> action) {
    std::lock_guard lock(_s->Lock);
    _s->Posted.push_back(std::move(action));
}

TimerHandle VirtualDispatcher::Schedule(qint64 delayMs, std::function<void()> action) {
    std::lock_guard lock(_s->Lock);
    // At Now 100 a delay of 50 gives the key (150, n); a negative delay counts as 0 and falls due
    // at once.
    const auto key = std::make_pair(_s->Now + std::max<qint64>(0, delayMs), ++_s->Sequence);
    _s->Timers.emplace(key, std::move(action));
    // A handle may outlive the dispatcher; its cancel then finds no State and does nothing.
    std::weak_ptr<State> weak = _s;
    return TimerHandle([weak, key] {
        if (auto s = weak.lock()) {
            std::lock_guard lock(s->Lock);
            s->Timers.erase(key);
        }
    });
}

qint64 VirtualDispatcher::MonotonicMs() const {
    std::lock_guard lock(_s->Lock);
    return _s->Now;
}

QDateTime VirtualDispatcher::UtcNow() const {
    std::lock_guard lock(_s->Lock);
    return _s->UtcStart.addMSecs(_s->Now);
}

void VirtualDispatcher::RunPosted() {
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(_s->Lock);
            if (_s->Posted.empty())
                return;
            next = std::move(_s->Posted.front());
            _s->Posted.pop_front();
        }
        next();
    }
}

void VirtualDispatcher::Advance(qint64 ms) {
    qint64 end;
    {
        std::lock_guard lock(_s->Lock);
        end = _s->Now + std::max<qint64>(0, ms);
    }
    RunPosted();
    for (;;) {
        std::function<void()> due;
        {
            std::lock_guard lock(_s->Lock);
            if (_s->Timers.empty() || _s->Timers.begin()->first.first > end)
                break;
            auto it = _s->Timers.begin();
            // The clock stands at the timer's own due time while it runs, so what it schedules
            // counts from there. In Advance(100) from 0, a timer that sets itself again every 30
            // runs at 30, 60 and 90, and the one for 120 stays pending.
            _s->Now = it->first.first;
            due = std::move(it->second);
            _s->Timers.erase(it);
        }
        due();
        RunPosted();
    }
    std::lock_guard lock(_s->Lock);
    _s->Now = end;
}

int VirtualDispatcher::PendingTimers() const {
    std::lock_guard lock(_s->Lock);
    return int(_s->Timers.size());
}

}  // namespace ondel::async
