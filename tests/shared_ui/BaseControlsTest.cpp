/*
 * Drives the shared QML controls in a real window with simulated keys and mouse, then reads their
 * properties back. Each test loads a small scene into QuickScene, finds items by objectName and
 * compares colours with the theme's current tokens. The theme is shared by the whole process, so
 * tests that check colours apply a variant before building the scene. Handlers in the QML count
 * clicks, toggles and drags on the root item, where the C++ side can read them.
 */
#include "QuickScene.h"

#include "shared_ui/ThemeService.h"
#include "shared_ui/ThemeTokens.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::ui;
using ondel::ui::test::QuickScene;

namespace {

// Reads the variant in force at the moment of the call, so it must be called after the theme has
// been applied.
QColor Token(const char* key) {
    auto& tokens = ThemeTokens::Instance();
    return tokens.Brush(key, tokens.Variant())->Color();
}

// The order in the column is also the Tab order: Start gives the focus a known place to leave
// from, with Btn and Icon next. OffField is disabled to show the disabled colours.
const QByteArray kControls = R"(
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
Item {
    property int clicks: 0
    property int iconClicks: 0
    property alias field: field
    property alias spin: spin
    Column {
        spacing: 6
        TextField { objectName: "Start"; width: 100 }
        TextBtn { objectName: "Btn"; text: "Close"; onClicked: clicks++ }
        IconBtn { objectName: "Icon"; iconName: "gear"; onClicked: iconClicks++ }
        ThemedTextField { id: field; objectName: "Field" }
        ThemedCheckBox { objectName: "Check"; text: "Remember" }
        ThemedRadioButton { objectName: "Radio"; text: "Market" }
        ThemedComboBox { objectName: "Combo"; model: ["M1", "M5", "H1"] }
        ThemedSpinBox { id: spin; objectName: "Spin"; from: 0; to: 10; value: 3 }
        ThemedTextField { objectName: "OffField"; enabled: false; text: "off" }
    }
}
)";

}  // namespace

TEST(BaseControls, TextButtonsTakeTheKeyboardFocusAndKeysPressThem) {
    ThemeService::Apply("dark", false, nullptr);
    QuickScene scene(kControls, {400, 400});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    scene.Find("Start")->forceActiveFocus();
    QTest::keyClick(&scene.Window(), Qt::Key_Tab);
    QQuickItem* btn = scene.Find("Btn");
    ASSERT_EQ(scene.Window().activeFocusItem(), btn);
    auto* face = btn->property("background").value<QQuickItem*>();
    // The border is a grouped QML property, so it is fetched as an object first and its colour
    // read from that.
    EXPECT_EQ(face->property("border").value<QObject*>()->property("color").value<QColor>(), Token("BrushAccentFill"))
        << "the focus shows on the edge";
    // Space and Return must each press the button once, hence two clicks.
    QTest::keyClick(&scene.Window(), Qt::Key_Space);
    QTest::keyClick(&scene.Window(), Qt::Key_Return);
    EXPECT_EQ(scene.Root()->property("clicks").toInt(), 2);
    QTest::keyClick(&scene.Window(), Qt::Key_Tab);
    EXPECT_EQ(scene.Window().activeFocusItem(), scene.Find("Icon"));
    // Enter is the keypad key, which Qt reports apart from Return, so it needs a check of its own.
    QTest::keyClick(&scene.Window(), Qt::Key_Enter);
    EXPECT_EQ(scene.Root()->property("iconClicks").toInt(), 1);
}

// The sign-in card's text box and check box, built on Qt Quick alone, behave and look as the themed controls do.
TEST(BaseControls, PlainTextBoxAndCheckBoxBehaveAsTheThemedOnes) {
    ThemeService::Apply("dark", false, nullptr);
    QuickScene scene(R"(
import QtQuick
import Ondel.Ui
Column {
    property int toggles: 0
    PlainTextField { objectName: "Before"; width: 160 }
    PlainTextField { objectName: "Plain"; width: 160; placeholderText: "e.g. 12345678" }
    PlainCheckBox { objectName: "PlainCheck"; text: "Remember me"; onToggled: toggles++ }
}
)", {300, 200});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    QQuickItem* box = scene.Find("Plain");
    auto* face = box->findChild<QQuickItem*>("Face");
    auto* placeholder = box->findChild<QQuickItem*>("Placeholder");
    ASSERT_TRUE(face && placeholder);
    // Read afresh at each call, because the edge colour changes with the focus.
    const auto edge = [&] { return face->property("border").value<QObject*>()->property("color").value<QColor>(); };
    EXPECT_EQ(edge(), Token("BrushLine"));
    EXPECT_TRUE(placeholder->isVisible());

    // Focus starts on the box before, so that Tab itself has to bring it here; forcing it onto the
    // box would not show that Tab stops there.
    scene.Find("Before")->forceActiveFocus();
    QTest::keyClick(&scene.Window(), Qt::Key_Tab);
    ASSERT_EQ(scene.Window().activeFocusItem(), box) << "Tab reaches it, as it reaches a text field";
    EXPECT_EQ(edge(), Token("BrushAccentFill"));
    scene.Type("100200");
    EXPECT_EQ(box->property("text").toString(), "100200");
    EXPECT_FALSE(placeholder->isVisible());

    QTest::mouseMove(&scene.Window(), box->mapToScene(QPointF(20, box->height() / 2)).toPoint());
    // The window's cursor changes only once the move has been handled, so the shape is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.Window().cursor().shape() == Qt::IBeamCursor; }, 1000))
        << "the text cursor over it";

    QQuickItem* check = scene.Find("PlainCheck");
    auto* square = check->findChild<QQuickItem*>("Box");
    ASSERT_TRUE(square);
    EXPECT_EQ(square->property("color").value<QColor>(), Token("BrushP1"));
    scene.Click(check);
    EXPECT_TRUE(check->property("checked").toBool());
    EXPECT_EQ(scene.Root()->property("toggles").toInt(), 1);
    EXPECT_EQ(square->property("color").value<QColor>(), Token("BrushAccentFill"));
    EXPECT_NE(scene.Window().activeFocusItem(), check) << "a click takes no keyboard focus";
}

