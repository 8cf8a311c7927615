/*
 * Exercises ChartControl from tick intake to trade lines by calling it as a host would and
 * checking its state, signals and menus. The aliased groups share one fixture, whose default frame
 * gives 250 px to 1.00 of price and 7 px to a bar. The clock moves only when a test adds to now,
 * so delays and easing come out exactly. The trade-line group adds a buy position and works in a
 * fixed order: a first click selects a line, and the next press grabs it.
 */
#include "ChartControlSupport.h"

#include "shared/charting/ChartMath.h"
#include "shared/core/DisplayTime.h"

#include <QSignalSpy>

#include <cmath>

using namespace ondel::charting;
using namespace ondel::charting::test;
using Handle = ChartControl::DragHandle;

namespace {

std::shared_ptr<PositionOverlay> Position(const QString& id, bool buy, double open, std::optional<double> sl,
                                          std::optional<double> tp, qint64 ticket = 0) {
    auto p = std::make_shared<PositionOverlay>();
    p->PositionId = id;
    p->IsBuy = buy;
    p->Volume = 0.1;
    p->OpenPrice = open;
    p->SlPrice = sl;
    p->TpPrice = tp;
    p->Digits = 2;
    p->Ticket = ticket;
    return p;
}

}  // namespace

// ---- State, intake and repaint policy ----

using ChartControlIntake = ChartControlFixture;

// Tick repaints are capped at one per 16 ms. At 5 ms the wait is 16 − 5 = 11; the tick at 8 ms
// finds that timer pending and merges into it, so no second one is queued. The timer fires at 16,
// and a tick 1 ms later waits 16 − 1 = 15.
TEST_F(ChartControlIntake, TickRepaintsAreCappedAndCoalesced) {
    chart.MarkTickOnly();   // t = 0 after construction: the first always passes
    EXPECT_EQ(chart.TickRepaints, 1);
    EXPECT_TRUE(timers.isEmpty());
    now += 5;
    chart.MarkTickOnly();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers[0].first, 11);
    now += 3;
    chart.MarkTickOnly();
    EXPECT_EQ(timers.size(), 1);
    EXPECT_EQ(chart.CoalescedRepaints, 1);
    EXPECT_EQ(chart.TickRepaints, 1);
    const qint64 before = chart.Repaints();
    now += 8;
    timers[0].second();
    EXPECT_EQ(chart.TickRepaints, 2);
    EXPECT_EQ(chart.Repaints(), before + 1);
    now += 1;   // the timer's repaint restarts the window
    chart.MarkTickOnly();
    EXPECT_EQ(timers.size(), 2);
    EXPECT_EQ(timers[1].first, 15);
}

// A slightly late repaint must not push the schedule back, or the lateness would add up. Due at 16
// and fired at 18, the window still counts from 16 and reopens at 32. The next timer is due at 48
// but fires at 73, more than 16 ms late, so counting restarts there: at 88 only 16 − 15 = 1 ms
// remains.
TEST_F(ChartControlIntake, ALateCappedRepaintKeepsTheWindowsPhaseUnlessAWholeWindowLate) {
    chart.MarkTickOnly();   // t = 0
    now += 10;
    chart.MarkTickOnly();
    ASSERT_EQ(timers.size(), 1);
    now += 8;   // t = 18: two milliseconds late
    timers[0].second();
    EXPECT_EQ(chart.TickRepaints, 2);
    now += 14;   // t = 32: the next window opened at 32, not 34
    chart.MarkTickOnly();
    EXPECT_EQ(chart.TickRepaints, 3);
    EXPECT_EQ(timers.size(), 1);
    now += 1;   // t = 33
    chart.MarkTickOnly();
    ASSERT_EQ(timers.size(), 2);
    EXPECT_EQ(timers[1].first, 15);
    now += 40;   // t = 73: a whole window late, the next window starts at the repaint
    timers[1].second();
    EXPECT_EQ(chart.TickRepaints, 4);
    now += 15;
    chart.MarkTickOnly();
    EXPECT_EQ(chart.TickRepaints, 4);
    ASSERT_EQ(timers.size(), 3);
    EXPECT_EQ(timers[2].first, 1);
}

// ConsumeDirty reports whether the static layer needs a rebuild and clears the flag, so the calls
// whose result is dropped are there to reset it. The automatic range is 0.9 to 1.1: 1.0005 patches
// the last bar inside it, while 1.2 falls outside and forces a refit.
TEST_F(ChartControlIntake, TicksRepaintLightlyUnlessStudiesOrARefitNeedTheStaticLayer) {
    EXPECT_EQ(chart.ApplyTick(1.0, Utc(2026, 1, 5), nullptr), CandleSeries::TickEffect::Ignored);
    auto series = Load(10);
    Frame(0, 7, 1.1, 0.9);
    chart.ConsumeDirty();
    const qint64 lastBucket = series->LastBucketStartMs();
    EXPECT_EQ(chart.ApplyTick(1.0005, lastBucket + 60000, nullptr), CandleSeries::TickEffect::PatchedLast);
    EXPECT_FALSE(chart.ConsumeDirty());
    EXPECT_EQ(chart.ApplyTick(1.2, lastBucket + 61000, nullptr), CandleSeries::TickEffect::PatchedLast);
    EXPECT_TRUE(chart.ConsumeDirty()) << "the live candle left the automatic range";
    chart.WheelPriceZoom(1.15);   // manual scale: no refit rebuild
    chart.ConsumeDirty();
    chart.ApplyTick(1.3, lastBucket + 62000, nullptr);
    EXPECT_FALSE(chart.ConsumeDirty());
    // One hour past the last bucket start, the tick opens a new bar, which dirties the static
    // layer even under a manual scale.
    EXPECT_EQ(chart.ApplyTick(1.0, lastBucket + 3600000, nullptr), CandleSeries::TickEffect::RolledNew);
    EXPECT_TRUE(chart.ConsumeDirty());
}

