/*
 * Holds the data and geometry of a small value-over-time chart. A LineChartSpec describes the
 * series in data units; Build and BuildBars take one with a width and a height and answer a
 * LineChartLayout, whose ticks, polylines and bars carry pixel positions. The layout's own range
 * and plot edges feed PixelY, so they have to be set before a value is mapped to a row.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>
#include <utility>

namespace ondel::charting {

enum class LineKind { Step = 0, Straight = 1, Bars = 2 };
enum class LineXAxis { Date = 0, Deal = 1 };

struct LineSeries {
    QString Name;
    LineKind Kind = LineKind::Straight;
    // X and Y are separate lists, so the type itself does not tie their lengths together; whoever
    // fills a series has to.
    QList<double> X;
    QList<double> Y;
    bool operator==(const LineSeries&) const = default;
};

// What a small value-over-time chart draws.
struct LineChartSpec {
    QString Title;
    LineXAxis XAxis = LineXAxis::Date;
    QList<LineSeries> Series;
    int Decimals = 2;
    // Unset and an empty list are different states, and they compare as unequal.
    std::optional<QStringList> CategoryLabels;
    // Doubles inside the series are compared exactly, with no tolerance, so the smallest change in
    // a point makes two specs differ.
    bool operator==(const LineChartSpec&) const = default;
};

struct ChartPoint {
    double X = 0, Y = 0;
    bool operator==(const ChartPoint&) const = default;
};
struct ChartTick {
    double Pos = 0;
    QString Label;
    bool operator==(const ChartTick&) const = default;
};
struct ChartPolyline {
    QString Name;
    QList<ChartPoint> Points;
    bool operator==(const ChartPolyline&) const = default;
};
struct ChartBar {
    int SeriesIndex = 0;
    QString Name;
    double X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const ChartBar&) const = default;
};

// A spec laid out in pixels: plot rectangle, nice y ticks, x ticks, polylines or bars, the zero line.
class LineChartLayout {
public:
    static constexpr double PadLeft = 8;
    static constexpr double PadTop = 26;
    static constexpr double PadBottom = 20;
    static constexpr double AxisGap = 6;
    static constexpr double LabelCharWidth = 6.6;
    static constexpr double MaxBarWidth = 7;

    QString Title;
    double Width = 0, Height = 0;
    double PlotLeft = 0, PlotTop = 0, PlotRight = 0, PlotBottom = 0;
    double YLabelX = 0;
    double TitleX() const { return 8; }
    double TitleY() const { return 4; }
    QList<ChartTick> YTicks;
    QList<ChartTick> XTicks;
    QList<ChartPolyline> Lines;
    QList<ChartBar> Bars;
    // A pixel row, not a value. Row 0 is a legitimate position, so only an unset optional can
    // stand for no zero line.
    std::optional<double> ZeroY;
    double YMin = 0, YMax = 0;

    static LineChartLayout Build(const LineChartSpec& spec, double width, double height);
    static LineChartLayout BuildBars(const LineChartSpec& spec, double width, double height);
    static std::tuple<double, double, double> AxisRange(double min, double max);
    static std::tuple<double, double, double> NiceRange(double lo, double hi, int n);

    using TimedValues = QList<std::pair<QString, double>>;
    static LineChartSpec BalanceHistory(const QString& title, const TimedValues& points, int decimals);
    static LineChartSpec BalanceAndEquity(const QString& title, const TimedValues& balance, const TimedValues& equity,
                                          int decimals);
    static LineChartSpec Flow(const QString& title, const QList<std::tuple<QString, double, double>>& items);

private:
    // Y ticks over lo…hi and the plot's vertical extent and right edge; answers the pixel y of a value.
    void PlaceYAxis(double lo, double hi, double step, int decimals);
    // Pixel rows grow downwards, so YMin lands on PlotBottom and YMax on PlotTop. With PlotTop 26,
    // PlotBottom 126, YMin 0 and YMax 50, the value 20 gives 126 − 20 × 100 / 50 = 86. YMin and
    // YMax must differ, because their difference is the divisor; both start at 0.
    double PixelY(double v) const { return PlotBottom - (v - YMin) * (PlotBottom - PlotTop) / (YMax - YMin); }
};

}  // namespace ondel::charting
