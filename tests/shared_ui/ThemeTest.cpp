/*
 * Checks theming from the token tables up to the pixels of a window. ThemeService::Apply picks a
 * variant for the shared tokens and the palette, and theme objects, live brushes, scopes and
 * dialogs are expected to follow. Tests that only read or recolour tokens make their own
 * ThemeTokens, while those that switch the theme use the ThemeReset fixture because that state
 * belongs to the whole process. The font hold can be seen just once in a process, so one test
 * starts this program again to run another.
 */
#include "QuickScene.h"

#include "shared/client/ClientIdentity.h"
#include "shared/theme/Palette.h"
#include "shared_ui/BrandAccent.h"
#include "shared_ui/DialogChrome.h"
#include "shared_ui/LiveBrushes.h"
#include "shared_ui/Theme.h"
#include "shared_ui/ThemeRefresh.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/ThemeTokens.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace ondel::ui;
using ondel::theme::Palette;
using ondel::client::ClientIdentity;

namespace {

// Keeps the alpha byte, which the plain QColor constructor would drop: 0x00FFFFFF stays fully
// transparent white.
QColor Argb(quint32 v) { return QColor::fromRgba(v); }

// Puts the process-wide theme state back after a test. TearDown also runs when an ASSERT has ended
// the test early, so a failure does not hand a light theme to the next one.
struct ThemeReset : ::testing::Test {
    void TearDown() override {
        ThemeService::Apply("dark", false, nullptr);
        ThemeService::ResetForTests();
        Palette::ResetForTests();
    }
};

// Records what the service saves. SetTheme just stores the name and Save appends it, so the list
// gets one entry for a save, holding the name set last before it.
struct SavedTheme : ThemeSettings {
    QStringList saved;
    QString theme;
    void SetTheme(const QString& t) override { theme = t; }
    void Save() override { saved << theme; }
};

}  // namespace

TEST(ThemeTokens, EveryKeyExistsOnceForEachVariantAndSharedKeysOnce) {
    ThemeTokens tokens;
    const auto& keys = ThemeTokens::VariantKeys();
    // The two counts are pinned, so adding or removing a token means changing them here as well.
    EXPECT_EQ(ThemeTokens::ColourKeys().size(), 26);
    EXPECT_EQ(ThemeTokens::BrushKeys().size(), 99);
    // A set drops duplicates, so the sizes match only when no key is repeated.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << "no key twice";
    for (const auto& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QVariant dark = tokens.Lookup(key, ThemeVariant::Dark);
        const QVariant light = tokens.Lookup(key, ThemeVariant::Light);
        ASSERT_TRUE(dark.isValid());
        ASSERT_TRUE(light.isValid());
        if (ThemeTokens::IsBrushKey(key)) {
            ThemeBrush* d = tokens.Brush(key, ThemeVariant::Dark);
            ThemeBrush* l = tokens.Brush(key, ThemeVariant::Light);
            // The variants must not share a brush object, or recolouring dark would change light
            // too. Within one variant the object must stay the same, because its holders keep the
            // pointer.
            EXPECT_NE(d, l);
            EXPECT_EQ(tokens.Brush(key, ThemeVariant::Dark), d) << "built once, then the same object";
            EXPECT_TRUE(d->Color().isValid());
            EXPECT_TRUE(l->Color().isValid());
        }
        EXPECT_FALSE(ThemeTokens::FontFamily(key) || ThemeTokens::Size(key));
    }
    const QStringList shared = ThemeTokens::FontKeys() + ThemeTokens::SizeKeys();
    EXPECT_EQ(shared.size(), 14);
    for (const auto& key : shared) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(keys.contains(key));
        // Lookup takes a variant for shared keys too, but the answer must not depend on it.
        EXPECT_EQ(tokens.Lookup(key, ThemeVariant::Dark), tokens.Lookup(key, ThemeVariant::Light));
    }
}

