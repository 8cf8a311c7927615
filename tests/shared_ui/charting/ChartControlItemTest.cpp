#include "ChartControlScene.h"

#include "shared/core/PriceRounding.h"
#include "shared_ui/charting/ChartControlItem.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel::chartui;
using ondel::charting::ChartControl;
using ondel::charting::DrawingKind;

namespace {

// A real window (offscreen) showing one chart control item: 300 hourly bars around 1.1 and a buy position
// whose stop-loss and take-profit lie inside the shown range. Input goes through QTest, as a user's would.
struct ChartWindow : ::testing::Test {
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    ChartControlItem* item = nullptr;
    std::shared_ptr<ondel::charting::CandleSeries> series;

    ChartControl& chart() { return item->Control(); }

    void SetUp() override {
        window->resize(1000, 600);
        item = new ChartControlItem(window->contentItem());
        item->setSize(QSizeF(1000, 600));
        series = ondel::chartui::test::LoadControlScene(chart());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return chart().Layout().MainH > 0; }));
        Settle();
    }
    void TearDown() override { window.reset(); }

    // Lets every asked-for frame paint and its answer reach the control.
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            QSignalSpy painted(item, &ChartHostItem::FramePainted);
            item->RequestFrame();
            ASSERT_TRUE(painted.wait(2000));
        }
    }
    QPoint At(double x, double price) { return QPoint(int(x), int(std::lround(chart().YForPrice(price)))); }
    void Move(QPoint p) { QTest::mouseMove(window.get(), p); }
    void Press(QPoint p) { QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, p); }
    void Release(QPoint p) { QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, p); }
    void Click(QPoint p) {
        Press(p);
        Release(p);
    }
    // Hover the stop-loss line, select it with a first press, start a drag with a second.
    QPoint GrabStopLoss() {
        const QPoint sl = At(300, 1.098);
        Move(sl);
        Click(sl);
        QTest::qWait(400);   // not a double click
        Press(sl);
        return sl;
    }
};

TEST_F(ChartWindow, AStopLossDragGivesOneCommitAtTheTickRoundedPrice) {
    QSignalSpy commits(&chart(), &ChartControl::PositionLegDragCommitted);
    const QPoint sl = At(300, 1.098);
    Move(sl);
    // The hover is judged against the frame on screen: under a threaded render loop the hand follows that frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->cursor().shape() == Qt::PointingHandCursor; }, 2000))
        << "hovering a stop-loss line shows the hand";
    Click(sl);
    ASSERT_TRUE(chart().Lines().Selected);
    EXPECT_TRUE(commits.isEmpty()) << "the first press only selects";
    QTest::qWait(400);
    Press(sl);
    EXPECT_EQ(chart().Dragging(), ChartControl::DragHandle::StopLoss);
    const QPoint to = sl + QPoint(0, 30);
    Move(sl + QPoint(0, 10));
    Move(to);
    const double expected = ondel::core::PriceRounding::RoundToTick(chart().PriceAtY(to.y()), 5);
    Release(to);
    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits[0][0].toString(), "p1");
    EXPECT_EQ(commits[0][1].value<ChartControl::DragHandle>(), ChartControl::DragHandle::StopLoss);
    EXPECT_DOUBLE_EQ(commits[0][2].toDouble(), expected);
    EXPECT_LT(expected, 1.098);

    // The dropped level is held until the owner says the change ended.
    Settle();
    EXPECT_DOUBLE_EQ(*chart().AllPositions().first().SlPrice, expected);
    item->legChangeEnded(QStringLiteral("p1"));
    EXPECT_DOUBLE_EQ(*chart().AllPositions().first().SlPrice, 1.098);
}