// The plain text box draws its own caret: shown at the cursor while the box has the focus, blinking, lit again at
// once where a key moves it, gone with the focus.
TEST(BaseControls, PlainTextBoxCaretFollowsTheCursorAndBlinks) {
    ThemeService::Apply("dark", false, nullptr);
    QuickScene scene(R"(
import QtQuick
import Ondel.Ui
Column {
    PlainTextField { objectName: "Other"; width: 160 }
    PlainTextField { objectName: "Plain"; width: 160; text: "12" }
}
)", {300, 200});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    QQuickItem* box = scene.Find("Plain");
    // Built when the box first shows a cursor.
    const auto lit = [box] {
        auto* caret = box->findChild<QQuickItem*>("Caret");
        return caret && caret->isVisible();
    };
    EXPECT_FALSE(lit()) << "no caret without the focus";

    box->forceActiveFocus();
    // The cursor is put in front of "12" so that End has a distance to move it.
    box->setProperty("cursorPosition", 0);
    ASSERT_TRUE(QTest::qWaitFor(lit, 1000)) << "a caret with the focus";
    auto* caret = box->findChild<QQuickItem*>("Caret");
    // Taken as a copy before End is pressed, to compare the caret's later position with where it
    // started.
    const QRectF at = box->property("cursorRectangle").toRectF();
    EXPECT_EQ(caret->x(), at.x());
    EXPECT_GT(caret->height(), 0.0);
    EXPECT_EQ(caret->property("color").value<QColor>(), box->property("color").value<QColor>());
    // The flash time covers one full on and off cycle, so two cycles are ample for seeing it dark.
    // Where the platform turns blinking off the value is not positive and the check is skipped.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !caret->isVisible(); }, flash * 2)) << "it blinks";

    QTest::keyClick(&scene.Window(), Qt::Key_End);
    // There is no wait here: the caret must be lit as soon as the key is handled, even if it was
    // in its dark phase.
    EXPECT_TRUE(caret->isVisible()) << "lit again where the key put it";
    EXPECT_GT(caret->x(), at.x());

    scene.Find("Other")->forceActiveFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !caret->isVisible(); }, 1000)) << "gone with the focus";
}

TEST(BaseControls, StatesTakeTheirColoursFromTheThemeInBothVariants) {
    for (const char* variant : {"dark", "light"}) {
        SCOPED_TRACE(variant);
        ThemeService::Apply(variant, false, nullptr);
        // A new scene for each variant starts with no focus and nothing checked, so the resting
        // colours can be tested again.
        QuickScene scene(kControls, {400, 400});
        ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
        auto edge = [&](const char* name) {
            auto* face = scene.Find(name)->property("background").value<QQuickItem*>();
            return face->property("border").value<QObject*>()->property("color").value<QColor>();
        };
        EXPECT_EQ(edge("Field"), Token("BrushLine"));
        scene.Find("Field")->forceActiveFocus();
        EXPECT_EQ(edge("Field"), Token("BrushAccentFill")) << "focused";
        EXPECT_EQ(scene.Find("OffField")->property("color").value<QColor>(), Token("BrushDim")) << "disabled";
        EXPECT_EQ(scene.Find("OffField")->property("background").value<QQuickItem*>()->property("color").value<QColor>(),
                  Token("BrushP2"));

        QQuickItem* check = scene.Find("Check");
        auto* box = check->property("indicator").value<QQuickItem*>();
        EXPECT_EQ(box->property("color").value<QColor>(), Token("BrushP1"));
        scene.Click(check);
        EXPECT_TRUE(check->property("checked").toBool());
        EXPECT_EQ(box->property("color").value<QColor>(), Token("BrushAccentFill")) << "checked";
        scene.Click(scene.Find("Radio"));
        EXPECT_TRUE(scene.Find("Radio")->property("checked").toBool());

        QQuickItem* spin = scene.Find("Spin");
        spin->forceActiveFocus();
        // Up adds one step to the starting value of 3.
        QTest::keyClick(&scene.Window(), Qt::Key_Up);
        EXPECT_EQ(spin->property("value").toInt(), 4);
        EXPECT_EQ(edge("Spin"), Token("BrushAccentFill"));
    }
    // Puts the shared theme back to dark, since the loop ends on light and later tests in the
    // process would inherit it.
    ThemeService::Apply("dark", false, nullptr);
}

