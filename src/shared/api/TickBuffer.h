#pragma once

#include "shared/api/PriceTickEvent.h"

#include <QHash>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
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
    struct SymbolSlot;

public:
    static constexpr int CandleTicksCap = 256;

    // Where one symbol text's ticks go in a buffer, kept by the caller beside that text (empty at first): a tick
    // handed in with it finds its symbol's place without looking the text up. Good for that one text and buffer.
    class Place {
        friend class TickBuffer;
        const TickBuffer* _buffer = nullptr;
        SymbolSlot* _slot = nullptr;
    };

    // Stream thread. A real tick is kept once, in its symbol's candle queue, where the pending newest one refers to it.
    void Enqueue(PriceTickEvent tick) {
        Place place;
        Enqueue(std::move(tick), place);
    }
    // As above, with the place of the tick's symbol text, filled when it is empty.
    void Enqueue(PriceTickEvent&& tick, Place& place);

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
    // A queued real tick as plain numbers, so that letting it go reads and frees nothing: the symbol's text is its
    // slot's, a bar's timeframe an index into the buffer's few timeframe texts. A tick that does not fit (another
    // spelling of the symbol, more than two bars, a new timeframe past the table) keeps its texts and bars in a
    // part of its own, which only such a tick's going reads.
    struct InlineBar {
        qint64 StartMs;
        double O;
        double H;
        double L;
        qint64 V;
    };
    struct OwnParts {
        QString Symbol;
        std::optional<QList<BrokerBar>> Bars;
    };
    static constexpr int InlineBars = 2;
    struct alignas(64) QueuedTick {
        double Bid;
        double Ask;
        qint64 ReceivedAtMs;
        qint64 TickMs;
        quint8 BarCount;  // inline bars
        quint8 Tf[InlineBars];
        bool HasOwnParts;
        union {
            InlineBar Bars[InlineBars];
            OwnParts* Own;
        };
    };
    static_assert(sizeof(QueuedTick) == 128 && std::is_trivially_copyable_v<QueuedTick>);
    // A symbol's queued ticks, oldest first, in one block that grows by doubling and is used round: a spent tick's
    // place takes a later one, so a symbol's ticks stay in the few cache lines the block spans. The ring counts the
    // ticks of its two newest stamps (the flushes taken before they came), which is all a tick's life depends on,
    // so finding the spent ones reads no tick.
    class TickRing {
    public:
        TickRing() = default;
        TickRing(TickRing&& other) noexcept { swap(other); }
        TickRing& operator=(TickRing&& other) noexcept {
            TickRing(std::move(other)).swap(*this);
            return *this;
        }
        ~TickRing();
        bool empty() const { return _size == 0; }
        size_t size() const { return _size; }
        QueuedTick& back() { return (*this)[_size - 1]; }
        QueuedTick& operator[](size_t i) { return _items[(_head + i) & (_capacity - 1)]; }
        void push_back(const QueuedTick& tick, qint64 stamp);
        // Lets the oldest ticks go until only those stamped `stamp` or later are left.
        void DropBefore(qint64 stamp);
        // The oldest ticks go until no more than n are left.
        void KeepNewest(size_t n);
        // Every tick counts as stamped `stamp`.
        void Restamp(qint64 stamp);
        void swap(TickRing& other) noexcept {
            std::swap(_items, other._items);
            std::swap(_head, other._head);
            std::swap(_size, other._size);
            std::swap(_capacity, other._capacity);
            std::swap(_ownParts, other._ownParts);
            std::swap(_newest, other._newest);
            std::swap(_older, other._older);
        }

    private:
        void pop_front();
        // The ticks at the back that carry one stamp.
        struct StampRun {
            qint64 Stamp = 0;
            size_t Count = 0;
        };
        std::unique_ptr<QueuedTick[]> _items;
        quint32 _head = 0;
        quint32 _size = 0;
        quint32 _capacity = 0;  // a power of two
        quint32 _ownParts = 0;  // at most this many ticks have parts of their own (none: going reads no tick)
        StampRun _newest;
        StampRun _older;        // the run before the newest; anything before it is older still
    };
    struct CandleQueue {
        TickRing Ticks;
        bool Keep = false;  // its newest tick was not applied: nothing in it is spent yet
    };
    // One symbol's place: what every real tick reads and writes first (the queue's place, its flags), then the
    // symbol's key, its text as it came first and the pending tick that is not the queue's newest (a heartbeat or a
    // tick given back).
    struct alignas(64) SymbolSlot {
        CandleQueue Candles;
        bool HasPending = false;
        bool PendingInQueue = false;   // the pending tick is Candles.Ticks.back()
        QString Key;
        QString Text;                  // the queued ticks' symbol, unless a tick has parts of its own
        PriceTickEvent Pending;        // unused while the pending tick is the candle queue's newest
    };
    // The tick as it is queued; its symbol's text and bars move into parts of its own when they do not fit.
    QueuedTick Queued(PriceTickEvent&& tick, const QString& text);
    // The index of a timeframe's text in `_tfs`, added when missing; -1 when the table is full.
    int TfIndex(const QString& tf);
    // The tick back as the stream raised it; Take moves its own parts out, leaving it with none.
    PriceTickEvent Copy(const QueuedTick& q, const QString& text) const;
    PriceTickEvent Take(QueuedTick& q, const QString& text) const;
    // The slot of a symbol, made when missing.
    SymbolSlot& SlotFor(const QString& symbol);
    SymbolSlot* FindSlot(const QString& symbol);
    void PendQueued(SymbolSlot& slot);
    void PendHeartbeat(SymbolSlot& slot, PriceTickEvent&& tick);
    // The pending tick of the slot, copied or moved out, leaving the slot without one.
    PriceTickEvent TakePendingOf(SymbolSlot& slot);

    // The oldest stamp still wanted: ticks that came after the flush before the current one.
    qint64 AliveFrom() const { return _flushes - 1; }

    mutable std::mutex _lock;
    std::unordered_map<QString, std::unique_ptr<SymbolSlot>> _slots;  // by Key; a slot is never let go
    std::vector<SymbolSlot*> _pending;  // the slots with a pending tick, in no particular order
    qint64 _flushes = 0;  // TakePending calls so far
    // The bars' timeframe texts, each written once under the lock and never changed, so the UI thread reads those
    // its taken ticks name without it.
    std::array<QString, 32> _tfs;
    int _tfCount = 0;
    std::vector<PriceTickEvent> _retired;
    std::atomic<qint64> _ticksIn{0};
    std::atomic<qint64> _ticksTaken{0};
};

}  // namespace ondel::api