TEST_F(ChartWindow, DragsThatEndAnotherWayCommitNothing) {
    QSignalSpy commits(&chart(), &ChartControl::PositionLegDragCommitted);
    struct Case {
        const char* name;
        std::function<void(QPoint grabbed)> end;
    };
    const Case cases[] = {
        {"no movement", [&](QPoint p) { Release(p); }},
        {"capture lost",
         [&](QPoint p) {
             // Hiding the item takes its mouse grab away, as a panel closing mid-drag would.
             Move(p + QPoint(0, 30));
             item->setVisible(false);
             Release(p + QPoint(0, 30));
             item->setVisible(true);
         }},
        {"escape",
         [&](QPoint p) {
             Move(p + QPoint(0, 30));
             QTest::keyClick(window.get(), Qt::Key_Escape);
             Release(p + QPoint(0, 30));
         }},
        {"position gone",
         [&](QPoint p) {
             Move(p + QPoint(0, 30));
             auto gone = chart().Position();
             chart().SetPosition(nullptr);
             Release(p + QPoint(0, 30));
             chart().SetPosition(gone);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint sl = GrabStopLoss();
        ASSERT_EQ(chart().Dragging(), ChartControl::DragHandle::StopLoss);
        c.end(sl);
        EXPECT_EQ(chart().Dragging(), ChartControl::DragHandle::None);
        EXPECT_TRUE(commits.isEmpty());
        EXPECT_DOUBLE_EQ(*chart().AllPositions().first().SlPrice, 1.098);
        chart().CancelToolOrSelection();
        Settle();
    }
}

TEST_F(ChartWindow, ATrendLineByTwoClicksAndByPressDragWithUndoAndRedo) {
    const auto& list = chart().Drawings();
    chart().SetTool(DrawingKind::TrendLine);
    Click(QPoint(200, 200));
    Move(QPoint(300, 260));
    QTest::qWait(400);
    Click(QPoint(400, 250));
    ASSERT_EQ(list.size(), 1);
    EXPECT_FALSE(chart().ActiveTool());

    chart().SetTool(DrawingKind::TrendLine);
    Press(QPoint(500, 150));
    Move(QPoint(540, 170));
    Move(QPoint(600, 180));
    Release(QPoint(600, 180));
    ASSERT_EQ(list.size(), 2);
    ASSERT_TRUE(item->hasActiveFocus()) << "a press on the chart gives it the keys";

    // Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, each one step.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(list.size(), 1);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(list.size(), 2);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(list.isEmpty());
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(list.size(), 1);
    QTest::keyClick(window.get(), Qt::Key_Z);
    EXPECT_EQ(list.size(), 1) << "Z alone is no undo";
}

// A press maps through the view the chart is about to show, also when no frame has painted the change yet
// and no pointer move came first.
TEST_F(ChartWindow, AFirstPressRightAfterAChangePlacesThePointUnderThePointer) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"bars loaded into an empty chart",
         [&] {
             chart().SetSeries(std::make_shared<ondel::charting::CandleSeries>(QStringLiteral("EURUSD"), QStringLiteral("H1")), 5);
             Settle();
             series = ondel::chartui::test::LoadControlScene(chart());
         }},
        {"a wheel zoom",
         [&] {
             chart().SmoothMotion = false;
             chart().Wheel(QPointF(500, 300), 3);
             chart().SmoothMotion = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        c.change();
        chart().SetTool(DrawingKind::TrendLine);
        Press(QPoint(300, 200));
        ASSERT_EQ(chart().Pending().size(), 1);
        const auto placed = chart().Pending().first();
        Release(QPoint(300, 200));
        Settle();
        EXPECT_NEAR(chart().XForTime(placed.T), 300, 1);
        EXPECT_NEAR(chart().YForPrice(placed.Y), 200, 1);
        chart().CancelToolOrSelection();
        chart().SetTool(std::nullopt);
        QTest::qWait(400);   // the next press is no double click
    }
}

TEST_F(ChartWindow, AHandleDragIsOneUndoStepAndEscapeMidEditRecordsNothing) {
    chart().SetTool(DrawingKind::TrendLine);
    Press(QPoint(200, 200));
    Move(QPoint(300, 250));
    Release(QPoint(400, 250));
    ASSERT_EQ(chart().Drawings().size(), 1);
    const auto placed = chart().Drawings().first();
    Settle();
    QTest::qWait(400);

    // Drags the end handle; Escape before the release cancels the edit.
    const auto dragEnd = [&](bool escape) {
        Press(QPoint(400, 250));
        ASSERT_EQ(chart().EditKind(), "Handle");
        Move(QPoint(420, 280));
        Move(QPoint(450, 300));
        if (escape)
            QTest::keyClick(window.get(), Qt::Key_Escape);
        Release(QPoint(450, 300));
    };
    dragEnd(true);
    EXPECT_EQ(chart().Drawings().first(), placed) << "Escape mid-edit records nothing";
    Settle();
    QTest::qWait(400);

    dragEnd(false);
    EXPECT_NE(chart().Drawings().first(), placed);
    ASSERT_TRUE(chart().Undo());
    EXPECT_EQ(chart().Drawings().first(), placed) << "the whole drag is one step";
    ASSERT_TRUE(chart().Undo());
    EXPECT_TRUE(chart().Drawings().isEmpty());
    EXPECT_FALSE(chart().Undo());
}

TEST_F(ChartWindow, PointerMovesRepaintOnlyTheCrosshairAndATickComposesOnce) {
    chart().SetCrosshairMode(true);
    Settle();
    const auto before = item->Counters();
    for (int i = 0; i < 10; ++i) {
        // The threaded render loop may swap a frame begun before the move: wait for the move's own crosshair.
        const qint64 paints = item->Counters().OverlayPaints;
        Move(QPoint(100 + 20 * i, 120 + 3 * i));
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->Counters().OverlayPaints > paints; }, 2000));
    }
    const auto moved = item->Counters();
    EXPECT_EQ(moved.StaticRebuilds, before.StaticRebuilds);
    EXPECT_EQ(moved.DrawingsRebuilds, before.DrawingsRebuilds);
    EXPECT_GE(moved.OverlayPaints, before.OverlayPaints + 10);

    QSignalSpy painted(item, &ChartHostItem::FramePainted);
    chart().ApplyTick(series->Candles().last().C + 0.00003, series->LastBucketStartMs(), nullptr);
    ASSERT_TRUE(painted.wait(2000));
    EXPECT_EQ(item->Counters().StaticRebuilds, moved.StaticRebuilds) << "a tick inside the range keeps the static layer";
    EXPECT_EQ(item->Counters().Builds, moved.Builds + 1);
}

