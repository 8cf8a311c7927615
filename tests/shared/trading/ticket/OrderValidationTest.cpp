/*
 * Tests the rules that decide whether an order's lots, prices, risk and leverage are acceptable,
 * and the arithmetic behind them. Most of the tests run a table of inputs through a static
 * function and compare the result or the exact message shown to the trader. No state is carried
 * from one case to the next. Several rules share one idea: the lot grid starts at the minimum lot,
 * not at zero.
 */
#include "shared/trading/ticket/LotStepper.h"
#include "shared/trading/ticket/OrderValidation.h"
#include "shared/trading/ticket/SizingMath.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ondel::trading;

namespace {

// The limits are tested before the grid, so 0.0005 is reported as below the minimum 0.001 and not
// as off the grid. With minimum 0.05 and step 0.1, 0.25 is two steps up and passes, while 0.1 is
// half a step off. Rounding noise, such as 5e-13 below the minimum, is forgiven.
TEST(OrderValidation, ChecksVolumeAgainstTheLotLimitsAndGrid) {
    const struct { double volume, min, max, step; std::optional<QString> problem; } cases[] = {
        {0.015, 0.01, 100, 0.01, "Lot size must be a multiple of 0.01"},
        {0.0099999999995, 0.01, 100, 0.01, std::nullopt},
        {100.0000000005, 0.01, 100, 0.01, std::nullopt},
        {0.3, 0.1, 100, 0.1, std::nullopt},
        {0.1, 0.05, 100, 0.1, "Lot size must be a multiple of 0.1"},
        {0.25, 0.05, 100, 0.1, std::nullopt},
        {0, 0.01, 100, 0.01, "Enter a valid lot size"},
        {NAN, 0.01, 100, 0.01, "Enter a valid lot size"},
        // Without a maximum an infinite volume would slip through the grid test.
        {INFINITY, 0.01, 0, 0.01, "Enter a valid lot size"},
        {0.001, 0.01, 100, 0.01, "Minimum lot is 0.01"},
        {101, 0.01, 100, 0.01, "Maximum lot is 100"},
        // A step of 0.001 is named with its own decimals, never as 0.
        {0.0015, 0.001, 50, 0.001, "Lot size must be a multiple of 0.001"},
        {0.0005, 0.001, 50, 0.001, "Minimum lot is 0.001"},
        {0.2345, 0.001, 50, 0.001, "Lot size must be a multiple of 0.001"},
        {0.234, 0.001, 50, 0.001, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.min << " " << c.max << " " << c.step);
        EXPECT_EQ(OrderValidation::ValidateVolume(c.volume, c.min, c.max, c.step), c.problem);
    }
}

// A buy is measured against the ask 1.1002 and a sell against the bid 1.1000, and a limit price
// equal to that side is refused. The order type is matched without regard to case.
TEST(OrderValidation, ChecksPendingPricesAgainstTheMarket) {
    const struct { bool buy; const char* type; double price; std::optional<int> stop; int digits; std::optional<QString> problem; } cases[] = {
        {true, "LIMIT", 1.1002, {}, 4, "BUY LIMIT price must be below 1.1002"},
        {true, "stop", 1.1002, {}, 4, "BUY STOP price must be above 1.1002"},
        {false, "limit", 1.1000, {}, 4, "SELL LIMIT price must be above 1.1000"},
        {false, "STOP", 1.0990, {}, 4, std::nullopt},
        {true, "LiMiT", 1.1001, {}, 4, std::nullopt},
        {true, "MARKET", 1.1001, {}, 4, "Unknown order type MARKET"},
        {true, "limit", 0, {}, 4, "Enter a price"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.price);
        EXPECT_EQ(OrderValidation::ValidatePendingPrice(c.buy, c.type, c.price, 1.1000, 1.1002, c.digits, c.stop), c.problem);
    }
    // Stop level 15 on 3 digits: the minimum distance is 0.015.
    EXPECT_EQ(OrderValidation::ValidatePendingPrice(true, "limit", 150.000 - 0.014, 149.99, 150.000, 3, 15),
              "Price must be at least 0.015 away from the current price");
    // A distance equal to the minimum is enough.
    EXPECT_EQ(OrderValidation::ValidatePendingPrice(true, "limit", 150.000 - 0.015, 149.99, 150.000, 3, 15), std::nullopt);
    // One tick away on a symbol priced at 60,000 is one tick, though the doubles differ by a little less.
    EXPECT_EQ(OrderValidation::ValidatePendingPrice(true, "limit", 59999.9, 59999.5, 60000.0, 1, 1), std::nullopt);
    EXPECT_EQ(OrderValidation::ValidatePendingPrice(false, "limit", 43210.5, 43210.4, 43210.6, 1, 1), std::nullopt);
    // Half a tick is still too close, so the allowance for rounding has to stay well below that.
    EXPECT_EQ(OrderValidation::ValidatePendingPrice(true, "limit", 59999.95, 59999.5, 60000.0, 1, 1),
              "Price must be at least 0.1 away from the current price");
    // A bid of 0 counts as having no quote, even when there is an ask.
    EXPECT_EQ(OrderValidation::ValidatePendingPrice(true, "limit", 1.1, 0, 1.1002, 4, {}), "No live price for this symbol yet");
    EXPECT_EQ(OrderValidation::RiskRewardText(50, 125), "1:2.5");
    EXPECT_EQ(OrderValidation::RiskRewardText(0, 125), "");
    EXPECT_NEAR(OrderValidation::MovedPoints(1.10000, 1.10012, 5), 12, 1e-9);
    // The stop loss is judged against the entry price, so 1.1 is refused here although it lies
    // below the ask.
    EXPECT_EQ(PendingOrderEdit::Validate(true, "limit", 1.0990, 1.1, 1.1002, 1.1, {}, 4, {}, false), "BUY SL must be below entry 1.0990");
    EXPECT_EQ(PendingOrderEdit::Validate(true, "limit", 1.2, 1.1, 1.1002, 1.1, {}, 4, {}, true), "BUY LIMIT price must be below 1.1002");
}

TEST(LotStepper, StepsOnTheGridAndWritesLots) {
    // From off the grid a step lands on the next grid value in its direction, so 0.015 gives 0.02
    // or 0.01. A missing or NaN start counts as the minimum, and a zero minimum and step act as
    // 0.01, so one step up from nothing gives 0.02.
    const struct { std::optional<double> from; int dir; double min, step, max, expected; } cases[] = {
        {0.015, 1, 0.01, 0.01, 100, 0.02}, {0.015, -1, 0.01, 0.01, 100, 0.01}, {0.05, 1, 0.01, 0.01, 100, 0.06},
        {0.01, -1, 0.01, 0.01, 100, 0.01}, {100, 1, 0.01, 0.01, 100, 100}, {0.3, -1, 0.1, 0.1, 10, 0.2},
        {0.7, 1, 0.1, 0.1, 10, 0.8}, {0.001, 1, 0.001, 0.001, 10, 0.002}, {std::nullopt, 1, 0, 0, 0, 0.02},
        {NAN, -1, 0.05, 0.1, 0, 0.05}, {0.2, 1, 0.05, 0.1, 0, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.value_or(-1) << " dir " << c.dir);
        // The comparison is exact. In doubles 0.7 + 0.1 falls just short of 0.8, so a plain sum
        // would fail here.
        EXPECT_EQ(LotStepper::Step(c.from, c.dir, c.min, c.step, c.max), c.expected);
    }
    EXPECT_EQ(LotStepper::Text(0.5, 0.01), "0.50");
    // A fractional step shows at least two decimals, a whole step shows none, and a step of 0 is
    // written like 0.01.
    EXPECT_EQ(LotStepper::Text(0.5, 0.1), "0.50");
    EXPECT_EQ(LotStepper::Text(0.123, 0.001), "0.123");
    EXPECT_EQ(LotStepper::Text(3, 1), "3");
    EXPECT_EQ(LotStepper::Text(10, 5), "10");
    EXPECT_EQ(LotStepper::Text(0.5, 0), "0.50");
}

TEST(LotGate, BlocksVolumesOffTheLimitsInLotTexts) {
    // A missing volume is not blocked. A minimum of 0 falls back to the step, and to 0.01 when the
    // step is 0 too. The maximum is written with the decimals of the step, hence 50.000.
    const struct { std::optional<double> volume; double min, max, step; const char* block; } cases[] = {
        {std::nullopt, 0.01, 100, 0.01, ""}, {0, 0, 0, 0, "Min 0.01 lots"}, {0.0005, 0.001, 50, 0.001, "Min 0.001 lots"},
        {0, 0, 0, 0.001, "Min 0.001 lots"}, {51, 0.001, 50, 0.001, "Max 50.000 lots"}, {0.0015, 0.001, 50, 0.001, "Lots in steps of 0.001"},
        {0.02, 0.01, 100, 0.01, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(LotGate::Block(c.volume, c.min, c.max, c.step), c.block);
    }
    EXPECT_EQ(LotGate::Clamp(0.001, 0.01, 100), 0.01);
    EXPECT_EQ(LotGate::Clamp(200, 0.01, 100), 100);
    // A limit of 0 means there is no limit.
    EXPECT_EQ(LotGate::Clamp(5, 0, 0), 5);
}

TEST(RiskSizing, RoundsDownToTheGridAndWarnsWhenTheMinimumOverRisks) {
    // Lots are the money at risk divided by the loss per lot: 1% of 10000 is 100, and 0.005 *
    // 100000 is 500, giving 0.2. Below the minimum lot, the minimum is returned with its real
    // risk: 0.01 lots at 50000 per lot lose 500, or 5%. A capped result stays on the grid, so a
    // maximum of 50.02 gives 49.95 because the next value is 50.05. A risk of 0 gives 0 lots
    // without a warning.
    const struct { double risk, balance, distance, perUnit, min, step, max; RiskSizing::Result expected; } cases[] = {
        {1, 10000, 0.005, 100000, 0.01, 0.01, 100, {0.2, ""}},
        {1, 10000, 0.007, 100000, 0.01, 0.01, 100, {0.14, ""}},  // 0.1428… rounds down
        {1, 10000, 0.5, 100000, 0.01, 0.01, 100,
         {0.01, "Even the minimum lot (0.01) risks 5.00% with this stop loss, more than the 1% chosen"}},
        {2.5, 10000, 0.5, 100000, 0.001, 0.001, 100,
         {0.005, ""}},
        {1, 10000, 1.5, 1000, 0.1, 0.001, 100,
         {0.1, "Even the minimum lot (0.1) risks 1.50% with this stop loss, more than the 1% chosen"}},
        {0.1, 1000, 1, 100000, 0.001, 0.001, 100,
         {0.001, "Even the minimum lot (0.001) risks 10.00% with this stop loss, more than the 0.1% chosen"}},
        {1, 100000, 0.0001, 100000, 0.01, 0.01, 50, {50, ""}},
        {1, 100000, 0.0001, 100000, 0.05, 0.1, 50.02, {49.95, ""}},
        {0, 10000, 0.005, 100000, 0.01, 0.01, 100, {0, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.risk << "% distance " << c.distance);
        EXPECT_EQ(RiskSizing::LotsForRisk(c.risk, c.balance, c.distance, c.perUnit, c.min, c.step, c.max), c.expected);
    }
}

TEST(SizingMath, ComputesRiskRewardAndMargin) {
    // The risk is 0.005 * 100000 * 0.5 = 250, or 2.5% of 10000, and the margin is 1.1 * 0.5 *
    // 100000 / 100 = 550.
    const auto r = SizingMath::Compute({1.1000, true, 1.0950, true, 1.1100, 0.5, 100000, 10000, 100});
    EXPECT_NEAR(r.SlDistance, 0.005, 1e-12);
    EXPECT_NEAR(r.TpDistance, 0.01, 1e-12);
    EXPECT_NEAR(r.RiskDollar, 250, 1e-9);
    EXPECT_NEAR(r.RewardDollar, 500, 1e-9);
    EXPECT_NEAR(r.RiskPct, 2.5, 1e-9);
    EXPECT_NEAR(r.MarginEstimate, 550, 1e-9);
    // A leverage of 0 yields the default Result, so the margin is never divided by it.
    EXPECT_EQ(SizingMath::Compute({1.1, false, 0, false, 0, 0.5, 100000, 10000, 0}), SizingMath::Result{});
    EXPECT_NEAR(SizingMath::RiskPctForLots(0.2, 10000, 0.005, 100000), 1, 1e-9);
    EXPECT_EQ(SizingMath::RiskPctForLots(0.2, 0, 0.005, 100000), 0);
    EXPECT_NEAR(RiskFieldRule::Percent(0.2, 0.005, 100000, 1, 10000), 1, 1e-9);
    EXPECT_EQ(RiskFieldRule::Percent(0.2, 0.005, 100000, 0, 10000), 0);
    EXPECT_EQ(RiskFieldRule::Shown(false, "1.5"), "");
}

// Values from 1 to 1000000000 are accepted, with an optional "1:" in front and commas or spaces
// between the digits. Signs, decimals, other ratios and numbers too long for an int are refused.
TEST(LeverageInput, ReadsWholeLeveragesInTheirCommonForms) {
    const struct { const char* text; std::optional<int> value; } cases[] = {
        {"500", 500}, {"1:500", 500}, {"1,000,000", 1000000}, {"1 000 000", 1000000}, {" 1:1,000 ", 1000}, {"1000000000", 1000000000},
        {"0", {}}, {"-5", {}}, {"+5", {}}, {"1000000001", {}}, {"1:0", {}}, {"2:500", {}}, {"", {}}, {"99999999999999999999", {}}, {"5.0", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set anew for each case, so a number left over from the previous one cannot pass for this
        // one's result.
        int value = -1;
        const bool ok = LeverageInput::TryParse(c.text, value);
        EXPECT_EQ(ok, c.value.has_value());
        if (c.value) {
            EXPECT_EQ(value, *c.value);
        }
    }
}

}  // namespace