// Only one request may be open at a time, so the second check stays silent. Prepending 250 bars
// shifts the global indexes, so the left edge must go from 3 to 253 to keep the same bars on
// screen.
TEST_F(ChartControlIntake, OlderPagesAskOnceKeepTheViewAndStopWhenExhausted) {
    auto series = Load(300);
    QSignalSpy asked(&chart, &CandleChartControl::OlderBarsNeeded);
    chart.Viewport().LeftmostGlobalIndex = 3;
    chart.CheckOlderBars();
    chart.CheckOlderBars();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][1].toLongLong(), Utc(2026, 1, 5));
    QList<ondel::api::CandleRow> older;
    for (int i = 250; i >= 1; --i)
        older.append(Bar(Utc(2026, 1, 5) - qint64(i) * 3600000));
    // Same symbol and timeframe but another object: the answer is matched by identity, not by its
    // labels.
    chart.AddOlderBars(std::make_shared<CandleSeries>(QStringLiteral("EURUSD"), QStringLiteral("H1")), older);
    EXPECT_TRUE(chart.OlderPending()) << "an answer for another series is dropped";
    chart.AddOlderBars(series, older);
    EXPECT_FALSE(chart.OlderPending());
    EXPECT_EQ(chart.Viewport().LeftmostGlobalIndex, 253);
    EXPECT_EQ(chart.Model().Candles->size(), 550);

    chart.Viewport().LeftmostGlobalIndex = 0;
    chart.CheckOlderBars();
    // An empty page marks the end of history; the check after it asks nothing, so the count stays
    // at two.
    chart.AddOlderBars(series, QList<ondel::api::CandleRow>{});
    EXPECT_TRUE(chart.OlderExhausted());
    chart.CheckOlderBars();
    EXPECT_EQ(asked.size(), 2);
}

// Showing the grid with both canvas flags off turns GridH back on, as the toggle would otherwise
// have no visible effect. Hiding it leaves GridH set.
TEST_F(ChartControlIntake, DisplayTogglesNormaliseAndAnnounceOnlyChanges) {
    QSignalSpy grid(&chart, &ChartControl::GridChanged);
    QSignalSpy lines(&chart, &ChartControl::PositionLinesChanged);
    ChartVisualSettings v = chart.Model().Visual();
    v.Canvas.GridH = v.Canvas.GridV = false;
    chart.Model().SetVisual(v);
    chart.SetShowGrid(true);
    EXPECT_TRUE(chart.Model().Visual().Canvas.GridH);
    chart.SetShowGrid(true);
    EXPECT_EQ(grid.size(), 1);
    chart.SetShowGrid(false);
    EXPECT_TRUE(chart.Model().Visual().Canvas.GridH);

    // Case does not matter, and an unknown word becomes Each. OFF stands between ALL and zzz, so
    // zzz is a real change and four calls give four signals.
    const std::pair<QString, QString> modes[] = {{"grouped", "Grouped"}, {"ALL", "Each"}, {"OFF", "Off"}, {"zzz", "Each"}};
    for (const auto& [in, stored] : modes) {
        chart.SetPositionLines(in);
        EXPECT_EQ(chart.Model().Visual().PositionLines, stored) << in.toStdString();
    }
    EXPECT_EQ(lines.size(), 4);
}

// Bar 205 is 5 bars inside the left edge at 200, so the view stays. Bar 201 is only 1 inside, so
// the view jumps to put it 30 bars in, at 201 − 30 = 171, with AutoScroll off. The call returns
// true both times, so its result does not tell whether the view moved.
TEST_F(ChartControlIntake, RevealTradeMarkerScrollsOnlyWhenTheEntryBarIsNotWellInView) {
    Load(400);
    Frame(200, 9.38);   // (1000 − 62) / pitch = 100 bars
    chart.Viewport().LeftmostGlobalIndex = 200;
    auto marker = std::make_shared<ondel::charting::TradeMarker>();
    marker->OpenMs = Utc(2026, 1, 5) + 205LL * 3600000;
    chart.SetTradeMarker(marker);
    EXPECT_TRUE(chart.RevealTradeMarkerInView());
    EXPECT_EQ(chart.Viewport().LeftmostGlobalIndex, 200) << "5 bars right of the left edge: already in view";
    const double left = chart.Viewport().LeftmostGlobalIndex;
    marker = std::make_shared<ondel::charting::TradeMarker>(*marker);
    marker->OpenMs = Utc(2026, 1, 5) + 201LL * 3600000;
    chart.SetTradeMarker(marker);
    EXPECT_TRUE(chart.RevealTradeMarkerInView());
    EXPECT_NE(chart.Viewport().LeftmostGlobalIndex, left);
    EXPECT_NEAR(chart.Viewport().LeftmostGlobalIndex, 201 - 30, 1e-9);
    EXPECT_FALSE(chart.Viewport().AutoScroll);
}

// ---- Zoom, pan, easing and mappings ----

using ChartControlView = ChartControlFixture;

