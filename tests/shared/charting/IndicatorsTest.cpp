/*
 * Checks indicator values, parameter tables, labels and the quick update of the last bar. Small
 * candle lists go through Indicators::Compute, and the resulting lines are compared with fixed
 * numbers or, for the patch tests, with a second full computation after the last candle has moved.
 * A patch works on a result computed earlier from the same number of candles, so those tests
 * compute first, then change the candle, then patch. The remaining tests cover the texts, default
 * parameters, periods and colours of an ActiveIndicator.
 */
#include "ChartTestSupport.h"
#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/Indicators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ondel::charting;

namespace {
// Marks the bars for which an indicator has no value yet.
constexpr double N = std::numeric_limits<double>::quiet_NaN();

// Closes 10 11 12 11 13 12 14, high and low one above and below, open at the previous close.
QList<Candle> Small() {
    const double c[] = {10, 11, 12, 11, 13, 12, 14};
    QList<Candle> out;
    // Starting at the first close makes the first candle open and close at 10, which exercises the
    // case of a candle that neither rises nor falls.
    double prev = 10;
    for (double x : c) {
        out << Candle(prev, x + 1, x - 1, x, 100 + x);
        prev = x;
    }
    return out;
}

QList<Candle> Flat(int n, double p = 5) {
    QList<Candle> out;
    for (int i = 0; i < n; ++i)
        out << Candle(p, p, p, p, 1);
    return out;
}

// The ASSERT macros need a function returning void, and they leave only this helper: after a wrong
// size the calling test carries on.
void ExpectLine(const IndicatorLine& line, const std::vector<double>& expected) {
    ASSERT_TRUE(line.Values);
    ASSERT_EQ(line.Values->size(), expected.size()) << line.Name.toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(line.Name.toStdString() + " at " + std::to_string(i));
        // NaN compares unequal to everything, itself included, so expected gaps need their own
        // check.
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan((*line.Values)[i])) << (*line.Values)[i];
        else
            EXPECT_NEAR((*line.Values)[i], expected[i], 1e-9);
    }
}

IndicatorParams P(std::initializer_list<std::pair<QString, double>> items) { return IndicatorParams(items); }
}  // namespace

