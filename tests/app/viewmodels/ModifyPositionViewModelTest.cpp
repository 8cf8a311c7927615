/*
 * Tests the dialog model for one open position, which has two separate actions: PrepareLegs for
 * stop loss and take profit, and PrepareClose for closing some or all lots. Both need a quote from
 * Tick first, and both return nothing with a reason in Error when the input is refused. Refresh
 * brings in a newer state of the position while the user may be typing, so the model must tell
 * edited fields from untouched ones.
 */
#include "app/viewmodels/ModifyPositionViewModel.h"

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::api::PositionInfo;
using ondel::api::SlTpChange;
using ondel::api::SymbolInfo;
using ondel::trading::SlTpUnit;

namespace {

PositionInfo ModPos(bool buy = true, double lots = 0.20) {
    PositionInfo p;
    p.Id = "p7";
    p.Ticket = 7;
    p.Symbol = "EURUSD";
    p.IsBuy = buy;
    p.Volume = lots;
    p.OpenPrice = 1.1;
    p.ContractSize = 100000;
    p.Digits = 5;
    return p;
}

// The 0.10 minimum with a finer 0.01 step allows a partial close that follows the step but leaves
// too little open.
SymbolInfo Spec(std::optional<int> stopLevel) {
    SymbolInfo s;
    s.StopLevel = stopLevel;
    s.SetSymbolMinLot(0.10);
    s.SetSymbolLotStep(0.01);
    return s;
}

}  // namespace

TEST(ModifyPosition, HintsTheSidesOfEachLevel) {
    const ModifyPositionViewModel buy(ModPos(true), Spec(5));
    EXPECT_EQ(buy.LegHint(), "BUY: SL below \u00B7 TP above the price \u00B7 min 5 ticks \u00B7 empty = remove");
    EXPECT_EQ(buy.Header(), "EURUSD  BUY 0.20 @ 1.10000  \u00B7  #7");
    EXPECT_EQ(buy.CloseHint(), "Partial close: rest stays open \u00B7 step 0.01");
    const ModifyPositionViewModel sell(ModPos(false), Spec(0));
    // A stop level of 0 drops the minimum distance from the hint.
    EXPECT_EQ(sell.LegHint(), "SELL: SL above \u00B7 TP below the price \u00B7 empty = remove");
    EXPECT_FALSE(sell.CloseIsSell());  // closing a sell buys
}

TEST(ModifyPosition, OpensAMoneyStopLossInAmountUnits) {
    PositionInfo p = ModPos();
    p.SlAmount = "150";
    p.TpPrice = 1.12;
    ModifyPositionViewModel m(p, std::nullopt);
    EXPECT_EQ(m.Sl(), "150");
    // The unit follows how the level is stored: 150 is money here, while the take profit opens as
    // a price.
    EXPECT_EQ(m.SlUnit()->Unit(), SlTpUnit::Amount);
    EXPECT_EQ(m.SlWatermark(), "SL USD");
    EXPECT_EQ(m.Tp(), "1.12000");
    EXPECT_EQ(m.TpUnit()->Unit(), SlTpUnit::Price);
    m.TpUnit()->Pick(SlTpUnit::Pips);
    // Changing the unit clears the text, since 1.12000 read as pips would be a different level.
    EXPECT_EQ(m.Tp(), "");
    EXPECT_EQ(m.TpWatermark(), "TP pips");
}

TEST(ModifyPosition, RefusesWithoutAPriceAndWithoutAChange) {
    ModifyPositionViewModel m(ModPos(), std::nullopt);
    EXPECT_EQ(m.PrepareLegs(), std::nullopt);
    EXPECT_EQ(m.Error(), "No live price for this symbol yet");
    EXPECT_EQ(m.PrepareClose(), std::nullopt);
    EXPECT_EQ(m.Error(), "No live price for this symbol yet");
    m.Tick(1.1050, 1.1052);
    EXPECT_EQ(m.PrepareLegs(), std::nullopt);
    EXPECT_EQ(m.Error(), "Nothing changed");
}

