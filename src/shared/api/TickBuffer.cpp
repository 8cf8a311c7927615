#include "shared/api/TickBuffer.h"

#include <utility>

namespace ondel::api {

// Every field of a tick is carried one by one into the queue and back: a field added to the tick goes here too.
static_assert(sizeof(PriceTickEvent) == 96, "PriceTickEvent changed: carry its new field through QueuedTick");

namespace {

// One text's storage shared by both: alike without reading the characters.
bool SameStorage(const QString& a, const QString& b) {
    return a.constData() == b.constData() && a.size() == b.size();
}

// Two texts alike; the same storage answers without reading the characters.
bool SameText(const QString& a, const QString& b) { return SameStorage(a, b) || a == b; }

// Raw data outside a text's own storage could change under the same address: such a text is not held as it is.
bool OwnsStorage(const QString& text) { return text.capacity() > 0; }

// A text kept for later, copied unless it owns its storage.
QString KeptText(const QString& text) {
    return OwnsStorage(text) || text.isEmpty() ? text : QString(text.constData(), text.size());
}

}  // namespace

TickBuffer::TickRing::~TickRing() {
    for (quint32 i = 0; _ownParts > 0 && i < _size; ++i) {
        QueuedTick& q = (*this)[i];
        if (q.HasOwnParts) {
            delete q.Own;
            --_ownParts;
        }
    }
}

void TickBuffer::TickRing::push_back(const QueuedTick& tick, qint64 stamp) {
    if (_size == _capacity) {
        const quint32 capacity = _capacity ? _capacity * 2 : 4;
        auto items = std::make_unique<QueuedTick[]>(capacity);
        for (quint32 i = 0; i < _size; ++i)
            items[i] = (*this)[i];
        _items = std::move(items);
        _capacity = capacity;
        _head = 0;
    }
    (*this)[_size] = tick;
    ++_size;
    if (tick.HasOwnParts)
        ++_ownParts;
    if (_newest.Count > 0 && _newest.Stamp == stamp) {
        ++_newest.Count;
    } else {
        _older = _newest;
        _newest = {stamp, 1};
    }
}

void TickBuffer::TickRing::pop_front() {
    QueuedTick& q = _items[_head];
    if (_ownParts > 0 && q.HasOwnParts) {
        delete q.Own;
        q.HasOwnParts = false;
        --_ownParts;
    }
    _head = (_head + 1) & (_capacity - 1);
    --_size;
    // The oldest go first: the counted runs shrink only once every older tick is gone.
    if (_size < _newest.Count + _older.Count) {
        if (_older.Count > 0)
            --_older.Count;
        else
            --_newest.Count;
    }
}

void TickBuffer::TickRing::DropBefore(qint64 stamp) {
    // Stamps only grow and none is later than the current flush, so for a stamp no earlier than the flush before
    // it the two newest runs hold every tick stamped that late.
    size_t alive = 0;
    if (_newest.Stamp >= stamp) {
        alive = _newest.Count;
        if (_older.Stamp >= stamp)
            alive += _older.Count;
    }
    while (_size > alive)
        pop_front();
}

void TickBuffer::TickRing::KeepNewest(size_t n) {
    while (_size > n)
        pop_front();
}

void TickBuffer::TickRing::Restamp(qint64 stamp) {
    _newest = {stamp, _size};
    _older = {};
}

TickBuffer::QueuedTick TickBuffer::Queued(PriceTickEvent&& tick, const QString& text) {
    QueuedTick q;
    q.Bid = tick.Bid;
    q.Ask = tick.Ask;
    q.ReceivedAtMs = tick.ReceivedAtMs;
    q.TickMs = tick.TickMs;
    q.BarCount = 0;
    q.HasOwnParts = false;
    bool fits = SameText(tick.Symbol, text);
    if (fits && tick.Bars) {
        const QList<BrokerBar>& bars = *tick.Bars;
        fits = !bars.isEmpty() && bars.size() <= InlineBars;
        for (qsizetype i = 0; fits && i < bars.size(); ++i) {
            const BrokerBar& bar = bars[i];
            const int tf = TfIndex(bar.Tf);
            fits = tf >= 0;
            q.Tf[i] = quint8(tf);
            q.Bars[i] = {bar.StartMs, bar.O, bar.H, bar.L, bar.V};
        }
        if (fits)
            q.BarCount = quint8(bars.size());
    }
    if (!fits) {
        q.BarCount = 0;
        q.HasOwnParts = true;
        q.Own = new OwnParts{std::move(tick.Symbol), std::move(tick.Bars)};
    }
    return q;
}

int TickBuffer::TfIndex(const QString& tf) {
    for (int i = 0; i < _tfCount; ++i) {
        if (SameStorage(_tfs[i], tf))
            return i;
    }
    for (int i = 0; i < _tfCount; ++i) {
        if (_tfs[i] == tf)
            return i;
    }
    if (_tfCount == int(_tfs.size()))
        return -1;
    _tfs[_tfCount] = KeptText(tf);
    return _tfCount++;
}

PriceTickEvent TickBuffer::Copy(const QueuedTick& q, const QString& text) const {
    if (q.HasOwnParts)
        return {q.Own->Symbol, q.Bid, q.Ask, q.ReceivedAtMs, q.TickMs, q.Own->Bars, false};
    PriceTickEvent out{text, q.Bid, q.Ask, q.ReceivedAtMs, q.TickMs, std::nullopt, false};
    if (q.BarCount > 0) {
        QList<BrokerBar> bars;
        bars.reserve(q.BarCount);
        for (int i = 0; i < q.BarCount; ++i) {
            const InlineBar& b = q.Bars[i];
            bars.append(BrokerBar{_tfs[q.Tf[i]], b.StartMs, b.O, b.H, b.L, b.V});
        }
        out.Bars = std::move(bars);
    }
    return out;
}

PriceTickEvent TickBuffer::Take(QueuedTick& q, const QString& text) const {
    if (!q.HasOwnParts)
        return Copy(q, text);
    std::unique_ptr<OwnParts> own(q.Own);
    q.HasOwnParts = false;
    return {std::move(own->Symbol), q.Bid, q.Ask, q.ReceivedAtMs, q.TickMs, std::move(own->Bars), false};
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
    QString key = Key(symbol);
    auto it = _slots.find(key);
    if (it == _slots.end()) {
        auto slot = std::make_unique<SymbolSlot>();
        slot->Key = key;
        slot->Text = KeptText(symbol);
        it = _slots.emplace(std::move(key), std::move(slot)).first;
    }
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
        out = Copy(slot.Candles.Ticks.back(), slot.Text);
    } else {
        out = std::move(slot.Pending);
        slot.Pending = {};
    }
    slot.HasPending = false;
    slot.PendingInQueue = false;
    return out;
}

