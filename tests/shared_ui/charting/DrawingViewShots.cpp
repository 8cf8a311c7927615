/*
 * Stages the drawing views around a loaded chart control and saves a picture of each stage in both
 * themes. ShootDrawingViews builds a new scene per theme, runs the test's callback on it, lets the
 * layout settle, waits for a fresh frame and grabs the window. The callbacks find items by object
 * name, so renaming one in the QML breaks them. Nothing is compared with a reference picture.
 */
#include "ChartControlScene.h"
#include "DrawingViewsScene.h"
#include "QuickScene.h"
#include "support/QuickClick.h"

#include "shared/charting/drawings/DrawingEnums.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/charting/ChartControlItem.h"

#include <QDir>
#include <functional>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Pulls in the statically linked QML module's plugin, which the scene's import of
// Ondel.Ui.Charting needs in order to resolve.
Q_IMPORT_QML_PLUGIN(Ondel_Ui_ChartingPlugin)

using namespace ondel::chartui;
using ondel::charting::DrawingKind;
using ondel::chartui::test::kDrawingViewsQml;
using ondel::ui::test::QuickScene;

namespace {

// Screenshots of the drawing views over the chart, written into the folder ONDEL_SCREENSHOT_DIR names
// (scripts/screenshot-chart.sh), both themes. `stage` sets the scene up through the views, as a user would.
void ShootDrawingViews(const QString& name, const std::function<void(QuickScene&, ChartControlItem&)>& stage) {
    const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
    // Without a folder the test fails here instead of skipping.
    if (dir.isEmpty())
        GTEST_FAIL() << "ONDEL_SCREENSHOT_DIR names no folder";
    for (const bool dark : {true, false}) {
        // Applied before the scene is built, so the views start out in this theme.
        ondel::ui::ThemeService::Apply(dark ? QStringLiteral("dark") : QStringLiteral("light"), false, nullptr);
        QuickScene scene(kDrawingViewsQml, {1040, 640});
        ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
        auto* item = qobject_cast<ChartControlItem*>(scene.Find(QStringLiteral("Chart")));
        ASSERT_TRUE(item);
        // Pins the chart's clock to the scene's own time, so what depends on the current time
        // stays the same from run to run.
        item->Host().SetWallClock(ondel::chartui::test::ControlSceneNowMs);
        auto series = ondel::chartui::test::LoadControlScene(item->Control());
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->Control().Layout().MainH > 0; }));
        // A failing ASSERT in the callback returns from the callback only: the failure is recorded
        // and the picture is still taken.
        stage(scene, *item);
        ondel::test::WaitForLayout(&scene.Window());
        // The spy has to exist before the frame is requested, or the swap could pass before anyone
        // counts it.
        QSignalSpy swapped(&scene.Window(), &QQuickWindow::frameSwapped);
        item->RequestFrame();
        ASSERT_TRUE(swapped.wait(2000));
        const int scale = int(std::lround(scene.Window().effectiveDevicePixelRatio()));
        // For example, object-list in the dark theme at a pixel ratio of 2 becomes
        // chart-object-list-dark-s2.png.
        const QString file = QDir(dir).filePath(
            QStringLiteral("chart-%1-%2-s%3.png").arg(name, dark ? "dark" : "light").arg(scale));
        EXPECT_TRUE(scene.Window().grabWindow().save(file)) << file.toStdString();
    }
    // The theme outlives the scene, so the dark one is put back for whatever runs next.
    ondel::ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
}

TEST(DrawingViewScreens, ToolbarFlyout) {
    ShootDrawingViews(QStringLiteral("toolbar-flyout"), [](QuickScene& scene, ChartControlItem& item) {
        // Ray is armed first and the pointer then rests on another row, so the picture holds an
        // armed tool together with a hovered row.
        item.Control().SetTool(DrawingKind::Ray);
        scene.Click(scene.Find(QStringLiteral("GroupArrow_lines")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return scene.Find(QStringLiteral("FlyoutRow_Ray")) != nullptr; }));
        QTest::mouseMove(&scene.Window(), ondel::test::PlacedCentre(scene.Find(QStringLiteral("FlyoutRow_Cross line"))));
    });
}

