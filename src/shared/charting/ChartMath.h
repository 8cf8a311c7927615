#pragma once

#include "shared/charting/Candle.h"

#include <QList>

#include <utility>
#include <vector>

namespace ondel::charting {

// Moving average and price-range functions shared by the chart model and the renderer.
class ChartMath {
public:
    static constexpr double AutoPadFraction = 0.05;
    static constexpr double PadR = 62;
    static constexpr double PitchPx = 7;
    static constexpr double BodyWidthPx = 4.4;
    static constexpr int VisibleCanonicalCount = 178;

    // Seeded with the close at startIndex, no simple-average warm-up. count < 0 runs to the end.
    // Throws std::out_of_range for a range past the end of the candles.
    static std::vector<double> Ema(const QList<Candle>& candles, int length, int startIndex, int count);
    static std::pair<double, double> AutoRange(double lo, double hi);
    static std::pair<double, double> AutoRange(double lo, double hi, double topPct, double bottomPct);
    // Whether the live candle has left the data part of the price range lo…hi.
    static bool NeedsRefit(double liveHigh, double liveLow, double lo, double hi, double topPct, double bottomPct);
};

}  // namespace ondel::charting
