/*
 * Turns a chart spec into pixel geometry: axis ticks, polylines and bars. Build scans the data for
 * its ranges, rounds the y range and calls PlaceYAxis, which must run before x positions are
 * computed because the width of the y labels decides PlotRight. A spec with any bar series goes to
 * BuildBars instead, which places by category. The functions at the end only prepare specs from
 * timed values or categories.
 */
#include "shared/charting/LineChartLayout.h"

#include "shared/charting/ChartTicks.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondel::charting {

// Returns low end, high end and step. The step is the smallest of 1, 2, 5 or 10 times a power of
// ten that is not below span / n, and both ends move outwards to multiples of it: 0 to 37 with n 5
// has a raw step of 7.4, so step 10 and range 0 to 40.
std::tuple<double, double, double> LineChartLayout::NiceRange(double lo, double hi, int n) {
    // A flat range would give the logarithm a zero, so it is widened first: 50 becomes 45 to 55,
    // and 0 becomes -1 to 1.
    if (hi - lo <= 0) {
        const double pad = std::abs(hi) > 0 ? std::abs(hi) * 0.1 : 1;
        hi += pad;
        lo -= pad;
    }
    const double raw = (hi - lo) / n;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / mag;
    const double step = mag * (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10);
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

std::tuple<double, double, double> LineChartLayout::AxisRange(double min, double max) {
    // A minimum a hair below zero, such as -0.003, counts as 0 so that it does not add a whole
    // negative step to the axis.
    if (min >= -0.005 && min <= 0)
        min = 0;
    auto [lo, hi, step] = NiceRange(min, max, 5);
    // Happens for data that is all zero, where the padding reaches below zero: -1 to 1 with step
    // 0.5 becomes 0 to 1.
    if (min >= 0 && lo < 0) {
        lo = 0;
        if (hi <= 0)
            hi = step;
    }
    return {lo, hi, step};
}

void LineChartLayout::PlaceYAxis(double lo, double hi, double step, int decimals) {
    YMin = lo;
    YMax = hi;
    QList<std::pair<double, QString>> values;
    qsizetype longest = 0;
    // Repeated addition drifts, so the bound has a little slack to keep the top tick, and a
    // remainder next to zero is shown as exactly 0.
    for (double v = lo; v <= hi + step * 1e-6; v += step) {
        const double shown = std::abs(v) < step * 1e-9 ? 0 : v;
        const QString text = core::NumberFormat::Unsigned(shown, decimals, true);
        longest = std::max(longest, text.size());
        values.append({shown, text});
    }
    // The plot gives way to the longest label, its width estimated from the character count, but
    // keeps at least one pixel in a narrow chart.
    PlotRight = std::max(PadLeft + 1, Width - (double(longest) * LabelCharWidth + 6 + 6));
    YLabelX = PlotRight + AxisGap;
    PlotTop = PadTop;
    PlotBottom = std::max(PadTop + 1, Height - PadBottom);
    for (const auto& [v, text] : values)
        YTicks.append({PixelY(v), text});
}

LineChartLayout LineChartLayout::Build(const LineChartSpec& spec, double width, double height) {
    for (const LineSeries& s : spec.Series)
        if (s.Kind == LineKind::Bars)
            return BuildBars(spec, width, height);
    LineChartLayout l;
    l.Title = spec.Title;
    l.Width = width;
    l.Height = height;
    double yMin = std::numeric_limits<double>::infinity(), yMax = -yMin, x0 = yMin, x1 = -yMin;
    for (const LineSeries& s : spec.Series) {
        for (double y : s.Y)
            if (std::isfinite(y)) {
                yMin = std::min(yMin, y);
                yMax = std::max(yMax, y);
            }
        for (double x : s.X)
            if (std::isfinite(x)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
    }
    // The minima are still infinite if no finite value was seen; the result then carries just
    // title and size.
    if (!std::isfinite(yMin) || !std::isfinite(x0) || width <= 0 || height <= 0)
        return l;
    const auto [lo, hi, step] = AxisRange(yMin, yMax);
    l.PlaceYAxis(lo, hi, step, spec.Decimals);
    l.PlotLeft = PadLeft;
    // With a single distinct x the span becomes 1, which avoids dividing by zero and puts the
    // points on the left edge.
    const double xr = x1 - x0 > 0 ? x1 - x0 : 1;
    const auto px = [&](double x) { return l.PlotLeft + (x - x0) * (l.PlotRight - l.PlotLeft) / xr; };
    for (const LineSeries& s : spec.Series) {
        ChartPolyline line{s.Name, {}};
        const qsizetype n = std::min(s.X.size(), s.Y.size());
        for (qsizetype i = 0; i < n; ++i) {
            // The extra point holds the old value up to the new x, then the line jumps: (0, 10),
            // (5, 12) is drawn through (0, 10), (5, 10), (5, 12).
            if (s.Kind == LineKind::Step && i > 0)
                line.Points.append({px(s.X[i]), l.PixelY(s.Y[i - 1])});
            line.Points.append({px(s.X[i]), l.PixelY(s.Y[i])});
        }
        l.Lines.append(line);
    }
    const auto ticks = spec.XAxis == LineXAxis::Deal ? ChartTicks::Deals(x0, x1, 5)
                                                     : ChartTicks::Date(x0, x1, l.PlotRight - l.PlotLeft);
    for (const auto& [text, x] : ticks)
        l.XTicks.append({px(x), text});
    // The zero line needs data on both sides of zero; merely touching it is not enough.
    if (yMin < 0 && yMax > 0)
        l.ZeroY = l.PixelY(0);
    return l;
}

LineChartLayout LineChartLayout::BuildBars(const LineChartSpec& spec, double width, double height) {
    LineChartLayout l;
    l.Title = spec.Title;
    l.Width = width;
    l.Height = height;
    QList<const LineSeries*> bars;
    qsizetype c = 0;
    double peak = 0;
    for (const LineSeries& s : spec.Series) {
        if (s.Kind != LineKind::Bars)
            continue;
        bars.append(&s);
        c = std::max(c, s.Y.size());
        for (double y : s.Y)
            if (std::isfinite(y))
                peak = std::max(peak, y);
    }
    if (c == 0 || width <= 0 || height <= 0)
        return l;
    // Bars grow from 0, so negative values do not affect the range and are skipped below. Without
    // a positive value the axis still gets a range from 0 to 1.
    const auto [lo, hi, step] = NiceRange(0, peak > 0 ? peak : 1, 5);
    l.PlaceYAxis(lo, hi, step, spec.Decimals);
    l.PlotLeft = 8;
    l.PlotRight = std::max(9.0, l.PlotRight);
    const double slot = (l.PlotRight - 8) / double(c);
    const double w = std::max(1.0, std::min(slot * 0.2, MaxBarWidth));
    const double k = double(bars.size());
    // Width of one category's group, with one pixel between bars. Two bars of width 8 make 17, so
    // in a slot of 40 they start 11.5 and 20.5 pixels in.
    const double g = k * w + (k - 1);
    for (int s = 0; s < bars.size(); ++s) {
        const LineSeries& series = *bars[s];
        for (int j = 0; j < series.Y.size(); ++j) {
            const double v = series.Y[j];
            if (!std::isfinite(v) || !(v > 0))
                continue;
            const double y = l.PixelY(v);
            l.Bars.append({s, series.Name, 8 + j * slot + (slot - g) * 0.5 + s * (w + 1), y, w, l.PlotBottom - y});
        }
    }
    // Beyond 8 categories every second one is labelled; a missing label falls back to the
    // category's number counted from 1.
    for (qsizetype i = 0; i < c; i += (c > 8 ? 2 : 1)) {
        const QString text = spec.CategoryLabels && i < spec.CategoryLabels->size() ? spec.CategoryLabels->at(i)
                                                                                     : QString::number(i + 1);
        l.XTicks.append({8 + (double(i) + 0.5) * slot, text});
    }
    return l;
}

namespace {
// A point whose time does not parse is dropped with its value, so both lists stay equally long.
// Times become seconds since the epoch.
std::pair<QList<double>, QList<double>> Parse(const LineChartLayout::TimedValues& points) {
    QList<double> xs, ys;
    for (const auto& [time, value] : points) {
        const auto t = core::DisplayTime::ParseUtc(time);
        if (!t || !t->isValid())
            continue;
        xs << double(t->toSecsSinceEpoch());
        ys << value;
    }
    return {xs, ys};
}
}  // namespace

LineChartSpec LineChartLayout::BalanceHistory(const QString& title, const TimedValues& points, int decimals) {
    auto [xs, ys] = Parse(points);
    return {title, LineXAxis::Date, {{QStringLiteral("Balance"), LineKind::Step, xs, ys}}, decimals, std::nullopt};
}

LineChartSpec LineChartLayout::BalanceAndEquity(const QString& title, const TimedValues& balance,
                                                const TimedValues& equity, int decimals) {
    LineChartSpec spec = BalanceHistory(title, balance, decimals);
    auto [xs, ys] = Parse(equity);
    // Fewer than two readable equity points make no line, so the balance stays alone.
    if (xs.size() < 2)
        return spec;
    spec.Series.append({QStringLiteral("Equity"), LineKind::Straight, xs, ys});
    return spec;
}

// BuildBars pairs deposits, withdrawals and labels by position, so the lists must grow together;
// it reads neither the x values nor the axis kind.
LineChartSpec LineChartLayout::Flow(const QString& title, const QList<std::tuple<QString, double, double>>& items) {
    QList<double> x, deposits, withdrawals;
    QStringList labels;
    for (qsizetype i = 0; i < items.size(); ++i) {
        x << double(i);
        labels << std::get<0>(items[i]);
        deposits << std::get<1>(items[i]);
        withdrawals << std::get<2>(items[i]);
    }
    return {title, LineXAxis::Date,
            {{QStringLiteral("Deposits"), LineKind::Bars, x, deposits},
             {QStringLiteral("Withdrawals"), LineKind::Bars, x, withdrawals}},
            0, labels};
}

}  // namespace ondel::charting
