/*
 * Pairs two close series by day, turns the pairs into returns and correlates them. DailyReturns
 * does the pairing and passes its returns to Pearson, which can also be called directly.
 */
#include "shared/trading/market/Correlation.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace ondel::trading {

qint64 Correlation::DayKey(qint64 timeMs) { return timeMs / 86'400'000; }

std::optional<double> Correlation::DailyReturns(const Series& a, const Series& b, int lookback, int minOverlap) {
    QHash<qint64, double> byDay;
    // Closes of zero or less are dropped on both sides because they later serve as divisors. A
    // later close on the same day replaces the earlier one.
    for (const auto& [time, close] : b)
        if (close > 0)
            byDay.insert(DayKey(time), close);

    QList<std::pair<double, double>> pairs;
    for (const auto& [time, close] : a) {
        if (close <= 0)
            continue;
        const auto it = byDay.constFind(DayKey(time));
        if (it != byDay.constEnd())
            pairs.append({close, *it});
    }
    const qsizetype n = pairs.size();
    // Returns need a previous pair, so n pairs give n - 1 returns.
    if (n < qsizetype(minOverlap) + 1)
        return std::nullopt;

    // Keeps the last lookback returns: 31 pairs and a lookback of 10 start at 21 and use 21 to 30.
    // The start is 1 when there are fewer, since i - 1 is read.
    const qsizetype start = n - lookback - 1 > 0 ? n - lookback : 1;
    QList<double> xs;
    QList<double> ys;
    for (qsizetype i = start; i < n; ++i) {
        xs.append(pairs[i].first / pairs[i - 1].first - 1);
        ys.append(pairs[i].second / pairs[i - 1].second - 1);
    }
    return Pearson(xs, ys, minOverlap);
}

std::optional<double> Correlation::Pearson(const QList<double>& xs, const QList<double>& ys, int minCount) {
    const qsizetype n = std::min(xs.size(), ys.size());
    if (n < minCount || n == 0)
        return std::nullopt;
    double mx = 0;
    double my = 0;
    for (qsizetype i = 0; i < n; ++i) {
        mx += xs[i];
        my += ys[i];
    }
    mx /= double(n);
    my /= double(n);
    double cov = 0;
    double vx = 0;
    double vy = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double dx = xs[i] - mx;
        const double dy = ys[i] - my;
        cov += dx * dy;
        vx += dx * dx;
        vy += dy * dy;
    }
    // A flat series has no variance, so the division below would be undefined.
    if (vx <= 0 || vy <= 0)
        return std::nullopt;
    // Rounding can push the quotient slightly past 1.
    return std::clamp(cov / std::sqrt(vx * vy), -1.0, 1.0);
}

}  // namespace ondel::trading
