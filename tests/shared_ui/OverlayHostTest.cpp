/*
 * Tests how overlays are shown over a window: stacking, dimming, closing, and above all who gets
 * the keys and presses. Show puts an item into the window's host and returns a handle, through
 * which a test watches the overlay and closes it. Items behind the overlays count presses and take
 * text, so a test can tell whether input got through. The later tests open a combo list and a menu
 * from inside a modal card, where Escape has to close the innermost one first. Overlays are closed
 * before their scene is destroyed, because the shown items belong to it.
 */
#include "QuickScene.h"

#include "shared_ui/overlays/OverlayHost.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::ui;
using ondel::ui::test::QuickScene;

namespace {

// The card, second and plain items are property values and not children, so they are out of sight
// until a test shows them. They differ in what can take the focus: a field and a button, a button
// only, or nothing. The strip and the area behind count the presses that reach them.
const QByteArray kOverlayScene = R"(
import QtQuick
import QtQuick.Controls.Basic
Item {
    property int stripPresses: 0
    property int behindPresses: 0
    property Item card: Rectangle {
        objectName: "Card"; implicitWidth: 240; implicitHeight: 120
        Column {
            Text { text: "Card" }
            TextField { objectName: "CardField"; width: 200 }
            Button { objectName: "CardButton"; text: "OK" }
        }
    }
    property Item second: Rectangle {
        objectName: "Second"; implicitWidth: 100; implicitHeight: 60
        Button { objectName: "SecondButton"; text: "Go" }
    }
    property Item plain: Rectangle { objectName: "Plain"; implicitWidth: 80; implicitHeight: 40 }
    MouseArea { objectName: "Strip"; x: 0; y: 0; width: parent.width; height: 30; onPressed: parent.stripPresses++ }
    TextField { objectName: "Behind"; x: 10; y: 300; width: 200; focus: true }
    TextField { objectName: "Aside"; x: 10; y: 340; width: 200 }
    MouseArea { objectName: "BehindArea"; x: 400; y: 300; width: 100; height: 100; onPressed: parent.behindPresses++ }
}
)";

struct OverlayFixture : ::testing::Test {
    QuickScene scene{kOverlayScene};
    OverlayHost* host = nullptr;

    void SetUp() override {
        ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
        host = OverlayHost::For(&scene.Window());
        // Sets a known item that the focus should return to when an overlay closes.
        scene.Find("Behind")->forceActiveFocus();
    }
    void TearDown() override { host->CloseAll(); }
    QQuickItem* Item(const char* property) { return scene.Root()->property(property).value<QQuickItem*>(); }
    QString BehindText() { return scene.Find("Behind")->property("text").toString(); }
    QQuickItem* Focused() { return scene.Window().activeFocusItem(); }
    // The focus may move a little after Show or Close, so it is polled; tests that need it at once
    // read Focused() instead.
    bool FocusIs(QQuickItem* item) {
        return QTest::qWaitFor([&] { return Focused() == item; }, 1000);
    }
};

}  // namespace

TEST_F(OverlayFixture, ModalOverlayDimsTakesTheFocusTrapsKeysAndGivesTheFocusBackOnEscape) {
    // The count is static and not tied to this host, so it is compared with its earlier value and
    // not with a fixed number.
    const int openBefore = OverlayHost::OpenCount();
    OverlayHandle* handle = host->Show(Item("card"));
    ASSERT_TRUE(handle);
    EXPECT_EQ(OverlayHost::OpenCount(), openBefore + 1);
    EXPECT_TRUE(host->HasModal());
    auto* scrim = handle->Root()->findChild<QQuickItem*>("OverlayScrim");
    ASSERT_TRUE(scrim);
    EXPECT_DOUBLE_EQ(scrim->opacity(), 0.62);
    EXPECT_TRUE(scrim->isVisible());
    // The first control that can take the focus gets it, not the card itself.
    EXPECT_TRUE(FocusIs(scene.Find("CardField")));

    scene.Type("ab");
    EXPECT_EQ(scene.Find("CardField")->property("text").toString(), "ab");
    EXPECT_EQ(BehindText(), "");

    // A press on the scrim does not reach the window behind.
    QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, QPoint(450, 350));
    // The point (450, 350) lies inside BehindArea, which spans 400 to 500 and 300 to 400, so a
    // press let through would have been counted.
    EXPECT_EQ(scene.Root()->property("behindPresses").toInt(), 0);
    EXPECT_TRUE(handle->IsOpen());

    // Connected before the Escape, so that the signal sent during the close is caught.
    QSignalSpy closed(handle, &OverlayHandle::Closed);
    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    EXPECT_FALSE(handle->IsOpen());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(OverlayHost::OpenCount(), openBefore);
    EXPECT_TRUE(FocusIs(scene.Find("Behind")));
    scene.Type("x");
    EXPECT_EQ(BehindText(), "x");
}

