/*
 * Finds the symbol whose daily log returns move most closely with those of a given symbol, and
 * decides which symbol each grid cell shows. For the pick, candle rows are reduced to one close
 * per day, two such maps are aligned on their common days, and the coefficient comes from the
 * returns between neighbouring common days. Nothing is kept between calls, and of two equal
 * coefficients the entry met first wins.
 */
#include "shared/charting/CorrelationPick.h"

#include <QSet>

#include <cmath>

namespace ondel::charting {

QMap<qint64, double> CorrelationPick::ByDay(const QList<api::CandleRow>& rows) {
    QMap<qint64, double> days;
    // The integer division turns a start in milliseconds into a day number: 172,800,000 gives day
    // 2.
    for (const api::CandleRow& r : rows)
        days.insert(r.BucketStartMs / 86'400'000, r.Close);
    return days;
}

std::optional<std::pair<double, int>> CorrelationPick::R(const QMap<qint64, double>& a, const QMap<qint64, double>& b,
                                                         int lookback) {
    QList<qint64> common;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (b.contains(it.key()))
            common << it.key();
    if (common.size() <= 2)
        return std::nullopt;
    // A number of returns needs one more close, so a lookback of 60 keeps the last 61 common days.
    // The map iterates by ascending day, which makes the tail the newest days.
    if (common.size() > lookback + 1)
        common = common.mid(common.size() - (lookback + 1));
    QList<double> xs, ys;
    for (qsizetype i = 1; i < common.size(); ++i) {
        const double a0 = a[common[i - 1]], a1 = a[common[i]], b0 = b[common[i - 1]], b1 = b[common[i]];
        // The logarithm needs positive closes, and the negated test also rejects NaN. One bad
        // close drops both returns that touch its day.
        if (!(a0 > 0 && a1 > 0 && b0 > 0 && b1 > 0))
            continue;
        xs << std::log(a1 / a0);
        ys << std::log(b1 / b0);
    }
    if (xs.size() <= 2)
        return std::nullopt;
    double mx = 0, my = 0;
    for (qsizetype i = 0; i < xs.size(); ++i) {
        mx += xs[i];
        my += ys[i];
    }
    mx /= xs.size();
    my /= ys.size();
    double sxy = 0, sxx = 0, syy = 0;
    for (qsizetype i = 0; i < xs.size(); ++i) {
        sxy += (xs[i] - mx) * (ys[i] - my);
        sxx += (xs[i] - mx) * (xs[i] - mx);
        syy += (ys[i] - my) * (ys[i] - my);
    }
    // A series with equal returns has no variance and would divide by zero.
    if (!(sxx > 0) || !(syy > 0))
        return std::nullopt;
    return std::make_pair(sxy / std::sqrt(sxx * syy), int(xs.size()));
}

std::optional<CorrelationPick::Pick> CorrelationPick::Best(const QString& symbol, const DailyCandles& d1, int lookback,
                                                           int minOverlap) {
    const QList<api::CandleRow>* own = nullptr;
    for (const auto& [code, rows] : d1)
        if (code == symbol) {
            own = &rows;
            break;
        }
    if (!own || own->size() < minOverlap + 1)
        return std::nullopt;
    const auto a = ByDay(*own);
    std::optional<Pick> best;
    for (const auto& [code, rows] : d1) {
        if (code.compare(symbol, Qt::CaseInsensitive) == 0 || rows.size() < minOverlap + 1)
            continue;
        const auto r = R(a, ByDay(rows), lookback);
        // The second value counts returns that were really used, which can be fewer than the
        // common days.
        if (!r || r->second < minOverlap || !(r->first > 0))
            continue;
        if (!best || r->first > best->R)
            best = Pick{code, r->first, r->second};
    }
    return best;
}

QStringList GridDefaults::Reconcile(const QStringList& candidates, const QStringList& current, const QStringList& saved,
                                    int cells) {
    QStringList out;
    if (candidates.isEmpty()) {
        for (int i = 0; i < cells; ++i)
            out << current.value(i);
        return out;
    }
    QSet<QString> available, used;
    for (const QString& c : candidates)
        available.insert(c.toLower());
    const auto take = [&](const QString& s) {
        used.insert(s.toLower());
        out << s;
    };
    for (int i = 0; i < cells; ++i) {
        const QString now = current.value(i), def = saved.value(i);
        // A kept symbol is not checked against the used ones, so cells already showing the same
        // symbol both keep it.
        if (!now.isEmpty() && available.contains(now.toLower())) {
            take(now);
            continue;
        }
        if (!def.isEmpty() && available.contains(def.toLower()) && !used.contains(def.toLower())) {
            take(def);
            continue;
        }
        QString next;
        // The search starts at the cell's own index and wraps: with three candidates, cell 2 tries
        // 2, 0, 1.
        for (qsizetype k = 0; k < candidates.size(); ++k) {
            const QString& c = candidates[(i + k) % candidates.size()];
            if (!used.contains(c.toLower())) {
                next = c;
                break;
            }
        }
        take(next.isEmpty() ? candidates[i % candidates.size()] : next);
    }
    return out;
}

}  // namespace ondel::charting
