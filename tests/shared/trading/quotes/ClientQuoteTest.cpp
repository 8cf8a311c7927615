/*
 * Checks how a raw bid and ask become the prices a client sees, and how pending-order prices are
 * seeded and validated from them. A SpreadRule, built directly or read from a JSON row, gives
 * markups through ClientQuote::Parts: the ask part is added to the ask and the bid part taken off
 * the bid. TickFor stores those parts in a tick, while CloseFor gives the same closing prices
 * without one. The ticket tests work on bid, ask, digits and an optional distance, and PriceFollow
 * alone keeps state between calls.
 */
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/quotes/ClientQuote.h"
#include "shared/trading/quotes/SpreadRule.h"
#include "shared/trading/ticket/TicketPricing.h"
#include "shared/trading/quotes/VurizeQuoteRows.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ondel::trading;
using ondel::io::ParseJson;

namespace {

// SpreadRule::Target leaves the digits unknown, and then the split cannot be made in ticks.
// Setting them here enables the ask and bid split.
SpreadRule TargetAt(double spread, int digits) {
    SpreadRule r = SpreadRule::Target(spread);
    r.Digits = digits;
    return r;
}

TEST(ClientQuote, SplitsATargetSpreadIntoWholeTicksWithTheOddOneOnTheAsk) {
    // First row: the raw spread is 5 ticks and the target 20, so 15 are missing; the ask takes 8
    // and the bid 7. With unknown digits the whole 0.00015 goes on the ask. A spread already above
    // the target gets nothing, and a negative bid markup counts as 0.
    const struct { const char* name; double bid, ask; SpreadRule rule; double askPart, bidPart; } cases[] = {
        {"5 digits", 1.10000, 1.10005, TargetAt(0.0002, 5), 0.00008, 0.00007},
        {"already wide", 1.10000, 1.10025, TargetAt(0.0002, 5), 0, 0},
        {"digits unknown", 1.10000, 1.10005, SpreadRule::Target(0.0002), 0.00015, 0},
        {"JPY 3 digits", 150.000, 150.001, TargetAt(0.004, 3), 0.002, 0.001},
        {"fixed markups", 1.1, 1.1001, SpreadRule{SpreadRuleKind::Markup, 0.00003, 0, -0.00002, 5}, 0.00003, 0},
        {"target without a quote", 0, 1.1, TargetAt(0.0002, 5), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = ClientQuote::Parts(c.bid, c.ask, c.rule);
        EXPECT_NEAR(parts.Ask, c.askPart, 1e-12);
        EXPECT_NEAR(parts.Bid, c.bidPart, 1e-12);
    }
    // The parts from the first row applied: 1.10005 + 0.00008 = 1.10013 and 1.1 - 0.00007 =
    // 1.09993. The two lie 0.00020 apart, which is the 20 points of the target.
    EXPECT_NEAR(ClientQuote::BuyPrice(1.1, 1.10005, TargetAt(0.0002, 5)), 1.10013, 1e-12);
    EXPECT_NEAR(ClientQuote::SellPrice(1.1, 1.10005, TargetAt(0.0002, 5)), 1.09993, 1e-12);
    EXPECT_EQ(ClientQuote::SpreadPointsText(1.1, 1.10005, 5, TargetAt(0.0002, 5)), "20");
}

TEST(ClientQuote, NeverDrivesPricesToZeroOrUsesBrokenMarkups) {
    // Taking 0.0001 off 0.00005 would give a negative price, so the bid stays unmarked. A markup
    // that is not a number is ignored in the same way.
    EXPECT_EQ(ClientQuote::MarkedBid(0.00005, 0.0001), 0.00005);
    EXPECT_EQ(ClientQuote::MarkedBid(1.2, NAN), 1.2);
    // An ask of 0 means there is no quote. It must stay 0, since adding the markup would turn it
    // into a believable price of 0.1.
    EXPECT_EQ(ClientQuote::BuyPrice(1.1, 0, SpreadRule::Markup(0.1)), 0);
    const PriceTick closed = ClientQuote::TickFor(1.1, 0, SpreadRule::Markup(0.1), true, 5);
    EXPECT_EQ(closed.AskMarkup, 0);
    EXPECT_EQ(closed.BidMarkup, 0);
    // The ask markup is the fourth value and the bid markup the last: CloseBid is 1.1000 - 0.0002
    // and CloseAsk is 1.1002 + 0.0001. ClosePrice(true) is for a Buy, which closes at the bid.
    const PriceTick tick{1.1000, 1.1002, false, 0.0001, 0, 0.0002};
    EXPECT_DOUBLE_EQ(tick.CloseBid(), 1.0998);
    EXPECT_DOUBLE_EQ(tick.CloseAsk(), 1.1003);
    EXPECT_EQ(tick.ClosePrice(true), tick.CloseBid());
    const auto traded = ClientQuote::Traded(1.1, 1.1002, 0.0001, 0.0002);
    EXPECT_DOUBLE_EQ(traded.Ask, 1.1003);
    EXPECT_DOUBLE_EQ(traded.Bid, 1.0998);
}

// The account panel prices moved symbols with CloseFor: the same doubles as a tick's close prices, on every path.
TEST(ClientQuote, ClosePricesWithoutATickAreTheTicks) {
    const double inf = INFINITY;
    // The rules mix ordinary markups with NaN, infinite, negative and oversized ones, and targets
    // with and without digits. Crossed with missing, negative and non-finite quotes below, they
    // reach the fallback branches as well as the normal ones.
    const SpreadRule rules[] = {SpreadRule::Raw,
                                SpreadRule::Markup(0.00003),
                                SpreadRule{SpreadRuleKind::Markup, 0.00003, 0, 0.00002, 5},
                                SpreadRule{SpreadRuleKind::Markup, NAN, 0, inf, 5},
                                SpreadRule{SpreadRuleKind::Markup, -0.1, 0, 2.0, 5},
                                TargetAt(0.0002, 5),
                                SpreadRule::Target(0.0002),
                                TargetAt(NAN, 5)};
    const std::pair<double, double> quotes[] = {{1.1, 1.10005}, {1.1, 1.1025}, {0, 1.1}, {1.1, 0}, {1.1, inf}, {1.1, NAN},
                                                {NAN, 1.1}, {0.00001, 0.00002}, {-1, 1.1}, {150.001, 150.002}};
    // NaN never equals itself, so two NaN results are accepted as a match by hand. Otherwise the
    // comparison is exact, with no tolerance, because both paths must give identical doubles.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (const SpreadRule& rule : rules)
        for (const auto& [bid, ask] : quotes) {
            SCOPED_TRACE(testing::Message() << int(rule.Kind) << ' ' << rule.AskMarkup << ' ' << rule.BidMarkup << ' '
                                            << rule.TargetSpread << " at " << bid << '/' << ask);
            const PriceTick tick = ClientQuote::TickFor(bid, ask, rule, false, 0);
            const ClientQuote::Prices close = ClientQuote::CloseFor(bid, ask, rule);
            EXPECT_TRUE(same(close.Bid, tick.CloseBid())) << close.Bid << " vs " << tick.CloseBid();
            EXPECT_TRUE(same(close.Ask, tick.CloseAsk())) << close.Ask << " vs " << tick.CloseAsk();
            // When a rule's parts do not depend on the quote, FixedParts returns them for reuse at
            // other prices, and they must give the same results as the rule. A target cannot be
            // reduced like this: 0.0002 adds 0.00015 at 1.1/1.10005 but nothing at 1.1/1.1025.
            if (const auto fixed = ClientQuote::FixedParts(rule)) {
                const ClientQuote::Prices kept = ClientQuote::CloseFor(bid, ask, *fixed);
                EXPECT_TRUE(same(kept.Bid, tick.CloseBid())) << kept.Bid << " vs " << tick.CloseBid();
                EXPECT_TRUE(same(kept.Ask, tick.CloseAsk())) << kept.Ask << " vs " << tick.CloseAsk();
            }
        }
}

TEST(SpreadRule, ReadsThePricesRow) {
    // The rule word is trimmed and read in any case, and numbers may arrive as text.
    const auto target = SpreadRule::FromPriceRow(ParseJson(R"({"spreadRule":" TARGET ","targetSpread":"0.0002","digits":5})"));
    EXPECT_EQ(target, (SpreadRule{SpreadRuleKind::Target, 0, 0.0002, 0, 5}));
    // A negative target is no target, so the row falls back to a markup rule. Digits that are not
    // whole, such as 5.5, become -1, the value for unknown.
    EXPECT_EQ(SpreadRule::FromPriceRow(ParseJson(R"({"spreadRule":"target","targetSpread":-1})")).Kind, SpreadRuleKind::Markup);
    EXPECT_EQ(SpreadRule::FromPriceRow(ParseJson(R"({"digits":5.5})")).Digits, -1);
    // The two markups are treated differently when negative: the ask keeps its -0.1, the bid is
    // cut to 0.
    EXPECT_EQ(SpreadRule::FromPriceRow(ParseJson(R"({"askMarkup":"-0.1","bidMarkup":-0.2})")),
              (SpreadRule{SpreadRuleKind::Markup, -0.1, 0, 0, -1}));
    EXPECT_EQ(SpreadRule::FromPriceRow(ParseJson("[1]")), SpreadRule::Raw);
    // FromOptionalRow tells "no rule in this row" from "a rule of zero". It needs a readable
    // askMarkup; a bidMarkup alone or a null does not count.
    EXPECT_FALSE(SpreadRule::FromOptionalRow(ParseJson(R"({"bidMarkup":1})")));
    EXPECT_FALSE(SpreadRule::FromOptionalRow(ParseJson(R"({"askMarkup":null})")));
    EXPECT_TRUE(SpreadRule::FromOptionalRow(ParseJson(R"({"askMarkup":"0.1"})")));
}

TEST(ClientQuote, WritesSpreadsAndQuoteRowsInTradersWords) {
    // The ask comes first here, unlike in ClientQuote, where the bid leads. A fraction of a point
    // shows as one decimal: 0.000152 at 5 digits is 15.2.
    EXPECT_EQ(AccountMath::SpreadPointsText(1.10015, 1.1, 5), "15");
    EXPECT_EQ(AccountMath::SpreadPointsText(1.100152, 1.1, 5), "15.2");
    const auto none = VurizeQuoteRows::Rows(0, 1.1, 5, SpreadRule::Raw);
    EXPECT_EQ(none[0], std::make_pair(QString("Bid / Ask"), QString("no quote yet")));
    EXPECT_EQ(none[1], std::make_pair(QString("Client spread (points)"), QString()));
    // The markup goes on the ask alone, so 1.1001 becomes 1.10012 and the spread grows from 10
    // points to 12.
    const auto rows = VurizeQuoteRows::Rows(1.1, 1.1001, 5, SpreadRule::Markup(0.00002));
    EXPECT_EQ(rows[0].second, "1.10000 / 1.10012");
    EXPECT_EQ(rows[1].second, "12");
    // "Spread" passes by itself, so it is the words around it that get the first text rejected.
    EXPECT_FALSE(VurizeQuoteRows::IsVurizeSafe("the SOURCE Spread"));
    EXPECT_TRUE(VurizeQuoteRows::IsVurizeSafe("Spread"));
}

TEST(TicketPricing, SeedsPendingPricesOnTheRightSide) {
    // With a free tick inside the spread the limit seed is one tick below the ask, valid for both
    // sides. At 1.1000/1.1001 no tick lies between, so it drops to 1.0999, below the bid. A stop
    // goes above the ask by the given distance: 1.1002 + 5 ticks = 1.1007.
    EXPECT_EQ(TicketPricing::SeedPrice("LIMIT", 1.1000, 1.1002, 4, std::nullopt), "1.1001");
    EXPECT_EQ(TicketPricing::SeedPrice("LIMIT", 1.1000, 1.1001, 4, std::nullopt), "1.0999");
    EXPECT_EQ(TicketPricing::SeedPrice("STOP", 1.1000, 1.1002, 4, 5), "1.1007");
    EXPECT_EQ(TicketPricing::SeedPrice("limit", 1.1000, 1.1002, 4, std::nullopt), "");
    EXPECT_EQ(TicketPricing::SideBlock(true, "LIMIT", 1.1005, true, 1.1000, 1.1002, 4, std::nullopt), "Invalid price for Buy Limit");
    EXPECT_EQ(TicketPricing::SideBlock(true, "LIMIT", 1.1001, true, 1.1000, 1.1002, 4, std::nullopt), "");
    // The same price passed one line up without a distance. With 5 ticks a Buy Limit must be at
    // 1.0997 or lower, so 1.1001 is too close to the ask.
    EXPECT_EQ(TicketPricing::SideBlock(true, "LIMIT", 1.1001, true, 1.1000, 1.1002, 4, 5), "Invalid price for Buy Limit");
    // A price equal to the bid is already invalid for a Sell Stop. Passing false as the fourth
    // argument, as the next line does, switches the check off.
    EXPECT_EQ(TicketPricing::SideBlock(false, "STOP", 1.1000, true, 1.1000, 1.1002, 4, std::nullopt), "Invalid price for Sell Stop");
    EXPECT_EQ(TicketPricing::SideBlock(false, "STOP", 1.1000, false, 1.1000, 1.1002, 4, std::nullopt), "");
    EXPECT_EQ(TicketPricing::ButtonPrices(false, 1.123456, true, 1.1, 1.2, 4), std::make_pair(QString("1.1235"), QString("1.1235")));
    EXPECT_EQ(TicketPricing::ButtonPrices(true, std::nullopt, false, 1.1, 1.2, 4), std::make_pair(QString(), QString()));

    PriceFollow follow;
    // Order matters, as follow carries state. It first replaces the old text with the seed, then
    // returns nothing because the field already shows it. After UserEdited it returns nothing even
    // for the text it replaced before, so a typed price is not overwritten.
    EXPECT_EQ(follow.Next("LIMIT", 1.1000, 1.1002, 4, "1.0000", std::nullopt), "1.1001");
    EXPECT_EQ(follow.Next("LIMIT", 1.1000, 1.1002, 4, "1.1001", std::nullopt), std::nullopt);
    follow.UserEdited();
    EXPECT_EQ(follow.Next("LIMIT", 1.1000, 1.1002, 4, "1.0000", std::nullopt), std::nullopt);
}

}  // namespace
