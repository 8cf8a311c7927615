/*
 * Checks how windows and dialogs are sized, placed, decorated and closed. The arithmetic in
 * WindowFit, WindowChrome::Inset, DialogFit and DialogPlacement is tested on plain numbers, as are
 * the taskbar rule and the accent text colour. The caption tests send mouse events to a
 * QuickScene, and the dialog test awaits a coroutine while the event loop runs, so those depend on
 * event order and use timed waits or zero-delay timers.
 */
#include "QuickScene.h"

#include "shared_ui/DialogChrome.h"
#include "shared_ui/DialogHost.h"
#include "shared_ui/WindowChrome.h"
#include "shared_ui/WindowFit.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ondel::ui;

TEST(WindowFit, FitsTheWorkAreaWithAMarginButKeepsTheMinimum) {
    struct Case {
        const char* name;
        QRect work;
        double scaling, width, height, minWidth, minHeight;
        WindowFit::Fit expected;
    };
    // Sizes are in logical units, while the work area and position are in device pixels. At
    // scaling 1.25, 1920 / 1.25 = 1536, less 8 on both sides gives 1520, and the margin of 8
    // becomes a position of 10. A minimum of 1500 overrides the margin but is itself capped at the
    // work area's 1280. The work area's origin counts too: 100 + (1920 - 1000) / 2 = 560. A
    // scaling of 0 is treated as 1.
    const Case cases[] = {
        {"scaling 1", {0, 0, 1920, 1040}, 1, 2000, 1200, 800, 600, {1904, 1024, {8, 8}}},
        {"scaling 1.25", {0, 0, 1920, 1040}, 1.25, 2000, 1200, 800, 600, {1520, 816, {10, 10}}},
        {"minimum beyond the work area", {0, 0, 1280, 720}, 1, 900, 600, 1500, 600, {1280, 600, {0, 60}}},
        {"fits already", {100, 50, 1920, 1040}, 1, 1000, 700, 800, 600, {1000, 700, {560, 220}}},
        {"no scaling", {0, 0, 800, 600}, 0, 400, 300, 0, 0, {400, 300, {200, 150}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fit = WindowFit::Compute(c.work, c.scaling, c.width, c.height, c.minWidth, c.minHeight, 8);
        EXPECT_DOUBLE_EQ(fit.Width, c.expected.Width);
        EXPECT_DOUBLE_EQ(fit.Height, c.expected.Height);
        EXPECT_EQ(fit.Position, c.expected.Position);
    }
}

TEST(WindowChrome, MaximisedInsetIsWhatReachesBeyondTheWorkArea) {
    const QRect work(0, 0, 1920, 1040);
    // The frame's right edge is -8 + 1936 = 1928, 8 beyond 1920, and the other sides overshoot
    // equally. Scaling 2 turns those 8 device pixels into 4 logical ones; a frame inside the work
    // area yields zero, never a negative margin.
    EXPECT_EQ(WindowChrome::Inset(QRect(-8, -8, 1936, 1056), work, 1), QMarginsF(8, 8, 8, 8));
    EXPECT_EQ(WindowChrome::Inset(QRect(-8, -8, 1936, 1056), work, 2), QMarginsF(4, 4, 4, 4));
    EXPECT_EQ(WindowChrome::Inset(QRect(10, 0, 1000, 1040), work, 1), QMarginsF(0, 0, 0, 0));
}

TEST(WindowChrome, DoubleClickOnTheFreeStripMaximisesButNotOnACaptionButton) {
    test::QuickScene scene(R"(
import QtQuick
import Ondel.Ui
Item {
    property real insetLeft: -1
    Rectangle {
        objectName: "Strip"; width: parent.width; height: 30; color: "#222"
        CaptionButtons { objectName: "Caps"; anchors.right: parent.right; height: 30 }
    }
}
)");
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    // The source reports an overhanging frame whatever the window's real state, so the inset of 8
    // does not depend on the desktop running the test. It also means that the zero insets below
    // must come from the window not being maximised.
    WindowChrome::SetGeometrySource([](QWindow*) {
        return WindowChrome::Geometry{QRect(-8, -8, 1936, 1056), QRect(0, 0, 1920, 1040)};
    });
    WindowChrome::Attach(&scene.Window(), scene.Find("Strip"), scene.Root());
    // The property starts at -1, so reading 0 proves that Attach writes the inset at once, without
    // waiting for a state change.
    EXPECT_EQ(scene.Root()->property("insetLeft").toDouble(), 0);

    QQuickItem* max = scene.Find("CapMax");
    const QPoint onMax = max->mapToScene(QPointF(10, 10)).toPoint();
    QTest::mouseDClick(&scene.Window(), Qt::LeftButton, {}, onMax);
    QTest::qWait(20);
    // Brings the window back to normal, so that the double click on the free strip below starts
    // from a known state.
    scene.Window().showNormal();
    QTest::qWait(20);
    EXPECT_NE(scene.Window().visibility(), QWindow::Maximized);

    QTest::mouseDClick(&scene.Window(), Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.Window().visibility() == QWindow::Maximized; }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.Root()->property("insetLeft").toDouble() == 8; }, 1000));
    scene.Window().showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.Root()->property("insetLeft").toDouble() == 0; }, 1000));
    // The source is set on the class, not on this window, so it would carry over into later tests
    // if it were not cleared.
    WindowChrome::SetGeometrySource({});
}

