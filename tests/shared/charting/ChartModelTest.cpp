/*
 * Checks the chart's arithmetic, its view position and its data model with small inputs whose
 * results can be worked out by hand. The maths tests hand candles or price limits straight to
 * ChartMath. The viewport test is one running story: steps start from the position and zoom that
 * earlier steps left behind, so their order matters. The model test loads a CandleSeries into a
 * ChartModel, ticks the series and expects the model to show the new price, then compares patched
 * averages and studies with a full calculation.
 */
#include "ChartTestSupport.h"
#include "shared/charting/CandleSeries.h"
#include "shared/charting/ChartMath.h"
#include "shared/charting/ChartModel.h"
#include "shared/charting/ChartViewport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel::charting;
using namespace ondel::charting::test;

TEST(ChartMath, EmaIsSeededWithTheFirstClose) {
    const QList<Candle> c{Candle(0, 0, 0, 1, 0), Candle(0, 0, 0, 2, 0), Candle(0, 0, 0, 3, 0)};
    // Period 3 gives a weight of 2 / (3 + 1) = 0.5, so the closes 1, 2, 3 yield 1, then 1.5, then
    // 2.25. A count of -1 runs to the end of the list.
    EXPECT_EQ(ChartMath::Ema(c, 3, 0, -1), (std::vector<double>{1, 1.5, 2.25}));
    // A later start seeds from the close at that index, here 2, and not from the earlier average.
    // A start at the list's end gives nothing, while a count that reaches past the end throws.
    EXPECT_EQ(ChartMath::Ema(c, 3, 1, 2), (std::vector<double>{2, 2.5}));
    EXPECT_TRUE(ChartMath::Ema(c, 3, 3, -1).empty());
    EXPECT_TRUE(ChartMath::Ema(c, 3, 0, 0).empty());
    EXPECT_THROW(ChartMath::Ema(c, 3, 1, 5), std::out_of_range);
}

TEST(ChartMath, RangesAndRefit) {
    // Without paddings 5% of the span goes on both sides, 5 for a span of 100.
    EXPECT_EQ(ChartMath::AutoRange(100, 200), std::make_pair(95.0, 205.0));
    EXPECT_EQ(ChartMath::AutoRange(8, 108, 10, 8), std::make_pair(0.0, 118.0));
    struct Case { double high, low, lo, hi; bool refit; };
    const Case cases[] = {
        {50, 50, 10, 10, true},           // no range yet
        {108, 8, 0, 118, false},          // exactly the data part
        {108.000001, 50, 0, 118, true},
        {100, 7.9, 0, 118, true},
        {100, 8.0000001, 0, 118, false},
    };
    // The range 0..118 less its paddings leaves 8..108 for the data. Touching a limit keeps the
    // range; passing it by a hair asks for a new one.
    for (const auto& c : cases)
        EXPECT_EQ(ChartMath::NeedsRefit(c.high, c.low, c.lo, c.hi, 10, 8), c.refit) << c.high << " " << c.low;
}

TEST(ChartViewport, FitFollowPanZoomAndRefit) {
    ChartViewport v;
    EXPECT_EQ(v.VisibleCount(1000), 133);
    EXPECT_NEAR(v.DefaultRightOffsetBars(0), 60.0 / 7, 1e-12);
    // The first bar sits at x = 4 and the starting pitch is 7 pixels, so local index 2 lies at 4 +
    // 2 * 7.
    EXPECT_EQ(v.XForLocalIndex(2), 18);

    v.ResetToLatest(500, 1000, 0);
    EXPECT_TRUE(v.AutoScroll);
    EXPECT_NEAR(v.LeftmostGlobalIndex, 500 - 133 + 60.0 / 7, 1e-9);
    EXPECT_TRUE(v.LiveEdgeInView(500, 1000));

    v.PanByPixels(70, 500, 1000);   // ten bars to the left: the newest bar leaves the view
    EXPECT_NEAR(v.LeftmostGlobalIndex, 500 - 133 + 60.0 / 7 - 10, 1e-9);
    // The view now ends near 365.57 + 133 = 498.57, before the newest bar at index 499, so
    // following stops and the gap drops to 0.
    EXPECT_FALSE(v.AutoScroll);
    EXPECT_EQ(v.RightOffsetBars, 0);
    v.FollowLatest(510, 1000);   // not following: new bars do not move the view
    EXPECT_NEAR(v.LeftmostGlobalIndex, 500 - 133 + 60.0 / 7 - 10, 1e-9);

    v.PanByPixels(-70, 500, 1000);   // back: following again with the gap the user left
    EXPECT_TRUE(v.AutoScroll);
    EXPECT_NEAR(v.RightOffsetBars, 60.0 / 7, 1e-9);
    v.FollowLatest(501, 1000);
    EXPECT_NEAR(v.LeftmostGlobalIndex, 501 - 133 + 60.0 / 7, 1e-9);

    // With a width that is not a number the live edge cannot count as in view, so following ends.
    v.PanByPixels(7, 501, std::nan(""));
    EXPECT_FALSE(v.AutoScroll);

    ChartViewport z;
    z.LeftmostGlobalIndex = 100;
    // At pitch 7 the pixel is (354 - 4) / 7 = 50 bars in, which is bar 150. At pitch 14 it is 25
    // bars in, so the left edge has to move to 125.
    z.ZoomAtPixel(354, 2, 500);   // the bar under x = 354 stays there
    EXPECT_EQ(z.PitchPx, 14);
    EXPECT_EQ(z.LeftmostGlobalIndex, 125);
    // The pitch stays within 2 and 240: 14 * 100 stops at the upper limit, 240 * 0.0001 at the
    // lower one.
    z.ZoomAtPixel(4, 100, 500);
    EXPECT_EQ(z.PitchPx, 240);
    z.ZoomAtPixel(4, 0.0001, 500);
    EXPECT_EQ(z.PitchPx, 2);
    z.Clamp(0);
    EXPECT_EQ(z.LeftmostGlobalIndex, 0);
    z.PitchPx = 40;
    // Sixty pixels would be only 1.5 bars at this pitch, so the floor of 2 bars applies. The 12
    // passed next is used as it is.
    EXPECT_EQ(z.DefaultRightOffsetBars(0), 2);
    EXPECT_EQ(z.DefaultRightOffsetBars(12), 12);

    z.ResetToDefault(100);
    EXPECT_EQ(z.LeftmostGlobalIndex, -78);   // not clamped
    EXPECT_TRUE(ChartViewport().LiveEdgeInView(0, 1000));
}

