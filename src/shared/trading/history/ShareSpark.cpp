/*
 * Builds the price line of a closed trade: PickTimeframe chooses a candle size for the trade's
 * length, and Build turns closes into gains relative to the entry, thinned to a fixed maximum.
 */
#include "shared/trading/history/ShareSpark.h"

#include <cmath>

namespace ondel::trading {

const QList<std::pair<QString, qint64>>& ShareSpark::Frames() {
    static const QList<std::pair<QString, qint64>> frames = {
        {"M1", 60000}, {"M5", 300000}, {"M15", 900000}, {"M30", 1800000}, {"H1", 3600000}, {"H4", 14400000}, {"D1", 86400000}};
    return frames;
}

// Takes the finest frame that needs at most 240 whole bars. Four hours is 240 M1 bars and stays on
// M1; five hours is 300, so it moves to M5 with 60. Longer spans than D1 can cover still get D1.
std::pair<QString, qint64> ShareSpark::PickTimeframe(qint64 spanMs) {
    for (const auto& frame : Frames()) {
        if (spanMs / frame.second <= 240)
            return frame;
    }
    return Frames().last();
}

std::optional<QList<double>> ShareSpark::Build(const QList<api::CandleRow>& candles, qint64 openMs, qint64 endMs, qint64 barMs,
                                               double entry, double exit, bool isBuy) {
    if (candles.isEmpty() || endMs <= openMs || barMs <= 0)
        return std::nullopt;
    // Flips the line for a sell, so a fall from 1.10 to 1.08 draws as a gain of 0.02.
    const double sign = isBuy ? 1 : -1;
    QList<double> points{0};
    for (const api::CandleRow& c : candles) {
        // The first test keeps the bar that was already running when the trade opened.
        if (c.BucketStartMs + barMs > openMs && c.BucketStartMs <= endMs && c.Close > 0)
            points.append((c.Close - entry) * sign);
    }
    points.append((exit - entry) * sign);
    if (points.size() < MinPoints)
        return std::nullopt;
    if (points.size() <= MaxPoints)
        return points;
    // Evenly spread picks that keep the first and the last point; (n - 1) * i / 119 is never a half, so
    // rounding to nearest is exact in integers.
    const qint64 last = points.size() - 1;
    QList<double> picked;
    picked.reserve(MaxPoints);
    for (qint64 i = 0; i < MaxPoints; ++i)
        picked.append(points[(last * i * 2 + (MaxPoints - 1)) / (2 * (MaxPoints - 1))]);
    return picked;
}

}  // namespace ondel::trading