TEST(ThemeTokens, ValuesThatDifferFromWhatTheirNamesSuggest) {
    ThemeTokens tokens;
    struct Case {
        const char* key;
        quint32 dark;
        quint32 light;
    };
    // BrushSection equals BrushHdr in dark but not in light, BrushAmber and BrushBrand are nearly
    // black in light, and BrushDown is the same in both. The entries with alpha 00 draw nothing.
    const Case cases[] = {
        {"BrushHdr", 0xFFE8863A, 0xFFE8560F},        {"BrushSection", 0xFFE8863A, 0xFF1B2230},
        {"BrushAmber", 0xFFF5A623, 0xFF0F1420},      {"BrushBrand", 0xFFF5A623, 0xFF0F1420},
        {"MenuFlyoutItemBackground", 0x00FFFFFF, 0x00FFFFFF},
        {"BrushBuyBorder", 0x00FFFFFF, 0x00FFFFFF},  {"MenuFlyoutItemForegroundDisabled", 0xFFF5A623, 0xFFE8560F},
        {"BrushUp", 0xFF4A7DD6, 0xFF2F6BD8},         {"BrushDown", 0xFFC84A4A, 0xFFC84A4A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(tokens.Brush(c.key, ThemeVariant::Dark)->Color(), Argb(c.dark));
        EXPECT_EQ(tokens.Brush(c.key, ThemeVariant::Light)->Color(), Argb(c.light));
    }
    EXPECT_EQ(tokens.Lookup("RowCmd", ThemeVariant::Light).toDouble(), 26);
    // Sizes must come out as doubles, also when they are whole numbers.
    EXPECT_EQ(tokens.Lookup("ColMw", ThemeVariant::Dark).typeId(), QMetaType::Double);
    EXPECT_EQ(tokens.Lookup("FontUiSemi", ThemeVariant::Dark).toString(), "IBM Plex Sans SmBld");
    ThemeBrush* buy = tokens.Brush("BrushBuyGrad", ThemeVariant::Light);
    EXPECT_TRUE(buy->IsRadial());
    EXPECT_EQ(buy->StartColor(), Argb(0xFF5C8CEE));
    EXPECT_EQ(buy->EndColor(), Argb(0xFF2F6BD8));
    ThemeBrush* logo = tokens.Brush("BrushLogoIcon", ThemeVariant::Dark);
    EXPECT_EQ(logo->StartColor(), Argb(0xFFF26A1B));
    EXPECT_EQ(logo->EndColor(), Argb(0xFFFF9A4D));
    // An unknown key gives an invalid QVariant and not some default colour, so callers can tell
    // that it is missing.
    EXPECT_FALSE(tokens.Lookup("BrushNope", ThemeVariant::Dark).isValid());
}

TEST(ThemeTokens, TheDarkAndLightPalettesCarryTheTokenColours) {
    ThemeTokens tokens;
    // The pointer to member lets one loop read the same field from the dark and the light palette.
    struct Slot {
        const char* key;
        quint32 Palette::*slot;
    };
    const Slot paletteSlots[] = {{"ColBg", &Palette::Bg},         {"ColP2", &Palette::P2},     {"ColTxt", &Palette::Txt},
                          {"ColAccent", &Palette::Accent}, {"ColAmber", &Palette::Amber}, {"ColHdr", &Palette::Hdr},
                          {"ColAccentFill", &Palette::AccentFill}, {"ColCandleUp", &Palette::CandleUp},
                          {"ColPdl", &Palette::Pdl}};
    for (const auto& s : paletteSlots) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(tokens.Colour(s.key, ThemeVariant::Dark)->rgba(), (*Palette::Dark()).*(s.slot));
        EXPECT_EQ(tokens.Colour(s.key, ThemeVariant::Light)->rgba(), (*Palette::Light()).*(s.slot));
    }
}

TEST(UiFonts, TheTokenFamiliesResolveToTheEmbeddedFaces) {
    UiFonts::Register();
    for (const char* key : {"FontUi", "FontNum", "FontUiMedium", "FontMonoSemi"}) {
        SCOPED_TRACE(key);
        QFont font(*ThemeTokens::FontFamily(key));
        // QFont repeats the family that was asked for, while QFontInfo gives the one that was
        // matched, so a face that is not there shows up here.
        EXPECT_TRUE(QFontInfo(font).family().startsWith("IBM Plex")) << QFontInfo(font).family().toStdString();
    }
}

