#include "ChartControlScene.h"
#include "ChartScene.h"

#include "shared_ui/charting/ChartControlItem.h"
#include "shared_ui/charting/ChartHostItem.h"
#include "shared_ui/charting/ChartFrame.h"
#include "shared_ui/charting/ChartPaints.h"
#include "shared_ui/charting/ChartRenderer.h"

#include <QDir>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::chartui;
using namespace ondel::chartui::test;
using ondel::theme::Palette;

namespace {

// Screenshots of the chart in a real window, written into the folder ONDEL_SCREENSHOT_DIR names
// (scripts/screenshot-chart.sh runs them under Xvfb at scales 1 and 2).
struct ChartScreens : ::testing::Test {
    QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");

    void SetUp() override { ASSERT_FALSE(dir.isEmpty()) << "ONDEL_SCREENSHOT_DIR names no folder"; }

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
            host->SetLogic(nullptr);
        }
    }
};

TEST_F(ChartScreens, StudiesAndTradingOverlays) {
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

// One-click twice and a third buy on a still market: three buys at one price, their tags stacked on leaders to the
// entry row, beside a sell a pip away.
TEST_F(ChartScreens, PositionsAtOnePrice) {
    ChartScene scene(300, 7, 4, 0, 0, 0, 1200);
    scene.Model->SetStudies({});
    scene.Input.TagsOffered = true;
    const double entry = scene.Input.Position->OpenPrice;
    for (auto& p : scene.Input.OtherPositions)
        if (p.IsBuy)
            p.OpenPrice = entry;
    scene.Input.OtherPositions.append(*scene.Input.Position);
    scene.Input.OtherPositions.last().PositionId = QStringLiteral("P9");
    scene.Input.OtherPositions.last().Ticket = 7009;
    Shoot(QStringLiteral("tags-one-price"), scene);
}

TEST_F(ChartScreens, EveryDrawingKind) {
    ChartScene scene(300, 7, 0, 0, 26, 0, 1200);
    scene.Model->SetStudies({});
    scene.Input.SelectedDrawingId = QStringLiteral("D3");
    scene.Input.HandlePixels = [](const ondel::charting::ChartDrawing&) { return QList<QPointF>{{400, 300}, {480, 250}}; };
    Shoot(QStringLiteral("drawings"), scene);
}

TEST_F(ChartScreens, BackgroundOfTheOtherBrightness) {
    ChartScene scene(300, 9, 2, 2, 0, 0, 1200);
    Shoot(QStringLiteral("otherbg"), scene, [](ChartFrameInput& in) {
        auto visual = in.Model->Visual();
        visual.Canvas.BgColor = in.Palette == Palette::Dark() ? QStringLiteral("#F4F5F7") : QStringLiteral("#101010");
        visual.ShowGrid = true;
        visual.Canvas.GridV = true;
        visual.Canvas.Watermark = true;
        visual.Canvas.WatermarkText = QStringLiteral("symbol-tf");
        const_cast<ondel::charting::ChartModel*>(in.Model)->SetVisual(visual);
        in.Hover = QPointF(500, 200);
    });
}

// The live bar closing below every bar in view: the last price's plate on the plot's bottom, the ask's a spread above it, the countdown above both and a pending order's plate near them.
TEST_F(ChartScreens, PricePlatesAtThePlotsBottom) {
    ChartScene scene(300, 9, 0, 0, 0, 0, 1200);
    scene.CloseAtTheBottom();
    scene.Model->Ask = scene.Model->LastPrice() + 0.00012;
    ondel::charting::PendingOverlay o;
    o.OrderId = QStringLiteral("O1");
    o.IsBuy = true;
    o.IsLimit = true;
    o.Volume = 0.1;
    o.EntryPrice = scene.Model->LastPrice() + 0.00008;
    o.Digits = 5;
    o.ContractSize = 100000;
    scene.Input.PendingOrders.append(o);
    Shoot(QStringLiteral("plates-at-the-bottom"), scene);
}

// The live bar's high on the plot's top, its close just under it and the ask a spread above the close: the ask's
// plate and the last price's move down together to stay inside the plot, and two pending orders' plates (at the ask
// and at the last price) take the free rows under them, clear of the countdown.
TEST_F(ChartScreens, PricePlatesAtThePlotsTop) {
    ChartScene scene(300, 9, 0, 0, 0, 0, 1200);
    scene.CloseAtTheTop(0.00006);
    const double last = scene.Model->LastPrice();
    scene.Model->Ask = last + 0.00004;
    for (const auto& [id, price] : {std::pair{"O1", last + 0.00004}, std::pair{"O2", last}}) {
        ondel::charting::PendingOverlay o;
        o.OrderId = QString::fromLatin1(id);
        o.IsBuy = o.OrderId == u"O1";
        o.IsLimit = true;
        o.Volume = 0.1;
        o.EntryPrice = price;
        o.Digits = 5;
        o.ContractSize = 100000;
        scene.Input.PendingOrders.append(o);
    }
    Shoot(QStringLiteral("plates-at-the-top"), scene);
}

// A pending order (with its stop-loss) or an open position in the scene, as the price plates' shots need them.
ondel::charting::PendingOverlay ShotOrder(const char* id, bool buy, double entry, std::optional<double> sl = {}) {
    ondel::charting::PendingOverlay o;
    o.OrderId = QString::fromLatin1(id);
    o.IsBuy = buy;
    o.IsLimit = true;
    o.Volume = 0.1;
    o.EntryPrice = entry;
    o.SlPrice = sl;
    o.Digits = 5;
    o.ContractSize = 100000;
    return o;
}

// An open buy whose entry is just above the ask: its plate stands above the ask's, clear of the last price's and
// the countdown under it.
TEST_F(ChartScreens, PricePlatesWithAnEntryAboveTheAsk) {
    ChartScene scene(300, 9, 1, 0, 0, 0, 1200);
    scene.Model->SetStudies({});
    const double last = scene.Model->LastPrice();
    scene.Model->Ask = last + 0.0002;
    scene.Input.Position->OpenPrice = last + 0.00022;
    scene.Input.Position->SlPrice.reset();
    scene.Input.Position->TpPrice.reset();
    Shoot(QStringLiteral("plates-entry-above-the-ask"), scene);
}

// The last price just under the plot's top and the ask above it: the ask's plate stays at the top, over the last
// price's.
TEST_F(ChartScreens, PricePlatesWithTheAskAboveThePlot) {
    ChartScene scene(300, 9, 0, 0, 0, 0, 1200);
    scene.CloseAtTheTop(0.00002);
    scene.Model->Ask = scene.Model->LastPrice() + 0.00008;
    Shoot(QStringLiteral("plates-ask-above-the-plot"), scene);
}

// The last price just over the plot's bottom and a buy limit under it with its stop-loss at the low: the order's
// and the stop-loss's plates stand under the last price's, the price plates and the countdown above them.
TEST_F(ChartScreens, PricePlatesWithAnOrderUnderTheLastPriceAtTheBottom) {
    ChartScene scene(300, 9, 0, 0, 0, 0, 1200);
    scene.CloseAtTheBottom(0.00006);
    const double last = scene.Model->LastPrice();
    scene.Model->Ask = last + 0.00004;
    scene.Input.PendingOrders.append(ShotOrder("O1", true, last - 0.00003, last - 0.00006));
    Shoot(QStringLiteral("plates-order-under-the-last-price"), scene);
}

// A sell's entry and stop-loss and a buy limit's entry and take-profit a few pixels under the plot's bottom: their
// lines stay out of the time axis, their edge markers tell them at the plot's bottom.
TEST_F(ChartScreens, TradingLinesJustBelowThePlot) {
    ChartScene scene(300, 9, 0, 0, 0, 0, 1200);
    scene.CloseAtTheBottom(0.0003);
    ChartRenderer probe;
    ASSERT_TRUE(probe.Render(scene.Input, QSizeF(1200, 700), 1));
    ChartFrameOutput out = *probe.Output();
    ChartPaints paints;
    paints.Ensure(scene.Input.Palette, scene.Model->Visual());
    ChartFrame f(scene.Input, paints, out);
    f.W = 1200;
    f.H = 700;
    f.MainH = out.CachedMainH;
    const double level = f.PriceAtY(f.PlotBottom() + 6);
    ondel::charting::PositionOverlay p;
    p.PositionId = QStringLiteral("P1");
    p.Ticket = 7001;
    p.IsBuy = false;
    p.Volume = 0.1;
    p.OpenPrice = level;
    p.SlPrice = f.PriceAtY(f.PlotBottom() + 12);
    p.Digits = 5;
    p.ContractSize = 100000;
    scene.Input.Position = p;
    auto o = ShotOrder("O1", true, level);
    o.TpPrice = f.PriceAtY(f.PlotBottom() + 3);
    scene.Input.PendingOrders.append(o);
    Shoot(QStringLiteral("lines-below-the-plot"), scene);
}

// The chart control in a 1000 × 600 window with the control scene loaded, at the scene's fixed wall clock.
struct ControlWindow {
    QQuickWindow window;
    ChartControlItem* item = nullptr;
    std::shared_ptr<ondel::charting::CandleSeries> series;

    ondel::charting::ChartControl& Chart() { return item->Control(); }
    // Shows the window; false when it never laid the chart out.
    [[nodiscard]] bool Show() {
        window.resize(1000, 600);
        item = new ChartControlItem(window.contentItem());
        item->setSize(QSizeF(1000, 600));
        item->Host().SetWallClock(ControlSceneNowMs);
        series = LoadControlScene(item->Control());
        window.show();
        return QTest::qWaitForWindowExposed(&window) && QTest::qWaitFor([&] { return Chart().Layout().MainH > 0; });
    }
    // Paints a frame; false when none reached the screen.
    [[nodiscard]] bool Paint() {
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        item->RequestFrame();
        return swapped.wait(2000);
    }
    // Saves the window as chart-<name>-<theme>-s<scale>.png in the folder.
    [[nodiscard]] bool Save(const QString& dir, const QString& name, bool dark) {
        const int scale = int(std::lround(window.effectiveDevicePixelRatio()));
        const QString file = QDir(dir).filePath(
            QStringLiteral("chart-%1-%2-s%3.png").arg(name, dark ? "dark" : "light").arg(scale));
        return window.grabWindow().save(file);
    }
};

// The chart control in its host item, driven by the mouse: a stop-loss line held mid-drag (its preview
// plate on the axis) and a trend line half placed with the crosshair on. Both themes.
TEST_F(ChartScreens, ControlDrags) {
    for (const bool dark : {true, false}) {
        Palette::Apply(dark ? Palette::Dark() : Palette::Light());
        ControlWindow w;
        ASSERT_TRUE(w.Show());
        auto& window = w.window;
        auto& chart = w.Chart();
        QObject::connect(&chart, &ondel::charting::ChartControl::CloseRequested, &window, [](const auto&) {});
        const auto shoot = [&](const QString& name) {
            ASSERT_TRUE(w.Paint());
            EXPECT_TRUE(w.Save(dir, name, dark)) << name.toStdString();
        };
        const QPoint sl(400, int(std::lround(chart.YForPrice(1.098))));
        QTest::mouseMove(&window, sl);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, sl);
        QTest::qWait(400);
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, sl);
        QTest::mouseMove(&window, sl + QPoint(0, 20));
        QTest::mouseMove(&window, sl + QPoint(0, 45));
        shoot(QStringLiteral("control-sl-drag"));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, sl + QPoint(0, 45));
        chart.CancelToolOrSelection();

        chart.SetTool(ondel::charting::DrawingKind::TrendLine);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(250, 380));
        QTest::mouseMove(&window, QPoint(520, 200));
        shoot(QStringLiteral("control-trend-placing"));
        chart.CancelToolOrSelection();
    }
    Palette::Apply(Palette::Dark());
}

