/*
 * Computes the moving average and the padded price range of the chart, without keeping state.
 */
#include "shared/charting/ChartMath.h"

#include <algorithm>
#include <stdexcept>

namespace ondel::charting {

std::vector<double> ChartMath::Ema(const QList<Candle>& candles, int length, int startIndex, int count) {
    const int n = int(candles.size());
    if (count < 0)
        count = n - startIndex;
    // Checked before the throw, so a start at or past the end gives an empty result; a negative
    // start or a range that overruns the end throws.
    if (count <= 0 || startIndex >= n)
        return {};
    if (startIndex < 0 || qint64(startIndex) + count > n)
        throw std::out_of_range("Ema: range past the end of the candles");
    const double k = 2.0 / (length + 1);
    double e = candles[startIndex].C;
    std::vector<double> out(static_cast<size_t>(count));
    // The first pass blends the seed with itself, so the first value is the close at startIndex.
    for (int i = 0; i < count; ++i) {
        e = e * (1 - k) + candles[startIndex + i].C * k;
        out[size_t(i)] = e;
    }
    return out;
}

std::pair<double, double> ChartMath::AutoRange(double lo, double hi) {
    const double pad = (hi - lo) * AutoPadFraction;
    return {lo - pad, hi + pad};
}

// For 100 to 200 with 10 on top and 20 below, the result is 80 to 210.
std::pair<double, double> ChartMath::AutoRange(double lo, double hi, double topPct, double bottomPct) {
    return {lo - (hi - lo) * bottomPct / 100, hi + (hi - lo) * topPct / 100};
}

bool ChartMath::NeedsRefit(double liveHigh, double liveLow, double lo, double hi, double topPct, double bottomPct) {
    if (!(lo < hi))
        return true;
    const double t = std::max(topPct, 0.0), b = std::max(bottomPct, 0.0);
    // One percent of the data span, recovered from the padded range: 80 to 210 with 10 and 20
    // gives 130 / 130 = 1, so the data part is again 100 to 200. The small eps absorbs rounding
    // error.
    const double d = (hi - lo) / (100 + t + b);
    const double eps = (hi - lo) * 1e-9;
    return liveHigh > hi - t * d + eps || liveLow < lo + b * d - eps;
}

}  // namespace ondel::charting