// Runs only as the child of the hold's test, whose start registers the faces held: they are registered once a
// process.
TEST(UiFontsChild, HoldUntilFirstFrame) {
    // The variable is also what makes the program's start hold the faces. Without it they are
    // already registered, and the checks below would fail.
    if (qEnvironmentVariable("ONDEL_FONT_HOLD_CHILD") != u"1")
        GTEST_SKIP() << "runs only as a child process";
    // Both parts are needed: a missing family falls back to another one, and a missing weight is
    // matched by a neighbouring one.
    const auto drawnWith = [](const QString& family, int weight) {
        QFont font(family);
        font.setWeight(QFont::Weight(weight));
        const QFontInfo info(font);
        return info.family().startsWith(family) && info.weight() == weight;
    };
    const QString sans = QStringLiteral("IBM Plex Sans"), mono = QStringLiteral("IBM Plex Mono");
    const auto sansStyles = [&sans] { return QFontDatabase::styles(sans).join(',').toStdString(); };
    // Registered held by the test program's start. The card's texts: the UI sans regular, semi-bold and bold, nothing
    // else.
    for (int weight : {400, 600, 700})
        EXPECT_TRUE(drawnWith(sans, weight)) << weight;
    EXPECT_FALSE(QFontDatabase::styles(sans).contains(QStringLiteral("Medium"))) << sansStyles();
    EXPECT_FALSE(QFontDatabase::hasFamily(mono));
    // Register must not end the hold, so the monospaced family has to stay absent until EndHold.
    UiFonts::Register();
    EXPECT_FALSE(QFontDatabase::hasFamily(mono)) << "registered again while held";
    UiFonts::EndHold();
    EXPECT_TRUE(QFontDatabase::styles(sans).contains(QStringLiteral("Medium"))) << sansStyles();
    for (int weight : {400, 500, 600, 700}) {
        EXPECT_TRUE(drawnWith(sans, weight)) << weight;
        EXPECT_TRUE(drawnWith(mono, weight)) << weight;
    }
    // The hold is over, so a further EndHold and Register must leave the list of families as it
    // is.
    const QStringList families = QFontDatabase::families();
    UiFonts::EndHold();
    UiFonts::Register();
    EXPECT_EQ(QFontDatabase::families(), families) << "a face registered twice";
}

// Before the first frame the program registers only the faces its sign-in card draws with; the first frame's end
// adds the rest, once.
TEST(UiFonts, HeldUntilTheFirstFrameOnlyTheCardsFacesAreRegisteredAndItsEndAddsTheRest) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // UiStart reads this variable in the child before its tests begin and holds the faces from
    // there. The rest of the environment is passed on, so the child uses the same display
    // settings.
    env.insert(QStringLiteral("ONDEL_FONT_HOLD_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Joins error output to normal output, so the failure messages below show both.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=UiFontsChild.HoldUntilFirstFrame")});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    // A skipped test also exits with 0, so the OK line is what proves that the child ran its
    // checks.
    EXPECT_TRUE(out.contains("[       OK ] UiFontsChild.HoldUntilFirstFrame")) << out.constData();
}

TEST(UiFonts, TheDialogFamilyIsOneTheSystemHasAndDrawsTheEmbeddedSans) {
    UiFonts::Register();
    const QString family = DialogChrome::FontName();
    // A family the system lacks sends every text style through a missed match and the fall-back search first.
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
    // Where Segoe UI is not installed, the dialog family has to resolve to the same face that a
    // request for Segoe UI would get.
    if (!QFontDatabase::hasFamily(QStringLiteral("Segoe UI"))) {
        EXPECT_EQ(QFontInfo(QFont(family)).family(), QFontInfo(QFont(QStringLiteral("Segoe UI"))).family());
        // Spelled as the theme's sans: a second spelling is a second set of font engines for the same faces.
        EXPECT_EQ(family, *ThemeTokens::FontFamily("FontUi"));
    }
}