// The wheel delta is held to ±3 notches, so 5 gives 1.15³ ≈ 1.521. The easing values agree with 1
// − exp(−ms / 40) for times held to 1..50 ms: 16 gives 1 − exp(−0.4) ≈ 0.3297, and 0 counts as 1,
// so a step still makes progress.
TEST(ChartControlMath, WheelFactorAndEasingFraction) {
    const std::pair<double, double> wheel[] = {{1, 1.15}, {5, std::pow(1.15, 3)}, {-5, std::pow(1.15, -3)}, {0, 1}};
    for (const auto& [delta, factor] : wheel)
        EXPECT_NEAR(ChartControl::WheelFactor(delta), factor, 1e-12) << delta;
    EXPECT_NEAR(ChartEasing::FractionFor(16), 0.3297, 1e-4);
    EXPECT_NEAR(ChartEasing::FractionFor(50), 0.7135, 1e-4);
    EXPECT_EQ(ChartEasing::FractionFor(100), ChartEasing::FractionFor(50));
    EXPECT_EQ(ChartEasing::FractionFor(0), ChartEasing::FractionFor(1));
}

// The range fills y 12 to 512 of the 540 px pane, so 1.5, a quarter of the way down, lands at 12 +
// 0.25 × 500 = 137.
TEST_F(ChartControlView, PriceAndPixelMappings) {
    Frame(0, 7, 2, 0, 540);
    const std::pair<double, double> rows[] = {{2, 12}, {0, 512}, {1, 262}, {1.5, 137}};
    for (const auto& [price, y] : rows) {
        EXPECT_NEAR(chart.YForPrice(price), y, 1e-9) << price;
        EXPECT_NEAR(chart.PriceAtY(y), price, 1e-12) << y;
    }
    Frame(0, 7, 1, 1, 540);
    EXPECT_EQ(chart.PriceAtY(100), 1) << "an empty range answers its low";
}

// With left index 1 and pitch 10, x stands for index 1 + (x − 4) / 10: x = 9 is 1.5, half of the
// three days from Friday to Monday. Past either end there is no neighbour to interpolate with, so
// each bar counts as one bucket length: −16 is index −1, a day before the first bar.
TEST_F(ChartControlView, TimeAtXInterpolatesWeekendGapsAndRoundTrips) {
    auto s = std::make_shared<CandleSeries>(QStringLiteral("EURUSD"), QStringLiteral("D1"));
    const qint64 fri = Utc(2026, 1, 2), mon = Utc(2026, 1, 5), day = 86400000;
    s->Load({Bar(Utc(2026, 1, 1)), Bar(fri), Bar(mon)});
    chart.SetSeries(s, 2);
    ASSERT_EQ(chart.Model().BucketStarts->size(), 3);
    Frame(1, 10);
    EXPECT_EQ(chart.TimeAtX(4), fri);
    EXPECT_EQ(chart.TimeAtX(9), fri + (mon - fri) / 2) << "half way through the weekend gap";
    EXPECT_EQ(chart.TimeAtX(-6), Utc(2026, 1, 1));
    EXPECT_EQ(chart.TimeAtX(-16), Utc(2026, 1, 1) - day) << "left of the first bar: the bucket length";
    EXPECT_EQ(chart.TimeAtX(24), mon + day) << "right of the last bar";
    for (double x = -6; x <= 14; x += 0.7)
        EXPECT_NEAR(chart.XForTime(chart.TimeAtX(x)), x, 1.0) << x;
}

// The x position picks the axis: 300 is over the plot and zooms bars, 990 is past its right edge
// at 938 and zooms prices. Notches multiply, so 1 and then 5, held to 3, give 7 × 1.15⁴. Limits
// are 2 and 240 px for the pitch and a floor of 0.15 for the price zoom.
TEST_F(ChartControlView, WheelZoomsBarsOrPricesAndClamps) {
    Load(500);
    Frame(chart.Viewport().LeftmostGlobalIndex);
    EXPECT_FALSE(chart.Wheel({300, 300}, 0));
    EXPECT_TRUE(chart.Wheel({300, 300}, 1));
    EXPECT_NEAR(chart.Viewport().PitchPx, 7 * 1.15, 1e-9);
    chart.Wheel({300, 300}, 5);
    EXPECT_NEAR(chart.Viewport().PitchPx, 7 * 1.15 * std::pow(1.15, 3), 1e-9);
    chart.Wheel({990, 300}, 1);
    EXPECT_NEAR(chart.PriceZoom(), 1 / 1.15, 1e-12);
    for (int i = 0; i < 40; ++i)
        chart.Wheel({990, 300}, 3);
    EXPECT_EQ(chart.PriceZoom(), 0.15);
    chart.Viewport().PitchPx = 239;
    chart.ZoomStep(true);
    EXPECT_EQ(chart.Viewport().PitchPx, 240);
    chart.Viewport().PitchPx = 2;
    chart.ZoomStep(false);
    EXPECT_EQ(chart.Viewport().PitchPx, 2);
}

// The second notch must scale the pending target, not the pitch on screen, which is still 7;
// otherwise one of two quick notches would be lost. The target is 7 × 1.15 × 1.15 = 9.2575, and
// the exact comparison demands that the last step sets it instead of creeping close.
TEST_F(ChartControlView, EasedWheelNotchesMultiplyTheTargetAndLandExactly) {
    ChartControl::SmoothMotion = true;
    Load(500);
    QSignalSpy frames(&chart, &ChartControl::AnimationFrameRequested);
    chart.WheelZoom(300, 1.15);
    chart.WheelZoom(300, 1.15);
    EXPECT_EQ(frames.size(), 1) << "one outstanding frame request";
    EXPECT_EQ(chart.Viewport().PitchPx, 7);
    // The bound of 100 steps turns an easing that never settles into a failure instead of a hang.
    for (int i = 0; i < 100 && chart.SmoothBusy(); ++i) {
        now += 16;
        chart.SmoothStep();
    }
    EXPECT_EQ(chart.Viewport().PitchPx, 7 * 1.15 * 1.15);
    EXPECT_FALSE(chart.SmoothBusy());
}

