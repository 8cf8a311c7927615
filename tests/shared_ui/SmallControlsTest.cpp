/*
 * Checks the smaller shared controls: price flashes, cell rules, tooltips, menu entries and icons.
 * Rules that are plain functions are called directly; the rest run in a small QuickScene, where a
 * test changes a property or moves the mouse and reads the outcome. Effects that need a timer, an
 * animation or a layout pass are awaited with qWaitFor, which keeps the event loop running.
 */
#include "QuickScene.h"

#include "shared_ui/LiveBrushes.h"
#include "shared_ui/PriceFlash.h"
#include "shared_ui/RuledRow.h"
#include "shared_ui/SvgIcon.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/TooltipRules.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::ui;
using ondel::ui::test::QuickScene;

namespace {

// Asks for the colour at the moment of the call, so the comparisons hold in whichever theme is
// current.
QColor BrushColour(const char* key) { return qobject_cast<LiveBrush*>(LiveBrushes::Get(key))->Color(); }

struct FlashFixture : ::testing::Test {
    QuickScene scene{R"(
import QtQuick
import Ondel.Ui
Item {
    property alias price: price
    property alias arrowed: arrowed
    property alias arrow: arrow
    Text { id: price; text: "1.1000"; PriceFlash.enabled: true }
    Text { id: arrowed; y: 30; text: "1,234.50"; PriceFlash.enabled: true; PriceFlash.arrowTarget: arrow }
    Text { id: arrow; y: 60; text: "" }
}
)"};
    QQuickItem* Item(const char* name) { return scene.Root()->property(name).value<QQuickItem*>(); }
    QColor Colour(QQuickItem* text) { return text->property("color").value<QColor>(); }
    // Returns the attached object that PriceFlash.enabled has already created for the text, so a
    // test can set its stale state from C++.
    PriceFlash* Flash(QQuickItem* text) { return qobject_cast<PriceFlash*>(qmlAttachedPropertiesObject<PriceFlash>(text)); }
};

}  // namespace

TEST_F(FlashFixture, APriceChangeFlashesThenRests) {
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    QQuickItem* price = Item("price");
    EXPECT_EQ(Colour(price), BrushColour("BrushTxt")) << "the first value does not flash";
    price->setProperty("text", "1.1002");
    EXPECT_EQ(Colour(price), BrushColour("BrushPriceUp"));
    // 1.1001 is above the first price but below the last one, so the flash follows the previous
    // value and not the starting one.
    price->setProperty("text", "1.1001");
    EXPECT_EQ(Colour(price), BrushColour("BrushPriceDown"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Colour(price) == BrushColour("BrushTxt"); }, 1000));

    // Stale wins over the flash: 1.1005 is a rise, yet the stale colour shows. Clearing it goes
    // straight to the resting colour, without a late flash for that rise.
    Flash(price)->SetStale(true);
    price->setProperty("text", "1.1005");
    EXPECT_EQ(Colour(price), BrushColour("BrushStale"));
    Flash(price)->SetStale(false);
    EXPECT_EQ(Colour(price), BrushColour("BrushTxt"));

    // These two values would be a rise if the separator were read, so resting shows that neither
    // was taken as a number. The text with an arrow target below does react to such values.
    price->setProperty("text", "1,100.5");
    price->setProperty("text", "1,100.7");
    EXPECT_EQ(Colour(price), BrushColour("BrushTxt")) << "thousands separators do not read on the text path";
}

TEST_F(FlashFixture, TheArrowShowsTheDirectionAndFades) {
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    QQuickItem* arrowed = Item("arrowed");
    QQuickItem* arrow = Item("arrow");
    arrowed->setProperty("text", "1,234.70");
    EXPECT_EQ(arrow->property("text").toString(), QString("\u25B2"));
    EXPECT_EQ(arrow->opacity(), 1.0);
    // The arrow dims to 0.6 and rests there; it does not vanish.
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrow->opacity() == 0.6; }, 1000));
    arrowed->setProperty("text", "1,234.70");
    EXPECT_EQ(arrow->property("text").toString(), QString("\u25B2")) << "unchanged keeps the arrow";
    // Stale takes the arrow away by emptying its text, not by fading it further.
    Flash(arrowed)->SetStale(true);
    EXPECT_EQ(arrow->property("text").toString(), "");
}

