#include "QuickScene.h"

#include "shared_ui/ConfirmOverlay.h"
#include "shared_ui/ThemeService.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::ui;
using ondel::ui::test::QuickScene;

namespace {

// Every control of the library in one scene. With ONDEL_SCREENSHOT_DIR set it is saved as
// controls-dark.png and controls-light.png (scripts/screenshot-ui.sh runs it under Xvfb).
const QByteArray kShowcase = R"(
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
Rectangle {
    color: Theme.BrushBg
    property alias menu: menu
    property alias menuAnchor: menuAnchor
    Column {
        x: 16; y: 12; width: 420; spacing: 12
        PanelTitleBar {
            width: parent.width; number: "03"; code: "TICKET"; sub: "EURUSD · Euro vs US Dollar"
            TextBtn { text: "⋯"; small: true }
        }
        Row {
            spacing: 8
            TextBtn { text: "Close" }
            TextBtn { text: "BUY"; tone: "up" }
            TextBtn { text: "SELL"; tone: "down" }
            TextBtn { text: "Alerts"; tone: "amber" }
            TextBtn { text: "Grouped"; on: true }
            TextBtn { text: "sm"; small: true }
            IconBtn { Text { text: "⚙"; color: Theme.BrushMut; font.pixelSize: 12 } }
        }
        Row {
            spacing: 8
            SideButton { width: 100; buy: false; text: "SELL 1.08412" }
            SideButton { width: 100; buy: true; text: "BUY 1.08425" }
            SideButton { width: 100; buy: false; enabled: false; text: "SELL" }
            SideButton { width: 100; buy: true; enabled: false; marginBlock: true; text: "BUY" }
        }
        Row {
            spacing: 8
            SideButton { width: 80; height: 26; oneClick: true; buy: false; text: "1.08412" }
            SideButton { width: 80; height: 26; oneClick: true; buy: true; text: "1.08425" }
        }
        Row {
            spacing: 8
            ChromeButton { text: "Cancel" }
            ChromeButton { text: "PLACE ORDER"; primary: true }
        }
        PasswordBox { width: 240; text: "secret"; watermark: "Password" }
        PasswordBox { width: 240; isRemembered: true }
        Rectangle {
            width: 300; height: 26; color: Theme.BrushP1; border.color: Theme.BrushLine
            Text { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "OK · BUY 1.00 EURUSD at 1.08425"
                   color: Theme.BrushOk; font.family: Theme.FontNum; font.pixelSize: 11 }
        }
        Row {
            spacing: 8
            TextBtn { id: menuAnchor; text: "Position ▾" }
            CaptionButtons { height: 28 }
            Text { text: "1.08425"; font.family: Theme.FontNum; color: Theme.BrushTxt; PriceFlash.enabled: true
                   TipArea { tip: "Last price" } }
        }
        SplitLine { width: parent.width }
        Column {
            width: 260
            KeyRow { width: parent.width; key: "Balance"; value: "10,250.00"; hint: "USD" }
            KeyRow { width: parent.width; key: "Free margin"; value: "9,871.40"; valueColor: Theme.BrushOk; compact: true }
        }
        RuledRow {
            width: 300; height: 22; ruleColor: Theme.BrushColLine
            Row {
                Repeater {
                    model: ["EURUSD", "BUY", "1.00", "1.08425"]
                    Text { required property string modelData; width: 70; text: modelData; color: Theme.BrushTableTxt
                           font.family: Theme.FontNum; font.pixelSize: 11; leftPadding: 6 }
                }
            }
        }
    }
    ThemedMenu {
        id: menu
        ThemedMenuItem { text: "Close position" }
        ThemedMenuItem { text: "Modify…" }
        ThemedMenuItem { text: "Grouped"; checkable: true; checked: true }
        ThemedMenuItem { text: "Swap −1.20"; enabled: false; kind: "info" }
        ThemedMenuItem { text: "Break-even"; enabled: false; kind: "off" }
    }
}
)";

}  // namespace

TEST(Showcase, EveryControlBuildsInBothVariants) {
    const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
    for (const char* variant : {"dark", "light"}) {
        SCOPED_TRACE(variant);
        ThemeService::Apply(variant, false, nullptr);
        QuickScene scene(kShowcase, {900, 640});
        ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
        ConfirmOverlay confirm("PLACE ORDER", "Buy 1.00 lot EURUSD at market?", "Stop-loss 1.08000 (adjusted to tick size)",
                               "PLACE ORDER", true, {}, {}, false);
        ASSERT_TRUE(confirm.Show(&scene.Window()));
        auto* menuAnchor = scene.Root()->property("menuAnchor").value<QQuickItem*>();
        QObject* menu = scene.Root()->property("menu").value<QObject*>();
        menu->setProperty("parent", QVariant::fromValue(menuAnchor));
        menu->setProperty("y", menuAnchor->height());
        QMetaObject::invokeMethod(menu, "open");
        QTest::qWait(100);
        const QImage image = scene.Window().grabWindow();
        EXPECT_EQ(image.size(), QSize(900, 640) * scene.Window().devicePixelRatio());
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("controls-%1.png").arg(variant))));
        }
        QMetaObject::invokeMethod(menu, "close");
        confirm.closeQuietly();
    }
    ThemeService::Apply("dark", false, nullptr);
}