TEST_F(ThemeReset, ApplyChoosesDarkOnlyForDarkInAnyCaseAndSavesTheChosenName) {
    struct Case {
        const char* name;
        const char* chosen;
    };
    // The whole name is compared without regard to case. "darker" merely starts with dark and so
    // gives light, as do the empty name and an unknown one.
    const Case cases[] = {{"dark", "dark"}, {"DARK", "dark"}, {"Dark", "dark"}, {"", "light"},
                          {"darker", "light"}, {"light", "light"}, {"noir", "light"}};
    QSignalSpy changed(&ThemeService::Instance(), &ThemeService::Changed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SavedTheme settings;
        ThemeService::Apply(c.name, true, &settings);
        EXPECT_EQ(ThemeService::Current(), c.chosen);
        // The chosen name is saved, not the one passed in: "DARK" is stored as "dark" and "noir"
        // as "light".
        EXPECT_EQ(settings.saved, QStringList{c.chosen});
        EXPECT_EQ(ThemeTokens::Instance().Variant(),
                  QString(c.chosen) == "dark" ? ThemeVariant::Dark : ThemeVariant::Light);
        EXPECT_EQ(Palette::Current(), QString(c.chosen) == "dark" ? Palette::Dark() : Palette::Light());
    }
    // Saving is asked for without settings to save to, which Apply has to accept.
    ThemeService::Apply("dark", true, nullptr);
    // Seven cases and the call above make eight. The first three cases all choose dark, so the
    // signal also comes when the variant stays the same.
    EXPECT_EQ(changed.count(), 8);

    SavedTheme settings;
    ThemeService::Toggle(settings);
    EXPECT_EQ(settings.saved, QStringList{"light"});
    ThemeService::Toggle(settings);
    EXPECT_EQ(settings.saved, (QStringList{"light", "dark"}));
}

TEST_F(ThemeReset, SwitchingChangesWhatAnOpenWindowShows) {
    ThemeService::Apply("dark", false, nullptr);
    test::QuickScene scene(R"(
import QtQuick
import Ondel.Ui
Rectangle {
    color: Theme.BrushBg
    Text { objectName: "Label"; text: "EURUSD"; color: Theme.BrushTxt }
}
)",
                           {120, 80});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    QQuickItem* label = scene.Find("Label");
    // This pixel is near the lower right corner of a 120 by 80 window, away from the label, so it
    // shows the plain background.
    EXPECT_EQ(scene.Window().grabWindow().pixelColor(100, 60), Argb(0xFF0A0C10));

    ThemeService::Apply("light", false, nullptr);
    // The QML is not loaded again, so the new colours have to arrive through the bindings to
    // Theme. The grab afterwards shows that the window was repainted too.
    EXPECT_EQ(scene.Root()->property("color").value<QColor>(), Argb(0xFFF7F9FC));
    EXPECT_EQ(label->property("color").value<QColor>(), Argb(0xFF1B2230));
    EXPECT_EQ(scene.Window().grabWindow().pixelColor(100, 60), Argb(0xFFF7F9FC));
    // The window's content item, the rectangle and the label make at least three items.
    EXPECT_GT(ThemeRefresh::Pass(), 2);
}

TEST_F(ThemeReset, LiveBrushesFollowSwitchesWithoutBeingAskedAgain) {
    ThemeService::Apply("dark", false, nullptr);
    auto* up = qobject_cast<LiveBrush*>(LiveBrushes::Get("BrushUp"));
    ASSERT_TRUE(up);
    // A second request gives the same object, so code can keep a live brush and need not ask again
    // after a switch.
    EXPECT_EQ(LiveBrushes::Get("BrushUp"), up);
    EXPECT_EQ(up->Color(), Argb(0xFF4A7DD6));
    ThemeService::Apply("light", false, nullptr);
    EXPECT_EQ(up->Color(), Argb(0xFF2F6BD8));

    auto* missing = qobject_cast<LiveBrush*>(LiveBrushes::Get("BrushMissing"));
    // An unknown key gives a brush of opaque mid grey, unless the caller passes its own fall-back,
    // which is then returned as it is.
    EXPECT_EQ(missing->Color(), Argb(0xFF808080));
    EXPECT_EQ(LiveBrushes::Get("BrushMissing", LiveBrushes::Transparent()), LiveBrushes::Transparent());
}

