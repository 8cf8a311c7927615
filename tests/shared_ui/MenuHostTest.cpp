/*
 * Covers the rules for opening and closing context menus, flyouts and dropdowns, plus the focus
 * behaviour of text boxes. The anchor buttons in the scene call MenuHost from their click
 * handlers, so a click runs through the same path as in use; other tests call the host directly.
 * The host remembers when a menu closed, so that the press which closed it does not open it again.
 * The fixture replaces the host's clock with its own counter, so this time guard can be tested
 * without waiting.
 */
#include "QuickScene.h"

#include "shared_ui/DropdownDismiss.h"
#include "shared_ui/MenuHost.h"
#include "shared_ui/TextBoxFocus.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::ui;
using ondel::ui::test::QuickScene;

namespace {

// The field counts the Escape presses that reach it, which shows whether a menu let the key
// through. The two anchors stand apart, so a press on one is outside the other's menu.
const QByteArray kMenuScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
Item {
    property int escapes: 0
    property alias menuA: menuA
    property alias menuB: menuB
    property alias flyout: flyout
    Popup { id: flyout; width: 120; height: 80 }
    TextField { objectName: "Field"; x: 10; y: 300; width: 150; text: "1.2345"; Keys.onEscapePressed: escapes++ }
    TextArea { objectName: "Notes"; x: 200; y: 300; width: 150; height: 60; text: "line" }
    Button { id: a; objectName: "AnchorA"; x: 10; y: 10; text: "A"; onClicked: MenuHost.show(menuA, a) }
    Button { id: b; objectName: "AnchorB"; x: 300; y: 10; text: "B"; onClicked: MenuHost.show(menuB, b) }
    Menu { id: menuA; MenuItem { objectName: "ItemA1"; text: "Close position" } }
    Menu { id: menuB; MenuItem { objectName: "ItemB1"; text: "Modify…" } }
}
)";

struct MenuFixture : ::testing::Test {
    QuickScene scene{kMenuScene};
    qint64 now = 1000;
    QObject* menuA = nullptr;
    QObject* menuB = nullptr;

    void SetUp() override {
        ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
        // Time stands still unless a test raises the counter, so a slow machine cannot run out the
        // guard.
        MenuHost::SetClock([this] { return now; });
        menuA = scene.Root()->property("menuA").value<QObject*>();
        menuB = scene.Root()->property("menuB").value<QObject*>();
    }
    void TearDown() override {
        MenuHost::Instance().close();
        // The clock captures this fixture and the host outlives it, so the clock has to be taken
        // out before the fixture goes.
        MenuHost::SetClock({});
    }
    static bool Open(QObject* menu) { return menu->property("visible").toBool(); }
    // Closing may take a few turns of the event loop, so the state is polled for up to a second.
    bool Closes(QObject* menu) { return QTest::qWaitFor([&] { return !Open(menu); }, 1000); }
};

}  // namespace

TEST(DropdownRule, ClosesOnEscapeLeavingOrAPressOutside) {
    struct Case {
        bool open, pressed, inPopup, onExempt, escape, deactivated, expected;
    };
    // The values follow the order of the fields. In the first row Escape and deactivation are both
    // set, but nothing is open, so the answer is false. A press closes only if it is neither in
    // the popup nor on the exempt element: row four closes, rows five and six do not. With no
    // event at all, as in the last row, the popup stays open.
    const Case cases[] = {
        {false, true, false, false, true, true, false}, {true, false, false, false, true, false, true},
        {true, false, false, false, false, true, true},  {true, true, false, false, false, false, true},
        {true, true, true, false, false, false, false},  {true, true, false, true, false, false, false},
        {true, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.open << c.pressed << c.inPopup << c.onExempt << c.escape
                                          << c.deactivated);
        EXPECT_EQ(DropdownRule::ShouldClose(c.open, c.pressed, c.inPopup, c.onExempt, c.escape, c.deactivated),
                  c.expected);
    }
}

TEST_F(MenuFixture, OnlyOneContextMenuIsOpenAtATime) {
    scene.Click(scene.Find("AnchorA"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open(menuA); }, 1000));
    EXPECT_EQ(MenuHost::Instance().Current(), menuA);
    // The press outside closes the first menu and still reaches the second anchor, so one click is
    // enough to change menus.
    scene.Click(scene.Find("AnchorB"));
    EXPECT_TRUE(Closes(menuA));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Open(menuB); }, 1000));
    EXPECT_EQ(MenuHost::Instance().Current(), menuB);
}

TEST_F(MenuFixture, PressingTheAnchorOfAnOpenMenuClosesItWithoutReopening) {
    scene.Click(scene.Find("AnchorA"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open(menuA); }, 1000));
    // The press closes the menu, and the click handler then calls show again. The clock has not
    // moved, so the guard turns that call down.
    scene.Click(scene.Find("AnchorA"));
    EXPECT_TRUE(Closes(menuA));
    // Leaves time for a late reopening to show up before the final check.
    QTest::qWait(50);
    EXPECT_FALSE(Open(menuA));
    EXPECT_EQ(MenuHost::Instance().Current(), nullptr);
}