// The high and low lie evenly around each close, so the typical price equals the close. That keeps
// the CCI figures easy to follow: at index 2 the mean is 11 and the mean deviation 2/3, giving 1 /
// (0.015 * 2/3) = 100.
TEST(Indicators, EachKindAgainstHandComputedValues) {
    const auto c = Small();
    struct Case {
        IndicatorKind kind;
        IndicatorParams params;
        std::vector<QString> names;
        std::vector<std::vector<double>> lines;
        // Fixed value range of the indicator. Both are 0 where the result carries no fixed range.
        double lo, hi;
    };
    // EMA 3 weighs the new close with 2 / (3 + 1) = 0.5 and starts from the first close: 10, 10.5,
    // 11.25. BOLL divides the variance by the period, not by one less: for 10, 11, 12 it is 2/3,
    // so the upper band is 11 + 2 * 0.8165 = 12.633. RSI at index 3 smooths the average gain to
    // (2/3 * 2 + 0) / 3 = 4/9 and the average loss to 1/3, which gives 100 * 4/7.
    const Case cases[] = {
        {IndicatorKind::MA, P({{"period", 3}}), {"MA3"}, {{N, N, 11, 34.0 / 3, 12, 12, 13}}, 0, 0},
        {IndicatorKind::EMA, P({{"period", 3}}), {"EMA3"}, {{10, 10.5, 11.25, 11.125, 12.0625, 12.03125, 13.015625}}, 0, 0},
        {IndicatorKind::BOLL, P({{"period", 3}, {"stdDev", 2}}), {"BOLL Mid", "BOLL Upper", "BOLL Lower"},
         {{N, N, 11, 34.0 / 3, 12, 12, 13},
          {N, N, 12.632993161855453, 12.276142374915397, 13.632993161855453, 13.632993161855453, 14.632993161855453},
          {N, N, 9.367006838144547, 10.390524291751271, 10.367006838144547, 10.367006838144547, 11.367006838144547}},
         0, 0},
        // The zero at index 0 takes part in the first average.
        {IndicatorKind::RSI, P({{"period", 3}}), {"RSI3"}, {{N, N, 100, 400.0 / 7, 81.25, 400.0 / 7, 77.32558139534883}}, 0, 100},
        {IndicatorKind::ATR, P({{"period", 3}}), {"ATR3"}, {{N, N, 2, 2, 7.0 / 3, 20.0 / 9, 67.0 / 27}}, 0, 0},
        {IndicatorKind::CCI, P({{"period", 3}}), {"CCI3"}, {{N, N, 100, -50, 100, 0, 100}}, 0, 0},
        {IndicatorKind::WR, P({{"period", 3}}), {"WR3"}, {{N, N, -25, -200.0 / 3, -25, -50, -25}}, -100, 0},
        {IndicatorKind::KDJ, P({{"n", 3}, {"kSmooth", 3}, {"dSmooth", 3}}), {"K", "D", "J"},
         {{N, N, 175.0 / 3, 50, 175.0 / 3, 55.555555555555564, 62.037037037037045},
          {N, N, 52.77777777777778, 51.85185185185185, 54.01234567901235, 54.52674897119342, 57.03017832647463},
          {N, N, 69.44444444444444, 46.296296296296305, 66.9753086419753, 57.613168724279845, 72.05075445816188}},
         0, 0},
        {IndicatorKind::MACD, P({{"fast", 2}, {"slow", 4}, {"signal", 3}}), {"MACD", "Signal", "Histogram"},
         {{0, 0.2666666666666675, 0.5155555555555562, 0.161185185185186, 0.5806617283950608, 0.243047242798351, 0.6440450809327825},
          {0, 0.13333333333333375, 0.324444444444445, 0.24281481481481548, 0.41173827160493814, 0.32739275720164457, 0.48571891906721354},
          {0, 0.13333333333333375, 0.19111111111111123, -0.0816296296296295, 0.16892345679012266, -0.08434551440329358, 0.15832616186556892}},
         0, 0},
        {IndicatorKind::SAR, P({}), {"SAR"}, {{N, 9, 9, 9.16, 9.3136, 9.594784, 9.85909696}}, 0, 0},
        {IndicatorKind::VOL, P({}), {"VOL"}, {{110, 111, 112, 111, 113, 112, 114}}, 0, 0},
    };
    // KDJ starts K and D from 50. At index 2 the close of 12 lies at 75 percent of the range 9 to
    // 13, so K = (2 * 50 + 75) / 3 = 175/3, D = (2 * 50 + K) / 3 = 52.78 and J = 3K - 2D = 69.44.
    // SAR starts at the low of 9; at index 3 it moves by 0.04 of the distance to the high of 13,
    // giving 9.16.
    for (const auto& k : cases) {
        SCOPED_TRACE(Indicators::Name(k.kind).toStdString());
        const IndicatorResult r = Indicators::Compute(k.kind, c, k.params);
        // The loop below indexes both lists by the expected names, so a differing count has to
        // stop the test here.
        ASSERT_EQ(size_t(r.Lines.size()), k.names.size());
        for (size_t i = 0; i < k.names.size(); ++i) {
            EXPECT_EQ(r.Lines[qsizetype(i)].Name, k.names[i]);
            ExpectLine(r.Lines[qsizetype(i)], k.lines[i]);
        }
        EXPECT_EQ(r.RangeLo, k.lo);
        EXPECT_EQ(r.RangeHi, k.hi);
    }
    const auto macd = Indicators::Compute(IndicatorKind::MACD, c, {});
    EXPECT_TRUE(macd.Lines[2].IsHistogram);
    EXPECT_FALSE(macd.Lines[0].IsHistogram);
    const auto vol = Indicators::Compute(IndicatorKind::VOL, c, {});
    // The first candle opens and closes at 10 and counts as up, so only a close below the open is
    // down.
    EXPECT_EQ(*vol.Lines[0].Up, (std::vector<bool>{true, true, true, false, true, false, true}));
}

