#include "shared_ui/charting/ChartFrame.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace ondel::chartui {

std::optional<int> ChartFrame::BarOf(qint64 t) const {
    const auto& starts = *M.BucketStarts;
    if (starts.isEmpty() || t < starts.first())
        return std::nullopt;
    const auto it = std::upper_bound(starts.cbegin(), starts.cend(), t);
    return int(it - starts.cbegin()) - 1;
}

QDateTime ChartFrame::Display(qint64 utcMs) const {
    if (In.DisplayTime)
        return In.DisplayTime(utcMs);
    // The plain UTC spec: a time in a QTimeZone looks the zone up on every call (the axis asks once per bar in view).
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
}

QString ChartFrame::CrossTime(qint64 utcMs) const {
    return QLocale::c().toString(Display(utcMs), QStringLiteral("dd MMM HH:mm")).toUpper();
}

std::pair<double, double> ChartFrame::SafeRange(double lo, double hi, int digits) {
    // Prices beyond this cannot be told apart on any screen and would overflow the span.
    constexpr double Limit = 1e300;
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi)
        return {0, 1};
    lo = std::clamp(lo, -Limit, Limit);
    hi = std::clamp(hi, -Limit, Limit);
    const double tick = std::pow(10.0, -std::clamp(digits, 0, 10));
    const double centre = lo / 2 + hi / 2;
    // Never narrower than a double tells apart at this magnitude, whatever the digits say.
    const double least = std::abs(centre) * 1e-9;
    if (hi - lo <= 0) {
        const double half = std::max(tick * 5, least);
        lo = centre - half;
        hi = centre + half;
    } else if (hi - lo < least * 2) {
        lo = centre - least;
        hi = centre + least;
    }
    return {lo, hi};
}

}  // namespace ondel::chartui