TEST(BrandAccent, MixAndBadgeText) {
    // Halfway from 0 to 255 is 127.5, which becomes 0x80, and halfway from 0 to 3 is 1.5, which
    // becomes 2. Cutting off the fraction would give 0x7F and 1.
    EXPECT_EQ(BrandAccent::Mix(Argb(0xFF000000), Argb(0xFFFFFFFF), 0.5), Argb(0xFF808080));
    EXPECT_EQ(BrandAccent::Mix(Argb(0xFF000000), Argb(0xFF030303), 0.5), Argb(0xFF020202));
    // A light yellow badge gets dark text and a dark blue one gets white.
    EXPECT_EQ(BrandAccent::NavBadgeText(Argb(0xFFFFF59D)), Argb(0xFF1A1A1A));
    EXPECT_EQ(BrandAccent::NavBadgeText(Argb(0xFF102A6B)), Argb(0xFFFFFFFF));
}

TEST(BrandAccent, ABrandFileRecoloursTheAccentBrushesInPlace) {
    QTemporaryDir dir;
    QFile file(dir.filePath("brand.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The top-level accent differs from the one in the dark set, so the checks can tell which was
    // used. There is no light set, so light shows what happens to a variant the brand leaves out.
    file.write(R"({"name": "Acme", "accent": "#112233", "theme": {"dark": {
        "accent": "#2A7BDE", "accent2": "#E0A03C", "accentText": "#FFFFFF", "accentInk": "#5AA0F0",
        "accentBadge": "#3C8CE6", "liveBadge": "#20C070", "wordmark": "#E0A03C", "page": "#05070A",
        "panel": "#0B0F14", "text": "#E6E9EE"}}})");
    // Closing writes out what is still buffered, so the loader reads the complete file.
    file.close();
    const auto loaded = ClientIdentity::LoadFrom(file.fileName());
    ASSERT_TRUE(loaded.Current) << loaded.Problem.toStdString();

    ThemeTokens tokens;
    // The brush is fetched before the brand is applied, because the point is that an object
    // already in use changes its colour.
    ThemeBrush* accent = tokens.Brush("BrushAccent", ThemeVariant::Dark);
    QSignalSpy recoloured(accent, &ThemeBrush::ColorChanged);
    BrandAccent::Apply(tokens, loaded.Current, false);

    EXPECT_EQ(tokens.Brush("BrushAccent", ThemeVariant::Dark), accent) << "recoloured in place";
    EXPECT_EQ(recoloured.count(), 1);
    EXPECT_EQ(accent->Color(), Argb(0xFF2A7BDE));
    EXPECT_EQ(tokens.Brush("BrushAccentFill", ThemeVariant::Dark)->Color(), Argb(0xFF2A7BDE));
    // The tint is the accent at alpha 20 of 255, about 8 percent.
    EXPECT_EQ(tokens.Brush("BrushAccentTint", ThemeVariant::Dark)->Color(), QColor(0x2A, 0x7B, 0xDE, 20));
    EXPECT_EQ(tokens.Brush("BrushAccentInk", ThemeVariant::Dark)->Color(), Argb(0xFF5AA0F0));
    // The header takes accentInk. The section brush leaves its token colour as well, but for a
    // grey that is not among the colours in the brand file.
    EXPECT_EQ(tokens.Brush("BrushHdr", ThemeVariant::Dark)->Color(), Argb(0xFF5AA0F0));
    EXPECT_EQ(tokens.Brush("BrushSection", ThemeVariant::Dark)->Color(), Argb(0xFF7C8593));
    EXPECT_EQ(tokens.Brush("BrushWordmark", ThemeVariant::Dark)->Color(), Argb(0xFFE0A03C));
    EXPECT_EQ(tokens.Brush("BrushLogoIcon", ThemeVariant::Dark)->EndColor(), Argb(0xFFE0A03C));
    // Brushes and palettes take the brand's accent while the colour entries keep the token's, so
    // ColAccent and BrushAccent differ once a brand is applied.
    EXPECT_EQ(tokens.Colour("ColAccent", ThemeVariant::Dark), Argb(0xFFF26A1B)) << "colour entries stay";
    // The brand has no light set: light keeps its tokens.
    EXPECT_EQ(tokens.Brush("BrushAccent", ThemeVariant::Light)->Color(), Argb(0xFFE8560F));
    EXPECT_EQ(Palette::Dark()->Accent, 0xFF2A7BDEu);
    EXPECT_EQ(Palette::Light()->Accent, 0xFFE8560Fu);
    // The tokens are local to this test, but the palettes are shared by the process and would
    // carry the brand into later tests.
    Palette::ResetForTests();
}