void TickBuffer::Enqueue(PriceTickEvent&& tick, Place& place) {
    // Freed after the lock is let go.
    std::vector<PriceTickEvent> retired;
    std::lock_guard lock(_lock);
    // Written under the lock only: a plain store, no locked add per tick.
    _ticksIn.store(_ticksIn.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (!_retired.empty())
        retired.swap(_retired);
    if (place._buffer != this) {
        place._buffer = this;
        place._slot = &SlotFor(tick.Symbol);
    }
    SymbolSlot& slot = *place._slot;
    if (tick.IsHeartbeat)
        return PendHeartbeat(slot, std::move(tick));
    CandleQueue& queue = slot.Candles;
    if (queue.Keep) {
        queue.Ticks.Restamp(_flushes);
        queue.Keep = false;
    } else {
        queue.Ticks.DropBefore(AliveFrom());
    }
    // The oldest goes before the newest comes, so that the block never grows past the cap.
    queue.Ticks.KeepNewest(size_t(CandleTicksCap) - 1);
    queue.Ticks.push_back(Queued(std::move(tick), slot.Text), _flushes);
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
        queue.Ticks.DropBefore(AliveFrom());
        queue.Ticks.Restamp(_flushes);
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
    QString text;
    bool keep = false;
    {
        std::lock_guard lock(_lock);
        SymbolSlot* slot = FindSlot(symbol);
        if (!slot || slot->Candles.Ticks.empty())
            return {};
        // A pending tick that is the queue's newest keeps a copy of its own as the queue goes.
        if (slot->PendingInQueue) {
            slot->Pending = Copy(slot->Candles.Ticks.back(), slot->Text);
            slot->PendingInQueue = false;
        }
        queue.swap(slot->Candles.Ticks);
        text = slot->Text;
        keep = std::exchange(slot->Candles.Keep, false);
        if (!keep)
            queue.DropBefore(AliveFrom());
    }
    // The timeframe texts these ticks name were written before they came, and are never written again.
    std::vector<PriceTickEvent> out;
    out.reserve(queue.size());
    for (size_t i = 0; i < queue.size(); ++i)
        out.push_back(Take(queue[i], text));
    return out;
}

void TickBuffer::KeepCandleTicks(const QString& symbol) {
    std::lock_guard lock(_lock);
    SymbolSlot* slot = FindSlot(symbol);
    if (!slot || slot->Candles.Keep)
        return;
    CandleQueue& queue = slot->Candles;
    queue.Ticks.DropBefore(AliveFrom());
    queue.Keep = !queue.Ticks.empty();
}

void TickBuffer::ClearPending() {
    std::lock_guard lock(_lock);
    // The ticks since the last flush were never applied: they wait for their symbol's next tick.
    for (SymbolSlot* slot : _pending) {
        CandleQueue& queue = slot->Candles;
        if (!queue.Keep) {
            queue.Ticks.DropBefore(_flushes);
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

int TickBuffer::PendingCount() const {
    std::lock_guard lock(_lock);
    return int(_pending.size());
}

}  // namespace ondel::api