TEST(CaptionButtons, ClosingNeedsThePressAndTheReleaseOnTheButton) {
    test::QuickScene scene(R"(
import QtQuick
import Ondel.Ui
Item {
    property string reason
    CaptionButtons { x: 400; height: 30; onCloseRequested: (r) => parent.reason = r }
}
)");
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    QQuickItem* close = scene.Find("CapClose");
    const QPoint on = close->mapToScene(QPointF(20, 15)).toPoint();
    // A press that is dragged off and released elsewhere must leave the reason empty; the full
    // click afterwards shows that the same button does fire.
    QTest::mousePress(&scene.Window(), Qt::LeftButton, {}, on);
    QTest::mouseMove(&scene.Window(), QPoint(100, 200));
    QTest::mouseRelease(&scene.Window(), Qt::LeftButton, {}, QPoint(100, 200));
    EXPECT_EQ(scene.Root()->property("reason").toString(), "");
    scene.Click(close);
    EXPECT_EQ(scene.Root()->property("reason").toString(), "caption x");
}

TEST(WindowPolicy, TaskbarButtonsFollowTheShellRule) {
    NativeWindowInfo main{1, "Main", "Ondel", true, false, false, 0};
    NativeWindowInfo tool{2, "Tool", "", true, true, false, 0};
    NativeWindowInfo owned{3, "Dlg", "", true, false, false, 1};
    NativeWindowInfo ownedApp{4, "App", "", true, false, true, 1};
    NativeWindowInfo hidden{5, "Hidden", "", false, false, true, 0};
    // The tool window, the plain owned window and the hidden one get no button. Window 4 is owned
    // by window 1 just as window 3 is, but its third flag earns it a button; window 5 has that
    // flag too and still drops out because it is not visible.
    EXPECT_EQ(WindowPolicy::TaskbarButtons({main, tool, owned, ownedApp, hidden}),
              (QList<NativeWindowInfo>{main, ownedApp}));
    EXPECT_TRUE(WindowPolicy::IsSingleWindow({main, tool, owned}));
    EXPECT_FALSE(WindowPolicy::IsSingleWindow({main, ownedApp}));
}

TEST(DialogFit, MinimumWidthAndScreenCap) {
    // The second argument is kept between a floor of 480 and the first argument: 300 rises to 480,
    // 550 stays, 700 drops to 600.
    EXPECT_EQ(DialogFit::MinWidth(600, 300), 480);
    EXPECT_EQ(DialogFit::MinWidth(600, 550), 550);
    EXPECT_EQ(DialogFit::MinWidth(600, 700), 600);
    // 1080 / 1.5 = 720 logical units, less 24, gives 696. A screen of 300 leaves just 200, and the
    // result is then no cap at all rather than an unusably small one.
    EXPECT_EQ(DialogFit::MaxHeight(1080, 1.5), 696);
    EXPECT_EQ(DialogFit::MaxHeight(300, 1.5), std::nullopt);
}

