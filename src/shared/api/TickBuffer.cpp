#include "shared/api/TickBuffer.h"

#include <utility>

namespace ondel::api {

QString TickBuffer::Key(const QString& symbol) {
    // Symbols arrive in capitals almost always; avoid the copy then.
    for (const QChar c : symbol) {
        if (c.isLower())
            return symbol.toUpper();
    }
    return symbol;
}

void TickBuffer::Enqueue(const PriceTickEvent& tick) {
    const QString key = Key(tick.Symbol);
    _ticksIn.fetch_add(1, std::memory_order_relaxed);
    // Freed after the lock is let go.
    std::vector<PriceTickEvent> retired;
    QHash<QString, PriceTickEvent> retiredPending;
    std::lock_guard lock(_lock);
    if (!_retired.empty())
        retired.swap(_retired);
    if (!_retiredPending.isEmpty())
        retiredPending.swap(_retiredPending);
    if (!tick.IsHeartbeat) {
        CandleQueue& queue = _candles[key];
        if (queue.Keep) {
            Restamp(queue, _flushes);
            queue.Keep = false;
        } else {
            while (!queue.Ticks.empty() && !Alive(queue.Ticks.front()))
                queue.Ticks.pop_front();
        }
        queue.Ticks.push_back({tick, _flushes});
        while (queue.Ticks.size() > size_t(CandleTicksCap))
            queue.Ticks.pop_front();
    }
    auto it = _pending.find(key);
    if (it == _pending.end())
        _pending.insert(key, tick);
    else if (!tick.IsHeartbeat || it->IsHeartbeat)
        *it = tick;
}

void TickBuffer::Retire(std::vector<PriceTickEvent>& ticks) {
    if (ticks.empty())
        return;
    {
        std::lock_guard lock(_lock);
        _retired.reserve(_retired.size() + ticks.size());
        for (PriceTickEvent& t : ticks)
            _retired.push_back(std::move(t));
    }
    ticks.clear();
}

void TickBuffer::TakePending(std::vector<PriceTickEvent>& out) {
    QHash<QString, PriceTickEvent> taken;
    {
        std::lock_guard lock(_lock);
        taken.swap(_pending);
        ++_flushes;
    }
    out.reserve(out.size() + size_t(taken.size()));
    for (auto it = taken.begin(); it != taken.end(); ++it)
        out.push_back(std::move(it.value()));
    _ticksTaken.fetch_add(qint64(taken.size()), std::memory_order_relaxed);
    // The emptied table (its keys are the stream thread's texts) is freed by the stream thread too.
    std::lock_guard lock(_lock);
    if (_retiredPending.isEmpty())
        _retiredPending.swap(taken);
}

void TickBuffer::PutBack(const std::vector<PriceTickEvent>& ticks, size_t from) {
    std::lock_guard lock(_lock);
    for (size_t i = from; i < ticks.size(); ++i) {
        const QString key = Key(ticks[i].Symbol);
        // Its queued ticks wait for the next flush, as the tick does.
        const auto queue = _candles.find(key);
        if (queue != _candles.end()) {
            while (!queue->Ticks.empty() && !Alive(queue->Ticks.front()))
                queue->Ticks.pop_front();
            Restamp(*queue, _flushes);
        }
        if (!_pending.contains(key)) {
            _pending.insert(key, ticks[i]);
            _ticksTaken.fetch_sub(1, std::memory_order_relaxed);
        }
    }
}

std::vector<PriceTickEvent> TickBuffer::TakeCandleTicks(const QString& symbol) {
    std::deque<QueuedTick> queue;
    bool keep = false;
    {
        std::lock_guard lock(_lock);
        auto it = _candles.find(Key(symbol));
        if (it == _candles.end() || it->Ticks.empty())
            return {};
        queue.swap(it->Ticks);
        keep = std::exchange(it->Keep, false);
        if (!keep)
            while (!queue.empty() && !Alive(queue.front()))
                queue.pop_front();
    }
    std::vector<PriceTickEvent> out;
    out.reserve(queue.size());
    for (QueuedTick& q : queue)
        out.push_back(std::move(q.Tick));
    return out;
}

void TickBuffer::KeepCandleTicks(const QString& symbol) {
    std::lock_guard lock(_lock);
    const auto it = _candles.find(Key(symbol));
    if (it == _candles.end() || it->Keep)
        return;
    while (!it->Ticks.empty() && !Alive(it->Ticks.front()))
        it->Ticks.pop_front();
    it->Keep = !it->Ticks.empty();
}

void TickBuffer::ClearPending() {
    std::lock_guard lock(_lock);
    // The ticks since the last flush were never applied: they wait for their symbol's next tick.
    for (const auto& [key, tick] : _pending.asKeyValueRange()) {
        const auto it = _candles.find(key);
        if (it == _candles.end() || it->Keep)
            continue;
        while (!it->Ticks.empty() && it->Ticks.front().Flush < _flushes)
            it->Ticks.pop_front();
        it->Keep = !it->Ticks.empty();
    }
    _pending.clear();
}

void TickBuffer::Restamp(CandleQueue& queue, qint64 flush) {
    for (QueuedTick& q : queue.Ticks)
        q.Flush = flush;
}

int TickBuffer::PendingCount() const {
    std::lock_guard lock(_lock);
    return int(_pending.size());
}

}  // namespace ondel::api