TEST(Indicators, ShortAndFlatInput) {
    const IndicatorParams none;
    ExpectLine(Indicators::Compute(IndicatorKind::MA, Flat(8), P({{"period", 9}})).Lines[0], std::vector<double>(8, N));
    // The first value appears at index period - 1, once the window is full.
    ExpectLine(Indicators::Compute(IndicatorKind::MA, Flat(9), P({{"period", 9}})).Lines[0], {N, N, N, N, N, N, N, N, 5});
    ExpectLine(Indicators::Compute(IndicatorKind::EMA, Flat(1), none).Lines[0], {5});
    for (const auto& line : Indicators::Compute(IndicatorKind::MACD, Flat(1), none).Lines)
        ExpectLine(line, {0});
    // With no losses at all the result is 100, even when there are no gains either. The change of
    // the first candle counts as zero, so 14 candles suffice for period 14.
    ExpectLine(Indicators::Compute(IndicatorKind::RSI, Flat(14), none).Lines[0], {N, N, N, N, N, N, N, N, N, N, N, N, N, 100});
    // On flat prices the high and low coincide and the position within the range would divide by
    // zero. KDJ and WR then take the middle of their range, 50 and -50, and CCI gives 0.
    for (const auto& line : Indicators::Compute(IndicatorKind::KDJ, Flat(9), none).Lines)
        EXPECT_EQ(line.Values->back(), 50);
    EXPECT_EQ(Indicators::Compute(IndicatorKind::WR, Flat(14), none).Lines[0].Values->back(), -50);
    EXPECT_EQ(Indicators::Compute(IndicatorKind::CCI, Flat(20), none).Lines[0].Values->back(), 0);
    const auto boll = Indicators::Compute(IndicatorKind::BOLL, Flat(20), none);
    EXPECT_EQ(boll.Lines[1].Values->back(), boll.Lines[2].Values->back());
    // SAR needs three candles before it yields anything; from then on values begin at index 1.
    ExpectLine(Indicators::Compute(IndicatorKind::SAR, Flat(2), none).Lines[0], {N, N});
    ExpectLine(Indicators::Compute(IndicatorKind::SAR, Flat(3), none).Lines[0], {N, 5, 5});
    // Empty input still yields the lines, each with an empty value list, while an unknown kind
    // yields no lines at all.
    for (IndicatorKind k : {IndicatorKind::MA, IndicatorKind::BOLL, IndicatorKind::SAR, IndicatorKind::KDJ, IndicatorKind::VOL})
        for (const auto& line : Indicators::Compute(k, {}, none).Lines)
            EXPECT_TRUE(line.Values->empty());
    EXPECT_TRUE(Indicators::Compute(IndicatorKind(42), Small(), none).Lines.isEmpty());
    // A missing period computes MA and EMA with 20, and counts below 1 do not fail.
    EXPECT_EQ(Indicators::Compute(IndicatorKind::MA, Small(), none).Lines[0].Name, "MA20");
    EXPECT_EQ(Indicators::Compute(IndicatorKind::MA, Small(), P({{"period", 0}})).Lines[0].Values->size(), 7u);
    // A NaN close poisons the running sum from there on.
    auto c = Small();
    // Indices 5 and 6 stay NaN although their windows no longer hold the bad close: index 5
    // averages 13 and 12 and would be 12.5 if each window were summed afresh.
    c[3].C = N;
    ExpectLine(Indicators::Compute(IndicatorKind::MA, c, P({{"period", 2}})).Lines[0], {N, 10.5, 11.5, N, N, N, N});
}

