#pragma once

#include "shared/api/PriceTickEvent.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace ondel::api {

// Where the price stream's thread leaves ticks for the UI thread: the newest tick per symbol (a heartbeat
// never displaces a pending real tick) and, per symbol, every real tick in arrival order for the candles
// (the newest CandleTicksCap). The stream thread only appends; the UI thread takes.
class TickBuffer {
public:
    static constexpr int CandleTicksCap = 256;

    // Stream thread.
    void Enqueue(const PriceTickEvent& tick);

    // UI thread: takes every pending newest tick, in no particular order of symbols.
    void TakePending(std::vector<PriceTickEvent>& out);
    // UI thread: gives ticks back that a failed flush did not apply, unless a newer one arrived meanwhile.
    void PutBack(const std::vector<PriceTickEvent>& ticks, size_t from);
    // UI thread: every queued real tick of the symbol, oldest first, leaving its queue empty.
    std::vector<PriceTickEvent> TakeCandleTicks(const QString& symbol);
    // UI thread: empties the symbol's queue of real ticks without handing them out.
    void DropCandleTicks(const QString& symbol);
    // Forgets the pending newest ticks (a session ended); candle queues drain with their symbol's next tick.
    void ClearPending();

    qint64 TicksIn() const { return _ticksIn.load(std::memory_order_relaxed); }
    qint64 TicksTaken() const { return _ticksTaken.load(std::memory_order_relaxed); }
    int PendingCount() const;

    // Symbols compare without regard to case.
    static QString Key(const QString& symbol);

private:
    mutable std::mutex _lock;
    QHash<QString, PriceTickEvent> _pending;
    QHash<QString, std::deque<PriceTickEvent>> _candles;
    std::atomic<qint64> _ticksIn{0};
    std::atomic<qint64> _ticksTaken{0};
};

}  // namespace ondel::api