TEST_F(OverlayFixture, TabCyclesInsideTheTopModalOverlay) {
    host->Show(Item("card"));
    ASSERT_TRUE(FocusIs(scene.Find("CardField")));
    // Six tabs are more than the card's field and button can use up, so the focus has to wrap
    // round instead of leaving for the fields behind.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(&scene.Window(), Qt::Key_Tab);
        EXPECT_TRUE(host->IsInsideOverlay(Focused())) << "after tab " << i;
    }
    QTest::keyClick(&scene.Window(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(host->IsInsideOverlay(Focused()));
}

TEST_F(OverlayFixture, AnOverlayWithTheSameKeyReplacesTheOpenOne) {
    OverlayOptions options;
    options.Key = "signin";
    OverlayHandle* first = host->Show(Item("card"), options);
    bool firstClosedBeforeSecond = false;
    // Runs while the first overlay closes. A count of 0 at that moment means it has left the host
    // and the second has not been added yet, so the two are never open together.
    QObject::connect(first, &OverlayHandle::Closed, [&] { firstClosedBeforeSecond = host->Count() == 0; });
    OverlayHandle* second = host->Show(Item("second"), options);
    EXPECT_TRUE(firstClosedBeforeSecond);
    EXPECT_FALSE(first->IsOpen());
    EXPECT_EQ(host->Open(), QList<OverlayHandle*>{second});

    // Shown without the shared key, so it is stacked on top and replaces nothing.
    OverlayHandle* third = host->Show(Item("plain"));
    EXPECT_EQ(host->Count(), 2);
    EXPECT_EQ(host->Top(), third);
}

TEST_F(OverlayFixture, NonModalOverlayLetsInputThroughAndEscapeOnlyFromInside) {
    OverlayOptions options;
    options.Modal = false;
    // Set on purpose although the overlay is not modal: the press below goes through to the area
    // behind and must not close it.
    options.DismissOnScrim = true;
    OverlayHandle* handle = host->Show(Item("second"), options);
    EXPECT_DOUBLE_EQ(handle->Root()->findChild<QQuickItem*>("OverlayScrim")->opacity(), 0.0);
    EXPECT_TRUE(FocusIs(scene.Find("SecondButton")));

    QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, QPoint(450, 350));
    EXPECT_EQ(scene.Root()->property("behindPresses").toInt(), 1);
    EXPECT_TRUE(handle->IsOpen()) << "scrim dismissal needs a modal overlay";

    scene.Find("Behind")->forceActiveFocus();
    scene.Type("k");
    EXPECT_EQ(BehindText(), "k");
    // The focus is on the field behind, so Escape is not meant for the overlay. Once its own
    // button has the focus, the same key closes it.
    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    EXPECT_TRUE(handle->IsOpen());

    scene.Find("SecondButton")->forceActiveFocus();
    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    EXPECT_FALSE(handle->IsOpen());
}

TEST_F(OverlayFixture, EscapeOnAModalOverlayThatIgnoresItOnlyRaisesTheEvent) {
    OverlayOptions options;
    options.DismissOnEscape = false;
    OverlayHandle* handle = host->Show(Item("card"), options);
    int raised = 0;
    // The owner of the content still hears of the key and can decide for itself; the overlay stays
    // open.
    QObject::connect(handle, &OverlayHandle::EscapePressed, [&] { ++raised; });
    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(handle->IsOpen());
}

TEST_F(OverlayFixture, ScrimPressClosesOnlyWhenAsked) {
    OverlayOptions options;
    options.DismissOnScrim = true;
    OverlayHandle* handle = host->Show(Item("plain"), options);
    QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, QPoint(450, 350));
    EXPECT_FALSE(handle->IsOpen());
    // The press that closes the overlay is used up by it and does not also act on what lies below.
    EXPECT_EQ(scene.Root()->property("behindPresses").toInt(), 0);
}