TEST(Indicators, TablesLevelsAndSources) {
    // The middle level of 50 is filled in although the parameters do not name it, and the levels
    // come out in ascending order.
    EXPECT_EQ(Indicators::Levels(IndicatorKind::RSI, P({{"upper", 70}, {"lower", 30}})), (std::vector<double>{30, 50, 70}));
    EXPECT_TRUE(Indicators::Levels(IndicatorKind::MA, *Indicators::DefaultParams(IndicatorKind::MA)).empty());
    EXPECT_EQ(Indicators::Levels(IndicatorKind::CCI, *Indicators::DefaultParams(IndicatorKind::CCI)),
              (std::vector<double>{-100, 100}));
    // Items keeps the order of definition, so this comparison also fixes the order of the keys.
    EXPECT_EQ(Indicators::DefaultParams(IndicatorKind::KDJ)->Items(),
              (QList<std::pair<QString, double>>{{"n", 9}, {"kSmooth", 3}, {"dSmooth", 3}, {"upper", 80}, {"lower", 20}}));
    EXPECT_EQ(Indicators::DefaultParams(IndicatorKind::VOL)->Size(), 0);
    EXPECT_TRUE(Indicators::ParamFields(IndicatorKind::VOL).isEmpty());
    EXPECT_EQ(Indicators::ParamFields(IndicatorKind::RSI).at(2), (std::pair<QString, QString>{"middle", "Middle band"}));
    EXPECT_TRUE(Indicators::IsLevelKey("middle"));
    // Keys are matched with their exact case.
    EXPECT_FALSE(Indicators::IsLevelKey("Upper"));
    EXPECT_FALSE(Indicators::IsLevelKey(QString()));

    const Candle k(1, 4, 2, 3, 9);
    EXPECT_EQ(Indicators::SourceValue(k, "hl2"), 3);
    EXPECT_EQ(Indicators::SourceValue(k, "hlc3"), 3);
    // (1 + 4 + 2 + 3) / 4 = 2.5. The capitalised name after it is not a known source and falls
    // back to the close.
    EXPECT_EQ(Indicators::SourceValue(k, "ohlc4"), 2.5);
    EXPECT_EQ(Indicators::SourceValue(k, "Close"), 3);
    const auto list = std::make_shared<const QList<Candle>>(Small());
    // For the exact name or an empty one the shared list itself comes back, so no candles are
    // copied. Any other spelling builds a new list, even when its contents end up equal.
    EXPECT_EQ(Indicators::WithSource(list, "close"), list);
    EXPECT_EQ(Indicators::WithSource(list, ""), list);
    EXPECT_EQ(Indicators::WithSource(list, QString()), list);
    const auto capital = Indicators::WithSource(list, "Close");
    EXPECT_NE(capital, list);
    EXPECT_EQ(*capital, *list);
    // Only the close is replaced, here by the high of 13. Indicators that read the close thereby
    // work on the chosen source unchanged.
    EXPECT_EQ(Indicators::WithSource(list, "high")->at(2), Candle(11, 13, 11, 13, 112));
}

TEST(Indicators, PatchLastFollowsATickOnMovingAveragesOnly) {
    auto candles = Small();
    ActiveIndicator ema(IndicatorKind::EMA, std::make_shared<IndicatorParams>(P({{"period", 3}})));
    ema.Style.Source = "hl2";
    // Holds the candles by reference, so each call computes from their present state, including
    // ticks applied since the last call.
    const auto full = [&](const ActiveIndicator& a) {
        return Indicators::Compute(a.Kind, *Indicators::WithSource(std::make_shared<const QList<Candle>>(candles), a.Style.Source),
                                   *a.Params);
    };
    IndicatorResult r = full(ema);
    // The hl2 source becomes (20 + 13) / 2 = 16.5, so the patched value is halfway from the
    // previous 12.03125, that is 14.265625. The patch gets the raw candles and has to apply the
    // source itself.
    candles.last().H = 20;   // a tick moved the last candle
    EXPECT_TRUE(Indicators::TryPatchLast(ema, candles, r));
    EXPECT_NEAR(r.Lines[0].Values->back(), full(ema).Lines[0].Values->back(), 1e-12);

    ActiveIndicator ma(IndicatorKind::MA, std::make_shared<IndicatorParams>(P({{"period", 3}})));
    IndicatorResult m = full(ma);
    candles.last().C = 20;
    EXPECT_TRUE(Indicators::TryPatchLast(ma, candles, m));
    // The window closes are 13, 12 and 20, which average 15.
    EXPECT_NEAR(m.Lines[0].Values->back(), (13.0 + 12 + 20) / 3, 1e-12);
    candles << Candle(1, 1, 1, 1, 1);
    EXPECT_FALSE(Indicators::TryPatchLast(ma, candles, m));   // a bar was added

    ActiveIndicator ma20(IndicatorKind::MA, std::make_shared<IndicatorParams>(P({{"period", 20}})));
    auto ten = Flat(10);
    IndicatorResult r20 = Indicators::Compute(IndicatorKind::MA, ten, *ma20.Params);
    // Too few candles for the period is not a refusal: the patch succeeds and the last value stays
    // NaN.
    EXPECT_TRUE(Indicators::TryPatchLast(ma20, ten, r20));
    EXPECT_TRUE(std::isnan(r20.Lines[0].Values->back()));
    ActiveIndicator rsi = ActiveIndicator::WithDefaults(IndicatorKind::RSI);
    IndicatorResult rr = Indicators::Compute(IndicatorKind::RSI, ten, *rsi.Params);
    EXPECT_FALSE(Indicators::TryPatchLast(rsi, ten, rr));
}