// 70 px at 7 px per bar is 10 bars, and dragging right brings in older ones, so the left index
// drops by 10. Leaving the vertical dead zone also makes the price scale manual, since a refit
// would take the shift back.
TEST_F(ChartControlView, BodyDragPansByPitchAndShiftsPricesPastTheDeadZone) {
    Load(500);
    Frame(chart.Viewport().LeftmostGlobalIndex);
    const double left = chart.Viewport().LeftmostGlobalIndex;
    chart.PointerPressed(At(300, 300));
    chart.PointerMoved(At(370, 302));
    EXPECT_NEAR(chart.Viewport().LeftmostGlobalIndex, left - 10, 1e-9);
    EXPECT_EQ(chart.PriceShift(), 0) << "2 px is inside the vertical dead zone";
    chart.PointerMoved(At(370, 340));
    EXPECT_GT(chart.PriceShift(), 0);
    EXPECT_TRUE(chart.IsPriceScaleManual());
    chart.PointerReleased(At(370, 340));
    chart.PointerPressed(At(990, 300));
    chart.PointerReleased(At(990, 300));
    auto dbl = At(990, 300);
    dbl.ClickCount = 2;
    chart.PointerPressed(dbl);
    EXPECT_FALSE(chart.IsPriceScaleManual()) << "a double press on the price axis restores the automatic scale";
}

// ---- Hover, legend and crosshair ----

using ChartControlHover = ChartControlFixture;

// x 74 and 76 both fall on bar 10, so the second move is silent. Over the price axis there is no
// bar, and the signal carries an empty optional.
TEST_F(ChartControlHover, HoverBarIsAnnouncedOnEnteringABarAndNoneOverTheAxis) {
    Load(500);
    Frame(0);
    QSignalSpy bars(&chart, &ChartControl::HoverBarChanged);
    chart.PointerMoved(Hover(4 + 7 * 10, 300));
    chart.PointerMoved(Hover(4 + 7 * 10 + 2, 301));
    ASSERT_EQ(bars.size(), 1);
    chart.PointerMoved(Hover(990, 300));
    ASSERT_EQ(bars.size(), 2);
    EXPECT_FALSE(bars[1][0].value<std::optional<HoverBar>>().has_value());
}

// The first move comes before the spy, so the bar has already been entered; 100 and 101 both lie
// on bar 14, which makes the second a pure move. Likewise, repeating a synced crosshair value
// invalidates nothing.
TEST_F(ChartControlHover, APureMoveInvalidatesOnlyTheOverlay) {
    Load(500);
    Frame(0);
    chart.PointerMoved(Hover(100, 300));
    QSignalSpy overlay(&chart, &ChartControl::OverlayInvalidated);
    const qint64 ticks = chart.TickRepaints;
    chart.PointerMoved(Hover(101, 300));
    EXPECT_GE(overlay.size(), 1);
    EXPECT_EQ(chart.TickRepaints, ticks);
    QSignalSpy synced(&chart, &ChartControl::OverlayInvalidated);
    chart.SetSyncedCrosshair(5);
    chart.SetSyncedCrosshair(5);
    EXPECT_EQ(synced.size(), 1);
}

// Heights are stored in whole pixels from 48 to 1000, so 96.3 becomes 96. A divider at 580 leaves
// just 20 px of the 600 below it, and the pane height is held at 48; at 100, each of the two panes
// gets 240.
TEST_F(ChartControlHover, SubpaneHeightClampsAndFollowsTheDivider) {
    const std::pair<double, double> heights[] = {{30, 48}, {2000, 1000}, {96, 96}, {96.3, 96}};
    for (const auto& [set, stored] : heights) {
        chart.SetSubpaneHeight(set);
        EXPECT_EQ(chart.SubpaneHeight(), stored) << set;
    }
    auto study = ActiveIndicator::WithDefaults(IndicatorKind::RSI);
    auto study2 = ActiveIndicator::WithDefaults(IndicatorKind::RSI);
    chart.SetStudies({study, study2});
    ASSERT_EQ(chart.Model().SubpaneCount(), 2);
    EXPECT_EQ(chart.PaneHeightForDivider(100), 240);
    EXPECT_EQ(chart.PaneHeightForDivider(580), 48);
}

// Hovering (100, 15) makes the first row live. (155, 35) lies in a button of the second row and is
// refused, while (155, 15) toggles the first. Collapsing also clears the hovered id, so no hidden
// row stays live.
TEST_F(ChartControlHover, LegendClicksActOnlyOnTheHoveredRow) {
    auto a = ActiveIndicator::WithDefaults(IndicatorKind::MA);
    auto b = ActiveIndicator::WithDefaults(IndicatorKind::RSI);
    auto rows = std::make_shared<QList<LegendRow>>(QList<LegendRow>{
        {a, {10, 10, 200, 16}, {150, 10, 12, 16}, {165, 10, 12, 16}, {180, 10, 12, 16}},
        {b, {10, 30, 200, 16}, {150, 30, 12, 16}, {165, 30, 12, 16}, {180, 30, 12, 16}}});
    ChartControl::FrameHits hits;
    hits.Legend = rows;
    hits.LegendToggle = {10, 50, 16, 16};
    chart.PublishFrame(chart.Layout(), hits);
    QStringList toggled;
    QObject::connect(&chart, &ChartControl::IndicatorToggleRequested, [&](const ActiveIndicator& i) { toggled.append(i.Id); });
    QSignalSpy collapsed(&chart, &ChartControl::LegendCollapsedChanged);
    chart.PointerMoved(Hover(100, 15));
    EXPECT_FALSE(chart.ClickLegend({155, 35})) << "the eye of a row that is not hovered";
    EXPECT_TRUE(chart.ClickLegend({155, 15}));
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_EQ(toggled[0], a.Id);
    EXPECT_TRUE(chart.ClickLegend({12, 52}));
    EXPECT_TRUE(chart.LegendCollapsed());
    EXPECT_EQ(collapsed.size(), 1);
    EXPECT_TRUE(chart.LegendHoverId().isEmpty());
}