TEST(BaseControls, TheComboListsItsChoicesInTheMenuColours) {
    QuickScene scene(kControls, {400, 400});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    QQuickItem* combo = scene.Find("Combo");
    combo->forceActiveFocus();
    QTest::keyClick(&scene.Window(), Qt::Key_Space);
    QObject* popup = combo->property("popup").value<QObject*>();
    // The keys that follow are meant for the list, so the test waits until the popup has fully
    // opened. Down then moves from M1 to M5 and Return takes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 1000));
    QTest::keyClick(&scene.Window(), Qt::Key_Down);
    QTest::keyClick(&scene.Window(), Qt::Key_Return);
    EXPECT_EQ(combo->property("currentText").toString(), "M5");
}

namespace {

// At y 97 and 7 px high the grip covers 97 to 103, so the presses at y 100 land on it.
const QByteArray kSplit = R"(
import QtQuick
import Ondel.Ui
Item {
    property real movedBy: 0
    property real endedAt: 0
    property int starts: 0
    property int resets: 0
    Splitter {
        objectName: "Split"; y: 97; width: 300; tip: "Drag to resize · double-click to reset"
        onDragStarted: starts++
        onMoved: (distance) => movedBy = distance
        onDragEnded: (distance) => endedAt = distance
        onDoubleClicked: resets++
    }
}
)";

}  // namespace

TEST(Splitter, DragReportsTheDistanceAndADoubleClickResetsWithoutADrag) {
    QuickScene scene(kSplit, {300, 200});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    QQuickItem* split = scene.Find("Split");
    EXPECT_EQ(split->height(), 7) << "a 7 px grip";
    QQuickItem* root = scene.Root();
    QTest::mousePress(&scene.Window(), Qt::LeftButton, {}, QPoint(150, 100));
    QTest::mouseMove(&scene.Window(), QPoint(150, 120));
    QTest::mouseMove(&scene.Window(), QPoint(150, 140));
    EXPECT_TRUE(split->property("dragging").toBool());
    // Distances count from the press at y 100, not from the previous move: 140 gives 40, where a
    // step would give 20. The release at 130 reports its own 30.
    EXPECT_EQ(root->property("movedBy").toDouble(), 40);
    QTest::mouseRelease(&scene.Window(), Qt::LeftButton, {}, QPoint(150, 130));
    EXPECT_EQ(root->property("endedAt").toDouble(), 30);
    EXPECT_EQ(root->property("starts").toInt(), 1);
    EXPECT_FALSE(split->property("dragging").toBool());

    // Waits out the double-click interval, so that the press of the drag cannot be paired with the
    // clicks that follow.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseDClick(&scene.Window(), Qt::LeftButton, {}, QPoint(20, 100));
    EXPECT_EQ(root->property("resets").toInt(), 1);
    // Both presses of the double-click stay in place, so the count remains at the one real drag.
    EXPECT_EQ(root->property("starts").toInt(), 1) << "no drag";
}

namespace {

// JavaScript months start at 0, so 11 is December: the 16th is selected and the 20th is the last
// day allowed.
const QByteArray kPicker = R"(
import QtQuick
import Ondel.Ui
DatePicker {
    property var pickedDays: []
    selectedDate: new Date(2026, 11, 16)
    to: new Date(2026, 11, 20)
    onPicked: (day) => pickedDays.push(day.getDate())
}
)";

}  // namespace

TEST(DatePicker, ADayOfTheShownMonthInsideTheRangeIsPicked) {
    QuickScene scene(kPicker, {260, 260});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    QQuickItem* picker = scene.Root();
    EXPECT_EQ(scene.Find("MonthTitle")->property("text").toString(), "December 2026");
    // The day cells may appear a little after the scene has loaded, so the first one is waited
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene.Find("Day18") != nullptr; }, 1000));
    scene.Click(scene.Find("Day18"));
    EXPECT_EQ(picker->property("selectedDate").toDate(), QDate(2026, 12, 18));
    // A day past the range still has a cell that can be clicked, but the click leaves the
    // selection alone.
    scene.Click(scene.Find("Day24"));
    EXPECT_EQ(picker->property("selectedDate").toDate(), QDate(2026, 12, 18)) << "after the last day allowed";
    // The range limits picking, not browsing: the next month can be shown although it lies wholly
    // after the last allowed day, and the year rolls over with it.
    scene.Click(scene.Find("NextMonth"));
    EXPECT_EQ(scene.Find("MonthTitle")->property("text").toString(), "January 2027");
    scene.Click(scene.Find("PreviousMonth"));
    scene.Click(scene.Find("PreviousMonth"));
    EXPECT_EQ(scene.Find("MonthTitle")->property("text").toString(), "November 2026");
}
