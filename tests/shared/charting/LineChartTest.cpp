#include "shared/charting/LineChartLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel::charting;

namespace {
QList<double> TickValues(const LineChartLayout& l) {
    QList<double> v;
    for (const auto& t : l.YTicks)
        v << QString(t.Label).remove(u',').toDouble();
    return v;
}
}  // namespace

TEST(LineChartLayout, NiceAxisRanges) {
    struct Case { double min, max; double lo, hi, step; };
    const Case cases[] = {
        {1000, 1000, 900, 1100, 50},   // a flat range is padded by a tenth
        {-0.004, 0.003, 0, 0.003, 0.001},
        {1000, 1500, 1000, 1500, 100},
        {-250, 400, -400, 400, 200},
        {0, 0, 0, 1, 0.5},
    };
    for (const auto& c : cases) {
        const auto [lo, hi, step] = LineChartLayout::AxisRange(c.min, c.max);
        EXPECT_NEAR(lo, c.lo, 1e-12) << c.min << ".." << c.max;
        EXPECT_NEAR(hi, c.hi, 1e-12) << c.min << ".." << c.max;
        EXPECT_NEAR(step, c.step, 1e-12) << c.min << ".." << c.max;
    }
}

TEST(LineChartLayout, LinesStepsAndTheZeroLine) {
    const auto one = LineChartLayout::Build(LineChartLayout::BalanceHistory("B", {{"2024-03-04T10:00:00Z", 1000}}, 2), 400, 200);
    ASSERT_EQ(one.Lines.size(), 1);
    EXPECT_EQ(one.Lines[0].Points.first().X, one.PlotLeft);
    EXPECT_EQ(TickValues(one), (QList<double>{900, 950, 1000, 1050, 1100}));
    EXPECT_EQ(one.PlotTop, 26);
    EXPECT_EQ(one.PlotBottom, 180);
    EXPECT_NEAR(one.PlotRight, 400 - (8 * 6.6 + 12), 1e-9);   // "1,100.00" is the longest text
    EXPECT_EQ(one.YLabelX, one.PlotRight + 6);

    const LineChartSpec step{"S", LineXAxis::Deal, {{"s", LineKind::Step, {0, 1}, {10, 20}}}, 0, std::nullopt};
    const auto l = LineChartLayout::Build(step, 300, 200);
    ASSERT_EQ(l.Lines[0].Points.size(), 3);
    EXPECT_EQ(l.Lines[0].Points[1].X, l.Lines[0].Points[2].X);
    EXPECT_EQ(l.Lines[0].Points[1].Y, l.Lines[0].Points[0].Y);
    EXPECT_FALSE(l.ZeroY);

    const LineChartSpec tiny{"T", LineXAxis::Deal, {{"s", LineKind::Straight, {0, 1}, {-0.004, 0.003}}}, 3, std::nullopt};
    const auto t = LineChartLayout::Build(tiny, 300, 200);
    ASSERT_TRUE(t.ZeroY);
    EXPECT_EQ(*t.ZeroY, t.PlotBottom);
    EXPECT_GT(t.Lines[0].Points[0].Y, t.PlotBottom);   // the small loss lies below the plot

    EXPECT_TRUE(LineChartLayout::Build(step, 0, 200).Lines.isEmpty());
    EXPECT_EQ(LineChartLayout::Build(step, 0, 200).Title, "S");
    const LineChartSpec nan{"N", LineXAxis::Deal, {{"s", LineKind::Straight, {0}, {std::nan("")}}}, 0, std::nullopt};
    EXPECT_TRUE(LineChartLayout::Build(nan, 300, 200).YTicks.isEmpty());

    const auto equity = LineChartLayout::BalanceAndEquity("E", {{"2024-03-04T10:00:00Z", 1}, {"2024-03-05T10:00:00Z", 2}},
                                                          {{"2024-03-04T10:00:00Z", 1}, {"bad", 2}}, 2);
    EXPECT_EQ(equity.Series.size(), 1);
}

TEST(LineChartLayout, GroupedBarsSkipZerosAndThinTicks) {
    const auto spec = LineChartLayout::Flow("F", {{"Jan", 0, 20}, {"Feb", 50, 0}, {"Mar", 0, 0}});
    const auto l = LineChartLayout::Build(spec, 300, 200);
    ASSERT_EQ(l.Bars.size(), 2);
    EXPECT_EQ(l.Bars[0].Name, "Deposits");
    EXPECT_EQ(l.Bars[1].Name, "Withdrawals");
    EXPECT_EQ(l.YMin, 0);
    EXPECT_EQ(l.YMax, 50);
    EXPECT_EQ(l.XTicks.first().Label, "Jan");
    const double slot = (l.PlotRight - 8) / 3;
    EXPECT_NEAR(l.Bars[0].X, 8 + slot + (slot - (2 * 7 + 1)) * 0.5, 1e-9);
    EXPECT_EQ(l.Bars[0].W, 7);
    EXPECT_NEAR(l.Bars[0].Y + l.Bars[0].H, l.PlotBottom, 1e-9);

    QList<std::tuple<QString, double, double>> twelve, many;
    for (int i = 0; i < 12; ++i)
        twelve.append({QString(), 1.0 + i, 0});
    const auto ticks = LineChartLayout::Build(LineChartLayout::Flow("F", twelve), 300, 200).XTicks;
    EXPECT_EQ(ticks.size(), 6);
    EXPECT_EQ(ticks[1].Label, "");   // an empty label of the category is still its label
    for (int i = 0; i < 200; ++i)
        many.append({"x", 5, 5});
    EXPECT_EQ(LineChartLayout::Build(LineChartLayout::Flow("F", many), 120, 100).Bars.first().W, 1);
}