// The reach around the drawn average is just under 8 px: 7.9 edits the study, 8 falls through to
// the plain double click. The press is at bar 40, as an average needs earlier bars before it has a
// value.
TEST_F(ChartControlHover, ADoublePressEditsTheOverlayStudyUnderIt) {
    chart.SetStudies({ActiveIndicator::WithDefaults(IndicatorKind::MA)});
    Load(60);   // every close at 1.00: the average runs along y = 262
    Frame(0);
    QStringList edited;
    QObject::connect(&chart, &ChartControl::IndicatorEditRequested, [&](const ActiveIndicator& i) { edited.append(i.Id); });
    QSignalSpy plain(&chart, &ChartControl::DoubleClicked);
    auto dbl = At(4 + 7 * 40, 262 + 7.9);
    dbl.ClickCount = 2;
    chart.PointerPressed(dbl);
    EXPECT_EQ(edited.size(), 1);
    dbl.Pos.setY(262 + 8);
    chart.PointerPressed(dbl);
    EXPECT_EQ(edited.size(), 1);
    EXPECT_EQ(plain.size(), 1);
}

// ---- Context menu ----

using ChartControlMenu = ChartControlFixture;

// A buy below the ask or a sell above the bid is offered as a limit, the opposite as a stop. At
// 1.0851, between 1.0850 and 1.0852, both sides are therefore limits.
TEST_F(ChartControlMenu, OrderItemsDependOnThePriceAgainstTheSpread) {
    Load(10, 4, 1.085);
    chart.Model().Bid = 1.0850;
    chart.Model().Ask = 1.0852;
    // An empty handler is enough: order entries appear only while something is connected to this
    // signal.
    QObject::connect(&chart, &ChartControl::OrderAtPriceRequested, [](auto&&...) {});
    QList<std::pair<QString, double>> alerts;
    QObject::connect(&chart, &ChartControl::AlertRequested, [&](const QString& c, double p) { alerts.append({c, p}); });
    struct Case {
        double price;
        QString header;
        QStringList orders;
        QString alert;
    };
    const Case cases[] = {
        {1.0860, "1.0860 · above market", {"Sell Limit @ 1.0860", "Buy Stop @ 1.0860"}, "Alert above 1.0860"},
        {1.0851, "1.0851 · inside the spread", {"Buy Limit @ 1.0851", "Sell Limit @ 1.0851"}, "Alert above 1.0851"},
        {1.0840, "1.0840 · below market", {"Buy Limit @ 1.0840", "Sell Stop @ 1.0840"}, "Alert below 1.0840"},
    };
    for (const Case& c : cases) {
        const auto menu = chart.BuildContextMenu({300, 300}, c.price);
        ASSERT_TRUE(menu);
        const QStringList texts = TopTexts(*menu);
        EXPECT_EQ(texts[0], c.header);
        EXPECT_EQ(texts.mid(2, 2), c.orders);
        const ChartMenuItem* alert = FindItem(menu->Items, c.alert);
        ASSERT_NE(alert, nullptr) << c.alert.toStdString();
        alert->Action();
    }
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_EQ(alerts[2], std::make_pair(QStringLiteral("BELOW"), 1.0840));
}

// Without a series there is no menu. With bars, groups whose signals have no receiver lose their
// entries but keep their separators, hence the paired dashes. Compact mode gives two entries and
// no header.
TEST_F(ChartControlMenu, WithoutHandlersOnlyTheViewItemsRemain) {
    EXPECT_FALSE(chart.BuildContextMenu({300, 300}));
    Load(10);
    const auto menu = chart.BuildContextMenu({300, 300}, 1.0);
    EXPECT_EQ(TopTexts(*menu), (QStringList{"1.00 · inside the spread", "—", "—", "Collapse one-click panel", "—",
                                            "Position lines", "Reset view"}));
    chart.Compact = true;
    EXPECT_EQ(TopTexts(*chart.BuildContextMenu({300, 300})), (QStringList{"Reset view", "Maximize"}));
}

// The main position has ticket 20 and the other 10, so #10 in first place shows sorting by ticket,
// not by feed order. The drawings at 1.9 sit at y = 262 − 225 = 37, far from the press at 400, so
// none is offered for removal.
TEST_F(ChartControlMenu, PositionsAreListedByTicketAndDrawingsCounted) {
    Load(10);
    Frame();
    chart.SetPositions(Position("b", true, 1.0, std::nullopt, std::nullopt, 20),
                       std::make_shared<QList<PositionOverlay>>(QList<PositionOverlay>{*Position("a", false, 1.1, {}, {}, 10)}));
    auto drawings = std::make_shared<DrawingList>();
    for (int i = 0; i < 3; ++i)
        drawings->append(ChartDrawing::New(DrawingKind::HorizontalLine, 0, 1.9, 0, 1.9));
    chart.SetDrawings(drawings);
    const auto menu = chart.BuildContextMenu({300, 400}, 1.0);
    const ChartMenuItem* sub = FindItem(menu->Items, "Set SL / TP 1.00 on…");
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->Children.size(), 2);
    EXPECT_TRUE(sub->Children[0].Text.startsWith("#10 ")) << sub->Children[0].Text.toStdString();
    EXPECT_NE(FindItem(menu->Items, "Clear all drawings (3)…"), nullptr);
    EXPECT_EQ(FindItem(menu->Items, "Remove this HorizontalLine"), nullptr) << "no drawing near the press";
}

