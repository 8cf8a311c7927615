#include "shared/api/TickBuffer.h"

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
    std::lock_guard lock(_lock);
    if (!tick.IsHeartbeat) {
        auto& queue = _candles[key];
        queue.push_back(tick);
        while (queue.size() > size_t(CandleTicksCap))
            queue.pop_front();
    }
    auto it = _pending.find(key);
    if (it == _pending.end())
        _pending.insert(key, tick);
    else if (!tick.IsHeartbeat || it->IsHeartbeat)
        *it = tick;
}

void TickBuffer::TakePending(std::vector<PriceTickEvent>& out) {
    QHash<QString, PriceTickEvent> taken;
    {
        std::lock_guard lock(_lock);
        taken.swap(_pending);
    }
    out.reserve(out.size() + size_t(taken.size()));
    for (auto it = taken.begin(); it != taken.end(); ++it)
        out.push_back(std::move(it.value()));
    _ticksTaken.fetch_add(qint64(taken.size()), std::memory_order_relaxed);
}

void TickBuffer::PutBack(const std::vector<PriceTickEvent>& ticks, size_t from) {
    std::lock_guard lock(_lock);
    for (size_t i = from; i < ticks.size(); ++i) {
        const QString key = Key(ticks[i].Symbol);
        if (!_pending.contains(key)) {
            _pending.insert(key, ticks[i]);
            _ticksTaken.fetch_sub(1, std::memory_order_relaxed);
        }
    }
}

std::vector<PriceTickEvent> TickBuffer::TakeCandleTicks(const QString& symbol) {
    std::deque<PriceTickEvent> queue;
    {
        std::lock_guard lock(_lock);
        auto it = _candles.find(Key(symbol));
        if (it == _candles.end() || it->empty())
            return {};
        queue.swap(*it);
    }
    return {std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end())};
}

void TickBuffer::DropCandleTicks(const QString& symbol) {
    std::lock_guard lock(_lock);
    const auto it = _candles.find(Key(symbol));
    if (it != _candles.end())
        it->clear();
}

void TickBuffer::ClearPending() {
    std::lock_guard lock(_lock);
    _pending.clear();
}

int TickBuffer::PendingCount() const {
    std::lock_guard lock(_lock);
    return int(_pending.size());
}

}  // namespace ondel::api