TEST(ActiveIndicator, LabelsOfEveryKindWithDefaults) {
    struct Case { IndicatorKind kind; const char* label; const char* legend; };
    const Case cases[] = {
        {IndicatorKind::MA, "MA(9)", "MA 9 close"},          {IndicatorKind::EMA, "EMA(9)", "EMA 9 close"},
        {IndicatorKind::BOLL, "BOLL(20,2)", "BOLL 20 2 close"}, {IndicatorKind::SAR, "SAR(2,2,20)", "SAR 2 2 20"},
        {IndicatorKind::RSI, "RSI(14)", "RSI 14 close"},     {IndicatorKind::MACD, "MACD(12,26,9)", "MACD 12 26 9 close"},
        {IndicatorKind::KDJ, "KDJ(9,3,3)", "KDJ 9 3 3"},     {IndicatorKind::ATR, "ATR(14)", "ATR 14"},
        {IndicatorKind::CCI, "CCI(20)", "CCI 20 close"},     {IndicatorKind::WR, "WR(14)", "WR 14"},
        {IndicatorKind::VOL, "VOL", "VOL"},
    };
    // Label leaves out the source when it is close, whereas LegendLabel names it for kinds that
    // list one.
    for (const auto& c : cases) {
        const auto a = ActiveIndicator::WithDefaults(c.kind);
        EXPECT_EQ(a.Label(), c.label);
        EXPECT_EQ(a.LegendLabel(), c.legend);
    }
    ActiveIndicator ema(IndicatorKind::EMA, std::make_shared<IndicatorParams>(P({{"period", 20}})));
    ema.Style.Source = "hlc3";
    EXPECT_EQ(ema.Label(), "EMA(20) hlc3");
    EXPECT_EQ(ema.LegendLabel(), "EMA 20 hlc3");
    ActiveIndicator atr(IndicatorKind::ATR, std::make_shared<IndicatorParams>(P({{"period", 14}})));
    atr.Style.Source = "open";
    // Label shows a source other than close even for ATR, whose legend text never mentions it.
    EXPECT_EQ(atr.Label(), "ATR(14) open");
    EXPECT_EQ(atr.LegendLabel(), "ATR 14");
    ActiveIndicator boll(IndicatorKind::BOLL, std::make_shared<IndicatorParams>(P({{"period", 20}})));
    // A parameter that is missing shows as a question mark instead of a default value.
    EXPECT_EQ(boll.Label(), "BOLL(20,?)");
    EXPECT_EQ(boll.LegendLabel(), "BOLL 20 ? close");
    ActiveIndicator frac(IndicatorKind::BOLL, std::make_shared<IndicatorParams>(P({{"period", 20}, {"stdDev", 2.5}})));
    EXPECT_EQ(frac.Label(), "BOLL(20,2.5)");
}

