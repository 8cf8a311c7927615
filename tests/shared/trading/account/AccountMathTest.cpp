/*
 * Pins the account arithmetic with figures worked out by hand: positions are priced from a tick
 * table, turned into profit and margin, netted per symbol and then worded for display. Most
 * account tests read the shared MathTicks table, so changing a quote there shifts the expected
 * numbers in several tests. Exact comparisons mark results that must be rounded or untouched, near
 * comparisons those that carry floating-point noise.
 */
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/account/HedgedMargin.h"
#include "shared/trading/account/MarginLevels.h"
#include "shared/trading/account/MarginReadout.h"
#include "shared/trading/account/PositionMath.h"

#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::io::ParseJson;

namespace {

// The first two numbers are bid and ask. XAUUSD also carries a markup that lowers its closing bid
// from 2350.10 to 2350.05, and DEAD has a bid of zero, which counts as no price at all.
const AccountMath::Quotes MathTicks = {
    {"EURUSD", {1.1000, 1.1002, false, 0, 0, 0}},
    {"USDJPY", {150.000, 150.020, false, 0, 0, 0}},
    {"XAUUSD", {2350.10, 2350.40, false, 0.05, 0, 0.05}},
    {"DEAD", {0, 1, false, 0, 0, 0}},
};

TEST(AccountMath, SumsEquityAndMarginOfPricedPositions) {
    // With no positions the credit of 50 still adds to equity and free margin, and without used
    // margin there is no margin level, so its flag stays false.
    const auto empty = AccountMath::ComputeAccountSummary(1000, 100, {}, MathTicks, 50);
    EXPECT_EQ(empty, (AccountSummary{1000, 1050, 0, 1050, 0, false, 0, 0}));

    // The buy closes at the bid: (1.1000 - 1.0990) × 100,000 = 100. Margin is 1.1000 × 100,000 /
    // 100 = 1100, equal to the equity of 1000 + 100, hence a level of 100% and nothing free.
    const auto one = AccountMath::ComputeAccountSummary(1000, 100, {{"EURUSD", true, 1, 1.0990, 100000}}, MathTicks);
    EXPECT_NEAR(one.FloatingPnl, 100, 1e-9);
    EXPECT_NEAR(one.UsedMargin, 1100, 1e-9);
    EXPECT_NEAR(one.MarginLevel, 1100.0 / 1100 * 100, 1e-9);
    EXPECT_TRUE(one.HasMarginLevel);
    EXPECT_NEAR(one.FreeMargin, 0, 1e-9);
}

TEST(AccountMath, ValuesJpyAndMetalsAtTheirClosePricesInTheAccountCurrency) {
    // USDJPY sell of 2 lots opened at 150.500 closes at the ask 150.020: 0.48 × 200,000 = 96,000 JPY.
    // XAUUSD buy of 0.5 lots (100 oz) closes at the marked bid 2350.05.
    const QList<OpenPosition> positions = {{"USDJPY", false, 2, 150.500, 100000}, {"XAUUSD", true, 0.5, 2340.00, 100}};
    const auto rateFor = [](const QString& symbol) -> std::optional<double> { return symbol == "USDJPY" ? 1 / 150.01 : 1.0; };
    const auto s = AccountMath::ComputeAccountSummary(10000, 100, positions, MathTicks, 0, {}, rateFor);
    const double jpy = 96000 / 150.01;
    const double gold = (2350.05 - 2340.00) * 100 * 0.5;
    EXPECT_NEAR(s.FloatingPnl, jpy + gold, 1e-6);
    // The margin of a sell is taken at the ask, the same side it closes at, and then converted
    // from JPY with the rate used for its profit.
    const double jpyMargin = 150.020 * 200000 / 100 / 150.01;
    const double goldMargin = 2350.05 * 50 / 100;
    EXPECT_NEAR(s.UsedMargin, jpyMargin + goldMargin, 1e-6);
    EXPECT_EQ(s.UnpricedPositions, 0);
}

TEST(AccountMath, CountsPositionsWithoutTickBidOrRateAsUnpriced) {
    const QList<OpenPosition> positions = {
        {"EURUSD", true, 1, 1.0990, 100000}, {"GBPUSD", true, 1, 1.2, 100000}, {"DEAD", true, 1, 1, 1}, {"USDJPY", true, 1, 150, 100000}};
    const auto rateFor = [](const QString& symbol) -> std::optional<double> {
        if (symbol == "USDJPY")
            return std::nullopt;
        return 1.0;
    };
    // Three positions drop out for different reasons: GBPUSD has no tick, DEAD has no bid and
    // USDJPY has no rate. They are counted but add nothing to the sums, so equity and used margin
    // equal those of the EURUSD position alone.
    const auto s = AccountMath::ComputeAccountSummary(1000, 100, positions, MathTicks, 0, {}, rateFor);
    const auto alone = AccountMath::ComputeAccountSummary(1000, 100, {positions[0]}, MathTicks);
    EXPECT_EQ(s.UnpricedPositions, 3);
    EXPECT_EQ(s.Equity, alone.Equity);
    EXPECT_EQ(s.UsedMargin, alone.UsedMargin);
}

TEST(HedgedMargin, NetsOppositeLegsByTheSymbolsPercentage) {
    const QList<OpenPosition> hedge = {{"EURUSD", true, 1, 1.0990, 100000}, {"EURUSD", false, 1, 1.0990, 100000}};
    // Without a percentage function both legs are charged in full, the buy at the bid (1100) and
    // the sell at the ask (1100.2).
    EXPECT_NEAR(AccountMath::ComputeAccountSummary(1000, 100, hedge, MathTicks).UsedMargin, 1100 + 1100.2, 1e-9);
    const auto pct100 = [](const QString&) { return 100.0; };
    // A percentage of 100 charges half of both hedged legs together: 2200.2 × 100 / 200 = 1100.1.
    // At 200 the legs would cost their full sum.
    EXPECT_NEAR(AccountMath::ComputeAccountSummary(1000, 100, hedge, MathTicks, 0, pct100).UsedMargin, 1100.1, 1e-9);

    // A leg holds symbol, side, volume, margin and percentage. In the first case one of the two
    // buy lots is hedged, so 100 of its 200 joins the sell's 110 at 50 / 200 = 0.25, and the other
    // buy lot costs its full 100.
    const struct { const char* name; QList<HedgedMargin::Leg> legs; double expected; } cases[] = {
        {"2 buy, 1 sell at 50%", {{"X", true, 2, 200, 50}, {"X", false, 1, 110, 50}}, (100 + 110) * 0.25 + 100},
        {"sell side bigger", {{"X", true, 1, 100, 0}, {"X", false, 3, 330, 0}}, 220},
        {"letter case joins one book", {{"EURUSD", true, 1, 100, 0}, {"eurusd", false, 1, 100, 50}}, 0},
        {"one side only", {{"X", false, 2, 50, 0}, {"Y", true, 1, 25, 0}}, 75},
        {"first leg fixes the percentage", {{"X", true, 1, 100, 200}, {"X", false, 1, 100, 0}}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(HedgedMargin::UsedMargin(c.legs), c.expected, 1e-9);
    }
}

TEST(AccountMath, LooksRatesUpOncePerRunOfOneSymbol) {
    QStringList asked;
    const auto rateFor = [&asked](const QString& s) -> std::optional<double> { asked << s; return 1.0; };
    const QList<OpenPosition> positions = {
        {"EURUSD", true, 1, 1.1, 1}, {"EURUSD", true, 1, 1.1, 1}, {"eurusd", true, 1, 1.1, 1}, {"EURUSD", true, 1, 1.1, 1}};
    // The lookup remembers just the preceding symbol and compares it with case. The second EURUSD
    // reuses the rate, while "eurusd" and the EURUSD after it ask again, giving three calls for
    // four positions.
    AccountMath::ComputeAccountSummary(0, 1, positions, MathTicks, 0, {}, rateFor);
    EXPECT_EQ(asked, QStringList({"EURUSD", "eurusd", "EURUSD"}));
}

TEST(AccountMath, GivesDayAndWeekStartsAndRealizedProfit) {
    const QDateTime sunday = QDateTime::fromString("2024-06-09T23:30:00+02:00", Qt::ISODate);
    // The windows follow UTC: 23:30 at +02:00 is 21:30 UTC on the same Sunday. The week starts on
    // Monday, so a Sunday belongs to the week that began six days earlier.
    const auto [day, week] = AccountMath::PnlWindows(sunday);
    EXPECT_EQ(day, QDateTime::fromString("2024-06-09T00:00:00Z", Qt::ISODate));
    EXPECT_EQ(week, QDateTime::fromString("2024-06-03T00:00:00Z", Qt::ISODate));
    const QList<AccountMath::Close> closes = {
        {10, 2, -1, QDateTime::fromString("2024-06-03T00:00:00Z", Qt::ISODate)},
        {5, 0, 3, QDateTime::fromString("2024-06-03T02:00:00+02:00", Qt::ISODate)},  // same instant: counted
        {100, 0, 0, QDateTime::fromString("2024-06-02T23:59:59Z", Qt::ISODate)},
    };
    // The third amount of a close lowers the result whatever its sign: -1 takes off 1 and 3 takes
    // off 3. The window start itself is included, and the close one second before it is left out.
    EXPECT_EQ(AccountMath::RealizedSince(closes, week), 10 + 2 - 1 + 5 - 3);
    // Without a rate there is no profit figure, yet the closing price is still filled in, so
    // callers must check Ok before using Pnl.
    const auto pnl = AccountMath::TryComputePositionPnl({"EURUSD", false, 1, 1.1010, 100000}, MathTicks, std::nullopt);
    EXPECT_FALSE(pnl.Ok);
    EXPECT_EQ(pnl.CurrentPrice, 1.1002);
    EXPECT_NEAR(AccountMath::TryComputePositionPnl({"EURUSD", false, 1, 1.1010, 100000}, MathTicks).Pnl, 80, 1e-9);
}

TEST(MarginLevels, PutsALevelAtAThresholdInsideTheZone) {
    EXPECT_EQ(MarginLevels::Zone(true, 50, 100, 50), MarginZone::StopOut);
    EXPECT_EQ(MarginLevels::Zone(true, 80, 100, 50), MarginZone::MarginCall);
    // A threshold of 0 is switched off, otherwise no level could be told apart from a configured
    // one.
    EXPECT_EQ(MarginLevels::Zone(true, 80, 0, 0), MarginZone::Ok);
    EXPECT_EQ(MarginLevels::Zone(false, 10, 100, 50), MarginZone::Ok);
    EXPECT_EQ(MarginLevels::LevelTone(true, 80, 100, 50), "warn");
    EXPECT_EQ(MarginLevels::LevelTone(true, 150, 100, 50), "dim");
    EXPECT_EQ(MarginLevels::BannerText(MarginZone::StopOut), "Stop-out level reached");
    EXPECT_EQ(MarginLevels::LevelText(0), "");
    EXPECT_EQ(MarginLevels::LevelText(123.456), "123.46%");
    EXPECT_EQ(MarginLevels::LevelText(50), "50%");
    const auto answer = ParseJson(R"({"stopOutLevel":"50","marginCallLevel":-3})");
    // Levels may arrive as text or as numbers. A negative one reads as 0, which switches that
    // threshold off.
    EXPECT_EQ(MarginLevels::Level(answer, u"stopOutLevel"), 50);
    EXPECT_EQ(MarginLevels::Level(answer, u"marginCallLevel"), 0);
}

TEST(MarginReadout, ShowsTheLargerSideAndMarksNetting) {
    PreTradeGate::Result priced;
    priced.Priced = true;
    priced.Required = 50;
    EXPECT_EQ(MarginReadout::Build({100.001, {}}, {100.004, {}}), (MarginReadout::Readout{"100.00", false, false}));
    EXPECT_EQ(MarginReadout::Build({100, {}}, {120, {}}), (MarginReadout::Readout{"120.00", false, false}));
    EXPECT_EQ(MarginReadout::Build({{}, {}}, {{}, {}}), (MarginReadout::Readout{"", false, true}));
    // The priced result of 50 takes the place of the plain 100 and sets the second field; the
    // empty other side does not matter.
    EXPECT_EQ(MarginReadout::Build({100, priced}, {{}, {}}), (MarginReadout::Readout{"50.00", true, false}));
    // 2.125 is exact in binary, so this truly tests a tie, which rounds up to 2.13 and not to the
    // even 2.12.
    EXPECT_EQ(MarginReadout::Money(2.125), "2.13");
    EXPECT_EQ(MarginReadout::Money(1234.5), "1234.50");
    EXPECT_EQ(MarginReadout::Label(true, false), "MARGIN · HEDGED");
    EXPECT_EQ(MarginReadout::Label(true, true), "MARGIN");
    EXPECT_EQ(MarginReadout::Label(false, false), "MARGIN NEEDED");
}

TEST(PositionMath, GivesTriggersPointsAndPips) {
    // A buy limit triggers once the ask is at or below its price and yields the ask, not the
    // limit. The next line misses by one point: 1.1001 is under the ask of 1.1002.
    EXPECT_EQ(PositionMath::TriggerPrice(true, "limit", 1.1005, 1.1000, 1.1002), 1.1002);
    EXPECT_EQ(PositionMath::TriggerPrice(true, "LIMIT", 1.1001, 1.1000, 1.1002), std::nullopt);
    EXPECT_EQ(PositionMath::TriggerPrice(false, "Stop", 1.1001, 1.1000, 1.1002), 1.1000);
    EXPECT_EQ(PositionMath::TriggerPrice(true, "MARKET", 1.2, 1.1000, 1.1002), std::nullopt);
    EXPECT_EQ(PositionMath::PnlPoints(true, 1.1000, 1.1010, 5), 100);
    EXPECT_EQ(PositionMath::PnlPoints(false, 1.1000, 1.1010, 5), -100);
    EXPECT_NEAR(PositionMath::PnlPips(true, 1.1000, 1.1010, 5), 10, 1e-9);
    EXPECT_NEAR(PositionMath::PnlPips(true, 150, 151, 0), 0.1, 1e-12);  // a pip is 10 ticks here even at 0 digits
    // An open price of zero means there is no entry to measure from, so the distance is 0 and not
    // a huge number.
    EXPECT_EQ(PositionMath::PnlPoints(true, 0, 1.1, 5), 0);
    EXPECT_DOUBLE_EQ(PositionMath::Exposure(1, 100000, 1.1), 110000);
    EXPECT_EQ(PositionMath::Exposure(1, 0, 1.1), 0);
}

}  // namespace
