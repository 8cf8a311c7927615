/*
 * Pins the texts and numbers an order ticket derives from what the user typed and from the current
 * quote. Input is parsed the same way in any locale, then feeds the sizing distance, the reference
 * price and the risk and reward texts. Blocks from the two sides are merged into one notice, and a
 * prepared order is summed up in one line whose layout depends on its kind.
 */
#include "shared/trading/ticket/PreparedOrder.h"
#include "shared/trading/ticket/TicketReadouts.h"

#include <gtest/gtest.h>

using namespace ondel::trading;

TEST(TicketReadouts, ParsesTheTicketsNumbersInvariantly) {
    struct Case { QString text; std::optional<double> expected; };
    // A comma is refused in every role, as thousands separator or decimal sign: reading "1,5" as
    // 15 or as 1.5 would silently change an order.
    const Case cases[] = {
        {" 1.25 ", 1.25}, {"-3", -3.0}, {"1e-2", 0.01}, {"+0.5", 0.5},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1,000", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TicketReadouts::Parse(c.text), c.expected);
    }
}

TEST(TicketReadouts, StopDistanceForSizingDependsOnTheUnit) {
    // A pip is ten points where there are digits: 50 pips on 5 digits is 0.0050. A price leg is its
    // distance to the reference; money never sizes.
    EXPECT_DOUBLE_EQ(TicketReadouts::RiskSlDistance(SlTpUnit::Pips, 50, 1.1, 5), 0.005);
    // Without digits a pip is one whole unit, so 3 pips are 3.0 at any price. A missing reference,
    // a missing value or an amount gives 0, which means there is no distance to size by.
    EXPECT_DOUBLE_EQ(TicketReadouts::RiskSlDistance(SlTpUnit::Pips, 3, 2000, 0), 3.0);
    EXPECT_NEAR(TicketReadouts::RiskSlDistance(SlTpUnit::Price, 1.095, 1.1, 5), 0.005, 1e-12);
    EXPECT_EQ(TicketReadouts::RiskSlDistance(SlTpUnit::Price, 1.095, 0, 5), 0);
    EXPECT_EQ(TicketReadouts::RiskSlDistance(SlTpUnit::Amount, 25, 1.1, 5), 0);
    EXPECT_EQ(TicketReadouts::RiskSlDistance(SlTpUnit::Pips, std::nullopt, 1.1, 5), 0);
}

TEST(TicketReadouts, ReferenceIsTheTypedPriceOfAPendingTicketElseTheMid) {
    EXPECT_DOUBLE_EQ(TicketReadouts::Reference(false, 1.2, true, 1.1, 1.1002), 1.2);
    // A market ticket ignores the typed price and takes the mid, (1.1 + 1.1002) / 2 = 1.1001. With
    // neither a price nor a quote the reference is 0.
    EXPECT_DOUBLE_EQ(TicketReadouts::Reference(true, 1.2, true, 1.1, 1.1002), 1.1001);
    EXPECT_DOUBLE_EQ(TicketReadouts::Reference(false, std::nullopt, true, 1.1, 1.1002), 1.1001);
    EXPECT_EQ(TicketReadouts::Reference(false, std::nullopt, false, 0, 0), 0);
}

TEST(TicketReadouts, MoneyTextsNeedARateAndAPositiveAmount) {
    // Two decimals are the minimum, not a limit: 0.0001 keeps its four, since it would otherwise
    // read 0.00.
    EXPECT_EQ(TicketReadouts::PointValueText(1.0), "1.00");
    EXPECT_EQ(TicketReadouts::PointValueText(0.0001), "0.0001");
    EXPECT_EQ(TicketReadouts::PointValueText(std::nullopt), "");
    EXPECT_EQ(TicketReadouts::RiskText(1.0, 500), QString::fromUtf8("\u2212500.00"));
    EXPECT_EQ(TicketReadouts::RiskText(std::nullopt, 500), "");
    EXPECT_EQ(TicketReadouts::RewardText(2.0, 500), "1000.00");
    EXPECT_EQ(TicketReadouts::RewardText(1.0, 0), "");
}

TEST(TicketReadouts, NoticesJoinTheSideBlocks) {
    // Equal texts are shown once and a lone text stands without a label; only two different ones
    // are marked with their sides.
    EXPECT_EQ(TicketReadouts::JoinBlocks("", "b"), "b");
    EXPECT_EQ(TicketReadouts::JoinBlocks("a", "a"), "a");
    EXPECT_EQ(TicketReadouts::JoinBlocks("a", ""), "a");
    EXPECT_EQ(TicketReadouts::JoinBlocks("a", "b"), QString::fromUtf8("SELL \u00B7 a\nBUY \u00B7 b"));
    // A wrong-side pending price is shown on the face, not in the notice.
    EXPECT_EQ(TicketReadouts::GateNotice(TradingState::Open, "", "x", "Invalid price for Buy Limit"), "x");
    EXPECT_EQ(TicketReadouts::GateNotice(TradingState::Open, "stale", "x", "y"), "stale");
    // While trading is halted this notice is empty even if the quote is stale, whereas the
    // one-click notice shows the halt itself.
    EXPECT_EQ(TicketReadouts::GateNotice(TradingState::Halted, "stale", "x", "y"), "");
    EXPECT_EQ(TicketReadouts::OneClickNotice(TradingState::Halted, "", "", ""), TradingStates::Notice(TradingState::Halted));
    EXPECT_EQ(TicketReadouts::OneClickNotice(TradingState::Open, "", "No margin: need 10 USD", ""), "No margin: need 10");
}

TEST(PreparedOrder, SummariesNameTheKindPriceAndLegs) {
    using K = PreparedOrder::Kind;
    // The price is only a reference here, so it is marked "ref"; pending and manual orders state
    // theirs as the order price.
    EXPECT_EQ(PreparedOrder::SummaryOf(K::AtMarket, "BUY", "MARKET", 0.1, "EURUSD", 1.10012, 5, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, "USD"),
              "BUY 0.10 EURUSD @ market (ref 1.10012)");
    EXPECT_EQ(PreparedOrder::SummaryOf(K::Pending, "BUY", "LIMIT", 0.1, "EURUSD", 1.0999, 5, 1.098, std::nullopt, std::nullopt,
                                       std::nullopt, "USD"),
              QString::fromUtf8("BUY LIMIT 0.10 EURUSD @ 1.09990 \u00B7 SL 1.09800"));
    // Legs given as amounts show money with the currency in capitals, and this kind names no price
    // at all.
    EXPECT_EQ(PreparedOrder::SummaryOf(K::Market, "SELL", "MARKET", 1, "XAUUSD", 2000, 2, std::nullopt, std::nullopt, QString("25.00"),
                                       QString("1250.00"), "usd"),
              QString::fromUtf8("SELL XAUUSD 1.00 \u00B7 SL 25.00 USD \u00B7 TP 1,250.00 USD"));
    EXPECT_EQ(PreparedOrder::SummaryOf(K::Manual, "BUY", "MANUAL", 2, "XAUUSD", 1990.5, 2, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, "USD"),
              "BUY MANUAL 2.00 XAUUSD @ 1990.50");
}