TEST_F(ChartWindow, TheCrosshairsTimePlateAndTheLegendNameTheSameBar) {
    chart().SetCrosshairMode(true);
    // A drag by a part of a bar leaves the view's left edge between two bars.
    const double pitch = chart().Layout().Pitch;
    Press(QPoint(400, 80));
    for (int i = 1; i <= 5; ++i)
        Move(QPoint(400 - int(std::lround(i * pitch * 0.7)), 80));
    Release(QPoint(400 - int(std::lround(5 * pitch * 0.7)), 80));
    Settle();
    const double left = chart().Layout().LeftGlobal;
    ASSERT_GT(std::abs(left - std::round(left)), 0.1) << left;

    std::optional<ondel::charting::HoverBar> legend;
    QObject::connect(&chart(), &ChartControl::HoverBarChanged, item, [&](const auto& bar) { legend = bar; });
    int compared = 0;
    for (int x = 200; x < 200 + int(3 * pitch); ++x) {
        const qint64 paints = item->Counters().OverlayPaints;
        Move(QPoint(x, 80));
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->Counters().OverlayPaints > paints; }, 2000));
        ASSERT_TRUE(legend);
        EXPECT_EQ(item->LastOutput()->LastCrossTime.toStdString(), legend->Time.toStdString()) << "x " << x;
        ++compared;
    }
    EXPECT_GE(compared, 3 * int(pitch) - 1);
}

