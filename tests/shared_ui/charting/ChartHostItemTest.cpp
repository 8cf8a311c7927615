#include "ChartFixture.h"
#include "ChartScene.h"

#include "shared_ui/charting/ChartHostItem.h"
#include "shared_ui/charting/ChartRenderer.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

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

// The countdown's second repaints only a chart that draws one: an empty chart (the shell behind the sign-in card)
// left alone draws no frame, while one with candles draws the countdown's seconds.
TEST_F(HostWindow, OnlyADrawnCountdownAsksForFramesOfItsOwn) {
    const auto framesLeftAlone = [&] {
        Frame();
        QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
        QTest::qWait(2300);
        return swapped.count();
    };
    ASSERT_TRUE(logic.Frame.ShowCountdown);
    EXPECT_GE(framesLeftAlone(), 1);
    model->Candles = std::make_shared<QList<ondel::charting::Candle>>();
    logic.Frame = MakeInput(*model);
    EXPECT_EQ(framesLeftAlone(), 0);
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

// Qt hovers the item under a resting pointer again after every frame in which an item changed (a scrolling strip
// elsewhere in the window): the chart hears of the pointer only when it moved.
TEST_F(HostWindow, AHoverRepeatedWhereThePointerRestsIsNotPassedOn) {
    auto* mover = new QQuickItem(window->contentItem());
    mover->setSize(QSizeF(10, 10));
    const auto movesAt = [&](QPointF at) {
        return std::count_if(logic.Pointers.cbegin(), logic.Pointers.cend(), [at](const ChartPointerInput& p) {
            return p.Type == ChartPointerInput::Kind::Move && p.Pos == at;
        });
    };
    QTest::mouseMove(window.get(), QPoint(300, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return movesAt(QPointF(300, 200)) == 1; }));
    for (int i = 1; i <= 5; ++i) {
        QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
        mover->setX(i);
        ASSERT_TRUE(swapped.wait(2000));
    }
    EXPECT_EQ(movesAt(QPointF(300, 200)), 1);
    QTest::mouseMove(window.get(), QPoint(310, 200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return movesAt(QPointF(310, 200)) == 1; }));
    // Back where it was after another input, a hover is news again.
    QTest::mouseMove(window.get(), QPoint(300, 200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return movesAt(QPointF(300, 200)) == 2; }));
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

// A window shown frame by frame (ticks, pending orders moved across many tiles, pointer moves, a zoom, a background
// that lets the window through and back) shows after each step the layers of a renderer given the same frames, laid
// over the window's colour in their order: the host keeps no tile, patch or crosshair piece stale, and the scene
// graph repaints every area that changed. The host fills the window, or sits inside it with room above and to its
// left, where nothing of the chart may show (pieces added after the first frame are placed where the host is).
class HostWindowFrames : public ::testing::TestWithParam<QPoint> {};

