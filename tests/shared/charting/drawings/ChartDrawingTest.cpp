/*
 * Checks the drawing record together with the helpers that price, style and colour it. A drawing
 * is a value: each With call returns a changed copy and leaves its source as it was, so the tests
 * derive many variants from one constant. Style defaults can be read from a drawing and applied to
 * another, and the ink helpers pick colours by comparing luma.
 */
#include "shared/charting/drawings/ChartDrawing.h"
#include "shared/charting/drawings/DrawingDefaults.h"
#include "shared/charting/drawings/DrawingInk.h"
#include "shared/charting/drawings/Fibonacci.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ondel::charting;

namespace {

TEST(ChartDrawing, NewMakesA12DigitIdAndTheNewRecordsValues) {
    const ChartDrawing a = ChartDrawing::New(DrawingKind::TrendLine, 1, 1.1, 2, 1.2);
    const ChartDrawing b = ChartDrawing::New(DrawingKind::TrendLine, 1, 1.1, 2, 1.2);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{12}$").match(a.Id()).hasMatch()) << a.Id().toStdString();
    // Equal arguments still give two distinct drawings, because the id is made afresh on each
    // call.
    EXPECT_NE(a.Id(), b.Id());
    EXPECT_EQ(a.Width(), 0);
    EXPECT_EQ(a.Opacity(), 1);
    EXPECT_EQ(a.FontSize(), 12);
    EXPECT_FALSE(a.Levels() || a.Points() || a.Text() || a.Lots() || a.Stats() || a.Tfs() || a.LevelColors() ||
                 a.LevelsOff());
    EXPECT_TRUE(a.IsTwoPoint());
    EXPECT_FALSE(a.WithKind(DrawingKind::HorizontalLine).IsTwoPoint());
}

TEST(ChartDrawing, EffectiveLevelsThirdAndTimeframes) {
    const ChartDrawing fib = ChartDrawing::New(DrawingKind::Fibonacci, 0, 1, 0, 2);
    const ChartDrawing ext = fib.WithKind(DrawingKind::FibExtension);
    struct Case { ChartDrawing d; QList<double> levels; };
    // An unset or empty level list falls back to the defaults of the kind, and changing the kind
    // changes that fallback. A list with even one level is used as it stands.
    const Case cases[] = {
        {ext, {0, 0.618, 1, 1.618, 2.618}},
        {fib.WithLevels(QList<double>{}), {0, 0.236, 0.382, 0.5, 0.618, 0.786, 1}},
        {fib.WithLevels(QList<double>{0.5}), {0.5}},
        {fib.WithKind(DrawingKind::Rectangle), {0, 0.236, 0.382, 0.5, 0.618, 0.786, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.d.EffectiveLevels(), c.levels);

    EXPECT_FALSE(fib.WithPoints(QList<DrawingPoint>{}).Third());
    // The third anchor is the first entry of the extra points, and later entries do not affect it.
    EXPECT_EQ(fib.WithPoints(QList<DrawingPoint>{{5, 1.5}, {6, 1.6}}).Third(), (DrawingPoint{5, 1.5}));

    // Unset and empty timeframe lists both leave the drawing visible. Only a filled list restricts
    // it, and its codes are compared without regard to case.
    EXPECT_TRUE(fib.VisibleOn("h1"));
    EXPECT_TRUE(fib.WithTfs(QStringList{}).VisibleOn("h1"));
    EXPECT_TRUE(fib.WithTfs(QStringList{"H1", "D1"}).VisibleOn("h1"));
    EXPECT_FALSE(fib.WithTfs(QStringList{"M5"}).VisibleOn("h1"));
}

TEST(ChartDrawing, ACopyEqualsItsSourceAndListsCompareByIdentity) {
    const ChartDrawing d = ChartDrawing::New(DrawingKind::Fibonacci, 0, 1, 0, 2).WithLevels(QList<double>{0, 0.5, 1});
    const ChartDrawing copy = d;
    EXPECT_EQ(copy, d);
    // Equal drawings must hash alike, or hashed containers would fail to find them.
    EXPECT_EQ(qHash(copy), qHash(d));
    EXPECT_EQ(copy.Levels().get(), d.Levels().get());   // shared, not copied
    // Code that rebuilds a list from the same numbers therefore yields a drawing that compares as
    // changed. Pass the existing list on where nothing was edited.
    EXPECT_NE(d.WithLevels(QList<double>{0, 0.5, 1}), d);   // same numbers, another list
    EXPECT_NE(d.WithColor(1), d);
    EXPECT_EQ(d.WithColor(1).Levels().get(), d.Levels().get());
}

TEST(Fibonacci, PriceAtCountsFromTheHigherPriceInEitherOrder) {
    // Level 0 is the higher price and level 1 the lower: 1.2 - 0.5 × 0.1 = 1.15.
    EXPECT_DOUBLE_EQ(Fibonacci::PriceAt(1.2, 1.1, 0.5), 1.15);
    EXPECT_DOUBLE_EQ(Fibonacci::PriceAt(1.1, 1.2, 0.5), 1.15);
    EXPECT_DOUBLE_EQ(Fibonacci::PriceAt(1.2, 1.1, 0), 1.2);
    EXPECT_DOUBLE_EQ(Fibonacci::PriceAt(1.1, 1.2, 0), 1.2);
    EXPECT_DOUBLE_EQ(Fibonacci::PriceAt(1.1, 1.2, 1), 1.1);
}

TEST(DrawingDefaults, ApplyChangesOnlyTheStyle) {
    const ChartDrawing pos = ChartDrawing::New(DrawingKind::LongPosition, 10, 1.1, 20, 1.09)
                                 .WithPoints(QList<DrawingPoint>{{20, 1.12}})
                                 .WithLots(0.5)
                                 .WithStopColor(11)
                                 .WithTargetColor(12);
    // Every value here differs from the default style checked at the end, so a member that From or
    // Apply left out would break the round trip.
    const DrawingDefaults style{0xFF112233u, 2, DrawingLineStyle::Dotted, 0.5, 7, true, true, 16};
    const ChartDrawing styled = style.Apply(pos);
    EXPECT_EQ(DrawingDefaults::From(styled), style);
    EXPECT_EQ(styled.T1(), 10);
    EXPECT_EQ(styled.Y2(), 1.09);
    EXPECT_EQ(styled.Points(), pos.Points());
    EXPECT_EQ(styled.Lots(), 0.5);
    EXPECT_EQ(styled.StopColor(), 11u);
    EXPECT_EQ(styled.TargetColor(), 12u);
    EXPECT_EQ(DrawingDefaults(), (DrawingDefaults{0, 0, DrawingLineStyle::Solid, 1, 0, false, false, 12}));
}

TEST(DrawingInk, ReadableAndOnPlate) {
    const auto grey = [](quint32 c) { return 0xFF000000u | (c << 16) | (c << 8) | c; };
    struct Case { quint32 ink, background, expected; };
    // Ink too close to its background is moved to a luma 90 away, towards the side with room: 255
    // - 90 = 165 on white, and 0 + 90 = 0x5A on black.
    const Case cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, grey(165)},   // white on white: luma 165
        {grey(200), grey(110), grey(200)},       // exactly 90 apart: kept
        {0x80000000u, 0xFF000000u, 0x805A5A5Au},   // black on black goes to luma 90, alpha kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawingInk::Readable(c.ink, c.background), c.expected) << std::hex << c.ink << " on " << c.background;

    // Blue is one step below 150, which puts the luma just under the limit. Rounding the luma to a
    // whole number would give 150 and turn the white result black.
    const quint32 below = 0xFF969695u;   // luma 149.93
    EXPECT_LT(DrawingInk::Luma(below), 150);
    EXPECT_GT(DrawingInk::Luma(below), 149.9);
    EXPECT_EQ(DrawingInk::OnPlate(below), 0xFFFFFFFFu);
    EXPECT_EQ(DrawingInk::OnPlate(grey(150)), 0xFF000000u);   // luma 150
}

}  // namespace
