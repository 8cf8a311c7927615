/*
 * Paints chart scenes in a real Qt Quick window and saves each as a PNG in a dark and a light
 * version. Each test skips itself when no folder is set, builds a ChartScene, adjusts its input
 * and hands it to Shoot, which copies that input into a fresh TestLogic per theme, waits for a
 * paint and grabs the window. Nothing is compared with a reference picture: the tests check that
 * the chart paints and the file is written.
 */
#include "ChartScene.h"

#include "shared_ui/charting/ChartHostItem.h"

#include <QDir>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::chartui;
using namespace ondel::chartui::test;
using ondel::theme::Palette;

namespace {

// Screenshots of the chart in a real window, written only when ONDEL_SCREENSHOT_DIR names a folder
// (scripts/screenshot-chart.sh runs them under Xvfb at scales 1 and 2).
struct ChartScreens : ::testing::Test {
    QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");

    // The tweak runs after the palette is set, so it can choose values by theme. It changes the
    // copy of the input held by this pass's logic, but what the input points at, such as the
    // model, is shared by both passes.
    void Shoot(const QString& name, ChartScene& scene, const std::function<void(ChartFrameInput&)>& tweak = {}) {
        for (const bool dark : {true, false}) {
            TestLogic logic;
            logic.Frame = scene.Input;
            logic.Frame.Palette = dark ? Palette::Dark() : Palette::Light();
            if (tweak)
                tweak(logic.Frame);
            QQuickWindow window;
            window.resize(1200, 700);
            auto* host = new ChartHostItem(window.contentItem());
            host->setSize(QSizeF(1200, 700));
            host->SetLogic(&logic);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            ASSERT_TRUE(QTest::qWaitFor([&] { return logic.Painted >= 1; }));
            // The crosshair is asked for once the chart has painted. The spy exists before the
            // request, so the swap it waits for can't slip by unseen.
            if (logic.Frame.Hover) {
                QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
                host->RequestCrosshair();
                ASSERT_TRUE(swapped.wait(2000));
            }
            const QImage shot = window.grabWindow();
            const int scale = int(std::lround(window.effectiveDevicePixelRatio()));
            const QString file = QDir(dir).filePath(
                QStringLiteral("chart-%1-%2-s%3.png").arg(name, dark ? "dark" : "light").arg(scale));
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
            // The logic is a local of this pass, so the host lets go of it before both are
            // destroyed.
            host->SetLogic(nullptr);
        }
    }
};

TEST_F(ChartScreens, StudiesAndTradingOverlays) {
    if (dir.isEmpty())
        GTEST_SKIP() << "ONDEL_SCREENSHOT_DIR not set";
    ChartScene scene(300, 7, 6, 5, 0, 30, 1200);
    scene.Input.Hover = QPointF(700, 260);
    scene.Input.Lines.Selected = ondel::charting::ChartLineInteraction::Line{
        ondel::charting::ChartLineInteraction::Kind::PositionEntry, QStringLiteral("P0")};
    scene.Input.TagsOffered = true;
    scene.Input.LegRemoveOffered = true;
    scene.Input.PendingCancelOffered = true;
    scene.Input.HoverPendingLabelId = QStringLiteral("O1");
    scene.Input.Position->TpPrice.reset();
    Shoot(QStringLiteral("trading"), scene);
}

TEST_F(ChartScreens, EveryDrawingKind) {
    if (dir.isEmpty())
        GTEST_SKIP() << "ONDEL_SCREENSHOT_DIR not set";
    ChartScene scene(300, 7, 0, 0, 26, 0, 1200);
    scene.Model->SetStudies({});
    scene.Input.SelectedDrawingId = QStringLiteral("D3");
    scene.Input.HandlePixels = [](const ondel::charting::ChartDrawing&) { return QList<QPointF>{{400, 300}, {480, 250}}; };
    Shoot(QStringLiteral("drawings"), scene);
}

TEST_F(ChartScreens, BackgroundOfTheOtherBrightness) {
    if (dir.isEmpty())
        GTEST_SKIP() << "ONDEL_SCREENSHOT_DIR not set";
    ChartScene scene(300, 9, 2, 2, 0, 0, 1200);
    Shoot(QStringLiteral("otherbg"), scene, [](ChartFrameInput& in) {
        auto visual = in.Model->Visual();
        visual.Canvas.BgColor = in.Palette == Palette::Dark() ? QStringLiteral("#F4F5F7") : QStringLiteral("#101010");
        visual.ShowGrid = true;
        visual.Canvas.GridV = true;
        visual.Canvas.Watermark = true;
        visual.Canvas.WatermarkText = QStringLiteral("symbol-tf");
        // The frame sees the model as const, while this writes to the scene's own model. The
        // change lasts into the light pass, which sets the background again for its palette.
        const_cast<ondel::charting::ChartModel*>(in.Model)->SetVisual(visual);
        in.Hover = QPointF(500, 200);
    });
}

}  // namespace
