#pragma once

#include "shared/api/PriceTickEvent.h"

#include <QHash>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ondel::api {

// Where the price stream's thread leaves ticks for the UI thread: the newest tick per symbol (a heartbeat
// never displaces a pending real tick) and, per symbol, every real tick in arrival order for the candles
// (the newest CandleTicksCap). The stream thread only appends; the UI thread takes.
// A symbol's candle queue holds the real ticks since the flush before the one that applies its newest tick:
// ticks of an earlier flush are spent when no chart took them then, and the stream thread lets them go, so a
// symbol no chart shows costs the UI thread nothing. A flush that does not apply a symbol's tick keeps its
// queue (KeepCandleTicks) until the symbol's next tick is applied.
class TickBuffer {
public:
    static constexpr int CandleTicksCap = 256;

    // Stream thread. A real tick is kept once, in its symbol's candle queue, where the pending newest one refers to it.
    void Enqueue(PriceTickEvent tick);

    // UI thread: takes every pending newest tick, in no particular order of symbols.
    void TakePending(std::vector<PriceTickEvent>& out);
    // UI thread: gives ticks back that a failed flush did not apply, unless a newer one arrived meanwhile.
    void PutBack(const std::vector<PriceTickEvent>& ticks, size_t from);
    // UI thread: every queued real tick of the symbol, oldest first, leaving its queue empty.
    std::vector<PriceTickEvent> TakeCandleTicks(const QString& symbol);
    // UI thread: the symbol's newest tick was taken but not applied: its queued ticks wait for the next one.
    void KeepCandleTicks(const QString& symbol);
    // Forgets the pending newest ticks (a session ended); candle queues drain with their symbol's next tick.
    void ClearPending();

    // UI thread: ticks it is done with, freed by the stream thread with its next tick (where they were made, so
    // that the UI thread neither frees into the stream thread's memory nor touches its shared texts). Empties
    // `ticks`, keeping its capacity.
    void Retire(std::vector<PriceTickEvent>& ticks);

    qint64 TicksIn() const { return _ticksIn.load(std::memory_order_relaxed); }
    qint64 TicksTaken() const { return _ticksTaken.load(std::memory_order_relaxed); }
    int PendingCount() const;

    // Symbols compare without regard to case.
    static QString Key(const QString& symbol);

private:
    // A queued real tick, laid out for the two times it is touched: what letting it go reads (its stamp and the
    // references to its texts and bars) fills its first cache line, its prices and times the second.
    struct alignas(64) QueuedTick {
        qint64 Flush = 0;  // the flushes taken before it came
        QString Symbol;
        std::optional<QList<BrokerBar>> Bars;
        double Bid = 0;
        double Ask = 0;
        qint64 ReceivedAtMs = 0;
        qint64 TickMs = 0;
        bool IsHeartbeat = false;

        void Assign(PriceTickEvent&& tick, qint64 flush);
        PriceTickEvent Copy() const;
        PriceTickEvent Take();
        // Lets its texts and bars go; the rest is written over by the next tick in its place.
        void Release() {
            Symbol = QString();
            Bars.reset();
        }
    };
    // A symbol's queued ticks, oldest first, in one block that grows by doubling and is used round: a spent tick's
    // place takes a later one, so a symbol's ticks stay in the few cache lines the block spans (a deque would
    // take a node and a map of its own and walk through fresh nodes as it goes).
    class TickRing {
    public:
        TickRing() = default;
        TickRing(TickRing&& other) noexcept { swap(other); }
        TickRing& operator=(TickRing&& other) noexcept {
            TickRing(std::move(other)).swap(*this);
            return *this;
        }
        bool empty() const { return _size == 0; }
        size_t size() const { return _size; }
        QueuedTick& front() { return _items[_head]; }
        QueuedTick& back() { return (*this)[_size - 1]; }
        QueuedTick& operator[](size_t i) { return _items[(_head + i) & (_capacity - 1)]; }
        void push_back(PriceTickEvent&& tick, qint64 flush);
        // Lets the oldest tick go at once (its texts and bars with it), as a deque's pop does.
        void pop_front();
        void swap(TickRing& other) noexcept {
            std::swap(_items, other._items);
            std::swap(_head, other._head);
            std::swap(_size, other._size);
            std::swap(_capacity, other._capacity);
        }

    private:
        std::unique_ptr<QueuedTick[]> _items;
        quint32 _head = 0;
        quint32 _size = 0;
        quint32 _capacity = 0;  // a power of two
    };
    struct CandleQueue {
        TickRing Ticks;
        bool Keep = false;  // its newest tick was not applied: nothing in it is spent yet
    };
    // One symbol's place: what every real tick reads and writes first (the queue's place, its flags), then the
    // symbol's key and the pending tick that is not the queue's newest (a heartbeat or a tick given back).
    struct alignas(64) SymbolSlot {
        CandleQueue Candles;
        bool HasPending = false;
        bool PendingInQueue = false;   // the pending tick is Candles.Ticks.back()
        QString Key;
        PriceTickEvent Pending;        // unused while the pending tick is the candle queue's newest
    };
    // The slot of a symbol, made when missing. The stream thread's symbol texts are shared by every message
    // that names them, so the text itself finds the slot again without hashing it.
    SymbolSlot& SlotFor(const QString& symbol);
    SymbolSlot* FindSlot(const QString& symbol);
    void PendQueued(SymbolSlot& slot);
    void PendHeartbeat(SymbolSlot& slot, PriceTickEvent&& tick);
    // The pending tick of the slot, copied or moved out, leaving the slot without one.
    PriceTickEvent TakePendingOf(SymbolSlot& slot);

    // Whether a queued tick is still wanted: it came after the flush before the current one.
    bool Alive(const QueuedTick& q) const { return q.Flush + 1 >= _flushes; }
    static void Restamp(CandleQueue& queue, qint64 flush);

    mutable std::mutex _lock;
    std::unordered_map<QString, std::unique_ptr<SymbolSlot>> _slots;  // by Key
    struct Recent {
        QString Text;  // held, so that its storage is not another text's while it is here
        SymbolSlot* Slot = nullptr;
    };
    // Direct-mapped by the text's address; more places than a feed has symbols.
    std::array<Recent, 2048> _recent;
    std::vector<SymbolSlot*> _pending;  // the slots with a pending tick, in no particular order
    qint64 _flushes = 0;  // TakePending calls so far
    std::vector<PriceTickEvent> _retired;
    std::atomic<qint64> _ticksIn{0};
    std::atomic<qint64> _ticksTaken{0};
};

}  // namespace ondel::api