TEST(BrandAccent, BadOrMissingBrandColoursKeepTheTokenColours) {
    ThemeTokens tokens;
    ClientIdentity::Brand brand;
    // This is not a hex colour, so the accent falls back to the token's.
    brand.Accent = "orange";
    BrandAccent::Apply(tokens, brand, false);
    EXPECT_EQ(tokens.Brush("BrushAccent", ThemeVariant::Dark)->Color(), Argb(0xFFF26A1B));

    // The set is left incomplete on purpose of the check: it has no ink and no live badge, and one
    // colour is malformed.
    ondel::client::ThemeColors set;
    set.Accent = "#2A7BDE";
    set.Accent2 = "#E0A03C";
    set.AccentText = "#FFF";  // not of the #rrggbb form
    brand.Theme = ondel::client::BrandTheme{set, std::nullopt};
    BrandAccent::Apply(tokens, brand, false);
    EXPECT_EQ(tokens.Brush("BrushAccent", ThemeVariant::Dark)->Color(), Argb(0xFF2A7BDE));
    // Each colour is judged alone. The good accent is used, while the malformed text colour and
    // the absent badge and ink leave their brushes at the token values.
    EXPECT_EQ(tokens.Brush("BrushOnAccent", ThemeVariant::Dark)->Color(), Argb(0xFF1A1200));
    EXPECT_EQ(tokens.Brush("BrushBadgeLiveFg", ThemeVariant::Dark)->Color(), Argb(0xFF3DCC7E));
    EXPECT_EQ(tokens.Brush("BrushHdr", ThemeVariant::Dark)->Color(), Argb(0xFFE8863A));
    Palette::ResetForTests();

    // Without a theme set the plain accent applies, and it reaches light too. With a set for dark
    // alone, as in the test before, light kept its own accent.
    brand.Theme.reset();
    brand.Accent = "#7A5CFA";
    BrandAccent::Apply(tokens, brand, false);
    EXPECT_EQ(tokens.Brush("BrushBrand", ThemeVariant::Light)->Color(), Argb(0xFF7A5CFA));
    EXPECT_EQ(tokens.Brush("BrushLogoIcon", ThemeVariant::Light)->EndColor(), Argb(0xFF7A5CFA));
}

// The first argument wins unless it is empty, and it is passed on unchanged. "DARK" keeps its case
// and "sepia" is not rejected; Apply turns such names into dark or light later.
TEST(ThemeService, TheEnvironmentChoosesTheStartVariantWhenSet) {
    EXPECT_EQ(ThemeService::StartName("", "light"), "light");
    EXPECT_EQ(ThemeService::StartName("DARK", "light"), "DARK");
    EXPECT_EQ(ThemeService::StartName("sepia", "dark"), "sepia");
}

TEST_F(ThemeReset, ACodeBuiltDialogWindowFollowsTheThemeSwitch) {
    ThemeService::Apply("dark", false, nullptr);
    QQuickWindow window;
    // The dialog is made without QML, so no binding can update its colour. Setup itself has to
    // arrange that the window follows later switches.
    DialogChrome::Setup(&window, "Chart settings", 520);
    EXPECT_EQ(window.title(), "Chart settings");
    EXPECT_EQ(window.width(), 520);
    EXPECT_EQ(window.color(), Argb(0xFF0A0C10));
    ThemeService::Apply("light", false, nullptr);
    EXPECT_EQ(window.color(), Argb(0xFFF7F9FC));
}

namespace {

// Stands for the chart control: it rebuilds its cached frame instead of a plain repaint.
class FakeChart : public QQuickItem {
    Q_OBJECT
public:
    int dirty = 0;
    Q_INVOKABLE void MarkDirty() { ++dirty; }
};

}  // namespace

