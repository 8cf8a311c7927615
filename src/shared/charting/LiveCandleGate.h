#pragma once

#include "shared/api/PriceTickEvent.h"

#include <optional>

namespace ondel::charting {

// Whether a live quote may move a candle at all, and at which time it counts.
class LiveCandleGate {
public:
    static std::optional<qint64> CandleTime(const api::PriceTickEvent& tick, bool marketClosed, bool symbolEnabled) {
        if (marketClosed || tick.IsHeartbeat || !symbolEnabled || !(tick.Bid > 0))
            return std::nullopt;
        return tick.TickMs > 0 ? tick.TickMs : tick.ReceivedAtMs;
    }
};

}  // namespace ondel::charting
