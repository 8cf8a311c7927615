#include "shared/api/TickBuffer.h"

#include <utility>

namespace ondel::api {

// Every field of a tick is carried one by one into the queue and back: a field added to the tick goes here too.
static_assert(sizeof(PriceTickEvent) == 96, "PriceTickEvent changed: carry its new field through QueuedTick");

void TickBuffer::QueuedTick::Assign(PriceTickEvent&& tick, qint64 flush) {
    Flush = flush;
    Symbol = std::move(tick.Symbol);
    Bars = std::move(tick.Bars);
    Bid = tick.Bid;
    Ask = tick.Ask;
    ReceivedAtMs = tick.ReceivedAtMs;
    TickMs = tick.TickMs;
    IsHeartbeat = tick.IsHeartbeat;
}

PriceTickEvent TickBuffer::QueuedTick::Copy() const {
    return {Symbol, Bid, Ask, ReceivedAtMs, TickMs, Bars, IsHeartbeat};
}

PriceTickEvent TickBuffer::QueuedTick::Take() {
    return {std::move(Symbol), Bid, Ask, ReceivedAtMs, TickMs, std::move(Bars), IsHeartbeat};
}

void TickBuffer::TickRing::push_back(PriceTickEvent&& tick, qint64 flush) {
    if (_size == _capacity) {
        const quint32 capacity = _capacity ? _capacity * 2 : 4;
        auto items = std::make_unique<QueuedTick[]>(capacity);
        for (quint32 i = 0; i < _size; ++i)
            items[i] = std::move((*this)[i]);
        _items = std::move(items);
        _capacity = capacity;
        _head = 0;
    }
    // Written in its place: a spent tick's place holds no texts nor bars, so nothing is let go here.
    (*this)[_size].Assign(std::move(tick), flush);
    ++_size;
}

void TickBuffer::TickRing::pop_front() {
    _items[_head].Release();
    _head = (_head + 1) & (_capacity - 1);
    --_size;
}

QString TickBuffer::Key(const QString& symbol) {
    // Symbols arrive in capitals almost always; avoid the copy then.
    for (const QChar c : symbol) {
        if (c.isLower())
            return symbol.toUpper();
    }
    return symbol;
}

TickBuffer::SymbolSlot* TickBuffer::FindSlot(const QString& symbol) {
    const auto it = _slots.find(Key(symbol));
    return it == _slots.end() ? nullptr : it->second.get();
}

TickBuffer::SymbolSlot& TickBuffer::SlotFor(const QString& symbol) {
    // Two places a text: two symbols whose addresses meet in one place do not push each other out on every tick.
    const size_t at = size_t((quint64(quintptr(symbol.constData())) * 0x9E3779B97F4A7C15ull) >> 53) & ~size_t(1);
    for (size_t i = at; i < at + 2; ++i) {
        const Recent& recent = _recent[i];
        if (recent.Slot && recent.Text.constData() == symbol.constData() && recent.Text.size() == symbol.size())
            return *recent.Slot;
    }
    QString key = Key(symbol);
    auto it = _slots.find(key);
    if (it == _slots.end()) {
        auto slot = std::make_unique<SymbolSlot>();
        slot->Key = key;
        it = _slots.emplace(std::move(key), std::move(slot)).first;
    }
    // Only a text with storage of its own is held here: raw data outside it could change under the same address.
    if (!symbol.isEmpty() && symbol.capacity() > 0)
        _recent[_recent[at].Slot ? at + 1 : at] = {symbol, it->second.get()};
    return *it->second;
}

void TickBuffer::PendQueued(SymbolSlot& slot) {
    // With no tick pending the slot's own pending tick is empty already: it is not written (nor read) then.
    if (!slot.HasPending) {
        slot.HasPending = true;
        slot.PendingInQueue = true;
        _pending.push_back(&slot);
    } else if (!slot.PendingInQueue) {
        slot.Pending = {};
        slot.PendingInQueue = true;
    }
}

void TickBuffer::PendHeartbeat(SymbolSlot& slot, PriceTickEvent&& tick) {
    if (!slot.HasPending) {
        slot.Pending = std::move(tick);
        slot.HasPending = true;
        _pending.push_back(&slot);
    } else if (!slot.PendingInQueue && slot.Pending.IsHeartbeat) {
        slot.Pending = std::move(tick);
    }
}

PriceTickEvent TickBuffer::TakePendingOf(SymbolSlot& slot) {
    // A tick still in the candle queue is copied: once per symbol and flush, not once per message.
    // The slot's own pending tick is empty while the pending one is in the queue.
    PriceTickEvent out;
    if (slot.PendingInQueue) {
        out = slot.Candles.Ticks.back().Copy();
    } else {
        out = std::move(slot.Pending);
        slot.Pending = {};
    }
    slot.HasPending = false;
    slot.PendingInQueue = false;
    return out;
}

void TickBuffer::Enqueue(PriceTickEvent tick) {
    // Freed after the lock is let go.
    std::vector<PriceTickEvent> retired;
    std::lock_guard lock(_lock);
    // Written under the lock only: a plain store, no locked add per tick.
    _ticksIn.store(_ticksIn.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (!_retired.empty())
        retired.swap(_retired);
    SymbolSlot& slot = SlotFor(tick.Symbol);
    if (tick.IsHeartbeat)
        return PendHeartbeat(slot, std::move(tick));
    CandleQueue& queue = slot.Candles;
    if (queue.Keep) {
        Restamp(queue, _flushes);
        queue.Keep = false;
    } else {
        while (!queue.Ticks.empty() && !Alive(queue.Ticks.front()))
            queue.Ticks.pop_front();
    }
    // The oldest goes before the newest comes, so that the block never grows past the cap.
    while (queue.Ticks.size() >= size_t(CandleTicksCap))
        queue.Ticks.pop_front();
    queue.Ticks.push_back(std::move(tick), _flushes);
    PendQueued(slot);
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
    std::lock_guard lock(_lock);
    ++_flushes;
    out.reserve(out.size() + _pending.size());
    // The tick's texts stay the stream thread's: the taken ticks go back to it through Retire.
    for (SymbolSlot* slot : _pending)
        out.push_back(TakePendingOf(*slot));
    _ticksTaken.fetch_add(qint64(_pending.size()), std::memory_order_relaxed);
    _pending.clear();
}

void TickBuffer::PutBack(const std::vector<PriceTickEvent>& ticks, size_t from) {
    std::lock_guard lock(_lock);
    for (size_t i = from; i < ticks.size(); ++i) {
        SymbolSlot& slot = SlotFor(ticks[i].Symbol);
        // Its queued ticks wait for the next flush, as the tick does.
        CandleQueue& queue = slot.Candles;
        while (!queue.Ticks.empty() && !Alive(queue.Ticks.front()))
            queue.Ticks.pop_front();
        Restamp(queue, _flushes);
        if (!slot.HasPending) {
            slot.Pending = ticks[i];
            slot.HasPending = true;
            _pending.push_back(&slot);
            _ticksTaken.fetch_sub(1, std::memory_order_relaxed);
        }
    }
}

std::vector<PriceTickEvent> TickBuffer::TakeCandleTicks(const QString& symbol) {
    TickRing queue;
    bool keep = false;
    {
        std::lock_guard lock(_lock);
        SymbolSlot* slot = FindSlot(symbol);
        if (!slot || slot->Candles.Ticks.empty())
            return {};
        // A pending tick that is the queue's newest keeps a copy of its own as the queue goes.
        if (slot->PendingInQueue) {
            slot->Pending = slot->Candles.Ticks.back().Copy();
            slot->PendingInQueue = false;
        }
        queue.swap(slot->Candles.Ticks);
        keep = std::exchange(slot->Candles.Keep, false);
        if (!keep)
            while (!queue.empty() && !Alive(queue.front()))
                queue.pop_front();
    }
    std::vector<PriceTickEvent> out;
    out.reserve(queue.size());
    for (size_t i = 0; i < queue.size(); ++i)
        out.push_back(queue[i].Take());
    return out;
}

void TickBuffer::KeepCandleTicks(const QString& symbol) {
    std::lock_guard lock(_lock);
    SymbolSlot* slot = FindSlot(symbol);
    if (!slot || slot->Candles.Keep)
        return;
    CandleQueue& queue = slot->Candles;
    while (!queue.Ticks.empty() && !Alive(queue.Ticks.front()))
        queue.Ticks.pop_front();
    queue.Keep = !queue.Ticks.empty();
}

void TickBuffer::ClearPending() {
    std::lock_guard lock(_lock);
    // The ticks since the last flush were never applied: they wait for their symbol's next tick.
    for (SymbolSlot* slot : _pending) {
        CandleQueue& queue = slot->Candles;
        if (!queue.Keep) {
            while (!queue.Ticks.empty() && queue.Ticks.front().Flush < _flushes)
                queue.Ticks.pop_front();
            queue.Keep = !queue.Ticks.empty();
        }
        // Left for the stream thread to free with its next tick.
        if (!slot->PendingInQueue)
            _retired.push_back(std::move(slot->Pending));
        slot->Pending = {};
        slot->HasPending = false;
        slot->PendingInQueue = false;
    }
    _pending.clear();
}

void TickBuffer::Restamp(CandleQueue& queue, qint64 flush) {
    for (size_t i = 0; i < queue.Ticks.size(); ++i)
        queue.Ticks[i].Flush = flush;
}

int TickBuffer::PendingCount() const {
    std::lock_guard lock(_lock);
    return int(_pending.size());
}

}  // namespace ondel::api