TEST_F(OverlayFixture, TheTitleStripKeepsWorkingBelowTheHeaderInset) {
    // The inset equals the height of the strip. A press at y = 10 therefore falls above the
    // overlay and reaches the strip, while one at y = 350 is still blocked.
    host->SetHeaderInset(30);
    host->Show(Item("card"));
    QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(scene.Root()->property("stripPresses").toInt(), 1);
    QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, QPoint(450, 350));
    EXPECT_EQ(scene.Root()->property("behindPresses").toInt(), 0);
}

TEST_F(OverlayFixture, ClosingTheTopMovesTheFocusIntoTheOneBelow) {
    host->Show(Item("card"));
    ASSERT_TRUE(FocusIs(scene.Find("CardField")));
    OverlayHandle* top = host->Show(Item("plain"));
    // Nothing focusable inside: the content itself takes the focus.
    EXPECT_TRUE(FocusIs(Item("plain")));
    // The focus goes to the overlay below and not to the window behind, since the lower one is
    // still open.
    top->Close();
    EXPECT_TRUE(FocusIs(scene.Find("CardField")));
    top->Close();  // a second close is ignored
    // The repeated close must not take the lower overlay with it.
    EXPECT_EQ(host->Count(), 1);
}

TEST_F(OverlayFixture, FocusIsNotGivenBackToAnElementThatWasHidden) {
    OverlayHandle* handle = host->Show(Item("card"));
    ASSERT_TRUE(FocusIs(scene.Find("CardField")));
    // Hidden while the overlay is open, so the remembered item can no longer take the keys when it
    // closes.
    scene.Find("Behind")->setVisible(false);
    handle->Close();
    // Lets a focus change that comes late happen before the check.
    QTest::qWait(20);
    EXPECT_NE(Focused(), scene.Find("Behind"));
}

// The keys are back on the item behind as the card closes, not a turn of the event loop later: a press on another
// item right after the close keeps the keys there, and none stays with the card's button.
TEST_F(OverlayFixture, TheFocusGoesBackAsTheCardClosesAndAPressRightAfterKeepsIt) {
    OverlayHandle* handle = host->Show(Item("card"));
    ASSERT_TRUE(FocusIs(scene.Find("CardField")));
    // Moves the focus off the first control, so the close has to take it away from the button as
    // well.
    scene.Find("CardButton")->forceActiveFocus();
    handle->Close();
    // Read without waiting: the focus has to be back by the time Close returns.
    EXPECT_EQ(Focused(), scene.Find("Behind"));
    handle = host->Show(Item("card"));
    ASSERT_TRUE(FocusIs(scene.Find("CardField")));
    handle->Close();
    scene.Find("Aside")->forceActiveFocus();   // as a click there gives it
    // If the focus were given back a second time later on, it would be taken from Aside within
    // this wait.
    QTest::qWait(30);
    EXPECT_EQ(Focused(), scene.Find("Aside"));
    scene.Type("k");
    EXPECT_EQ(scene.Find("Aside")->property("text").toString(), "k");
}

TEST_F(OverlayFixture, TheOverlayFollowsWindowResizes) {
    OverlayHandle* handle = host->Show(Item("card"));
    scene.Window().resize(800, 600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return handle->Root()->width() == 800; }, 1000));
    EXPECT_EQ(handle->Root()->height(), 600);
    // The card keeps its width of 240 and is centred again: (800 - 240) / 2 = 280.
    EXPECT_EQ(Item("card")->x(), (800 - 240) / 2);
}

// A host can be had for a window that is not shown, but Show then returns null, leaves the reason
// in LastError and adds nothing to the count.
TEST(OverlayHost, ShowingBeforeTheWindowIsShownFails) {
    QQuickWindow window;
    QQuickItem content;
    auto* host = OverlayHost::For(&window);
    EXPECT_EQ(host->Show(&content), nullptr);
    EXPECT_EQ(host->LastError(), "the window is not shown yet: an overlay needs its overlay layer");
    EXPECT_EQ(host->Count(), 0);
}