// The drawings are painted over the live candle and the history gap's band and caption: a red line across each keeps
// its colour there.
TEST_F(ChartWindow, ALineOverTheLiveCandleAndTheHistoryGapKeepsItsColour) {
    using ondel::charting::ChartDrawing;
    const auto& candles = series->Candles();
    const auto& starts = *chart().Model().BucketStarts;
    const int last = int(candles.size()) - 1;
    const int gap = last - 60;
    chart().SetHistoryGap(starts[gap], QStringLiteral("history gap"));
    Settle();
    const double body = (candles[last].O + candles[last].C) / 2;   // inside the live candle's body
    const double caption = chart().PriceAtY(56);                   // the row of the gap's caption
    const auto line = [&](double price) {
        return ChartDrawing::New(DrawingKind::HorizontalLine, starts[last - 100], price, starts[last - 100], price)
            .WithColor(0xFFFF0000u)
            .WithWidth(1);
    };
    auto list = std::make_shared<ondel::charting::DrawingList>();
    list->append(line(body));
    list->append(line(caption));
    chart().SetDrawings(list);
    Settle();
    const QImage shot = window->grabWindow();
    const auto pixel = [&](double x, double price) {
        return shot.pixelColor(int(std::floor(x)), int(std::floor(chart().YForPrice(price)))).name().toStdString();
    };
    const auto barX = [&](int bar) { return chart().XForTime(starts[bar]); };
    const std::string red = pixel(barX(last - 30), body);   // over an older candle
    EXPECT_EQ(red, pixel(barX(last - 30), caption));
    EXPECT_EQ(red.substr(0, 3), "#ff") << red;
    EXPECT_EQ(pixel(barX(last), body), red) << "over the live candle";
    EXPECT_EQ(pixel(barX(gap) + 3.2, caption), red) << "over the gap's line";
    EXPECT_EQ(pixel(barX(gap) + 14, caption), red) << "over the gap's caption";

    // A tick repaints only what changed of the live candle: the line stays over it.
    QSignalSpy painted(item, &ChartHostItem::FramePainted);
    chart().ApplyTick(candles[last].C + 0.00002, series->LastBucketStartMs(), nullptr);
    ASSERT_TRUE(painted.wait(2000));
    Settle();
    EXPECT_EQ(window->grabWindow().pixelColor(int(std::floor(barX(last))), int(std::floor(chart().YForPrice(body)))).name().toStdString(),
              red) << "after a tick";
}

// "Market closed" makes the countdown plate wider than the price axis: the part inside the plot lies under the
// drawings, so a line through it keeps its colour there as over the rest of the chart.
TEST_F(ChartWindow, ALineThroughAMarketClosedPlateKeepsItsColourInsideThePlot) {
    using ondel::charting::ChartDrawing;
    chart().MarketClosed = true;
    chart().MarkDirty();
    Settle();
    const auto& starts = *chart().Model().BucketStarts;
    const double pr = item->width() - 62;
    const double cy = std::min(chart().YForPrice(chart().Model().LastPrice()) + 17, chart().MainHeight() - 20 - 8);
    const double price = chart().PriceAtY(cy);
    auto list = std::make_shared<ondel::charting::DrawingList>();
    list->append(ChartDrawing::New(DrawingKind::HorizontalLine, starts.first(), price, starts.first(), price)
                     .WithColor(0xFFFF0000u)
                     .WithWidth(1));
    chart().SetDrawings(list);
    Settle();
    const QImage shot = window->grabWindow();
    const int row = int(std::floor(chart().YForPrice(price)));
    const std::string red = shot.pixelColor(int(pr * 0.5), row).name().toStdString();
    ASSERT_EQ(red.substr(0, 3), "#ff") << red;
    EXPECT_EQ(shot.pixelColor(int(pr) - 3, row).name().toStdString(), red) << "inside the plot, on the plate";
}

TEST_F(ChartWindow, AThemeSwitchRepaintsEveryLayer) {
    using ondel::theme::Palette;
    // No countdown frame of its own: one taken ahead just after the switch paints the new palette, then the switch's.
    chart().ShowCountdown = false;
    Settle();
    const auto before = item->Counters();
    QSignalSpy painted(item, &ChartHostItem::FramePainted);
    Palette::Apply(Palette::Light());
    const bool done = painted.wait(2000);
    Palette::Apply(Palette::Dark());
    ASSERT_TRUE(done);
    EXPECT_EQ(item->Counters().StaticRebuilds, before.StaticRebuilds + 1);
    EXPECT_EQ(item->Counters().DrawingsRebuilds, before.DrawingsRebuilds + 1);
}

