/*
 * Pins down how server texts and prices decide what a trader may do: which trading state applies,
 * which side may be opened, and which pending orders a click on the chart can offer. State and
 * side texts are first parsed leniently into enums, then combined with account rights or symbol
 * limits, and finally worded for the user. Unknown texts fall back to the unrestricted value.
 */
#include "shared/trading/ticket/ChartOrderMenu.h"
#include "shared/trading/schedule/SideRestriction.h"
#include "shared/trading/schedule/TradingStates.h"

#include <gtest/gtest.h>

using namespace ondel::trading;

namespace {

TEST(TradingStates, ReadsTheStateAndNarrowsItByRights) {
    // Case and outer spaces are ignored and the hyphen is optional, but an inner space is not
    // accepted. "read-only" is no state text here, so it reads as Open; ReadOnly comes from the
    // rights below.
    const std::pair<const char*, TradingState> states[] = {
        {" Close-Only ", TradingState::CloseOnly}, {"CLOSEONLY", TradingState::CloseOnly}, {"close only", TradingState::Open},
        {"read-only", TradingState::Open}, {"HALTED", TradingState::Halted}, {"", TradingState::Open},
    };
    for (const auto& [text, state] : states)
        EXPECT_EQ(TradingStates::Parse(text), state) << text;
    EXPECT_EQ(TradingStates::Parse(QString()), TradingState::Open);
    EXPECT_EQ(TradingStates::WithRights(TradingState::Halted, "read_only"), TradingState::ReadOnly);
    // Rights can only tighten: close_only leaves Halted in place but turns Open into CloseOnly.
    EXPECT_EQ(TradingStates::WithRights(TradingState::Halted, "close_only"), TradingState::Halted);
    EXPECT_EQ(TradingStates::WithRights(TradingState::Open, "close_only"), TradingState::CloseOnly);
    // Unlike the state text, the rights text is matched as it stands, without trimming or changing
    // case.
    EXPECT_EQ(TradingStates::WithRights(TradingState::Open, " READ_ONLY"), TradingState::Open);
    EXPECT_TRUE(TradingStates::CanOpen(TradingState::Open));
    EXPECT_FALSE(TradingStates::CanOpen(TradingState::CloseOnly));
    EXPECT_EQ(TradingStates::Notice(TradingState::Open), "");
    EXPECT_EQ(TradingStates::Notice(TradingState::Halted), "Trading halted: the broker has stopped new trades.");
}

TEST(SideRestriction, RefusesBySymbolBeforeAccount) {
    // The side parser does accept an inner space, and a bare "buy" restricts nothing.
    EXPECT_EQ(SideRestriction::Parse("sell only"), SideMode::SellOnly);
    EXPECT_EQ(SideRestriction::Parse(" Sell-Only "), SideMode::SellOnly);
    EXPECT_EQ(SideRestriction::Parse("buyonly"), SideMode::BuyOnly);
    EXPECT_EQ(SideRestriction::Parse("buy"), SideMode::Both);
    // The third argument is true for a buy. This sell would suit the sell-only account, but the
    // symbol's own mode refuses it; an empty text means the order may go ahead.
    EXPECT_EQ(SideRestriction::Reason(SideMode::SellOnly, SideMode::BuyOnly, false, "EURUSD"),
              "Buy only: EURUSD can be bought but not sold right now.");
    EXPECT_EQ(SideRestriction::Reason(SideMode::SellOnly, SideMode::Both, true, "EURUSD"),
              "Sell only: your account can open sell orders only right now.");
    EXPECT_EQ(SideRestriction::Reason(SideMode::SellOnly, SideMode::Both, false, "EURUSD"), "");
}

TEST(ChartOrderMenu, OffersTheOrdersThatFitWhereThePriceLies) {
    using O = ChartOrderMenu::Option;
    // A buy limit needs a price below the ask and a sell limit one above the bid; stops need the
    // opposite side of the market. At exactly the bid of 1.1000 only the buy limit remains. With
    // no ask the bid serves for both sides, while with no bid nothing is offered although the
    // place is still named. Limits come before stops, and the list comparison checks that order.
    const struct { double price, bid, ask; QList<O> options; const char* where; } cases[] = {
        {1.0990, 1.1000, 1.1002, {{"BUY", "LIMIT"}, {"SELL", "STOP"}}, "below market"},
        {1.1010, 1.1000, 1.1002, {{"SELL", "LIMIT"}, {"BUY", "STOP"}}, "above market"},
        {1.1001, 1.1000, 1.1002, {{"BUY", "LIMIT"}, {"SELL", "LIMIT"}}, "inside the spread"},
        {1.1000, 1.1000, 1.1002, {{"BUY", "LIMIT"}}, "inside the spread"},
        {1.1002, 1.1000, 1.1002, {{"SELL", "LIMIT"}}, "inside the spread"},
        {1.1000, 1.1002, 0, {{"BUY", "LIMIT"}, {"SELL", "STOP"}}, "below market"},
        {1.1002, 1.1002, 0, {}, "inside the spread"},
        {1.2, 0, 1.1002, {}, "above market"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " " << c.bid << " " << c.ask);
        EXPECT_EQ(ChartOrderMenu::Options(c.price, c.bid, c.ask), c.options);
        EXPECT_EQ(ChartOrderMenu::Where(c.price, c.bid, c.ask), c.where);
    }
    // With the flag set more room is needed: 400 is then too narrow for 232, while 411.5 is
    // enough.
    EXPECT_FALSE(RowActions::WideFits(400, 232, true));
    EXPECT_TRUE(RowActions::WideFits(400, 232, false));
    EXPECT_TRUE(RowActions::WideFits(411.5, 232, true));
}

}  // namespace