// ---- Trade lines ----

class ChartControlLines : public ChartControlFixture {
protected:
    void SetUp() override {
        ChartControlFixture::SetUp();
        Load(10);
        Frame();
        QObject::connect(&chart, &ChartControl::CloseRequested, [](auto&&) {});
        chart.SetPosition(Position("p1", true, 1.0, 0.8, 1.2));   // y 262, 312, 212
    }
    // Hover, select with a first press, drag with a second.
    void DragLine(double fromY, double toY, bool move = true) {
        // The click only selects the line; the press after it grabs. With move false, that press
        // and release must count as no change.
        chart.PointerMoved(Hover(300, fromY));
        Click(300, fromY);
        chart.PointerPressed(At(300, fromY));
        if (move)
            chart.PointerMoved(At(300, toY));
        chart.PointerReleased(At(300, toY));
    }
};

// The reach is 6 px, edge included: 312 + 6 = 318 hits, 318.1 does not. Two stop-losses share y
// 312, and the position's wins over the order's. The plot ends at 1000 − 62 = 938, so 939 hits
// nothing.
TEST_F(ChartControlLines, HitLinePriorityAtTheSixPixelEdge) {
    PendingOverlay o;
    o.OrderId = "o1";
    o.EntryPrice = 1.1;   // y 237
    o.SlPrice = 0.8;      // y 312, the same row as the position's stop-loss
    o.Digits = 2;
    chart.SetPendingOrders({o});
    using K = ChartLineInteraction::Kind;
    struct Case {
        double y;
        std::optional<K> kind;
    };
    const Case cases[] = {{318, K::PositionSl}, {318.1, std::nullopt}, {306, K::PositionSl}, {237, K::PendingEntry},
                          {262, K::PositionEntry}, {212, K::PositionTp}};
    for (const Case& c : cases) {
        const auto hit = chart.HitLine({300, c.y});
        EXPECT_EQ(hit.has_value(), c.kind.has_value()) << c.y;
        if (hit && c.kind) {
            EXPECT_EQ(hit->Kind, *c.kind) << c.y;
        }
    }
    EXPECT_FALSE(chart.HitLine({939, 312})) << "right of the plot";
}

// The selecting click sends nothing, so a stray click cannot move a stop. The final y of 323.7 is
// 61.7 px below the open, or 61.7 / 250 = 0.2468 in price, which rounds to 25 ticks. The release
// emits both commit signals once.
TEST_F(ChartControlLines, AStopLossIsSelectedThenDraggedAndCommittedAtTheTickRoundedPrice) {
    QSignalSpy leg(&chart, &ChartControl::PositionLegDragCommitted);
    QSignalSpy own(&chart, &ChartControl::SlTpDragCommitted);
    chart.PointerMoved(Hover(300, 312));
    EXPECT_EQ(chart.Cursor(), ChartControl::CursorKind::Hand);
    Click(300, 312);
    EXPECT_EQ(chart.Lines().Selected, (ChartLineInteraction::Line{ChartLineInteraction::Kind::PositionSl, "p1"}));
    EXPECT_TRUE(leg.isEmpty());
    chart.PointerPressed(At(300, 312));
    EXPECT_EQ(chart.Dragging(), Handle::StopLoss);
    chart.PointerMoved(At(300, 323.7));   // 0.7548 → 0.75
    EXPECT_DOUBLE_EQ(chart.DragPreviewPrice(), 0.75);
    chart.PointerReleased(At(300, 323.7));
    ASSERT_EQ(leg.size(), 1);
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(leg[0][0].toString(), "p1");
    EXPECT_EQ(leg[0][1].value<Handle>(), Handle::StopLoss);
    EXPECT_DOUBLE_EQ(leg[0][2].toDouble(), 0.75);
    EXPECT_EQ(chart.Dragging(), Handle::None);
}

// One pixel is 0.004 in price, so 0.796 rounds back to 0.80, the stored level. The releases after
// capture loss, Escape and removal are sent on purpose: they must not commit a drag that is
// already over.
TEST_F(ChartControlLines, DragsThatEndWithoutAChangeCommitNothing) {
    QSignalSpy leg(&chart, &ChartControl::PositionLegDragCommitted);
    DragLine(312, 312, false);   // press and release on the selected line: no change to send
    DragLine(312, 313);          // 0.4 px: inside half a tick of the stored level
    EXPECT_TRUE(leg.isEmpty());

    chart.PointerPressed(At(300, 312));   // still selected: a drag
    // Stops the test if no drag began, as an empty spy would then prove nothing.
    ASSERT_EQ(chart.Dragging(), Handle::StopLoss);
    chart.PointerMoved(At(300, 330));
    chart.PointerCaptureLost();
    chart.PointerReleased(At(300, 330));
    EXPECT_EQ(chart.AllPositions().first().SlPrice, 0.8);
    // Losing capture keeps the selection, so this press grabs at once; after Escape a new click
    // has to come first.
    chart.PointerPressed(At(300, 312));
    ASSERT_EQ(chart.Dragging(), Handle::StopLoss);
    chart.PointerMoved(At(300, 330));
    chart.KeyPressed(Qt::Key_Escape, Qt::NoModifier);
    chart.PointerReleased(At(300, 330));
    Click(300, 312);   // Escape dropped the selection
    chart.PointerPressed(At(300, 312));
    ASSERT_EQ(chart.Dragging(), Handle::StopLoss);
    chart.PointerMoved(At(300, 330));
    chart.SetPosition(nullptr);   // closed meanwhile
    chart.PointerReleased(At(300, 330));
    EXPECT_TRUE(leg.isEmpty());
}