// A layout polishing its children can polish the chart twice before the scene graph syncs; the second take must
// keep the first one's frame and its static rebuild, or the chart keeps showing the old candles' range.
TEST_F(ChartWindow, ASecondPolishBeforeThePaintKeepsTheFrameAndItsStaticRebuild) {
    struct Case {
        const char* name;
        std::function<void()> again;
    };
    const Case cases[] = {
        {"another frame", [&] { item->RequestFrame(); }},
        {"a crosshair only", [&] { item->RequestCrosshair(); }},
    };
    double base = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base *= 2;
        auto moved = std::make_shared<ondel::charting::CandleSeries>(QStringLiteral("XAUUSD"), QStringLiteral("H1"));
        QList<ondel::api::CandleRow> rows;
        for (int i = 0; i < 200; ++i)
            rows.append({qint64(i) * 3600000, base, base + 2, base - 2, base + 1, 0, 10});
        moved->Load(rows);
        const auto before = item->Counters();
        QSignalSpy painted(item, &ChartHostItem::FramePainted);
        chart().SetSeries(moved, 2);
        item->ensurePolished();
        c.again();
        item->ensurePolished();
        ASSERT_TRUE(painted.wait(2000));
        EXPECT_EQ(item->Counters().StaticRebuilds, before.StaticRebuilds + 1);
        EXPECT_GT(chart().Layout().Lo, base - 10);
        EXPECT_LT(chart().Layout().Hi, base + 10);
    }
}

// With studies on, ticks inside the ranges repaint only the dynamic pass: the studies' live bar and legend values
// are drawn there, and the static layer comes again only when a tick leaves a range (here the volume high).
TEST_F(ChartWindow, TicksOnAChartWithStudiesRebuildNoLayerUntilARangeIsLeft) {
    using ondel::charting::ActiveIndicator;
    using ondel::charting::IndicatorKind;
    // Earlier bars of 1,000 ticks each; the live bar has had 10.
    QList<ondel::api::CandleRow> rows;
    for (int i = 0; i < 300; ++i) {
        const double c = 1.1 + 0.004 * std::sin(i / 9.0);
        rows.append({qint64(i) * 3600000, c - 0.0002, c + 0.0006, c - 0.0006, c, 0, i == 299 ? 10 : 1000});
    }
    series = std::make_shared<ondel::charting::CandleSeries>(QStringLiteral("EURUSD"), QStringLiteral("H1"));
    series->Load(rows);
    chart().SetSeries(series, 5);
    chart().SetStudies({ActiveIndicator::WithDefaults(IndicatorKind::VOL), ActiveIndicator::WithDefaults(IndicatorKind::BOLL),
                        ActiveIndicator::WithDefaults(IndicatorKind::RSI)});
    Settle();
    const auto wait = [&] {
        QSignalSpy painted(item, &ChartHostItem::FramePainted);
        return painted.wait(2000);
    };
    const auto before = item->Counters();
    const double close = series->Candles().last().C;
    for (int i = 0; i < 600; ++i) {
        chart().ApplyTick(close + (i % 2 ? 0.00002 : -0.00002), series->LastBucketStartMs(), nullptr);
        if (i % 20 == 19) {
            ASSERT_TRUE(wait());
        }
    }
    const auto ticked = item->Counters();
    EXPECT_EQ(ticked.StaticRebuilds, before.StaticRebuilds);
    EXPECT_EQ(ticked.DrawingsRebuilds, before.DrawingsRebuilds);
    EXPECT_GE(ticked.Builds, before.Builds + 30);
    EXPECT_EQ(item->LastOutput()->LegendRows.size(), 3) << "the price pane's two rows and the sub-pane's";

    // Every tick adds one to the live bar's volume: past the view's highest bar it needs the static layer once, and
    // the room it is then painted with holds the next ticks.
    const double volHi = item->LastOutput()->CachedVolHi;
    ASSERT_DOUBLE_EQ(volHi, 1000);
    while (series->Candles().last().V <= volHi)
        chart().ApplyTick(close, series->LastBucketStartMs(), nullptr);
    ASSERT_TRUE(wait());
    EXPECT_EQ(item->Counters().StaticRebuilds, ticked.StaticRebuilds + 1);
    EXPECT_DOUBLE_EQ(item->LastOutput()->CachedVolHi, series->Candles().last().V * 1.08);
    for (int i = 0; i < 20; ++i)
        chart().ApplyTick(close, series->LastBucketStartMs(), nullptr);
    ASSERT_TRUE(wait());
    EXPECT_EQ(item->Counters().StaticRebuilds, ticked.StaticRebuilds + 1);
}

