#pragma once

#include "shared/api/records/CandleRow.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ondel::charting {

// The symbol whose daily moves follow the chart symbol most closely, for the correlated split chart.
class CorrelationPick {
public:
    static constexpr int DefaultLookback = 60;
    static constexpr int DefaultMinOverlap = 20;

    struct Pick {
        QString Symbol;
        double R = 0;
        int Days = 0;
        bool operator==(const Pick&) const = default;
    };

    // Daily candles by symbol, oldest first, in the order the entries are to be met.
    using DailyCandles = QList<std::pair<QString, QList<api::CandleRow>>>;

    static std::optional<Pick> Best(const QString& symbol, const DailyCandles& d1, int lookback, int minOverlap);
    // (r, days): the Pearson coefficient of the daily log returns on common days.
    static std::optional<std::pair<double, int>> R(const QMap<qint64, double>& a, const QMap<qint64, double>& b, int lookback);
    // Day number to that day's close; the later row of one day wins.
    static QMap<qint64, double> ByDay(const QList<api::CandleRow>& rows);
    static QString Text(const Pick& p) { return p.Symbol; }
};

// Which symbol each cell of the chart grid shows.
class GridDefaults {
public:
    // A cell keeps what it shows while that can still be traded, else its saved default, else the next
    // candidate no other cell has taken. Entries are null only when there are no candidates.
    static QStringList Reconcile(const QStringList& candidates, const QStringList& current, const QStringList& saved,
                                 int cells);
};

}  // namespace ondel::charting