TEST_F(OverlayFixture, ContentDeletedWhileShownTakesItsScrimAlong) {
    // Made here and not in the scene, so the test can delete it while it is shown.
    auto* content = new QQuickItem();
    content->setSize({50, 50});
    OverlayHandle* handle = host->Show(content);
    ASSERT_TRUE(handle);
    QSignalSpy closed(handle, &OverlayHandle::Closed);
    delete content;
    // The close is reported once, although nobody called Close.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(host->Count(), 0);
    // A scrim left behind would still hold back the keys, so typing into the field shows that it
    // is gone.
    scene.Find("Behind")->forceActiveFocus();
    scene.Type("z");
    EXPECT_EQ(BehindText(), "z");
}

namespace {

// Both popups are opened from within the card, though their lists are drawn in the window's
// overlay layer and not inside the card's own items.
const QByteArray kPopupScene = R"(
import QtQuick
import QtQuick.Controls.Basic
Item {
    property alias menu: menu
    property Item card: Rectangle {
        objectName: "Card"; implicitWidth: 300; implicitHeight: 160
        ComboBox { objectName: "Combo"; model: ["M1", "M5", "H1"]; width: 120 }
        Button {
            objectName: "MenuButton"; x: 140; text: "More"
            Menu { id: menu; MenuItem { text: "Close" } MenuItem { text: "Modify" } MenuItem { text: "Reverse" } }
        }
    }
}
)";

// Closes what a test left open before its scene goes.
struct CloseAtEnd {
    OverlayHost* host;
    // Runs on each way out of a test, also when a failed ASSERT returns early.
    ~CloseAtEnd() { host->CloseAll(); }
};

}  // namespace

TEST(OverlayPopups, AComboInsideAModalCardGetsItsKeysAndEscapeClosesOnlyItsList) {
    QuickScene scene(kPopupScene);
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    OverlayHost* host = OverlayHost::For(&scene.Window());
    // Declared after the scene, so it is destroyed first and the host is emptied while the card
    // still exists.
    CloseAtEnd cleanup{host};
    OverlayHandle* card = host->Show(scene.Root()->property("card").value<QQuickItem*>());
    ASSERT_TRUE(card);
    QCoreApplication::processEvents();  // the card's first focus
    QQuickItem* combo = scene.Find("Combo");
    combo->forceActiveFocus();
    QTest::keyClick(&scene.Window(), Qt::Key_Space);
    QObject* popup = combo->property("popup").value<QObject*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 1000));
    QTest::keyClick(&scene.Window(), Qt::Key_Down);
    // The combo starts at index 0, so one Down moves the highlight to 1. This shows that the modal
    // card does not keep the arrow keys from the list.
    EXPECT_EQ(combo->property("highlightedIndex").toInt(), 1);

    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    // The list may take a moment to disappear, and the second Escape must not be sent before that,
    // or it could go to the list again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 1000));
    EXPECT_TRUE(card->IsOpen()) << "Escape closed the list, not the card";
    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    EXPECT_FALSE(card->IsOpen());
}

TEST(OverlayPopups, AMenuOpenedFromAModalCardCountsAsInsideIt) {
    QuickScene scene(kPopupScene);
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    OverlayHost* host = OverlayHost::For(&scene.Window());
    CloseAtEnd cleanup{host};
    OverlayHandle* card = host->Show(scene.Root()->property("card").value<QQuickItem*>());
    ASSERT_TRUE(card);
    QCoreApplication::processEvents();
    QObject* menu = scene.Root()->property("menu").value<QObject*>();
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 1000));
    auto* focused = scene.Window().activeFocusItem();
    // The focused item belongs to the menu and is not a descendant of the card, so the host has to
    // count popups opened from the card as part of it. Otherwise the focus trap would pull the
    // keys back out of the menu.
    EXPECT_TRUE(host->IsInsideOverlay(focused));
    QTest::keyClick(&scene.Window(), Qt::Key_Down);
    QTest::keyClick(&scene.Window(), Qt::Key_Down);
    // No item is current when the menu opens, so the first Down goes to 0 and the second to 1.
    EXPECT_EQ(menu->property("currentIndex").toInt(), 1) << "arrow keys move the current item";

    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 1000));
    EXPECT_TRUE(card->IsOpen());
}
