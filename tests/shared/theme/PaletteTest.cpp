/*
 * Checks how the current colour palette is switched, branded and looked up by name, and which
 * colours and labels go with it. The palettes and the current choice are state shared by the whole
 * process, so tests that change them use a fixture that resets it. Palettes are handed out as
 * pointers to constant objects: a change means a new object, and many checks therefore compare
 * pointers and not colours.
 */
#include "shared/theme/Palette.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ondel::theme;

namespace {
// Resetting before a test removes what others left behind. Resetting after it lets the tests
// without this fixture find the built-in palettes again.
struct PaletteReset : ::testing::Test {
    void SetUp() override { Palette::ResetForTests(); }
    void TearDown() override { Palette::ResetForTests(); }
};
}  // namespace

TEST_F(PaletteReset, BrandAccentsMakeANewDarkPaletteAndLeaveTheOldOneAlone) {
    const auto oldDark = Palette::Dark();
    // Accents are given without an alpha byte and stored fully opaque, so 0x2A7BDE becomes
    // 0xFF2A7BDE.
    Palette::ApplyBrand(Palette::AccentPair{0x2A7BDE, 0xE0A03C}, std::nullopt);

    const auto dark = Palette::Dark();
    EXPECT_NE(dark, oldDark);
    EXPECT_EQ(dark->Accent, 0xFF2A7BDEu);
    EXPECT_EQ(dark->Accent2, 0xFFE0A03Cu);
    EXPECT_EQ(dark->AccentFill, 0xFF2A7BDEu);
    // The old palette with only its three accent fields replaced must equal the new one, which
    // proves that no other colour changed.
    Palette expected = *oldDark;
    expected.Accent = dark->Accent;
    expected.Accent2 = dark->Accent2;
    expected.AccentFill = dark->AccentFill;
    EXPECT_EQ(*dark, expected);
    EXPECT_EQ(oldDark->Accent, 0xFFF26A1Bu);
    EXPECT_EQ(Palette::Current(), dark);
}

TEST_F(PaletteReset, BrandKeepsWhicheverPaletteWasCurrent) {
    Palette::Apply(Palette::Light());
    // The first pair goes to the dark palette and the second to the light one, so the light accent
    // becomes 3 with full alpha.
    Palette::ApplyBrand(Palette::AccentPair{1, 2}, Palette::AccentPair{3, 4});
    EXPECT_EQ(Palette::Current(), Palette::Light());
    EXPECT_EQ(Palette::Current()->Accent, 0xFF000003u);

    Palette::Apply(Palette::BackofficeDark());
    Palette::ApplyBrand(Palette::AccentPair{5, 6}, std::nullopt);
    EXPECT_EQ(Palette::Current(), Palette::BackofficeDark());
}

TEST_F(PaletteReset, ApplyRaisesOnlyForAnotherObject) {
    int raised = 0;
    const int id = Palette::SubscribeChanged([&](const Palette::Ptr&) { ++raised; });
    Palette::Apply(Palette::Current());
    EXPECT_EQ(raised, 0);
    // The copy has equal colours but another address, and that alone is enough to raise the
    // change.
    auto copy = std::make_shared<const Palette>(*Palette::Current());
    Palette::Apply(copy);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Palette::Current(), copy);
    // Setting the brand raises the change even with no accents given.
    Palette::ApplyBrand(std::nullopt, std::nullopt);
    EXPECT_EQ(raised, 2);
    // The callback refers to a local variable, so a notification after the test body, for example
    // during the reset, must not reach it.
    Palette::UnsubscribeChanged(id);
}

TEST_F(PaletteReset, ByNameGivesDarkOnlyForDarkInAnyCase) {
    EXPECT_EQ(Palette::ByName(QString("DARK")), Palette::Dark());
    EXPECT_EQ(Palette::ByName(QString("Dark")), Palette::Dark());
    // The full name has to match; ending in "dark" is not enough.
    EXPECT_EQ(Palette::ByName(QString("bo-dark")), Palette::Light());
    EXPECT_EQ(Palette::ByName(std::nullopt), Palette::Light());
}

TEST(Palette, FallbacksApplyOnlyToEmptySlots) {
    Palette p;
    p.Up = 0xFF112233;
    p.Amber = 0xFF445566;
    // Slots left empty borrow a related colour, here Up or Amber. Once CandleUp has its own value,
    // that value wins.
    EXPECT_EQ(p.CandleUpOrUp(), 0xFF112233u);
    EXPECT_EQ(p.OkOrUp(), 0xFF112233u);
    EXPECT_EQ(p.AccentFillOrAmber(), 0xFF445566u);
    p.CandleUp = 0xFF000001;
    EXPECT_EQ(p.CandleUpOrUp(), 0xFF000001u);
}

TEST(Palette, LightAmberIsTheNearBlackInkAndDarkNamesEndInDark) {
    EXPECT_EQ(Palette::Light()->Amber, 0xFF0F1420u);
    EXPECT_TRUE(Palette::Dark()->Name.endsWith("dark"));
    EXPECT_TRUE(Palette::BackofficeDark()->Name.endsWith("dark"));
    EXPECT_FALSE(Palette::BackofficeLight()->Name.endsWith("dark"));
    EXPECT_EQ(Palette::BackofficeDark()->Bg, BackofficeTokens::Bg);
    EXPECT_EQ(Palette::BackofficeLight()->Amber, BackofficeTokens::LightAmber);
}

TEST(BadgeTokens, ColoursAndKeysPerTone) {
    EXPECT_EQ(BadgeTokens::Bg(BadgeTone::Red, true), 0x1AF0556Bu);
    EXPECT_EQ(BadgeTokens::Bd(BadgeTone::Green, true), 0x9939C879u);
    EXPECT_EQ(BadgeTokens::Bd(BadgeTone::Green, false), 0x800A5C34u);
    EXPECT_EQ(BadgeTokens::Fg(BadgeTone::Accent, false), 0xFF8F3306u);
    EXPECT_EQ(BadgeTokens::FgKey(BadgeTone::Accent), "BrushBadgeAccentFg");
    // A resource key is still formed for an unknown tone, from its number, whereas asking for its
    // colour throws.
    EXPECT_EQ(BadgeTokens::BgKey(static_cast<BadgeTone>(9)), "BrushBadge9Bg");
    EXPECT_THROW(BadgeTokens::Fg(static_cast<BadgeTone>(6), true), std::out_of_range);
}

TEST(ThemeLabel, TextsPerVariant) {
    EXPECT_EQ(ThemeLabel::Current(false), QString("☀ LIGHT"));
    EXPECT_EQ(ThemeLabel::Current(true), QString("☾ DARK"));
    EXPECT_EQ(ThemeLabel::Glyph(true), QString("☾"));
}
