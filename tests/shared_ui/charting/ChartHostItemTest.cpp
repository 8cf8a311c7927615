#include "ChartFixture.h"

#include "shared_ui/charting/ChartHostItem.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::chartui;
using namespace ondel::chartui::test;
using ondel::theme::Palette;

namespace {

// A real window (offscreen without a display) showing one host item that fills it.
struct HostWindow : ::testing::Test {
    std::unique_ptr<ondel::charting::ChartModel> model = MakeModel(400);
    TestLogic logic;
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    ChartHostItem* host = nullptr;

    void SetUp() override {
        logic.Frame = MakeInput(*model);
        window->resize(800, 500);
        host = new ChartHostItem(window->contentItem());
        host->setSize(QSizeF(800, 500));
        host->SetLogic(&logic);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return logic.Painted >= 1; }));
    }
    void TearDown() override {
        host->SetLogic(nullptr);
        window.reset();
    }
    // Asks for a frame and waits until the window has rendered it. The threaded render loop may swap a frame begun
    // before the request: the frame was synchronised once the logic handed it over (the UI thread waits for the sync).
    void Frame() {
        QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
        const int taken = logic.Taken;
        host->RequestFrame();
        ASSERT_TRUE(QTest::qWaitFor([&] { return logic.Taken > taken && swapped.count() > 0; }, 2000));
    }
};

TEST_F(HostWindow, PaintsAFrameAndHandsItsAnswerToTheLogic) {
    ASSERT_TRUE(logic.LastOutput);
    EXPECT_EQ(logic.Size, QSizeF(800, 500));
    EXPECT_GT(logic.LastOutput->CachedHi, logic.LastOutput->CachedLo);
    EXPECT_FLOAT_EQ(logic.LastOutput->CachedMainH, 500);
    EXPECT_FALSE(logic.LastOutput->LastTimeAxisLabels.isEmpty());
    EXPECT_EQ(host->Counters().StaticRebuilds, 1);
    const QImage shot = window->grabWindow();
    // The background is the dark theme's, the price plate the accent fill.
    EXPECT_EQ(shot.pixelColor(5, 5).rgba(), QColor::fromRgba(Palette::Dark()->Bg).rgba());
}

TEST_F(HostWindow, ATickRepaintsNoLayerAndAnOldFrameIsServed) {
    const auto before = host->Counters();
    for (int i = 0; i < 20; ++i) {
        auto candles = std::make_shared<QList<ondel::charting::Candle>>(*model->Candles);
        candles->last().C += 0.00001 * (i % 3);
        model->Candles = candles;
        ++logic.Frame.FrameVersion;
        Frame();
    }
    auto after = host->Counters();
    EXPECT_EQ(after.StaticRebuilds, before.StaticRebuilds);
    EXPECT_EQ(after.DrawingsRebuilds, before.DrawingsRebuilds);
    EXPECT_EQ(after.Builds, before.Builds + 20);
    // The same version again is a hit: nothing painted.
    Frame();
    EXPECT_EQ(host->Counters().Builds, after.Builds);
    EXPECT_EQ(host->Counters().Hits, after.Hits + 1);
}

TEST_F(HostWindow, APointerMoveRepaintsOnlyTheCrosshair) {
    const auto before = host->Counters();
    const qint64 renders = host->CrosshairRenders();
    QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
    for (int i = 0; i < 10; ++i) {
        logic.Frame.Hover = QPointF(200 + i, 150);
        host->RequestCrosshair();
    }
    ASSERT_TRUE(swapped.wait(2000));
    EXPECT_EQ(host->CrosshairInvalidations(), 10);
    EXPECT_EQ(host->CrosshairRenders(), renders + 1);
    const auto after = host->Counters();
    EXPECT_EQ(after.Builds, before.Builds);
    EXPECT_EQ(after.StaticRebuilds, before.StaticRebuilds);
    EXPECT_FALSE(host->LastOutput()->LastCrossPrice.isEmpty());
}

TEST_F(HostWindow, ResizeAndThemeRecomposeOnce) {
    const auto before = host->Counters();
    QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
    host->setSize(QSizeF(640, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->Counters().Builds > before.Builds; }));
    EXPECT_EQ(host->Counters().StaticRebuilds, before.StaticRebuilds + 1);
    EXPECT_EQ(logic.Size, QSizeF(640, 400));

    const auto mid = host->Counters();
    logic.Frame.Palette = Palette::Light();
    Frame();
    EXPECT_EQ(host->Counters().Builds, mid.Builds + 1);
    EXPECT_EQ(host->Counters().StaticRebuilds, mid.StaticRebuilds + 1);
    const QImage shot = window->grabWindow();
    EXPECT_EQ(shot.pixelColor(5, 5).rgba(), QColor::fromRgba(Palette::Light()->Bg).rgba());
}

TEST_F(HostWindow, ForwardsPointerWheelAndKeys) {
    QTest::mouseMove(window.get(), QPoint(100, 100));
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(120, 110));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(120, 110));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QWheelEvent wheel(QPointF(50, 60), window->mapToGlobal(QPointF(50, 60)), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &wheel);
    bool press = false, release = false, wheelSeen = false;
    for (const auto& p : logic.Pointers) {
        press |= p.Type == ChartPointerInput::Kind::Press && p.Pos == QPointF(120, 110) && p.Button == Qt::LeftButton;
        release |= p.Type == ChartPointerInput::Kind::Release;
        wheelSeen |= p.Type == ChartPointerInput::Kind::Wheel && p.WheelAngle == QPoint(0, 120);
    }
    EXPECT_TRUE(press);
    EXPECT_TRUE(release);
    EXPECT_TRUE(wheelSeen);
    ASSERT_FALSE(logic.Keys.isEmpty());
    EXPECT_EQ(logic.Keys.first().Key, Qt::Key_Escape);
}

}  // namespace