// A pending order's entry line held mid-drag ("release to confirm" beside its label), and the market closed: the
// wide countdown plate with a red line through it inside the plot. Both themes.
TEST_F(ChartScreens, PendingDragAndMarketClosed) {
    using ondel::charting::ChartDrawing;
    using ondel::charting::DrawingKind;
    for (const bool dark : {true, false}) {
        Palette::Apply(dark ? Palette::Dark() : Palette::Light());
        ControlWindow w;
        ASSERT_TRUE(w.Show());
        auto& window = w.window;
        auto& chart = w.Chart();
        ondel::charting::PendingOverlay o;
        o.OrderId = QStringLiteral("O1");
        o.IsBuy = true;
        o.IsLimit = true;
        o.Volume = 0.2;
        o.EntryPrice = 1.0965;
        o.Digits = 5;
        o.ContractSize = 100000;
        chart.SetPendingOrders({o});
        ASSERT_TRUE(w.Paint());
        const QPoint entry(300, int(std::lround(chart.YForPrice(o.EntryPrice))));
        QTest::mouseMove(&window, entry);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, entry);
        QTest::qWait(400);
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, entry);
        QTest::mouseMove(&window, entry + QPoint(0, -15));
        QTest::mouseMove(&window, entry + QPoint(0, -35));
        ASSERT_TRUE(w.Paint());
        EXPECT_TRUE(w.Save(dir, QStringLiteral("control-pending-drag"), dark));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, entry + QPoint(0, -35));
        chart.CancelToolOrSelection();

        chart.MarketClosed = true;
        chart.MarkDirty();
        ASSERT_TRUE(w.Paint());
        const double cy = std::min(chart.YForPrice(chart.Model().LastPrice()) + 17, chart.MainHeight() - 28);
        auto list = std::make_shared<ondel::charting::DrawingList>();
        list->append(ChartDrawing::New(DrawingKind::HorizontalLine, 0, chart.PriceAtY(cy), 0, chart.PriceAtY(cy))
                         .WithColor(0xFFFF0000u));
        chart.SetDrawings(list);
        ASSERT_TRUE(w.Paint());
        EXPECT_TRUE(w.Save(dir, QStringLiteral("market-closed"), dark));
    }
    Palette::Apply(Palette::Dark());
}