// Until the owner answers, the dropped level is shown over the fed one, or the next feed would
// make the line jump back. y 337 is 75 px below the open, 0.30 in price, hence 0.70. The hold ends
// in two ways: LegChangeEnded, which brings back 0.8, or a feed that matches the held level.
TEST_F(ChartControlLines, ADroppedLevelIsHeldUntilTheOwnerEndsTheChange) {
    auto fed = Position("p1", true, 1.0, 0.8, 1.2);
    chart.SetPosition(fed);
    DragLine(312, 337);   // 0.70
    ASSERT_EQ(chart.AllPositions().first().SlPrice, 0.70);
    chart.SetPosition(Position("p1", true, 1.0, 0.8, 1.2));   // the next tick re-feeds the server's level
    EXPECT_EQ(chart.AllPositions().first().SlPrice, 0.70);
    EXPECT_EQ(chart.AllPositions().first().TpPrice, 1.2);
    EXPECT_EQ(chart.Position()->SlPrice, 0.8) << "the fed object is kept as given, so the service can patch it";
    chart.LegChangeEnded("p1");
    EXPECT_EQ(chart.AllPositions().first().SlPrice, 0.8);

    DragLine(312, 337);
    chart.SetPosition(Position("p1", true, 1.0, 0.7, 1.2));   // the server's answer brings the new level
    chart.SetPosition(Position("p1", true, 1.0, 0.8, 1.2));
    EXPECT_EQ(chart.AllPositions().first().SlPrice, 0.8) << "a confirmed level is no longer held";
}

