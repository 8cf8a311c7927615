/*
 * Checks the countdown of short-lived messages at three levels. TransientTimer is handed elapsed
 * time directly, ToastTimer ticks against a substituted clock, and ToastStrip::Wire joins a
 * ToastTimer to a QML item and a view-model property. The first two never wait in real time; the
 * strip test sends mouse events and polls until the hover state follows.
 */
#include "QuickScene.h"

#include "shared_ui/ToastTimer.h"
#include "shared_ui/TransientTimer.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::ui;
using ondel::ui::test::QuickScene;
using Ms = TransientTimer::Ms;

TEST(TransientTimer, CountsOnlyWhileActiveAndNotHeld) {
    int expired = 0;
    TransientTimer timer([&] { ++expired; });
    timer.Advance(Ms(7000));
    EXPECT_EQ(expired, 0) << "inactive";

    timer.Show();
    // Zero and negative steps must leave the full 6000 ms, so a clock that stands still or jumps
    // back cannot lengthen the countdown.
    timer.Advance(Ms(0));
    timer.Advance(Ms(-500));
    EXPECT_EQ(timer.Remaining(), Ms(6000));

    EXPECT_TRUE(timer.Hold("hover"));
    // Holds are a set of keys, not a count: the repeated key reports false, and one Release below
    // undoes both calls.
    EXPECT_FALSE(timer.Hold("hover"));
    EXPECT_TRUE(timer.Hold("menu"));
    timer.Release("hover");
    timer.Advance(Ms(9000));
    EXPECT_EQ(expired, 0) << "still held by the second key";
    timer.Release("menu");
    // The 9000 ms spent held cost nothing, so 5999 leaves 1 ms and the next step expires exactly
    // at zero.
    timer.Advance(Ms(5999));
    EXPECT_TRUE(timer.Active());
    timer.Advance(Ms(1));
    EXPECT_FALSE(timer.Active());
    EXPECT_EQ(timer.Remaining(), Ms(0));
    EXPECT_EQ(expired, 1);

    timer.Show();
    timer.Hold("hover");
    timer.Cancel();
    EXPECT_FALSE(timer.Held());
    EXPECT_FALSE(timer.Active());
}

TEST(ToastTimer, TimeSpentHoveredDoesNotCount) {
    qint64 now = 0;
    int expired = 0;
    ToastTimer toast([&] { ++expired; });
    toast.SetClock([&] { return now; });
    toast.Show();
    auto runUntil = [&](qint64 end) {
        while (now < end && expired == 0) {
            now += ToastTimer::TickMs;
            toast.Tick();
        }
    };
    runUntil(2000);
    toast.Hold("hover");
    runUntil(10000);
    EXPECT_EQ(expired, 0);
    toast.Release("hover");
    runUntil(20000);
    EXPECT_EQ(expired, 1);
    // 2000 ms shown, 8000 held and the remaining 4000 give 14000; the 200 ms above that allow for
    // tick granularity.
    EXPECT_GE(now, 14000);
    EXPECT_LE(now, 14200);
    EXPECT_FALSE(toast.Ticking());
}

TEST(ToastStrip, TheStripHoldsWhileHoveredRestartsOnNewTextAndClosesByItsMark) {
    QuickScene scene(R"(
import QtQuick
Item {
    property QtObject vm: QtObject { property string status: "" }
    Rectangle {
        objectName: "StatusBox"; x: 20; y: 20; width: 300; height: 30
        Text { objectName: "Status"; text: parent.parent.vm.status }
        Rectangle { objectName: "StatusX"; x: 270; width: 30; height: 30 }
    }
}
)");
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    QObject* vm = scene.Root()->property("vm").value<QObject*>();
    ToastTimer* toast = ToastStrip::Wire(
        scene.Root(), "StatusBox", vm, "status", [vm] { return vm->property("status").toString(); },
        [vm] { vm->setProperty("status", QString()); }, "StatusX");
    EXPECT_FALSE(toast->Active());

    vm->setProperty("status", "OK · BUY 1.00 EURUSD");
    EXPECT_TRUE(toast->Active());
    EXPECT_TRUE(toast->Ticking());

    // The strip spans x 20 to 320 and its mark starts at 290, so this point hovers the strip
    // without touching the mark.
    QTest::mouseMove(&scene.Window(), QPoint(100, 35));
    EXPECT_TRUE(QTest::qWaitFor([&] { return toast->Held(); }, 1000));
    QTest::mouseMove(&scene.Window(), QPoint(500, 400));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toast->Held(); }, 1000));

    scene.Click(scene.Find("StatusX"));
    EXPECT_EQ(vm->property("status").toString(), "");
    EXPECT_FALSE(toast->Active());
    EXPECT_FALSE(toast->Ticking());
}