TEST_P(HostWindowFrames, FrameByFrameShowsTheRenderersLayers) {
    const QPoint origin = GetParam();
    ChartScene scene(400, 7, 12, 8, 10, 40, 800);
    auto& in = scene.Input;
    TestLogic logic;
    logic.Frame = in;
    QQuickWindow window;
    window.resize(800 + origin.x(), 500 + origin.y());
    auto* host = new ChartHostItem(window.contentItem());
    host->setPosition(origin);
    host->setSize(QSizeF(800, 500));
    host->SetLogic(&logic);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logic.Painted >= 1; }));
    const qreal dpr = window.effectiveDevicePixelRatio();
    // The software renderer blends as QPainter does; a GPU may round a blend otherwise.
    const int tolerance = window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? 0 : 2;
    ChartRenderer reference;
    reference.Render(in, QSizeF(800, 500), dpr);
    reference.RenderOverlay(in, QSizeF(800, 500), dpr);
    in.StaticDirty = false;
    const auto step = [&](const QString& what, bool frame) {
        logic.Frame = in;
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        const qint64 builds = host->Counters().Builds;
        const qint64 overlays = host->CrosshairRenders();
        if (frame)
            host->RequestFrame();
        else
            host->RequestCrosshair();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (!frame || host->Counters().Builds > builds) && host->CrosshairRenders() > overlays && swapped.count() > 0;
        })) << qPrintable(what);
        if (frame)
            reference.Render(in, QSizeF(800, 500), dpr);
        reference.RenderOverlay(in, QSizeF(800, 500), dpr);
        in.StaticDirty = false;
        const QImage shown = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        QImage expected(shown.size(), QImage::Format_RGB32);
        expected.fill(window.color());
        {
            QPainter p(&expected);
            p.translate(QPointF(origin) * dpr);
            p.drawImage(0, 0, reference.StaticLayer().Image);
            p.drawImage(0, 0, reference.DrawingsLayer().Image);
            p.drawImage(0, 0, reference.DynamicLayer().Image);
            for (const auto& piece : reference.Overlay())
                p.drawImage(QPointF(std::round(piece.Rect.x() * dpr), std::round(piece.Rect.y() * dpr)), piece.Image);
        }
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                differing += std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
                             std::abs(qBlue(a) - qBlue(b)) > tolerance;
            }
        EXPECT_EQ(differing, 0) << qPrintable(what);
    };
    const auto tick = [&](int i) {
        scene.Model->Candles->last().C += (i % 2 ? 1 : -1) * 0.00004;
        const double last = scene.Model->Candles->last().C;
        for (auto& p : in.OtherPositions)
            p.LivePnl = (last - p.OpenPrice) * p.ContractSize * p.Volume * (p.IsBuy ? 1 : -1);
        scene.Model->PatchLastEma();
        scene.Model->PatchLastStudies();
        ++in.FrameVersion;
    };
    for (int i = 0; i < 3; ++i) {
        tick(i);
        step(QStringLiteral("tick %1").arg(i), true);
    }
    // Pending orders moved up and down: their lines cross the chart, so many tiles change, and tiles changed before
    // change back.
    for (int i = 0; i < 6; ++i) {
        for (auto& o : in.PendingOrders)
            o.EntryPrice += (i % 3 == 2 ? -2 : 1) * 0.00011;
        ++in.FrameVersion;
        step(QStringLiteral("orders moved %1").arg(i), true);
    }
    in.Hover = QPointF(300, 200);
    step(QStringLiteral("pointer move"), false);
    in.Hover = QPointF(420, 260);
    step(QStringLiteral("pointer move"), false);
    tick(3);
    step(QStringLiteral("tick under the crosshair"), true);
    in.Hover = QPointF(421, 120);
    step(QStringLiteral("pointer move along the time axis"), false);
    in.Viewport.PitchPx = 9;
    in.StaticDirty = true;
    ++in.FrameVersion;
    step(QStringLiteral("zoom"), true);
    tick(4);
    step(QStringLiteral("tick after the zoom"), true);
    auto visual = scene.Model->Visual();
    visual.Canvas.BgFollowTheme = false;
    visual.Canvas.BgColor = QStringLiteral("#801E222D");
    scene.Model->SetVisual(visual);
    in.StaticDirty = true;
    ++in.FrameVersion;
    step(QStringLiteral("a translucent background"), true);
    tick(5);
    step(QStringLiteral("tick over a translucent background"), true);
    in.Hover.reset();
    step(QStringLiteral("pointer gone"), false);
    visual.Canvas.BgFollowTheme = true;
    scene.Model->SetVisual(visual);
    in.StaticDirty = true;
    ++in.FrameVersion;
    step(QStringLiteral("the theme's background again"), true);
    for (int i = 6; i < 8; ++i) {
        tick(i);
        step(QStringLiteral("tick %1").arg(i), true);
    }
    host->SetLogic(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Placed, HostWindowFrames, ::testing::Values(QPoint(0, 0), QPoint(160, 90)));

}  // namespace
