/*
 * Chooses tick positions and labels for a time axis or an axis of numbered deals. Date tries the
 * entries of Steps from fine to coarse, has Boundaries lay out each one, and takes the first that
 * gives at least two ticks and no more than MaxCount allows. Label then words them and Unique
 * drops repeated texts. Deals works alone on whole numbers with its own step list. All calendar
 * work is in UTC, and nothing is kept between calls.
 */
#include "shared/charting/ChartTicks.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace ondel::charting {

namespace {
// Well above the largest MaxCount of 8, so a list cut off here is still rejected by Date as too
// long.
constexpr int MaxBoundaries = 65;
constexpr qint64 WeekShift = 345'600;   // the epoch was a Thursday: shift week grids to Mondays
}  // namespace

const QList<qint64>& ChartTicks::Steps() {
    // The order matters: Date stops at the first step that fits, so finer steps must come first.
    static const QList<qint64> steps{300,   600,    900,    1800,   3600,    7200, 10800, 21600, 43200, 86400,
                                     172800, 259200, 604800, 1209600, -1,    -2,   -3,    -6,    -12};
    return steps;
}

// One tick per 78 pixels, held to 2 to 8: 400 pixels give 5, 100 give 2.
int ChartTicks::MaxCount(double plotWidth) { return std::clamp(int(std::floor(plotWidth / 78)), 2, 8); }

QList<double> ChartTicks::Boundaries(double x0, double x1, qint64 step) {
    QList<double> out;
    if (step > 0) {
        const qint64 shift = (step == 604800 || step == 1209600) ? WeekShift : 0;
        // Rounds up to the first multiple inside the range: x0 = 1000 with step 300 starts at
        // 1200.
        for (double t = std::ceil((x0 - shift) / double(step)) * double(step) + shift;
             t <= x1 && out.size() < MaxBoundaries; t += double(step))
            out.append(t);
        return out;
    }
    if (step == 0)
        return out;
    const int m = int(-step);
    const QDate d = QDateTime::fromSecsSinceEpoch(qint64(std::ceil(x0)), Qt::UTC).date();
    // Goes back to the first month of the block, counted from January: with m = 3, May gives ((5 -
    // 1) / 3) * 3 + 1 = 4, so April 1. That may lie before x0, hence the check in the loop.
    QDateTime at(QDate(d.year(), ((d.month() - 1) / m) * m + 1, 1), QTime(0, 0), Qt::UTC);
    while (out.size() < MaxBoundaries) {
        const double t = double(at.toSecsSinceEpoch());
        if (t > x1)
            break;
        if (t >= x0)
            out.append(t);
        at = at.addMonths(m);
    }
    return out;
}

QString ChartTicks::Label(double unix, bool withDate, qint64 step) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(std::nearbyint(unix)), Qt::UTC);
    if (step < 0)
        return Inv().toString(t, QStringLiteral("MMM yy"));
    if (step >= 86400)
        return Inv().toString(t, QStringLiteral("dd MMM"));
    return Inv().toString(t, withDate ? QStringLiteral("dd MMM HH:mm") : QStringLiteral("HH:mm"));
}

bool ChartTicks::CrossesDay(const QList<double>& at) {
    for (double t : at)
        if (Day(t) != Day(at.first()))
            return true;
    return false;
}

QList<ChartTicks::Tick> ChartTicks::Unique(const QList<Tick>& ticks) {
    QList<Tick> out;
    QSet<QString> seen;
    for (const Tick& t : ticks)
        if (!seen.contains(t.first)) {
            seen.insert(t.first);
            out.append(t);
        }
    return out;
}

QList<ChartTicks::Tick> ChartTicks::Date(double x0, double x1, double plotWidth) {
    if (!(x0 < x1))
        return {{Label(x0, false, 0), x0}};
    const double span = x1 - x0;
    const int max = MaxCount(plotWidth);
    for (qint64 step : Steps()) {
        const QList<double> b = Boundaries(x0, x1, step);
        if (b.size() < 2 || b.size() > max)
            continue;
        // A short span over midnight needs dates too, or 23:00 and 01:00 would read as one day.
        const bool withDate = span >= 86400 || CrossesDay(b);
        QList<Tick> ticks;
        for (double t : b)
            ticks.append({Label(t, withDate, step), t});
        return Unique(ticks);
    }
    // No step fits, as with a span of 200 seconds, which holds at most one five-minute boundary.
    // The two ends are labelled instead, and become one tick if their texts match.
    const bool withDate = span >= 86400;
    return Unique({{Label(x0, withDate, 0), x0}, {Label(x1, withDate, 0), x1}});
}

QList<ChartTicks::Tick> ChartTicks::Deals(double x0, double x1, int max) {
    x0 = std::nearbyint(x0);
    x1 = std::nearbyint(x1);
    const auto label = [](double v) { return u'#' + QString::number(qint64(v)); };
    if (x0 >= x1)
        return {{label(x0), x0}};
    static const int steps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    int b = 10000;
    // Takes the smallest step whose count stays within max: for deals 1 to 37 and max 5, step 5
    // could give 8 and step 10 gives 4, so the ticks are 10, 20 and 30. If none fits, 10000 stays.
    for (int s : steps)
        if (std::floor((x1 - x0) / s) + 1 <= max) {
            b = s;
            break;
        }
    QList<Tick> out;
    for (double t = std::ceil(x0 / b) * b; t <= x1; t += b)
        out.append({label(t), t});
    // The range can fall between two multiples, as 11 to 19 does with step 10.
    if (out.isEmpty())
        out.append({label(x0), x0});
    return out;
}

}  // namespace ondel::charting