TEST_F(MenuFixture, AChosenItemBlocksTheAnchorForAMoment) {
    QQuickItem* anchor = scene.Find("AnchorA");
    EXPECT_TRUE(MenuHost::Instance().show(menuA, anchor));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open(menuA); }, 1000));
    QMetaObject::invokeMethod(menuA, "close");  // as after choosing an item
    ASSERT_TRUE(Closes(menuA));
    // Only 200 ms have passed since the menu closed, so the anchor is still blocked.
    now += 200;
    EXPECT_FALSE(MenuHost::Instance().show(menuA, anchor));
    EXPECT_FALSE(Open(menuA));
    // The guard is spent: the next press opens again.
    EXPECT_TRUE(MenuHost::Instance().show(menuA, anchor));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open(menuA); }, 1000));
    QMetaObject::invokeMethod(menuA, "close");
    ASSERT_TRUE(Closes(menuA));
    // This time no refused call has used up the guard, so it is its age of 351 ms that lets the
    // menu open.
    now += 351;
    EXPECT_TRUE(MenuHost::Instance().show(menuA, anchor));
}

TEST_F(MenuFixture, EscapeClosesTheMenuAndGoesNoFurther) {
    // The field would count the Escape if the menu passed it on.
    scene.Find("Field")->forceActiveFocus();
    MenuHost::Instance().show(menuA, scene.Find("AnchorA"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open(menuA); }, 1000));
    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    EXPECT_TRUE(Closes(menuA));
    EXPECT_EQ(scene.Root()->property("escapes").toInt(), 0);
}

TEST_F(MenuFixture, APressInsideTheMenuDoesNotCloseItButOneOutsideDoes) {
    QQuickItem* anchor = scene.Find("AnchorA");
    bool open = true;
    int closes = 0;
    // The watched dropdown reports itself as open throughout, so each press that counts as outside
    // adds one to the counter.
    auto watch = DropdownDismiss::Watch(anchor, [&] { return open; }, [&] { ++closes; });
    MenuHost::Instance().show(menuA, scene.Find("AnchorB"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open(menuA); }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene.Find("ItemA1") && scene.Find("ItemA1")->isVisible(); }, 1000));
    // The menu item belongs to another popup, not to the watched anchor, and a press on it still
    // does not count as outside. Only a press is sent, as that is what the watch reacts to.
    QTest::mousePress(&scene.Window(), Qt::LeftButton, {},
                      scene.Find("ItemA1")->mapToScene(QPointF(5, 5)).toPoint());
    EXPECT_EQ(closes, 0);
    scene.Click(anchor);
    EXPECT_EQ(closes, 0) << "the anchor is exempt";
    // An empty spot of the scene, away from the anchors and text boxes.
    QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, QPoint(600, 450));
    EXPECT_EQ(closes, 1);
    // Disposing twice must do no harm, and afterwards a press on the same spot is no longer
    // counted.
    watch->Dispose();
    watch->Dispose();
    QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, QPoint(600, 450));
    EXPECT_EQ(closes, 1);
}

TEST_F(MenuFixture, SingleLineBoxesSelectOnFocusAndLoseTheCaretOnAPressElsewhere) {
    TextBoxFocus::Attach(&scene.Window());
    QQuickItem* field = scene.Find("Field");
    field->forceActiveFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->property("selectedText").toString() == "1.2345"; }, 1000));

    QQuickItem* notes = scene.Find("Notes");
    notes->forceActiveFocus();
    // Gives a late selection time to happen, so the empty result means that multi-line boxes are
    // really left alone.
    QTest::qWait(20);
    EXPECT_EQ(notes->property("selectedText").toString(), "");

    // The press hits nothing that could take the focus itself, so it is the attached handler that
    // removes it.
    QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, QPoint(600, 450));
    EXPECT_FALSE(notes->hasActiveFocus());
}

TEST_F(MenuFixture, FlyoutsToggleCloseContextMenusAndHaveTheSameGuard) {
    QObject* flyout = scene.Root()->property("flyout").value<QObject*>();
    QQuickItem* anchor = scene.Find("AnchorB");
    MenuHost::Instance().show(menuA, scene.Find("AnchorA"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open(menuA); }, 1000));

    // Opening a flyout closes the context menu, but not the other way round, as the next steps
    // show.
    MenuHost::Instance().toggleFlyout(anchor, flyout);
    EXPECT_TRUE(Closes(menuA));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open(flyout); }, 1000));
    MenuHost::Instance().show(menuA, scene.Find("AnchorA"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open(menuA); }, 1000));
    EXPECT_TRUE(Open(flyout)) << "a context menu leaves an open flyout alone";

    MenuHost::Instance().toggleFlyout(anchor, flyout);
    EXPECT_TRUE(Closes(flyout));
    // The flyout closed 100 ms ago, so this toggle is refused; 400 ms later the next one opens it.
    now += 100;
    MenuHost::Instance().toggleFlyout(anchor, flyout);
    EXPECT_FALSE(Open(flyout)) << "the press that closed it does not reopen it";
    now += 400;
    MenuHost::Instance().toggleFlyout(anchor, flyout);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Open(flyout); }, 1000));
    QMetaObject::invokeMethod(flyout, "close");
}