TEST(RuledRow, RulesFollowEachVisibleCell) {
    // A rule sits half a pixel inside the right edge of its cell: 0 + 40 - 0.5 = 39.5, then 99.5
    // and 149.5.
    EXPECT_EQ(RuledRow::RulePositions(0, {{0, 40, true}, {40, 60, true}, {100, 50, true}}),
              (QList<double>{39.5, 99.5, 149.5}));
    // The hidden cell gets no rule even though it still has a width. The third cell starts at 40,
    // giving 40 + 50 - 0.5 = 89.5.
    EXPECT_EQ(RuledRow::RulePositions(0, {{0, 40, true}, {40, 60, false}, {40, 50, true}}),
              (QList<double>{39.5, 89.5}));

    QuickScene scene(R"(
import QtQuick
import Ondel.Ui
RuledRow {
    ruleColor: "red"
    Row { Rectangle { width: 40; height: 20 } Rectangle { objectName: "Mid"; width: 60; height: 20 } Rectangle { width: 50; height: 20 } }
}
)");
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    auto* row = qobject_cast<RuledRow*>(scene.Root());
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->Rules() == QList<double>{39.5, 99.5, 149.5}; }, 1000));
    // Row closes the gap of a hidden child, so the last cell moves from 100 to 40 and its rule has
    // to follow. The layout runs later, hence the wait.
    scene.Find("Mid")->setVisible(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->Rules() == QList<double>{39.5, 89.5}; }, 1000));
}

TEST(TooltipRules, EmptyOrBlankTipsAreNotShown) {
    EXPECT_TRUE(TooltipRules::IsEmptyTip(QVariant()));
    EXPECT_TRUE(TooltipRules::IsEmptyTip(QString("   ")));
    EXPECT_FALSE(TooltipRules::IsEmptyTip(QString("Pick a day")));
    // A value that is not text counts as a tip, so the blank check must not treat a number as
    // empty.
    EXPECT_FALSE(TooltipRules::IsEmptyTip(QVariant(3)));
}

TEST(TooltipRules, TextTipsShowWithTheThemeLookAndEmptyOnesNotAtAll) {
    QuickScene scene(R"(
import QtQuick
import Ondel.Ui
Item {
    Rectangle { objectName: "Full"; width: 100; height: 40; TipArea { objectName: "FullTip"; tip: "Pick a day" } }
    Rectangle { objectName: "Blank"; y: 100; width: 100; height: 40; TipArea { objectName: "BlankTip"; tip: "  "; delay: 0 } }
}
)");
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    // The scene sets no delay on this tip, so 400 milliseconds is the default.
    EXPECT_EQ(scene.Find("FullTip")->property("delay").toInt(), 400);
    QTest::mouseMove(&scene.Window(), QPoint(50, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.Find("FullTip")->property("showing").toBool(); }, 2000));
    // The point is the middle of the second rectangle, which spans 100 to 140 vertically.
    QTest::mouseMove(&scene.Window(), QPoint(50, 120));
    // The blank tip has delay 0, so it would have shown within this time if it were going to.
    QTest::qWait(50);
    EXPECT_FALSE(scene.Find("BlankTip")->property("showing").toBool());
}

TEST(ThemedMenu, EveryItemKeepsTheCheckColumnSoLabelsLineUp) {
    QuickScene scene(R"(
import QtQuick
import Ondel.Ui
Item {
    property alias menu: menu
    ThemedMenu {
        id: menu
        ThemedMenuItem { objectName: "Plain"; text: "Close position" }
        ThemedMenuItem { objectName: "Checkable"; text: "Grouped"; checkable: true; checked: true }
        ThemedMenuItem { objectName: "Info"; text: "Swap"; enabled: false; kind: "info" }
    }
}
)");
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    QObject* menu = scene.Root()->property("menu").value<QObject*>();
    // Find walks the items under the window, so the menu has to be open before its entries can be
    // looked up by name.
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 1000));
    // Adds the label's left padding and maps the result to the scene. Where the text starts is
    // compared, whether the indent comes from the item's position or from its padding.
    auto labelX = [&](const char* name) {
        auto* label = scene.Find(name)->property("contentItem").value<QQuickItem*>();
        return label->mapToScene({label->property("leftPadding").toDouble(), 0}).x();
    };
    EXPECT_EQ(labelX("Plain"), labelX("Checkable"));
    EXPECT_EQ(labelX("Info"), labelX("Checkable"));
    QMetaObject::invokeMethod(menu, "close");
}

TEST(SvgIcon, IconsPaintInTheAskedColourAndOnlyByPlainName) {
    // The alpha byte is dropped and the digits are lower case: 0xFF4A7DD6 becomes #4a7dd6 in place
    // of currentColor.
    const QByteArray check = SvgIcon::Source("check", QColor::fromRgba(0xFF4A7DD6));
    EXPECT_TRUE(check.contains("stroke=\"#4a7dd6\""));
    EXPECT_FALSE(check.contains("currentColor"));
    for (const char* name : {"gear", "more", "chevron-down", "calendar"})
        EXPECT_FALSE(SvgIcon::Source(name, Qt::white).isEmpty()) << name;
    // A name with a path in it, an unknown name and an empty one all give empty bytes, so a caller
    // can test for isEmpty.
    EXPECT_TRUE(SvgIcon::Source("../fonts/x", Qt::white).isEmpty());
    EXPECT_TRUE(SvgIcon::Source("nope", Qt::white).isEmpty());
    EXPECT_TRUE(SvgIcon::Source("", Qt::white).isEmpty());
}