TEST(ThemeRefresh, APassTouchesEveryItemAndTellsChartsToRebuild) {
    // This holds only if earlier tests have destroyed their windows.
    EXPECT_EQ(ThemeRefresh::Pass(), 0) << "no windows";
    test::QuickScene scene(R"(
import QtQuick
Item { Rectangle { width: 10; height: 10 } }
)");
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    FakeChart chart;
    chart.setParentItem(scene.Root());
    // The four are the window's content item, the root, the rectangle and the chart.
    EXPECT_EQ(ThemeRefresh::Pass(), 4);
    EXPECT_EQ(chart.dirty, 1);
    // setParentItem does not pass ownership, and the chart lives on the stack, so it leaves the
    // tree before either is destroyed.
    chart.setParentItem(nullptr);
}

TEST(Theme, EveryTokenIsATypedPropertyOfTheSingleton) {
    ThemeTokens tokens;
    Theme theme(tokens);
    const QMetaObject* mo = theme.metaObject();
    // A missing property gives an invalid type, so it fails the comparison under the key's own
    // name.
    auto type = [&](const QString& key) {
        const int index = mo->indexOfProperty(key.toLatin1().constData());
        return index < 0 ? QMetaType() : mo->property(index).metaType();
    };
    for (const auto& key : ThemeTokens::VariantKeys()) {
        SCOPED_TRACE(key.toStdString());
        ThemeBrush* brush = tokens.Brush(key, ThemeVariant::Dark);
        // A gradient has no single colour, so it is exposed as the brush object. Solid brushes and
        // plain colours are both exposed as QColor; for a plain colour key the brush is null, and
        // the value comes from Colour.
        const QMetaType expected = brush && brush->IsGradient() ? QMetaType::fromType<ThemeBrush*>()
                                                                : QMetaType::fromType<QColor>();
        EXPECT_EQ(type(key), expected);
        const QVariant value = theme.property(key.toLatin1().constData());
        if (expected == QMetaType::fromType<QColor>())
            EXPECT_EQ(value.value<QColor>(), brush ? brush->Color() : *tokens.Colour(key, ThemeVariant::Dark));
        else
            EXPECT_EQ(value.value<ThemeBrush*>(), brush);
    }
    for (const auto& key : ThemeTokens::FontKeys())
        EXPECT_EQ(theme.property(key.toLatin1().constData()), QVariant(*ThemeTokens::FontFamily(key)));
    for (const auto& key : ThemeTokens::SizeKeys())
        EXPECT_EQ(theme.property(key.toLatin1().constData()), QVariant(*ThemeTokens::Size(key)));
    // Subtracting QObject's own properties leaves those of the theme. The one extra is "dark", so
    // a property left behind after its token is removed makes the counts differ.
    const int own = mo->propertyCount() - QObject::staticMetaObject.propertyCount();
    EXPECT_EQ(own, ThemeTokens::VariantKeys().size() + ThemeTokens::FontKeys().size() + ThemeTokens::SizeKeys().size() + 1)
        << "no property without a token, besides dark";

    QSignalSpy changed(&theme, &Theme::Changed);
    tokens.SetVariant(ThemeVariant::Light);
    // A switch changes the whole set of values but is announced once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(theme.property("dark").toBool());
    EXPECT_EQ(theme.property("BrushTxt").value<QColor>(), Argb(0xFF1B2230));
    // The theme now shows light, so a dark brush can change unseen, while the light one a few
    // lines on must be announced.
    tokens.Brush("BrushAccent", ThemeVariant::Dark)->SetColor(Qt::red);
    EXPECT_EQ(changed.count(), 1) << "a recolour of the other variant changes nothing shown";
    tokens.Brush("BrushAccent", ThemeVariant::Light)->SetColor(Qt::red);
    EXPECT_EQ(changed.count(), 2);
}