// Red lines over the live candle and over the history gap's line and caption: the drawings lie over both. Both themes.
TEST_F(ChartScreens, DrawingsOverTheLiveBarAndTheGap) {
    using ondel::charting::ChartDrawing;
    using ondel::charting::DrawingKind;
    for (const bool dark : {true, false}) {
        Palette::Apply(dark ? Palette::Dark() : Palette::Light());
        ControlWindow w;
        ASSERT_TRUE(w.Show());
        auto& chart = w.Chart();
        const auto& starts = *chart.Model().BucketStarts;
        const auto& candles = w.series->Candles();
        const int last = int(candles.size()) - 1;
        chart.SetHistoryGap(starts[last - 60], QStringLiteral("history gap"));
        ASSERT_TRUE(w.Paint());
        const double body = (candles[last].O + candles[last].C) / 2;
        auto list = std::make_shared<ondel::charting::DrawingList>();
        for (const double price : {body, chart.PriceAtY(56)})
            list->append(ChartDrawing::New(DrawingKind::HorizontalLine, starts[last - 100], price, starts[last - 100], price)
                             .WithColor(0xFFFF0000u));
        list->append(ChartDrawing::New(DrawingKind::TrendLine, starts[last - 40], candles[last - 40].L, starts[last],
                                       candles[last].H)
                         .WithColor(0xFF2962FFu)
                         .WithWidth(2));
        chart.SetDrawings(list);
        ASSERT_TRUE(w.Paint());
        EXPECT_TRUE(w.Save(dir, QStringLiteral("drawings-over-live"), dark));
    }
    Palette::Apply(Palette::Dark());
}

}  // namespace
