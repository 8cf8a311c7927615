#pragma once
#include <QList>
#include <optional>
#include <utility>

namespace ondel::trading {

// Pearson correlation of two instruments' daily returns, closes paired by UTC calendar day.
class Correlation {
public:
    using Series = QList<std::pair<qint64, double>>;  // (time in UTC ms, close)

    static std::optional<double> DailyReturns(const Series& a, const Series& b, int lookback, int minOverlap);
    static std::optional<double> Pearson(const QList<double>& xs, const QList<double>& ys, int minCount);
    static qint64 DayKey(qint64 timeMs);
};

}  // namespace ondel::trading