TEST(ModifyPosition, PreparesALevelChange) {
    ModifyPositionViewModel m(ModPos(), std::nullopt);
    m.Tick(1.1050, 1.1052);
    EXPECT_EQ(m.CurrentText(), "1.10500");
    // A buy is valued at the bid: 1.1050 less 1.1000, times 0.20 lots of 100000, makes 100.
    EXPECT_EQ(m.PnlText(), "100.00");
    m.SetSl("1.09");
    const auto change = m.PrepareLegs();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->Sl, SlTpChange::Set(1.09));
    EXPECT_EQ(change->Tp, SlTpChange::Keep);
    EXPECT_EQ(change->Summary, "SL 1.09000");
    m.SetSl("1.2");  // above the bid of a buy
    // A buy's stop loss must lie below the bid, and 1.2 is far above 1.1050.
    EXPECT_EQ(m.PrepareLegs(), std::nullopt);
    EXPECT_FALSE(m.Error().isEmpty());
}

TEST(ModifyPosition, AServerUpdateKeepsTheUsersEditAndMovesUntouchedFields) {
    PositionInfo p = ModPos();
    p.SlPrice = 1.0900;
    ModifyPositionViewModel m(p, std::nullopt);
    m.SetSl("1.0800");
    p.SlPrice = 1.0950;
    p.TpAmount = "50";
    m.Refresh(p);
    // The edited stop loss outlives the server's new 1.0950, while the untouched take profit takes
    // both the new value and its unit.
    EXPECT_EQ(m.Sl(), "1.0800");
    EXPECT_EQ(m.Tp(), "50");
    EXPECT_EQ(m.TpUnit()->Unit(), SlTpUnit::Amount);
}

TEST(ModifyPosition, WordsTheCloseButtonAndFollowsAShrinkingPosition) {
    ModifyPositionViewModel m(ModPos(), std::nullopt);
    EXPECT_EQ(m.CloseLots(), "0.20");
    EXPECT_EQ(m.CloseButtonText(), "CLOSE POSITION");
    m.SetCloseLots("0.1");
    EXPECT_EQ(m.CloseButtonText(), "CLOSE 0.10 OF 0.20 (PARTIAL)");
    m.Refresh(ModPos(true, 0.05));
    // The typed 0.10 is more than the 0.05 still open, so it comes down to the full size and the
    // button no longer says partial.
    EXPECT_EQ(m.CloseLots(), "0.05");
    EXPECT_EQ(m.CloseButtonText(), "CLOSE POSITION");
}

TEST(ModifyPosition, ChecksTheLotsToCloseAndTheRest) {
    struct Case { QString lots; std::optional<double> ok; QString error; };
    // The remainder is checked as well as the lots to close: 0.15 of 0.20 leaves 0.05, under the
    // minimum of 0.10, whereas 0.10 leaves exactly the minimum. A full close leaves nothing, so
    // that check doesn't apply.
    const Case cases[] = {
        {"0.20", 0.20, ""},
        {"0.10", 0.10, ""},
        {"abc", std::nullopt, "Enter the lots to close"},
        {"0", std::nullopt, "Enter the lots to close"},
        {"0.30", std::nullopt, "Only 0.20 lots are open"},
        {"0.15", std::nullopt, "remaining 0.05 lots: Minimum lot is 0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lots.toStdString());
        ModifyPositionViewModel m(ModPos(), Spec(std::nullopt));
        m.Tick(1.1050, 1.1052);
        m.SetCloseLots(c.lots);
        EXPECT_EQ(m.PrepareClose(), c.ok);
        EXPECT_EQ(m.Error(), c.error);
    }
}

TEST(ModifyPosition, WithoutARateTheProfitIsBlank) {
    ModifyPositionViewModel m(ModPos(), std::nullopt);
    // Stands for a missing conversion rate. The profit then stays blank and has no direction,
    // rather than showing an unconverted figure.
    m.SetRateFor([] { return std::optional<double>(); });
    m.Tick(1.1050, 1.1052);
    EXPECT_EQ(m.PnlText(), "");
    EXPECT_EQ(m.PnlUp(), std::nullopt);
    EXPECT_EQ(m.PnlLabel(), "P/L (USD)");
}