// A requested frame is taken when the UI thread is about to idle and painted on a worker before the frame starts. The
// window then shows exactly what it shows when each frame is taken and painted in the sync step (a second window,
// whose frames are taken in its polish step); a tick after the take (an event, which waits for the paint) is shown in
// that same frame; and the window goes with a paint in flight.
TEST_F(ChartWindow, AFramePaintedAheadShowsWhatTheSyncStepPaints) {
    const auto restore = qScopeGuard([capped = ChartControl::CapRedraw] { ChartControl::CapRedraw = capped; });
    ChartControl::CapRedraw = false;   // every tick asks for its frame at once
    QQuickWindow syncWindow;
    syncWindow.resize(1000, 600);
    auto* syncItem = new ChartControlItem(syncWindow.contentItem());
    syncItem->setSize(QSizeF(1000, 600));
    ChartControl& sync = syncItem->Control();
    const auto syncSeries = ondel::chartui::test::LoadControlScene(sync);
    syncWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&syncWindow));
    // The countdown follows the clock, which would tell the windows apart.
    chart().ShowCountdown = false;
    sync.ShowCountdown = false;
    const auto paintOf = [](ChartControlItem* of, const std::function<void()>& ask) {
        QSignalSpy painted(of, &ChartHostItem::FramePainted);
        ask();
        return painted.wait(2000);
    };
    ASSERT_TRUE(paintOf(syncItem, [&] { syncItem->RequestFrame(); }));
    Settle();
    // What a window shows: the software renderer repaints only what changed into the window (a grab of the scene
    // would paint it whole).
    const auto shown = [](QQuickWindow& w) {
        QImage image;
        if (w.rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
            image = w.screen()->grabWindow(w.winId()).toImage();
        return (image.isNull() ? w.grabWindow() : image).convertToFormat(QImage::Format_RGB32);
    };
    const qint64 bucket = series->LastBucketStartMs();
    const double close = series->Candles().last().C;
    const qint64 ahead = item->Counters().AheadFrames, syncAhead = syncItem->Counters().AheadFrames;
    for (const double price : {close - 0.0004, close - 0.0001, close - 0.0006}) {
        ASSERT_TRUE(paintOf(item, [&] { chart().ApplyTick(price, bucket, nullptr); }));
        ASSERT_TRUE(paintOf(syncItem, [&] {
            sync.ApplyTick(price, bucket, nullptr);
            syncItem->ensurePolished();
        }));
        EXPECT_TRUE(shown(*window) == shown(syncWindow)) << price;
    }
    EXPECT_GT(item->Counters().AheadFrames, ahead);
    EXPECT_EQ(syncItem->Counters().AheadFrames, syncAhead);

    // The live bar reaches down and the plate moves far, then a little: tiles the first paint changed and the second
    // did not are shown too.
    const qint64 before = item->Counters().AheadFrames, builds = item->Counters().Builds;
    ASSERT_TRUE(paintOf(item, [&] {
        chart().ApplyTick(close - 0.0015, bucket, nullptr);
        // The thread idles (the frame is taken and its paint starts), then the next tick comes in an event.
        QEventLoop idle;
        QTimer::singleShot(1, &idle, [&] {
            chart().ApplyTick(close - 0.0014, bucket, nullptr);
            idle.quit();
        });
        idle.exec();
    }));
    EXPECT_EQ(item->Counters().AheadFrames, before) << "painted anew in the sync step";
    EXPECT_EQ(item->Counters().Builds, builds + 2) << "painted ahead, then anew";
    ASSERT_TRUE(paintOf(syncItem, [&] {
        sync.ApplyTick(close - 0.0015, bucket, nullptr);
        sync.ApplyTick(close - 0.0014, bucket, nullptr);
        syncItem->ensurePolished();
    }));
    EXPECT_TRUE(shown(*window) == shown(syncWindow));

    chart().ApplyTick(close, bucket, nullptr);
    // The turn after the request, then the thread is about to idle: the frame is taken and its paint starts, and the
    // window goes meanwhile.
    QCoreApplication::sendPostedEvents(item);
    emit QAbstractEventDispatcher::instance()->aboutToBlock();
    window.reset();
}

}  // namespace
