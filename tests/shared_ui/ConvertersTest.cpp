/*
 * Pins what the converters return for typical, unset and wrongly typed values, and that QML
 * bindings on their brushes stay right across theme switches. The first two tests call a
 * Converters object directly; the last one reads colours through a scene that binds to the QML
 * singleton. The theme is shared by the whole process, so that test applies the dark one first and
 * returns to it at the end.
 */
#include "QuickScene.h"

#include "shared_ui/Converters.h"
#include "shared_ui/LiveBrushes.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/ThemeTokens.h"

#include <gtest/gtest.h>

using namespace ondel::ui;

namespace {

// The tables compare pointers: a converter has to hand out this very object, as another brush of
// the same colour would fail.
QObject* Key(const char* key) { return LiveBrushes::Get(key); }

}  // namespace

TEST(Converters, BrushesByValue) {
    Converters c;
    struct Case {
        const char* name;
        QObject* actual;
        QObject* expected;
    };
    // Several rows fix edge cases. Keys are case-sensitive, so "Up" and "h1" do not match. A
    // parameter such as "BrushP2,Transparent" is split at the comma, the first part for true and
    // the second for false. The string "yes" gives the sell brush, so text does not count as true.
    // Equality goes by text: 5 equals "5", and two unset values are equal.
    const Case cases[] = {
        {"up-down true", c.boolToUpDownBrush(true), Key("BrushUp")},
        {"up-down false", c.boolToUpDownBrush(false), Key("BrushDown")},
        {"up-down none", c.boolToUpDownBrush(QVariant()), Key("BrushTxt")},
        {"key pup", c.colorKeyToBrush("pup"), Key("BrushPriceUp")},
        {"key stale", c.colorKeyToBrush("stale"), Key("BrushStale")},
        {"key Up", c.colorKeyToBrush("Up"), Key("BrushTxt")},
        {"key number", c.colorKeyToBrush(5), Key("BrushTxt")},
        {"resource transparent", c.boolToResource(false, "BrushP2,Transparent"), LiveBrushes::Transparent()},
        {"resource true", c.boolToResource(true, "BrushP2,Transparent"), Key("BrushP2")},
        {"impact high", c.impactToBrush("HIGH"), Key("BrushDown")},
        {"impact med", c.impactToBrush("MED"), Key("BrushAmber")},
        {"impact low", c.impactToBrush("LOW"), Key("BrushMut")},
        {"buy", c.buySellBrush(true), Key("BrushBuy")},
        {"sell", c.buySellBrush("yes"), Key("BrushSell")},
        {"up amber", c.boolToUpAmberBrush(false), Key("BrushAmber")},
        {"tf case", c.tfActiveBg("H1", "h1"), LiveBrushes::Transparent()},
        {"tf match", c.tfActiveBg("H1", "H1"), Key("BrushP2")},
        {"chip fg", c.timeframeChipFg("M5", "M5"), Key("BrushOnAccent")},
        {"tab fg", c.tabActiveFg("Positions", "History"), Key("BrushMut")},
        {"equals number", c.stringEqualsBrush(5, "5"), Key("BrushAmber")},
        {"equals none", c.stringEqualsBrush(QVariant(), QVariant()), Key("BrushAmber")},
        {"equals differ", c.stringEqualsBrush("a", QVariant()), Key("BrushMut")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.actual, k.expected);
    }
}