TEST(DrawingViewScreens, ObjectList) {
    ShootDrawingViews(QStringLiteral("object-list"), [](QuickScene& scene, ChartControlItem& item) {
        auto& chart = item.Control();
        // Turns the chart's own coordinates into window ones; the two differ because the chart
        // starts to the right of the toolbar.
        const auto at = [&](double x, double y) { return item.mapToScene(QPointF(x, y)).toPoint(); };
        for (const auto& [from, to] : {std::pair{QPointF(150, 400), QPointF(300, 300)},
                                       std::pair{QPointF(150, 150), QPointF(300, 200)},
                                       std::pair{QPointF(400, 450), QPointF(600, 420)}}) {
            chart.SetTool(DrawingKind::TrendLine);
            QTest::mouseMove(&scene.Window(), at(from.x(), from.y()));
            QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, at(from.x(), from.y()));
            QTest::mouseMove(&scene.Window(), at(to.x(), to.y()));
            QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, at(to.x(), to.y()));
            // Waits long enough that the first click of the next line isn't taken as the second
            // half of a double click.
            QTest::qWait(400);
        }
        // The clicks below use indices 0 to 2, so all three lines must have been placed.
        ASSERT_EQ(chart.Drawings().size(), 3);
        scene.Find(QStringLiteral("ObjectList"))->setProperty("shown", true);
        ondel::test::WaitForLayout(&scene.Window());
        // One row for each state: the first drawing hidden, the second locked, the third selected.
        scene.Click(scene.Find("Hide_" + chart.Drawings()[0].Id()));
        scene.Click(scene.Find("Lock_" + chart.Drawings()[1].Id()));
        scene.Click(scene.Find("Row_" + chart.Drawings()[2].Id()));
    });
}

TEST(DrawingViewScreens, ContextMenu) {
    ShootDrawingViews(QStringLiteral("context-menu"), [](QuickScene& scene, ChartControlItem& item) {
        const QPoint at = item.mapToScene(QPointF(300, 260)).toPoint();
        QTest::mouseMove(&scene.Window(), at);
        QTest::mouseClick(&scene.Window(), Qt::RightButton, {}, at);
        QTest::qWait(300);   // the menu opens
    });
}

TEST(DrawingViewScreens, StyleBar) {
    ShootDrawingViews(QStringLiteral("style-bar"), [](QuickScene& scene, ChartControlItem& item) {
        auto& chart = item.Control();
        const auto at = [&](double x, double y) { return item.mapToScene(QPointF(x, y)).toPoint(); };
        chart.SetTool(DrawingKind::TrendLine);
        QTest::mouseMove(&scene.Window(), at(250, 380));
        QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, at(250, 380));
        QTest::mouseMove(&scene.Window(), at(350, 300));
        QTest::mouseMove(&scene.Window(), at(450, 250));
        QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, at(450, 250));
        ASSERT_EQ(chart.Drawings().size(), 1);
        // The style bar works on the selected drawing, so one is selected here if the placement
        // left none.
        if (chart.SelectedDrawingId().isEmpty())
            chart.SelectDrawing(chart.Drawings().first());
        scene.Click(scene.Find(QStringLiteral("Width_2")));
        scene.Click(scene.Find(QStringLiteral("StyleSwatch")));
        // The picker's swatches may appear only some time after the click that opens it. The
        // picker isn't closed afterwards, so it can be in the picture with the bar.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scene.Find(QStringLiteral("PickerSwatch_14")) != nullptr; }));
        scene.Click(scene.Find(QStringLiteral("PickerSwatch_14")));
    });
}

// A drawing in the default style, selected: the swatch shows the colour it is painted in.
TEST(DrawingViewScreens, StyleBarDefaultStyle) {
    ShootDrawingViews(QStringLiteral("style-bar-default"), [](QuickScene& scene, ChartControlItem& item) {
        auto& chart = item.Control();
        const auto at = [&](double x, double y) { return item.mapToScene(QPointF(x, y)).toPoint(); };
        chart.SetTool(DrawingKind::TrendLine);
        QTest::mouseMove(&scene.Window(), at(250, 420));
        QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, at(250, 420));
        QTest::mouseMove(&scene.Window(), at(520, 230));
        QTest::mouseClick(&scene.Window(), Qt::LeftButton, {}, at(520, 230));
        ASSERT_EQ(chart.Drawings().size(), 1);
        // The selection has to come from the placement itself; nothing here selects the line.
        ASSERT_FALSE(chart.SelectedDrawingId().isEmpty());
        QTest::mouseMove(&scene.Window(), at(700, 330));   // the crosshair's plates, off the line
    });
}

}  // namespace
