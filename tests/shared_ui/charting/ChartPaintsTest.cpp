/*
 * Checks how ChartPaints turns colour texts, numbers, a palette and visual settings into what the
 * chart draws with. The text helpers are called without an object. The paints live in one, so the
 * tests call Ensure before reading them and again after each change of the settings.
 * EnsureDotScale follows Ensure and fits the dotted patterns to the device scale.
 */
#include "shared_ui/charting/ChartPaints.h"

#include <gtest/gtest.h>

using namespace ondel::chartui;
using ondel::theme::Palette;

namespace {

TEST(ChartPaints, OwnColourTexts) {
    const quint32 fallback = 0xFF123456;
    // Six digits become opaque; eight are read alpha first, so "801E222D" gives 0x801E222D. The
    // '#', the letter case and surrounding spaces do not matter, while a wrong length, a name or a
    // non-hex digit gives the fallback.
    const struct {
        const char* Text;
        quint32 Want;
    } cases[] = {{"#1E222D", 0xFF1E222D}, {"1E222D", 0xFF1E222D}, {"801E222D", 0x801E222D}, {" #801e222d ", 0x801E222D},
                 {"#12345", fallback},    {"red", fallback},      {"", fallback},            {"#GGGGGG", fallback}};
    for (const auto& c : cases)
        EXPECT_EQ(ChartPaints::Own(QString::fromLatin1(c.Text), fallback), c.Want) << c.Text;
}

TEST(ChartPaints, NumberTexts) {
    // Below 10000 the value is rounded whole. Above it is scaled and shortened: 12345 is 12.345
    // thousand, shown as "12.3K".
    const struct {
        double V;
        const char* Want;
    } vol[] = {{9999.4, "9999"}, {10000, "10K"}, {12345, "12.3K"}, {1234567, "1.23M"}, {0, "0"}};
    for (const auto& c : vol)
        EXPECT_EQ(ChartPaints::VolText(c.V), QString::fromLatin1(c.Want)) << c.V;
    EXPECT_EQ(ChartPaints::PriceFormat(0), "0");
    EXPECT_EQ(ChartPaints::PriceFormat(-1), "0");
    EXPECT_EQ(ChartPaints::PriceFormat(5), "0.00000");
    EXPECT_EQ(ChartPaints::Fmt(1.1, 5), "1.10000");
    EXPECT_EQ(ChartPaints::Hash2(50), "50");
    EXPECT_EQ(ChartPaints::Hash2(62.084), "62.08");
}

TEST(ChartPaints, InkFollowsTheChartBackground) {
    ondel::charting::ChartVisualSettings v;
    v.Canvas.BgColor = QStringLiteral("#101010");
    ChartPaints paints;
    paints.Ensure(Palette::Light(), v);
    // Compared by address: the ink is the shared palette object itself, not an equal copy.
    EXPECT_EQ(&paints.Ink(), Palette::Dark().get());
    EXPECT_EQ(paints.ScaleText.Color, Palette::Dark()->Dim);
    // Accent and trading colours stay the theme's.
    EXPECT_EQ(paints.PlateFill.Color, Palette::Light()->AccentFillOrAmber());

    v.Canvas.BgColor = QStringLiteral("#FFFFFF");
    paints.Ensure(Palette::Light(), v);
    EXPECT_EQ(&paints.Ink(), Palette::Light().get());
    EXPECT_EQ(paints.ScaleText.Color, Palette::Light()->Dim);
    // A gradient of black and white has a mean luma of 127.5: dark.
    v.Canvas.BgColor = QStringLiteral("#000000");
    v.Canvas.BgColor2 = QStringLiteral("#FFFFFF");
    v.Canvas.BgMode = QStringLiteral("gradient");
    paints.Ensure(Palette::Light(), v);
    EXPECT_EQ(&paints.Ink(), Palette::Dark().get());
}

TEST(ChartPaints, CrossStyleAndStyledPaints) {
    ondel::charting::ChartVisualSettings v;
    ChartPaints paints;
    // An empty style falls back to the dashed pattern; solid is an empty dash list.
    for (const auto& [style, dash] : {std::pair{"dashed", QList<qreal>{4, 3}}, {"", QList<qreal>{4, 3}},
                                      {"solid", QList<qreal>{}}, {"dotted", QList<qreal>{1, 2}}}) {
        v.Canvas.CrossStyle = QString::fromLatin1(style);
        paints.Ensure(Palette::Dark(), v);
        EXPECT_EQ(paints.CrossPaint.Dash, dash) << style;
    }
    ondel::charting::IndicatorStyle s;
    s.Width = 1.205;
    EXPECT_EQ(paints.Styled(paints.StudyA, s, true), paints.StudyA);
    s.Width = 400;   // a file's width stays a line
    EXPECT_LE(paints.Styled(paints.StudyA, s, true).Width, 6);
}

TEST(ChartPaints, DotsKeepWholeDevicePixels) {
    ChartPaints paints;
    paints.Ensure(Palette::Dark(), {});
    // On and Off count device pixels. At 1.5 a gap of 3 would cover 4.5 pixels, so 4 is expected.
    const struct {
        float Scale;
        float On, Off;
    } cases[] = {{1, 2, 3}, {2, 4, 6}, {1.5f, 3, 4}};
    for (const auto& c : cases) {
        paints.EnsureDotScale(c.Scale);
        const auto d = paints.Dots();
        EXPECT_FLOAT_EQ(d.On * c.Scale, c.On) << c.Scale;
        EXPECT_FLOAT_EQ(d.Off * c.Scale, c.Off) << c.Scale;
        EXPECT_FLOAT_EQ(paints.EntryBuy.Dash[0] * c.Scale, c.On);
    }
    paints.EnsureDotScale(1.5004f);
    EXPECT_FLOAT_EQ(paints.Dots().Scale, 1.5f);
}

}  // namespace