TEST(ActiveIndicator, NewIndicatorsTakeFreePeriodsAndTheNextColour) {
    QList<ActiveIndicator> chart;
    // The new indicator is chosen from the chart as it stands before being added, so each call
    // sees those added earlier.
    const auto add = [&](IndicatorKind k) {
        chart << ActiveIndicator::CreateNew(k, chart);
        return chart.last();
    };
    // Periods are counted for each kind, so the first EMA gets 9 again. Colours run on across
    // kinds, so it takes the fourth one.
    const struct { IndicatorKind kind; double period; quint32 colour; } expected[] = {
        {IndicatorKind::MA, 9, 0xFFF5A623}, {IndicatorKind::MA, 20, 0xFF5B9CFF},
        {IndicatorKind::MA, 50, 0xFF3DCC7E}, {IndicatorKind::EMA, 9, 0xFFFF4C5B},
    };
    for (const auto& e : expected) {
        const auto a = add(e.kind);
        EXPECT_EQ(a.Params->Value("period", 0), e.period);
        EXPECT_EQ(a.Style.Color, e.colour);
        EXPECT_EQ(a.Id.size(), 10);
        EXPECT_TRUE(a.Visible);
    }
    QList<ActiveIndicator> full;
    for (int p : ActiveIndicator::NextPeriods)
        full << ActiveIndicator(IndicatorKind::MA, std::make_shared<IndicatorParams>(P({{"period", double(p)}})));
    const auto eleventh = ActiveIndicator::CreateNew(IndicatorKind::MA, full);
    // With each listed period already taken, the choice returns to 9.
    EXPECT_EQ(eleventh.Params->Value("period", 0), 9);
    EXPECT_EQ(eleventh.Style.Color, ActiveIndicator::Palette[0]);

    const auto a = ActiveIndicator::WithDefaults(IndicatorKind::RSI);
    ActiveIndicator sameContents(a.Kind, std::make_shared<IndicatorParams>(*a.Params), a.Style, a.Id, a.Visible);
    EXPECT_NE(a, sameContents);   // parameters compare by identity
    // A copy shares the same parameter object and is therefore equal, unlike the one built above
    // from copied contents.
    EXPECT_EQ(a, ActiveIndicator(a));
    EXPECT_NE(a, a.WithVisible(false));
    EXPECT_EQ(IndicatorStyle::Default(), IndicatorStyle("close", 0, 0, 0));
}

// Sixty candles on a slow sine wave leave both rises and falls in the RSI window and a nonzero
// spread in the bands.
TEST(Indicators, TailPatchOfBandsAndRsiMatchesAFullComputation) {
    QList<Candle> candles;
    for (int i = 0; i < 60; ++i) {
        const double p = 1.1 + 0.01 * std::sin(i / 3.0);
        candles << Candle(p, p + 0.004, p - 0.003, p + 0.001, 5);
    }
    for (const char* source : {"close", "hlc3"}) {
        for (IndicatorKind kind : {IndicatorKind::BOLL, IndicatorKind::RSI}) {
            SCOPED_TRACE(std::string(source) + " " + Indicators::Name(kind).toStdString());
            auto study = ActiveIndicator::WithDefaults(kind);
            study.Style.Source = source;
            // Takes a tail to fill for later patching, or null for a plain full computation to
            // compare with.
            const auto compute = [&](Indicators::Tail* tail) {
                return Indicators::Compute(kind, *Indicators::WithSource(std::make_shared<const QList<Candle>>(candles), source),
                                           *study.Params, tail);
            };
            Indicators::Tail tail;
            // The result is const, yet the patch changes its numbers: it writes through the Values
            // pointer of each line. The tail must come from this same computation, made before the
            // tick.
            const IndicatorResult patched = compute(&tail);
            candles.last().C += 0.02;   // a tick far outside the candle
            candles.last().H += 0.02;
            ASSERT_TRUE(Indicators::TryPatchTail(study, candles, patched, tail));
            // Computed after the tick and into a separate result, so it serves as an independent
            // reference.
            const IndicatorResult full = compute(nullptr);
            for (qsizetype l = 0; l < full.Lines.size(); ++l)
                EXPECT_NEAR(patched.Lines[l].Values->back(), full.Lines[l].Values->back(), 1e-9);
            EXPECT_FALSE(Indicators::TryPatchLast(study, candles, patched));   // the plain patch stays MA and EMA only
            // Takes the tick back, so the next source and kind start from practically the same
            // candles.
            candles.last().C -= 0.02;
            candles.last().H -= 0.02;
        }
    }
    // The first RSI value is a plain average: a series no longer than the period is computed in full.
    auto rsi = ActiveIndicator::WithDefaults(IndicatorKind::RSI);
    const auto fourteen = candles.mid(0, 14);
    Indicators::Tail tail;
    const auto r = Indicators::Compute(IndicatorKind::RSI, fourteen, *rsi.Params, &tail);
    // Default RSI has period 14, so with 14 candles the last value is that first average and the
    // patch refuses.
    EXPECT_FALSE(Indicators::TryPatchTail(rsi, fourteen, r, tail));
    EXPECT_FALSE(Indicators::TryPatchTail(rsi, candles, r, tail));   // bars were added
}
