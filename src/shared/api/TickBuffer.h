#pragma once

#include "shared/api/PriceTickEvent.h"

#include <QHash>
#include <QString>

#include <array>
#include <atomic>
#include <deque>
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
    struct QueuedTick {
        PriceTickEvent Tick;
        qint64 Flush = 0;  // the flushes taken before it came
    };
    struct CandleQueue {
        std::deque<QueuedTick> Ticks;
        bool Keep = false;  // its newest tick was not applied: nothing in it is spent yet
    };
    // One symbol's place: its candle queue and its pending newest tick.
    struct SymbolSlot {
        QString Key;
        CandleQueue Candles;
        PriceTickEvent Pending;        // unused while the pending tick is the candle queue's newest
        bool HasPending = false;
        bool PendingInQueue = false;   // the pending tick is Candles.Ticks.back()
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