// A scope holds the variant it asks for whatever the window's; asking for none, it follows the window's.
TEST_F(ThemeReset, AScopeHoldsTheVariantItAsksForAndOtherwiseTheWindows) {
    ThemeService::Apply("dark", false, nullptr);
    ThemeTokens& tokens = ThemeTokens::Instance();
    // Reads a key as a brush first and then as a plain colour; a key found in neither gives an
    // invalid colour.
    const auto colour = [&](const char* key, ThemeVariant v) {
        ThemeBrush* brush = tokens.Brush(key, v);
        return brush ? brush->Color() : tokens.Colour(key, v).value_or(QColor());
    };
    ThemeScope scope;
    QSignalSpy changed(&scope, &ThemeValues::Changed);
    EXPECT_TRUE(scope.IsDark());
    EXPECT_EQ(scope.property("BrushP2").value<QColor>(), colour("BrushP2", ThemeVariant::Dark));

    // The value 2 asks for light and 0 asks for nothing, which means following the window.
    scope.setProperty("requested", 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(scope.property("dark").toBool());
    EXPECT_EQ(scope.property("BrushP2").value<QColor>(), colour("BrushP2", ThemeVariant::Light));
    EXPECT_EQ(scope.property("BrushBuyGrad").value<ThemeBrush*>(), tokens.Brush("BrushBuyGrad", ThemeVariant::Light));
    ThemeService::Apply("light", false, nullptr);
    ThemeService::Apply("dark", false, nullptr);
    EXPECT_EQ(changed.count(), 1) << "the window's switches leave a scope that asked alone";
    EXPECT_FALSE(scope.IsDark());

    // The window was last set to dark, so letting go of light is a visible change and sends a
    // signal.
    scope.setProperty("requested", 0);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(scope.IsDark());
    ThemeService::Apply("light", false, nullptr);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(scope.IsDark());
    // The window is light by now, so the request alters nothing on show and sends no signal. It is
    // still stored, so the scope again holds light by its own choice.
    scope.setProperty("requested", 2);
    EXPECT_EQ(changed.count(), 3) << "asking for the variant it shows changes nothing";
    EXPECT_EQ(scope.property("requested").toInt(), 2);
}

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear and then weighted,
// giving 0 for black and 1 for white. Alpha is not read, so the result is meaningful for opaque
// colours.
double Luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour goes on top whatever the argument order. Equal colours give 1, and black with
// white gives 1.05 / 0.05 = 21.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST(ThemeTokens, TextColoursReadAtLeastFourAndAHalfToOneOnThePanelFaces) {
    ThemeTokens tokens;
    // Captions and hints (Mut, Dim), status texts (Ok) and plain text on the page and panel faces.
    const char* texts[] = {"BrushTxt", "BrushMut", "BrushDim", "BrushOk", "BrushBadgeLiveFg", "MenuFlyoutItemForeground"};
    // With six texts, four faces and two variants this makes 48 pairs, and the trace names the one
    // that fails.
    const char* faces[] = {"BrushBg", "BrushP0", "BrushP1", "MenuFlyoutPresenterBackground"};
    for (auto variant : {ThemeVariant::Dark, ThemeVariant::Light})
        for (const char* text : texts)
            for (const char* face : faces) {
                SCOPED_TRACE(std::string(variant == ThemeVariant::Dark ? "dark " : "light ") + text + " on " + face);
                EXPECT_GE(Contrast(tokens.Brush(text, variant)->Color(), tokens.Brush(face, variant)->Color()), 4.5);
            }
}

TEST(UiFonts, TextIsAntialiasedInGreyscale) {
    UiFonts::Register();
    test::QuickScene scene(R"(
import QtQuick
Rectangle {
    color: "white"
    Text { x: 4; y: 4; text: "Wq/8,.%"; color: "black"; font.family: "IBM Plex Sans"; font.pixelSize: 13 }
}
)",
                           {120, 30});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    const QImage image = scene.Window().grabWindow();
    int grey = 0, coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Grey pixels have equal channels, so their spread is 0, and up to 8 still counts as
            // grey. Subpixel drawing would tint the glyph edges well beyond that. White background
            // pixels add to neither count.
            const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            (spread > 8 ? coloured : grey) += c != Qt::white ? 1 : 0;
        }
    // Without this check an empty picture would pass, since it has no coloured pixels either.
    EXPECT_GT(grey, 20) << "the text was drawn";
    EXPECT_EQ(coloured, 0) << "no coloured fringes";
}

#include "ThemeTest.moc"
