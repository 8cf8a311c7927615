/*
 * Covers how stop-loss and take-profit input is checked, converted and explained. Typed text in
 * price or pips is resolved to a level, an amount of money is turned into a level through a symbol
 * lookup, and levels are validated against the reference price and minimum distance. Server
 * refusals are reworded to match the local messages, or read as JSON for amount codes. The amount
 * lookup and AmountSupport are shared by the whole process, so tests that touch them clear them or
 * compare with the state they found.
 */
#include "shared/trading/ticket/AmountSlTp.h"
#include "shared/trading/ticket/AmountSupport.h"
#include "shared/trading/ticket/SlTpValidation.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::api::SlTpChange;
using ondel::io::ParseJson;

namespace {

TEST(SlTpValidation, RefusesLevelsOnTheWrongSideOrTooClose) {
    using O = std::optional<double>;
    // A buy is measured from the bid and a sell from the ask unless refName names another
    // reference. The stop level counts points, so 10 at 5 digits is 0.00010. A level equal to the
    // reference is on the wrong side, while one exactly the minimum away is accepted.
    const struct { const char* name; bool buy; O sl, tp; std::optional<int> stop; std::optional<QString> refName; std::optional<QString> problem; } cases[] = {
        {"SL at the reference", true, 1.10000, {}, {}, {}, "BUY SL must be below Bid 1.10000"},
        {"SL a tick below", true, 1.09999, {}, {}, {}, std::nullopt},
        {"exactly the minimum away", true, 1.10000 - 0.0001, {}, 10, {}, std::nullopt},
        {"closer than the minimum", true, 1.10000 - 0.00009, {}, 10, {}, "BUY SL must be at least 0.00010 away from Bid 1.10000"},
        {"sell reads the ask", false, 1.09, {}, {}, {}, "SELL SL must be above Ask 1.10000"},
        {"pending entry", false, {}, 1.2, {}, QString("entry"), "SELL TP must be below entry 1.10000"},
        {"SL problem hides TP problem", true, 1.2, 1.0, {}, {}, "BUY SL must be below Bid 1.10000"},
        {"TP checked once SL passes", true, 1.09, 1.0, {}, {}, "BUY TP must be above Bid 1.10000"},
        {"TP too close", true, {}, 1.10005, 10, {}, "BUY TP must be at least 0.00010 away from Bid 1.10000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SlTpValidation::Validate(c.buy, 1.10000, c.sl, c.tp, 5, c.stop, c.refName), c.problem);
    }
}

// One point at 1 digit is 0.1. Comparing raw doubles would refuse 59999.9 against 60000.0, but the
// allowance must stay below half a tick, since 59999.95 is still too close.
TEST(SlTpValidation, MeasuresTheMinimumDistanceInTicksOnHighPricedSymbols) {
    // At 60,000 the difference of two prices one tick apart comes out a little under the tick.
    const struct { bool buy; double reference, sl, tp; std::optional<QString> problem; } cases[] = {
        {true, 60000.0, 59999.9, 0, std::nullopt},
        {true, 43210.5, 43210.4, 0, std::nullopt},
        {false, 99999.9, 0, 99999.8, std::nullopt},
        {true, 60000.0, 59999.95, 0, "BUY SL must be at least 0.1 away from Bid 60000.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reference);
        // A 0 in the table means the leg is not set.
        const auto sl = c.sl > 0 ? std::optional<double>(c.sl) : std::nullopt;
        const auto tp = c.tp > 0 ? std::optional<double>(c.tp) : std::nullopt;
        EXPECT_EQ(SlTpValidation::Validate(c.buy, c.reference, sl, tp, 1, 1), c.problem);
    }
}

TEST(SlTpValidation, RewordsTheServersRefusals) {
    // The side comes from the server's own words, BUY, while the false flag picks Ask as the
    // reference name. Case and outer spaces in the server's text don't matter.
    EXPECT_EQ(SlTpValidation::MapServerError(" sl must be below the reference price for a buy ", false, 1.1, 5),
              "BUY SL must be below Ask 1.10000");
    // This text names no side, so the flag supplies SELL, and the distance is rewritten to the
    // symbol's 5 digits.
    EXPECT_EQ(SlTpValidation::MapServerError("TP must be at least 0.0005 away from the current price", false, 1.1, 5),
              "SELL TP must be at least 0.00050 away from Ask 1.10000");
    // A distance that is not a number leaves the sentence as it came, and a text of no known form
    // is only trimmed.
    EXPECT_EQ(SlTpValidation::MapServerError("TP must be at least 1.2.3 away from the current price", false, 1.1, 5),
              "TP must be at least 1.2.3 away from the current price");
    EXPECT_EQ(SlTpValidation::MapServerError("  Market closed ", true, 1.1, 5), "Market closed");
}

TEST(SlTpUnits, ResolvesPricesAndPips) {
    using U = SlTpUnit;
    // At 5 digits 20 pips are 0.0020, taken off for a buy's stop and added for its target, and the
    // reverse for a sell. 0.04 pips is 0.000004, less than the 0.00001 tick, and is refused
    // instead of rounding to the reference. Blank input is neither an error nor a level.
    const struct { const char* text; U unit; bool sl, buy; SlTpUnits::Resolved expected; } cases[] = {
        {"20", U::Pips, true, true, {std::nullopt, true, 1.09800}},
        {"20", U::Pips, false, true, {std::nullopt, true, 1.10200}},
        {"20", U::Pips, true, false, {std::nullopt, true, 1.10200}},
        {"0.04", U::Pips, true, true, {"SL: 0.04 pips is under one tick", false, 0}},
        {"1.234567", U::Price, false, true, {std::nullopt, true, 1.23457}},
        {"  ", U::Price, true, true, {std::nullopt, false, 0}},
        {"abc", U::Price, true, true, {"SL: enter a number", false, 0}},
        {"-1", U::Pips, false, true, {"TP: pips must be above 0", false, 0}},
        {"0", U::Price, false, true, {"TP: price must be above 0", false, 0}},
        {"5", U::Amount, true, true, {"SL: an amount is never turned into a price", false, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SlTpUnits::Resolve(c.text, c.unit, c.sl, c.buy, 1.10000, 5), c.expected);
    }
    EXPECT_EQ(SlTpUnits::Resolve("3", SlTpUnit::Pips, true, true, 150.000, 0).Price, 147);  // a pip is one point at 0 digits
}

// Installs a contract size of 100,000 for each symbol but a conversion rate for EURUSD alone, so
// other symbols show the unknown-rate path. The lookup is static and would outlive the test, so
// TearDown clears it.
class AmountSlTpTest : public testing::Test {
protected:
    void SetUp() override {
        AmountSlTp::SetLookup([](const QString& symbol) -> std::pair<double, std::optional<double>> {
            if (symbol == "EURUSD")
                return {100000, 1.0};
            return {100000, std::nullopt};
        });
    }
    void TearDown() override { AmountSlTp::SetLookup({}); }
};

TEST_F(AmountSlTpTest, TurnsAnAmountIntoAPriceLevel) {
    // The distance is the amount over volume × contract size × rate: 100 / 100,000 = 0.001 from
    // 1.10000. Two lots halve it to 0.0005, and a contract size of 1,000 stretches it to 0.1.
    EXPECT_EQ(AmountSlTp::LevelOf("EURUSD", true, true, 1.10000, 1, "100", 5), 1.099);
    EXPECT_EQ(AmountSlTp::LevelOf("EURUSD", false, true, 1.10000, 1, "100", 5), 1.101);
    EXPECT_EQ(AmountSlTp::LevelOf("EURUSD", true, false, 1.10000, 2, "100", 5), 1.1005);
    EXPECT_EQ(AmountSlTp::LevelOf("EURUSD", true, true, 1.10000, 1, "100", 5, 1000), 1.0);  // the override wins
    // Without a rate or a volume there is nothing to divide by, so no level comes back.
    EXPECT_FALSE(AmountSlTp::LevelOf("GBPUSD", true, true, 1.10000, 1, "100", 5));
    EXPECT_FALSE(AmountSlTp::LevelOf("EURUSD", true, true, 1.10000, 0, "100", 5));
    EXPECT_FALSE(AmountSlTp::LevelOf("EURUSD", true, true, 1.10000, 1, "200000", 5));  // below zero

    EXPECT_EQ(AmountSlTp::AsPrice(SlTpChange::SetAmount("100"), "EURUSD", true, true, 1.1, 1, 5),
              (AmountSlTp::Priced{std::nullopt, SlTpChange::Set(1.099)}));
    // On failure the change keeps its amount next to the error, so the user's input is not lost. A
    // change that already holds a price passes through and needs no rate.
    const auto unknown = AmountSlTp::AsPrice(SlTpChange::SetAmount("1234.5"), "GBPUSD", true, false, 1.1, 1, 5);
    EXPECT_EQ(unknown.Error, "TP: the price for 1,234.50 is not known yet. Try again in a moment.");
    EXPECT_EQ(unknown.Change, SlTpChange::SetAmount("1234.5"));
    EXPECT_EQ(AmountSlTp::AsPrice(SlTpChange::Set(1.2), "GBPUSD", true, false, 1.1, 1, 5).Change, SlTpChange::Set(1.2));
}

TEST(AmountSlTp, NormalizesTypedAmounts) {
    // Rounding to two decimals comes before the check against zero: 0.001 becomes 0.00 and is
    // refused, 0.005 becomes 0.01 and is kept. The limit of 1,000,000,000 is itself allowed, and
    // empty input gives neither text nor error.
    const struct { const char* text; AmountSlTp::Normalized expected; } cases[] = {
        {"25", {"25.00", std::nullopt}}, {" 25.5 ", {"25.50", std::nullopt}}, {"", {}},
        {"-5", {std::nullopt, "SL: enter an amount above 0"}}, {"1e3", {std::nullopt, "SL: enter an amount above 0"}},
        {"1,000", {std::nullopt, "SL: enter an amount above 0"}}, {"0.001", {std::nullopt, "SL: enter an amount above 0"}},
        {"0.005", {"0.01", std::nullopt}}, {"1000000000.01", {std::nullopt, "SL: that amount is too large"}},
        {"1000000000", {"1000000000.00", std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AmountSlTp::Normalize(c.text, "SL"), c.expected);
    }
    // The currency is trimmed and put in capitals, a missing one reads as USD, and text that is no
    // number gives an empty tip.
    EXPECT_EQ(AmountSlTp::LegTip(true, "1234.5", QString(" eur ")), "Stop loss at -1,234.50 EUR loss");
    EXPECT_EQ(AmountSlTp::LegTip(false, "50", std::nullopt), "Take profit at +50.00 USD profit");
    EXPECT_EQ(AmountSlTp::LegTip(false, "x", std::nullopt), "");
    EXPECT_EQ(AmountSlTp::Cell("50", QString("gbp")), "50.00 GBP");
}

TEST(AmountSlTp, ReadsOnlyTheServersAmountRefusals) {
    // Holds 310 characters, more than the 300 that RefusalText keeps.
    const QString long300 = QString(310, u'x');
    // A code counts only in its exact spelling and only if it concerns amounts; otherwise the
    // message is ignored too. Blank texts and values that are not strings are passed over, which
    // is how the second case reaches its error field.
    const struct { QString answer; std::optional<QString> text; QString code; } cases[] = {
        {R"({"amountCode":"AMOUNT_INVALID","message":"Bad amount"})", "Bad amount", "AMOUNT_INVALID"},
        {R"( {"amountCode":"NO_CONVERSION_RATE","message":"","amountMessage":7,"error":"No rate"})", "No rate", "NO_CONVERSION_RATE"},
        {R"({"amountCode":"AMOUNT_SLTP_NOT_AVAILABLE"})", std::nullopt, "AMOUNT_SLTP_NOT_AVAILABLE"},
        {R"({"amountCode":"amount_invalid","message":"x"})", std::nullopt, ""},
        {R"({"amountCode":"MARKET_CLOSED","message":"x"})", std::nullopt, ""},
        {QString(R"({"amountCode":"AMOUNT_INVALID","message":"%1"})").arg(long300), long300.left(300), "AMOUNT_INVALID"},
        {"Bad amount", std::nullopt, ""},
        {"{broken", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        EXPECT_EQ(AmountSlTp::RefusalText(c.answer), c.text);
        EXPECT_EQ(AmountSlTp::CodeOf(c.answer), c.code);
    }
}

TEST(AmountSupport, RemembersRefusalsPerAccountUntilForgotten) {
    AmountSupport& support = AmountSupport::Shared();
    QSignalSpy changed(&support, &AmountSupport::Changed);
    // A bad amount says nothing about whether the account supports amounts, so it is not
    // remembered and no signal is sent.
    support.NoteRefusal("acct-a", R"({"amountCode":"AMOUNT_INVALID","message":"x"})");
    EXPECT_EQ(support.UnavailableReason("acct-a"), "");
    support.NoteRefusal("acct-a", R"({"amountCode":"AMOUNT_SLTP_NOT_AVAILABLE"})");
    EXPECT_EQ(support.UnavailableReason("acct-a"), AmountSupport::DefaultReason);
    support.NoteRefusal("acct-b", R"({"amountCode":"AMOUNT_SLTP_NOT_AVAILABLE","message":"Not on demo"})");
    EXPECT_EQ(support.UnavailableReason("acct-b"), "Not on demo");
    EXPECT_EQ(changed.count(), 2);
    // The terminal keys its account "me": the next account signed in must not inherit the refusal.
    support.Forget("acct-b");
    EXPECT_EQ(support.UnavailableReason("acct-b"), "");
    EXPECT_EQ(changed.count(), 3);
    // Forgetting an account that has no refusal changes nothing, so listeners are not notified.
    support.Forget("acct-b");
    EXPECT_EQ(changed.count(), 3);

    // The object is shared, so another test may already have proven support; the first row must
    // only leave that as it was. The slAmount key proves support by being present, even when its
    // value is null.
    const bool wasProven = support.Proven();
    support.NoteRow(ParseJson(R"({"id":1})"));
    EXPECT_EQ(support.Proven(), wasProven);
    support.NoteRow(ParseJson(R"({"slAmount":null})"));
    EXPECT_TRUE(support.Proven());
}

TEST(ServerRefusalLine, WritesTheJournalLine) {
    EXPECT_EQ(ServerRefusalLine::Format("SELL", 0.5, "EURUSD", "MARKET", "1.08512", "REJECTED", "Order rejected"),
              "REJECTED · SELL 0.50 EURUSD MARKET @ 1.08512 · REJECTED · Order rejected");
    // An empty price drops the whole "@" part, so no dangling sign is left in the line.
    EXPECT_EQ(ServerRefusalLine::Format("BUY", 1, "EURUSD", "LIMIT", "", "INVALID_PRICE", "Invalid price"),
              "REJECTED · BUY 1.00 EURUSD LIMIT · INVALID_PRICE · Invalid price");
}

}  // namespace