// Both legs stay at 0.8 and 1.2 although only the stop is dragged. The feed is not lost: Escape
// shows its 0.5 at once, with no further update.
TEST_F(ChartControlLines, AnUpdateMidDragKeepsTheDraggedLevels) {
    chart.PointerMoved(Hover(300, 312));
    Click(300, 312);
    chart.PointerPressed(At(300, 312));
    chart.PointerMoved(At(300, 330));
    chart.SetPosition(Position("p1", true, 1.0, 0.5, 1.5));
    EXPECT_EQ(chart.AllPositions().first().SlPrice, 0.8);
    EXPECT_EQ(chart.AllPositions().first().TpPrice, 1.2);
    chart.KeyPressed(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(chart.AllPositions().first().SlPrice, 0.5);
}

// 25 px is 0.10, so the first drop lands at 0.90, and below a buy's open that makes a stop-loss.
// The second moves 0.5 px, or 0.002, and rounds to the open itself, so nothing is sent. For a sell
// the sides swap, and a price exactly at the open counts as take-profit.
TEST_F(ChartControlLines, EntryDropsBecomeAStopLossOrTakeProfit) {
    QSignalSpy leg(&chart, &ChartControl::PositionLegDragCommitted);
    DragLine(262, 287);   // below a buy's open: stop-loss at 0.90
    DragLine(262, 262.5);   // within half a tick of the open price
    ASSERT_EQ(leg.size(), 1);
    EXPECT_EQ(leg[0][1].value<Handle>(), Handle::StopLoss);
    EXPECT_DOUBLE_EQ(leg[0][2].toDouble(), 0.9);
    EXPECT_EQ(ChartLineDrag::EntryDragKind(*Position("s", false, 1.0, {}, {}), 1.1), Handle::StopLoss);
    EXPECT_EQ(ChartLineDrag::EntryDragKind(*Position("s", false, 1.0, {}, {}), 1.0), Handle::TakeProfit);
}

// The starting distance is 35 pips for a stop-loss and 25 for a take-profit. With Digits 5 a pip
// is 0.0001, so a buy at 1.0 gives 0.9965 and 1.0025.
TEST_F(ChartControlLines, LegPreviewFromATagButton) {
    auto p = Position("p1", true, 1.0, std::nullopt, std::nullopt);
    p->Digits = 5;
    EXPECT_DOUBLE_EQ(ChartLineDrag::PreviewPriceFor(*p, true), 0.9965);
    EXPECT_DOUBLE_EQ(ChartLineDrag::PreviewPriceFor(*p, false), 1.0025);
    // With 3 digits the stop preview lies 0.35 away, 87.5 px on this frame; with 5 it would be
    // less than 1 px from the open line and could not be pressed apart from it.
    auto shown = Position("p1", true, 1.0, std::nullopt, std::nullopt);
    shown->Digits = 3;   // a pip of 0.01
    chart.SetPosition(shown);
    ChartLabelHit tag;
    tag.Rect = {10, 250, 120, 19};
    tag.Target = ChartLabelTarget::ForPositions({"p1"}, true);
    tag.LegButtons = QList<std::pair<bool, ChartHit::Rect>>{{true, {90, 250, 20, 19}}, {false, {110, 250, 20, 19}}};
    ChartControl::FrameHits hits;
    hits.Labels = std::make_shared<QList<ChartLabelHit>>(QList<ChartLabelHit>{tag});
    chart.PublishFrame(chart.Layout(), hits);
    QSignalSpy committed(&chart, &ChartControl::PositionLegPreviewCommitted);
    Click(95, 255);
    ASSERT_TRUE(chart.LegPreview());
    EXPECT_DOUBLE_EQ(chart.LegPreview()->Price, 0.65);   // 35 pips of 0.01 below
    const double y = chart.YForPrice(0.65);
    Click(300, y + 7);   // within 8 px, released without moving: discarded
    EXPECT_FALSE(chart.LegPreview());
    EXPECT_TRUE(committed.isEmpty());
    Click(95, 255);
    chart.PointerPressed(At(300, y, Qt::NoModifier, Qt::RightButton));
    EXPECT_FALSE(chart.LegPreview()) << "a right press removes the preview instead of opening the menu";
    Click(95, 255);
    Drag({300, y}, {300, y + 25});
    ASSERT_EQ(committed.size(), 1);
    EXPECT_DOUBLE_EQ(committed[0][2].toDouble(), 0.55);
}

// Dragging from a button on the order's label creates the leg: 187 is 75 px above the 1.00 row, so
// the level is 1.30. False stands for take-profit in the button pair and in the signal, whose last
// argument is true here, where the order had no such leg. The order shows the level at once,
// without a new feed.
TEST_F(ChartControlLines, PendingLegButtonDragReportsANewLeg) {
    PendingOverlay o;
    o.OrderId = "o1";
    o.IsBuy = true;
    o.EntryPrice = 1.1;
    o.Digits = 2;
    chart.SetPendingOrders({o});
    ChartLabelHit label;
    label.Rect = {10, 230, 120, 19};
    label.Target = ChartLabelTarget::ForLine({ChartLineInteraction::Kind::PendingEntry, "o1"});
    label.LegButtons = QList<std::pair<bool, ChartHit::Rect>>{{false, {110, 230, 20, 19}}};
    ChartControl::FrameHits hits;
    hits.Labels = std::make_shared<QList<ChartLabelHit>>(QList<ChartLabelHit>{label});
    chart.PublishFrame(chart.Layout(), hits);
    QSignalSpy legs(&chart, &ChartControl::PendingLegDragCommitted);
    Click(115, 235);   // released on the entry price: nothing
    EXPECT_TRUE(legs.isEmpty());
    Drag({115, 235}, {115, 187});
    ASSERT_EQ(legs.size(), 1);
    EXPECT_FALSE(legs[0][1].toBool());
    EXPECT_DOUBLE_EQ(legs[0][2].toDouble(), 1.3);
    EXPECT_TRUE(legs[0][3].toBool());
    EXPECT_EQ(chart.PendingById("o1")->TpPrice, 1.3);
}

// Two tags on one rectangle make a press ambiguous, so the chart offers a menu instead of picking
// one. Entries go by ticket, #7 before #1234, which puts p1 at index 2, after the header.
TEST_F(ChartControlLines, OverlappingTagsOfferAMenuAndCloseCrossesSumThePnl) {
    chart.SetPositions(Position("p1", true, 1.0, {}, {}, 1234),
                       std::make_shared<QList<PositionOverlay>>(QList<PositionOverlay>{*Position("p2", true, 1.0, {}, {}, 7)}));
    auto first = *chart.Position();
    first.Digits = 5;
    first.OpenPrice = 1.08345;
    first.LivePnl = 12.5;
    chart.SetPositions(std::make_shared<PositionOverlay>(first), chart.OtherPositions());
    ChartLabelHit a, b;
    a.Rect = b.Rect = {10, 250, 120, 19};
    a.Target = ChartLabelTarget::ForPositions({"p1"}, true);
    b.Target = ChartLabelTarget::ForPositions({"p2"}, true);
    ChartControl::FrameHits hits;
    hits.Labels = std::make_shared<QList<ChartLabelHit>>(QList<ChartLabelHit>{a, b});
    chart.PublishFrame(chart.Layout(), hits);
    QSignalSpy menus(&chart, &ChartControl::MenuRequested);
    QSignalSpy clicked(&chart, &ChartControl::PositionTagClicked);
    chart.PointerPressed(At(50, 255));
    ASSERT_EQ(menus.size(), 1);
    const auto menu = menus[0][0].value<ChartMenu>();
    ASSERT_EQ(menu.Items.size(), 3);
    EXPECT_EQ(menu.Items[0].Text, "2 POSITIONS HERE");
    EXPECT_EQ(menu.Items[2].Text, "#1234  BUY 0.10 at 1.08345   +12.50");
    menu.Items[2].Action();
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toStringList(), QStringList{"p1"});

    // A group's cross acts on the press and closes all its positions in one request. No LivePnl
    // was set for p2, so it adds nothing and the total is p1's 12.5.
    ChartLabelHit group;
    group.Rect = {10, 100, 120, 19};
    group.Target = ChartLabelTarget::ForPositions({"p1", "p2"}, true);
    group.CloseRect = ChartHit::Rect{110, 100, 20, 19};
    hits.Labels = std::make_shared<QList<ChartLabelHit>>(QList<ChartLabelHit>{group});
    chart.PublishFrame(chart.Layout(), hits);
    QList<ChartCloseRequest> closes;
    QObject::connect(&chart, &ChartControl::CloseRequested, [&](const ChartCloseRequest& r) { closes.append(r); });
    chart.PointerPressed(At(115, 105));
    ASSERT_EQ(closes.size(), 1);
    EXPECT_EQ(closes[0].Ids, (QStringList{"p1", "p2"}));
    EXPECT_TRUE(closes[0].Group);
    EXPECT_EQ(closes[0].TotalPnl, 12.5);
}
