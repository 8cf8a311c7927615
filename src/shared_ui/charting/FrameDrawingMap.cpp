/*
 * Turns times into x positions and answers price questions from one frame's bars, by searching the
 * sorted list of bar start times. X interpolates over bar indexes, not over time, so a gap between
 * two bars takes one bar's width however long it lasted.
 */
#include "shared_ui/charting/FrameDrawingMap.h"

#include "shared/charting/Timeframe.h"

#include <algorithm>
#include <cmath>

namespace ondel::chartui {

double FrameDrawingMap::X(qint64 time) const {
    const auto& starts = *_f.M.BucketStarts;
    const double bucket = double(std::max<qint64>(1, charting::Timeframe::BucketMs(_f.M.Tf)));
    if (starts.isEmpty())
        return _f.X(0);
    if (time <= starts.first())
        return _f.X((double(time) - double(starts.first())) / bucket);
    if (time >= starts.last())
        return _f.X(double(starts.size() - 1) + (double(time) - double(starts.last())) / bucket);
    // Here the time lies strictly between the first and last start, so bars i and i + 1 both
    // exist. Starts 0, 60 and 180 with time 120 give i = 1 and index 1.5.
    const auto it = std::upper_bound(starts.cbegin(), starts.cend(), time);
    const int i = int(it - starts.cbegin()) - 1;
    const double span = double(starts[i + 1] - starts[i]);
    return _f.X(i + (span > 0 ? double(time - starts[i]) / span : 0));
}

std::optional<double> FrameDrawingMap::LastPrice() const {
    if (_f.M.Candles->isEmpty())
        return std::nullopt;
    return _f.M.LastPrice();
}

std::optional<qint64> FrameDrawingMap::LastBarTime() const {
    if (_f.M.BucketStarts->isEmpty())
        return std::nullopt;
    return _f.M.BucketStarts->constLast();
}

std::optional<double> FrameDrawingMap::CloseAtX(double x) const {
    const double pitch = _f.Out.CachedPitch;
    const int n = _f.Bars();
    if (n == 0 || !(pitch > 0) || !std::isfinite(x))
        return std::nullopt;
    const double i = std::floor(_f.Scale().IndexAt(x) + 0.5);
    if (i < 0)
        return std::nullopt;
    // Right of the last bar the last close is used.
    return _f.M.Candles->at(int(std::min(i, double(n - 1)))).C;
}

bool FrameDrawingMap::PriceReachedSince(qint64 since, double price) const {
    const auto& starts = *_f.M.BucketStarts;
    const auto& candles = *_f.M.Candles;
    if (starts.isEmpty())
        return true;
    // The scan begins with the bar already running at that time, so its whole range counts.
    const auto it = std::upper_bound(starts.cbegin(), starts.cend(), since);
    for (int i = std::max(0, int(it - starts.cbegin()) - 1); i < candles.size(); ++i)
        if (candles[i].L <= price && price <= candles[i].H)
            return true;
    return false;
}

}  // namespace ondel::chartui
