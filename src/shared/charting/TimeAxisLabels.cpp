#include "shared/charting/TimeAxisLabels.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ondel::charting {

QString TimeAxisLabels::Text(const QDateTime& t, Rank rank, bool monthly, bool daily, bool firstInView) {
    Q_UNUSED(daily);
    QString format;
    if (monthly)
        format = (rank == Rank::Year || firstInView) ? QStringLiteral("MMM yyyy") : QStringLiteral("MMM");
    else if (rank == Rank::Time)
        return Inv().toString(t, QStringLiteral("HH:mm"));
    else
        format = rank == Rank::Year ? QStringLiteral("dd MMM yyyy") : QStringLiteral("dd MMM");
    return Inv().toString(t, format).toUpper();
}

QList<TimeAxisLabels::Label> TimeAxisLabels::Build(const std::function<QDateTime(int)>& times,
                                                   const std::function<double(int)>& x, int first, int last,
                                                   const QString& tf, double minGap) {
    if (last < first)
        return {};
    const bool monthly = tf == u"MN1" || tf == u"MN";
    const bool daily = tf == u"D1" || tf == u"W1";
    // Texts are made only for the accepted labels: formatting every bar of a frame costs more than the rest. A bar's
    // date is split into its fields once, and only the accepted labels look their time up again.
    struct Candidate {
        int Index;
        Rank R;
        int Day;   // the bar's date packed as yyyymmdd
        int Bars;  // a dated candidate: how many bars of its day are on screen
    };
    QList<Candidate> candidates;
    candidates.reserve(last - first + 1);
    int py = 0, pm = 0, pd = 0;
    int lastDated = -1;
    for (int i = first; i <= last; ++i) {
        int y = 0, m = 0, d = 0;
        times(i).date().getDate(&y, &m, &d);
        Rank rank;
        if (i == first)
            rank = monthly ? Rank::Month : Rank::Day;
        else if (y != py)
            rank = Rank::Year;
        else if (m != pm)
            rank = Rank::Month;
        else if (d != pd || daily)
            rank = Rank::Day;
        else
            rank = Rank::Time;
        py = y;
        pm = m;
        pd = d;
        if (monthly && (rank == Rank::Day || rank == Rank::Time))
            continue;
        if (rank == Rank::Time && lastDated >= 0)
            ++candidates[lastDated].Bars;
        candidates.append({i, rank, y * 10000 + m * 100 + d, 1});
        if (rank != Rank::Time)
            lastDated = int(candidates.size()) - 1;
    }
    // Of two dates that would crowd each other, the day with more of its bars on screen is named: a two-bar Sunday
    // open must not leave the whole Monday after it nameless. The first visible bar's date only says where the view
    // starts: a real boundary of the same rank and as many bars beside it wins, or the hours after it would read as
    // the left edge's day ("22 DEC 02:00 … 24 DEC" on the 23rd).
    std::stable_sort(candidates.begin(), candidates.end(), [first](const Candidate& a, const Candidate& b) {
        const bool aTime = a.R == Rank::Time, bTime = b.R == Rank::Time;
        if (aTime != bTime)
            return bTime;
        if (!aTime && a.Bars != b.Bars)
            return a.Bars > b.Bars;
        if (a.R != b.R)
            return a.R > b.R;
        if ((a.Index == first) != (b.Index == first))
            return b.Index == first;
        return a.Index < b.Index;
    });
    QList<Label> accepted;
    QList<double> xs;
    // The accepted dated labels by index: an hour is shown only where the nearest of them to its left names the
    // hour's own day. A day boundary crowded out by its neighbour would otherwise leave its hours under the day
    // before ("14 MAR | 06:00" on the 15th). Every dated candidate is walked before the first hour.
    QList<std::pair<int, int>> dated;
    QList<Candidate> crowdedOut;   // new months and years left unnamed by a fuller day beside them
    bool datedSorted = false;
    for (const Candidate& c : std::as_const(candidates)) {
        if (c.R == Rank::Time) {
            if (!datedSorted) {
                std::sort(dated.begin(), dated.end());
                datedSorted = true;
            }
            const auto after = std::lower_bound(dated.cbegin(), dated.cend(), std::pair<int, int>{c.Index, INT_MIN});
            if (after == dated.cbegin() || std::prev(after)->second != c.Day)
                continue;
        }
        const double cx = x(c.Index);
        bool clear = true;
        for (double ax : std::as_const(xs))
            if (std::abs(cx - ax) < minGap) {
                clear = false;
                break;
            }
        if (clear) {
            accepted.append({c.Index, Text(times(c.Index), c.R, monthly, daily, c.Index == first), c.R});
            xs.append(cx);
            if (c.R != Rank::Time)
                dated.append({c.Index, c.Day});
        } else if (c.R > Rank::Day) {
            crowdedOut.append(c);
        }
    }
    std::sort(accepted.begin(), accepted.end(), [](const Label& a, const Label& b) { return a.Index < b.Index; });
    // The next named day after a crowded-out month or year opening says the month or year in its stead.
    if (!monthly && !daily)
        for (const Candidate& c : std::as_const(crowdedOut))
            for (Label& l : accepted)
                if (l.Index > c.Index && l.Rank != Rank::Time) {
                    if (l.Rank < c.R) {
                        l.Rank = c.R;
                        l.Text = Text(times(l.Index), c.R, monthly, daily, l.Index == first);
                    }
                    break;
                }
    return accepted;
}

}  // namespace ondel::charting
