#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <cmath>
#include <utility>

namespace ondel::charting {

// The x-axis ticks of the simple line and bar charts: whole calendar boundaries, or numbered deals.
// Times are Unix seconds as doubles.
class ChartTicks {
public:
    using Tick = std::pair<QString, double>;

    // Positive: seconds; negative: a number of calendar months.
    static const QList<qint64>& Steps();
    static QLocale Inv() { return QLocale::c(); }

    static int MaxCount(double plotWidth);
    static QList<Tick> Date(double x0, double x1, double plotWidth);
    static QList<double> Boundaries(double x0, double x1, qint64 step);
    static QString Label(double unix, bool withDate, qint64 step);
    static bool CrossesDay(const QList<double>& at);
    static qint64 Day(double unix) { return qint64(std::floor(unix / 86400)); }
    static QList<Tick> Unique(const QList<Tick>& ticks);
    static QList<Tick> Deals(double x0, double x1, int max);
};

}  // namespace ondel::charting