TEST(Converters, TextsNumbersAndNotices) {
    Converters c;
    EXPECT_EQ(c.buySellText(true), "BUY");
    EXPECT_EQ(c.buySellText(QVariant()), "SELL");
    EXPECT_EQ(c.boolToText(true, "Hide,Show"), "Hide");
    EXPECT_EQ(c.boolToText(false, "Hide,Show"), "Show");
    // With no part after the comma there is nothing to show for false, so the text is empty.
    EXPECT_EQ(c.boolToText(false, "Hide"), "");
    EXPECT_EQ(c.boolToText(true), "");
    EXPECT_EQ(c.boolToText(false), "");
    EXPECT_EQ(c.boolToOpacity(false, "0.7"), 0.7);
    EXPECT_EQ(c.boolToOpacity(false, "7e-1"), 0.7);
    // Text that is not a number falls back to 0.45, the same value as without a parameter.
    EXPECT_EQ(c.boolToOpacity(false, "half"), 0.45);
    EXPECT_EQ(c.boolToOpacity(false), 0.45);
    // The parameter sets the opacity for false only; true stays at 1.0.
    EXPECT_EQ(c.boolToOpacity(true, "0.2"), 1.0);
    EXPECT_EQ(c.boolToDim(false), 0.4);
    EXPECT_EQ(c.boolToThickness(true, "2,0"), 2);
    EXPECT_EQ(c.boolToThickness(false, "2,-1.5"), -1.5);
    // A margin message is held back from the strip, while other notices are shown.
    EXPECT_FALSE(c.stripNoticeShown("No margin for 1.00 lot"));
    EXPECT_TRUE(c.stripNoticeShown("Market closed"));
    // A value that is not text counts as no notice and as no margin block, instead of being turned
    // into "42".
    EXPECT_EQ(c.stripNotice(42), "");
    EXPECT_FALSE(c.marginBlock(42));
}

namespace {

// One binding through each converter that hands out a brush; the theme switch re-runs them while the
// live brushes are being recoloured.
const QByteArray kBindings = R"(
import QtQuick
import Ondel.Ui
Item {
    readonly property list<color> colours: [
        Converters.boolToUpDownBrush(true).color,
        Converters.colorKeyToBrush("ok").color,
        Converters.boolToResource(true, "BrushP2,Transparent").color,
        Converters.impactToBrush("HIGH").color,
        Converters.impactToBadgeBrush("HIGH").color,
        Converters.buySellBrush(true).color,
        Converters.boolToUpAmberBrush(true).color,
        Converters.tfActiveBg("H1", "H1").color,
        Converters.timeframeChipBg("H1", "H1").color,
        Converters.timeframeChipFg("H1", "M5").color,
        Converters.tfActiveFg("H1", "H1").color,
        Converters.tabActiveFg("A", "B").color,
        Converters.stringEqualsBrush("a", "b").color
    ]
}
)";

}  // namespace

TEST(Converters, BindingsThroughEachConverterFollowAThemeSwitch) {
    ThemeService::Apply("dark", false, nullptr);
    test::QuickScene scene(kBindings, {40, 40});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    // Each call reads the property anew and returns its own list, so the dark colours can still be
    // compared after later switches.
    const auto colours = [&] { return scene.Root()->property("colours").value<QList<QColor>>(); };
    const QList<QColor> dark = colours();
    // One entry for each binding. The checks below go by position: 0 is boolToUpDownBrush, 5 is
    // buySellBrush and 11 is tabActiveFg, so a new binding belongs at the end of the list.
    ASSERT_EQ(dark.size(), 13);
    EXPECT_EQ(dark[5], QColor::fromRgba(0xFF4A7DD6));
    // Several switches in a row re-run the bindings repeatedly while brushes change; the last one
    // leaves the light theme on.
    for (const char* variant : {"light", "dark", "light"})
        ThemeService::Apply(variant, false, nullptr);
    const QList<QColor> light = colours();
    EXPECT_EQ(light[0], QColor::fromRgba(0xFF2F6BD8)) << "BrushUp of the light theme";
    EXPECT_EQ(light[5], QColor::fromRgba(0xFF2F6BD8)) << "BrushBuy of the light theme";
    // "A" is not the active tab "B", so this binding shows the muted colour.
    EXPECT_EQ(light[11], *ThemeTokens::Instance().Colour("ColMut", ThemeVariant::Light));
    ThemeService::Apply("dark", false, nullptr);
    EXPECT_EQ(colours(), dark);
}
