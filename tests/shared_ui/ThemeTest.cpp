#include "QuickScene.h"

#include "shared_ui/ThemeTokens.h"

#include <gtest/gtest.h>

using namespace ondel::ui;

TEST(ThemeSmoke, QmlReadsTokens) {
    test::QuickScene scene(R"(
import QtQuick
import Ondel.Ui
Rectangle { objectName: "r"; color: Theme.BrushBg; property string fam: Theme.FontUi; property real h: Theme.RowCmd }
)");
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    EXPECT_EQ(scene.Root()->property("color").value<QColor>(), QColor::fromRgba(0xFF0A0C10));
    EXPECT_EQ(scene.Root()->property("fam").toString(), "IBM Plex Sans");
    EXPECT_EQ(scene.Root()->property("h").toDouble(), 26);
}
