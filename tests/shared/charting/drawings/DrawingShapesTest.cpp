/*
 * Feeds drawings of many kinds through the shape builder on a fixed linear chart, where expected
 * pixels can be worked out by hand. A large table compares how many primitives a drawing yields
 * and the texts of its labels. Separate tests then look at exact coordinates, at the position
 * tools with market data filled in, at oversized input and at the number and time formatting that
 * the label texts rely on. Map fields are changed between builds, so the order of statements
 * matters in those tests.
 */
#include "LinearMap.h"

#include "shared/charting/drawings/DrawingShapes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

using namespace ondel::charting;
using ondel::charting::test::LinearMap;

namespace {

qint64 Bar(int i) { return LinearMap::Bar(i); }

// The id is the same for all drawings made here, which is fine because they are built one at a
// time and never looked up.
ChartDrawing Of(DrawingKind kind, int bar1, double y1, int bar2, double y2) {
    return ChartDrawing(QStringLiteral("d"), kind, Bar(bar1), y1, Bar(bar2), y2);
}
// Kinds with three anchors take the third from the points list, as the constructor holds just two.
// The given drawing is left unchanged and a new one is returned.
ChartDrawing WithThird(const ChartDrawing& d, int bar, double y) {
    return d.WithPoints(QList<DrawingPoint>{{Bar(bar), y}});
}

// Main, Thin, Boxes, Fills, Polylines, Labels, marKers, HitRects, Colored.
QString Counts(const DrawingShape& s) {
    // The order of the arg calls must follow the letters, since QString::arg fills the
    // lowest-numbered marker still left.
    return QStringLiteral("M%1 T%2 B%3 F%4 P%5 L%6 K%7 H%8 C%9")
        .arg(s.Main.size())
        .arg(s.Thin.size())
        .arg(s.Boxes.size())
        .arg(s.Fills.size())
        .arg(s.Polylines.size())
        .arg(s.Labels.size())
        .arg(s.Markers.size())
        .arg(s.HitRects.size())
        .arg(s.Colored.size());
}
QString Texts(const DrawingShape& s) {
    QStringList out;
    for (const DrawLabel& l : s.Labels)
        out << l.Text;
    return out.join(u'|');
}

TEST(DrawingShapes, EveryKindAgainstALinearMap) {
    using K = DrawingKind;
    // On this map the line runs from (110, 100) to (210, 200), 100 pixels across and 100 down,
    // hence the angle of -45.0. The price range below falls 120 points, from y 100 to y 220.
    const ChartDrawing line = Of(K::TrendLine, 10, 1.10000, 20, 1.09900);
    const ChartDrawing fall = Of(K::PriceRange, 10, 1.10000, 20, 1.09880);
    const ChartDrawing fib = line.WithKind(K::Fibonacci);
    struct Row { ChartDrawing d; bool detail; QString counts; QString texts; };
    // Level prices step from the first anchor towards the second: 0.236 of the 0.00100 fall from
    // 1.10000 gives 1.09976. An extension applies the same move from its third point, so 0.618
    // gives 1.09950 - 0.00062 = 1.09888. With three levels on and one colour given, the coloured
    // line goes to Colored, the other two stay in Main and two bands lie between them. A position
    // without its own target gets one at twice the stop distance on the other side of the entry: a
    // stop at 1.09900 gives 1.10200.
    const Row rows[] = {
        {line, true, "M1 T0 B0 F0 P0 L0 K0 H0 C0", ""},
        {line.WithKind(K::Ray), true, "M1 T0 B0 F0 P0 L0 K0 H0 C0", ""},
        {line.WithKind(K::ExtendedLine), true, "M1 T0 B0 F0 P0 L0 K0 H0 C0", ""},
        {line.WithKind(K::TrendAngle), true, "M1 T1 B0 F0 P1 L1 K0 H0 C0", "-45.0\u00b0"},
        {line.WithStats(QStringLiteral("always")), false, "M1 T0 B0 F0 P0 L1 K0 H0 C0", "-0.00 (-0.09%) \u00b7 100 pts \u00b7 10 bars"},
        {line.WithStats(QStringLiteral("hover")), false, "M1 T0 B0 F0 P0 L0 K0 H0 C0", ""},
        {line.WithMiddlePoint(true).WithPriceLabels(true), false, "M1 T0 B0 F0 P0 L2 K1 H0 C0", "1.10000|1.09900"},
        {Of(K::HorizontalLine, 10, 1.1, 10, 1.1), true, "M1 T0 B0 F0 P0 L1 K0 H0 C0", "1.10000"},
        {Of(K::HorizontalRay, 10, 1.1, 10, 1.1), true, "M1 T0 B0 F0 P0 L1 K0 H0 C0", "1.10000"},
        {Of(K::VerticalLine, 10, 1.1, 10, 1.1), true, "M1 T0 B0 F0 P0 L1 K0 H0 C0", "t10"},
        {Of(K::CrossLine, 10, 1.1, 10, 1.1), true, "M2 T0 B0 F0 P0 L2 K0 H0 C0", "1.10000|t10"},
        {fall.WithKind(K::Rectangle), true, "M0 T1 B1 F1 P0 L4 K0 H0 C0",
         "+ Add text|1.10000|1.09880|+0.00120 (+0.11%)  120 pts"},
        {fall.WithKind(K::Rectangle), false, "M0 T0 B1 F1 P0 L0 K0 H0 C0", ""},
        {fib, true, "M7 T0 B0 F0 P0 L7 K0 H1 C0",
         "0.000  1.10000|0.236  1.09976|0.382  1.09962|0.500  1.09950|0.618  1.09938|0.786  1.09921|1.000  1.09900"},
        {fib.WithLevelsOff(QList<bool>(7, true)), true, "M0 T0 B0 F0 P0 L0 K0 H0 C0", ""},
        {fib.WithLevelsOff(QList<bool>{false, false, false, true, true, true, true})
             .WithLevelColors(QList<quint32>{0xFFFF0000u})
             .WithFibBackground(true)
             .WithFibHidePrice(true),
         true, "M2 T0 B0 F2 P0 L3 K0 H1 C1", "0.000|0.236|0.382"},
        {WithThird(line.WithKind(K::FibExtension), 30, 1.09950), true, "M5 T2 B0 F0 P0 L5 K0 H1 C0",
         "0.000  1.09950|0.618  1.09888|1.000  1.09850|1.618  1.09788|2.618  1.09688"},
        {WithThird(line.WithKind(K::ParallelChannel), 10, 1.09950), true, "M2 T0 B0 F1 P0 L0 K0 H0 C0", ""},
        {WithThird(line.WithKind(K::Pitchfork), 20, 1.10100), true, "M3 T1 B0 F1 P0 L0 K0 H0 C0", ""},
        {line.WithKind(K::LongPosition), true, "M3 T0 B0 F2 P0 L3 K0 H0 C0",
         "Target: 200 (0.18%) 1.10200|Stop: 100 (0.09%) 1.09900|R:R 2.00"},
        {line.WithKind(K::LongPosition), false, "M1 T0 B0 F2 P0 L0 K0 H0 C0", ""},
        {Of(K::ShortPosition, 10, 1.10000, 20, 1.10100), true, "M3 T0 B0 F2 P0 L3 K0 H0 C0",
         "Target: 200 (0.18%) 1.09800|Stop: 100 (0.09%) 1.10100|R:R 2.00"},
        {Of(K::LongPosition, 10, 1.10000, 20, 1.10100), true, "M3 T0 B0 F2 P0 L3 K0 H0 C0",
         "Target: 200 (0.18%) 1.09800|Stop: 100 (0.09%) 1.10100|R:R check SL / TP"},
        {Of(K::DateRange, 10, 1.1, 16, 1.1), false, "M5 T0 B0 F1 P0 L1 K0 H0 C0", "6 bars  6m"},
        {fall, false, "M5 T0 B0 F1 P0 L1 K0 H0 C0", "-0.00120 (-0.11%)  120 pts"},
        {fall.WithKind(K::Measure), false, "M6 T0 B0 F1 P0 L2 K0 H0 C0", "-0.00120 (-0.11%)  120 pts|10 bars  10m"},
        {WithThird(line.WithKind(K::Brush), 30, 1.1), false, "M0 T0 B0 F0 P1 L0 K0 H0 C0", ""},
        {WithThird(line.WithKind(K::Path), 30, 1.1), false, "M0 T0 B0 F0 P1 L0 K0 H0 C0", ""},
        {Of(K::Text, 10, 1.1, 10, 1.1), false, "M0 T0 B0 F0 P0 L1 K0 H0 C0", "Text"},
        {Of(K::Note, 10, 1.1, 10, 1.1), false, "M0 T0 B0 F0 P0 L0 K1 H0 C0", ""},
        {Of(K::PriceLabel, 10, 1.1, 10, 1.1).WithText(QStringLiteral("hi")), false, "M0 T1 B0 F0 P0 L1 K1 H0 C0",
         "1.10000  hi"},
        {Of(K::Flag, 10, 1.1, 10, 1.1).WithText(QStringLiteral("f")), false, "M0 T0 B0 F0 P0 L1 K1 H0 C0", "f"},
        {Of(K::ArrowUp, 10, 1.1, 10, 1.1), false, "M0 T0 B0 F0 P0 L0 K1 H0 C0", ""},
        {Of(K::ArrowDown, 10, 1.1, 10, 1.1).WithText(QStringLiteral("d")), false, "M0 T0 B0 F0 P0 L1 K1 H0 C0", "d"},
        {Of(K::Unknown, 10, 1.1, 20, 1.2), true, "M0 T0 B0 F0 P0 L0 K0 H0 C0", ""},
    };
    // The map keeps its defaults here, with no last price, lots or point value, so the position
    // rows carry no money texts and no profit shade.
    const LinearMap map;
    for (const Row& r : rows) {
        // Many rows share one kind, so the trace adds the expected counts to tell which row
        // failed.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(r.d.Kind())).arg(r.counts).toStdString());
        const DrawingShape s = DrawingShapes::Build(r.d, map, r.detail);
        EXPECT_EQ(Counts(s), r.counts);
        EXPECT_EQ(Texts(s), r.texts);
    }
    // A note has a marker but no label in the table; its text travels in BubbleText, with a
    // default when none was typed.
    EXPECT_EQ(DrawingShapes::Build(Of(K::Note, 10, 1.1, 10, 1.1), map, false).BubbleText, "Note");
}

TEST(DrawingShapes, PositionToolsSpanShadeAndMoney) {
    LinearMap map;
    // Drawn leftwards: a 120-pixel box from its first point.
    const ChartDrawing left = Of(DrawingKind::LongPosition, 20, 1.10000, 10, 1.09900);
    const DrawingShape narrow = DrawingShapes::Build(left, map, false);
    ASSERT_EQ(narrow.Main.size(), 1u);
    EXPECT_EQ(narrow.Main[0], (DrawSeg{210, 100, 330, 100}));

    // Price 1.10100 lies at y 0 and the last bar at x 310, beyond the tool's right edge at 210, so
    // the shade stops at 210.
    map.Last = 1.10100;
    map.LastBar = Bar(30);
    map.PointValue = 1;
    const ChartDrawing pos = Of(DrawingKind::LongPosition, 10, 1.10000, 20, 1.09900).WithLots(0.5);
    const DrawingShape s = DrawingShapes::Build(pos, map, true);
    // A failed size check must end the test here, because the lines below index the third fill.
    ASSERT_EQ(s.Fills.size(), 3u);
    EXPECT_EQ(s.Fills[2].Role, 3);   // in profit: the shade runs from the entry to the last price
    const QList<float> shade{110, 0, 210, 0, 210, 100, 110, 100};
    ASSERT_EQ(s.Fills[2].Xy.size(), shade.size());
    for (qsizetype i = 0; i < shade.size(); ++i)
        EXPECT_NEAR(s.Fills[2].Xy[i], shade[i], 1e-3) << i;
    // Amounts are points times lots times point value: 200 x 0.5 x 1 = 100.00 for the target and
    // 100 x 0.5 x 1 = 50.00 for the stop. The open profit is 50.00 as well, the last price being
    // 100 points above the entry.
    EXPECT_EQ(Texts(s), QStringLiteral("Target: 200 (0.18%) 1.10200 \u00b7 Amount 100.00|"
                                       "Stop: 100 (0.09%) 1.09900 \u00b7 Amount 50.00|"
                                       "Open PnL 50.00 \u00b7 Qty 0.5 \u00b7 R:R 2.00"));
    EXPECT_TRUE(s.Labels[0].Tag);
    EXPECT_EQ(s.Labels[0].Size, 11);

    map.Reached = false;   // the market never traded at the entry
    EXPECT_EQ(DrawingShapes::Build(pos, map, false).Fills.size(), 2u);
    map.Reached = true;
    // With the last price equal to the entry the shade would have no height, so it is left out.
    // Reached is set back first, so that the price alone decides this build.
    map.Last = 1.1;
    EXPECT_EQ(DrawingShapes::Build(pos, map, false).Fills.size(), 2u);
}

TEST(DrawingShapes, TextStyleAndBoundsOnWhatAFileCanHold) {
    const LinearMap map;
    // The text is far over the label limit and must be cut to it, while font size 0 must come out
    // as 12.
    const ChartDrawing text = Of(DrawingKind::Text, 10, 1.1, 10, 1.1)
                                  .WithText(QString(5000, u'x'))
                                  .WithBold(true)
                                  .WithItalic(true)
                                  .WithFontSize(0);
    const DrawingShape t = DrawingShapes::Build(text, map, false);
    ASSERT_EQ(t.Labels.size(), 1u);
    EXPECT_TRUE(t.Labels[0].Bold);
    EXPECT_TRUE(t.Labels[0].Italic);
    EXPECT_EQ(t.Labels[0].Size, 12);
    EXPECT_EQ(t.Labels[0].Text.size(), DrawingShapes::MaxLabelChars);

    // Repeated levels are not merged: 1,000 copies of 0.5 still produce as many lines as the limit
    // allows.
    const DrawingShape fib = DrawingShapes::Build(
        Of(DrawingKind::Fibonacci, 10, 1.1, 20, 1.099).WithLevels(QList<double>(1000, 0.5)), map, true);
    EXPECT_EQ(fib.Main.size(), size_t(DrawingShapes::MaxLevels));

    // 2,000 points a tenth of a pixel apart: one vertex per pixel step, the last point kept.
    QList<DrawingPoint> points;
    // Starts at 2 because the constructor below supplies points 0 and 1. A step of 600 ms is a
    // hundredth of a bar, or 0.1 pixel, so the stroke runs from x 10 to 209.9 and should keep
    // about 200 vertices.
    for (int i = 2; i < 2000; ++i)
        points.append({i * 600, 1.1 - i * 1e-7});
    const ChartDrawing brush =
        ChartDrawing(QStringLiteral("b"), DrawingKind::Brush, 0, 1.1, 600, 1.1 - 1e-7).WithPoints(points);
    const DrawingShape b = DrawingShapes::Build(brush, map, false);
    ASSERT_EQ(b.Polylines.size(), 1u);
    const QList<float>& xy = b.Polylines[0];
    EXPECT_LE(xy.size() / 2, 202);
    EXPECT_GE(xy.size() / 2, 190);
    EXPECT_FLOAT_EQ(xy[xy.size() - 2], float(map.X(1999 * 600)));
    EXPECT_FLOAT_EQ(xy[0], 10);

    // A pane under 28 pixels: the date range's arrow sits at the lower bound instead of crossing bounds.
    LinearMap flat;
    flat.Bottom = 20;
    const DrawingShape range = DrawingShapes::Build(Of(DrawingKind::DateRange, 10, 1.1, 16, 1.1), flat, false);
    ASSERT_GE(range.Main.size(), 3u);
    // Price 1.1 maps to y 100, outside this 20-pixel pane, so the 14 comes from the bound and not
    // from the price.
    EXPECT_EQ(range.Main[2].Y1, 14);
}

TEST(DrawingShapes, NumberTexts) {
    EXPECT_EQ(DrawingShapes::Price(1.5, 0), "2");
    EXPECT_EQ(DrawingShapes::Price(-0.0012, 5), "-0.00120");
    EXPECT_EQ(DrawingShapes::RangeText(Of(DrawingKind::PriceRange, 0, 1.10000, 1, 1.09880), 5),
              "-0.00120 (-0.11%)  120 pts");
    struct Case { qint64 ms; const char* text; };
    // Partial minutes are dropped, so 59,999 ms reads 0m. A smaller unit that is zero is left out:
    // 48 hours read 2d, while 26 hours read 1d 2h.
    for (const Case& c : {Case{59'999, "0m"}, Case{45 * 60'000, "45m"}, Case{3'600'000, "1h"},
                          Case{125 * 60'000, "2h 5m"}, Case{86'400'000, "1d"}, Case{93'600'000, "1d 2h"},
                          Case{2 * 86'400'000, "2d"}})
        EXPECT_EQ(DrawingShapes::Span(c.ms), QLatin1String(c.text));
    constexpr qint64 Min = std::numeric_limits<qint64>::min(), Max = std::numeric_limits<qint64>::max();
    // The distance between the two extremes does not fit in 64 signed bits, so it stops at the
    // maximum instead of overflowing, whichever end comes first.
    EXPECT_EQ(DrawingShapes::TimeSpan(Min, Max), Max);
    EXPECT_EQ(DrawingShapes::TimeSpan(Max, Min), Max);
    EXPECT_EQ(DrawingShapes::TimeSpan(5, -5), 10);
}

}  // namespace