TEST(ChartModel, SharesTheSeriesListsAndKeepsAveragesAndStudiesCurrent) {
    const qint64 t0 = Utc(2024, 7, 3, 10);
    CandleSeries series("EURUSD", "M1");
    CandleSeries::Rows rows;
    for (int i = 0; i < 60; ++i)
        rows << Bar(t0 + i * 60'000, 1.1 + 0.001 * (i % 7));
    series.Load(rows);

    ChartModel m;
    EXPECT_EQ(m.Symbol, "XAUUSD");
    EXPECT_EQ(m.LastPrice(), 0);
    m.PatchLastEma();   // empty: nothing to do
    auto ma = ActiveIndicator::WithDefaults(IndicatorKind::MA);
    auto rsi = ActiveIndicator::WithDefaults(IndicatorKind::RSI);
    auto hiddenAtr = ActiveIndicator::WithDefaults(IndicatorKind::ATR).WithVisible(false);
    // The studies are set while the model is still empty, so loading the series has to calculate
    // them.
    m.SetStudies({ma, rsi, hiddenAtr});
    m.LoadSeries(series, 5);
    EXPECT_EQ(m.Tf, "M1");
    EXPECT_EQ(m.Ema20Array.size(), 60u);
    // The hidden study still has a result but stays out of the pane lists. MA is drawn over the
    // prices and RSI takes the one subpane.
    EXPECT_EQ(m.StudyResults().size(), 3);
    EXPECT_EQ(m.Overlays().size(), 1);
    EXPECT_EQ(m.Subpanes().size(), 1);
    EXPECT_EQ(m.SubpaneCount(), 1);
    EXPECT_EQ(m.Subpanes().first().first->Kind, IndicatorKind::RSI);

    // A tick on the series is visible in the model at once; the patch agrees with a full recompute.
    EXPECT_EQ(series.ApplyTick(1.2, t0 + 59 * 60'000 + 10), CandleSeries::TickEffect::PatchedLast);
    EXPECT_EQ(m.LastPrice(), 1.2);
    m.PatchLastEma();
    // Taken before RecomputeEma replaces the values, so that the patched ends can be compared with
    // a full calculation.
    const double ema20 = m.Ema20Array.back(), ema50 = m.Ema50Array.back();
    const double ma9 = m.StudyResults()[0].Lines[0].Values->back();
    const double rsi14 = m.StudyResults()[1].Lines[0].Values->back();
    m.RecomputeEma();
    EXPECT_NEAR(m.Ema20Array.back(), ema20, 1e-12);
    EXPECT_NEAR(m.Ema50Array.back(), ema50, 1e-12);
    EXPECT_NEAR(m.StudyResults()[0].Lines[0].Values->back(), ma9, 1e-12);
    EXPECT_NEAR(m.StudyResults()[1].Lines[0].Values->back(), rsi14, 1e-12);

    QSignalSpy visual(&m, &ChartModel::VisualChanged);
    // Handing back equal settings still signals.
    m.SetVisual(m.Visual());
    EXPECT_EQ(visual.count(), 1);

    m.Ask = 1.2002;
    m.RawAsk = 1.2001;
    EXPECT_EQ(m.AskLinePrice(), 1.2002);
    ChartModel::AskLineSourceSetting = AskLineSource::Raw;
    EXPECT_EQ(m.AskLinePrice(), 1.2001);
    // The source is a static setting shared by all models, so it is put back for the tests that
    // follow.
    ChartModel::AskLineSourceSetting = AskLineSource::Tradeable;

    m.ClearToEmpty();
    EXPECT_EQ(m.LastPrice(), 0);
    EXPECT_TRUE(m.Ema20Array.empty());
    EXPECT_EQ(series.Candles().size(), 60);   // the series keeps its candles
    // The studies stay listed after clearing; only their values are emptied.
    EXPECT_TRUE(m.StudyResults()[1].Lines[0].Values->empty());
}