TEST(DialogPlacement, CentresOverTheOwnerInsideTheWorkArea) {
    // Centred on the owner: 100 + (800 - 400) / 2 = 300 and 100 + (600 - 300) / 2 = 250.
    EXPECT_EQ(DialogPlacement::Centre(100, 100, 800, 600, 0, 0, 1920, 1040, 400, 300, false), QPoint(300, 250));
    // A dialog larger than the work area is pinned to its top left corner, which keeps the title
    // bar reachable.
    EXPECT_EQ(DialogPlacement::Centre(100, 100, 800, 600, 0, 0, 1920, 1040, 2500, 1200, false), QPoint(0, 0));
    // Centring would give (1900, 1050); the clamp pulls it back to 1920 - 400 = 1520 and 1040 -
    // 300 = 740.
    EXPECT_EQ(DialogPlacement::Centre(1700, 900, 800, 600, 0, 0, 1920, 1040, 400, 300, false), QPoint(1520, 740));
    // With the last flag set, the owner's far-off position is ignored and the dialog is centred in
    // the work area.
    EXPECT_EQ(DialogPlacement::Centre(-3000, -3000, 160, 28, 0, 0, 1920, 1040, 400, 300, true), QPoint(760, 370));
    // An odd difference leaves half a pixel, (101 - 100) / 2 = 0.5, which is dropped and not
    // rounded up.
    EXPECT_EQ(DialogPlacement::Centre(0, 0, 101, 101, 0, 0, 1920, 1040, 100, 100, false), QPoint(0, 0));
}

TEST(DialogChrome, TextOnTheAccentFillIsDarkOnlyOnLightFills) {
    EXPECT_EQ(DialogChrome::OnAccent(QColor::fromRgba(0xFFE0E0E0)), QColor::fromRgba(0xFF141414));
    EXPECT_EQ(DialogChrome::OnAccent(QColor::fromRgba(0xFF2060C0)), QColor::fromRgba(0xFFFFFFFF));
    EXPECT_EQ(DialogChrome::OnAccent(std::nullopt), QColor::fromRgba(0xFFFFFFFF));
}

TEST(DialogHost, ShowDialogCentredHandsBackHowTheDialogClosed) {
    QQuickWindow owner;
    owner.resize(800, 600);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    struct Case {
        const char* name;
        std::function<void(QQuickWindow&)> close;
        DialogResult expected;
    };
    const Case cases[] = {
        {"accepted", [](QQuickWindow& d) { DialogHost::Done(&d, true); }, DialogResult::Accepted},
        {"declined", [](QQuickWindow& d) { DialogHost::Done(&d, false); }, DialogResult::Cancelled},
        {"closed by the caption", [](QQuickWindow& d) { d.close(); }, DialogResult::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickWindow dialog;
        dialog.resize(300, 200);
        auto task = DialogHost::ShowDialogCentred(&dialog, &owner);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.modality(), Qt::WindowModal);
        // Queued, not called directly, so the dialog closes once waitFor is running the event loop
        // and the task is already pending.
        QTimer::singleShot(0, &dialog, [&] { c.close(dialog); });
        EXPECT_EQ(QCoro::waitFor(std::move(task)), c.expected);
    }
    // Allocated on the heap because the dialog is deleted while its task is still awaited; if
    // destruction did not complete the task, waitFor would never return.
    auto* dialog = new QQuickWindow;
    auto task = DialogHost::ShowDialogCentred(dialog, &owner);
    QTimer::singleShot(0, [dialog] { delete dialog; });
    EXPECT_EQ(QCoro::waitFor(std::move(task)), DialogResult::Cancelled) << "a destroyed dialog completes too";
}
