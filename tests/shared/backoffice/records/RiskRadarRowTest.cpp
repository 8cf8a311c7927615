/*
 * Checks how a risk row turns loosely typed figures and flags into numbers and a verdict, and
 * where a same-address account takes its id from. Each case is a small JSON text with the expected
 * outcome beside it.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/RiskRadarRow.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;

TEST(RiskRadarRow, ReadsFiguresFromNumbersOrNumericTexts) {
    struct Case {
        const char* json;
        int trades;
        std::optional<double> winRate;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. An unusable trade count
    // becomes 0, but an unusable win rate stays unset, which keeps it distinct from a real 0.
    const Case cases[] = {
        {R"({"trades30d":2.5})", 2, std::nullopt},   {R"({"trades30d":3.5})", 4, std::nullopt},
        {R"({"trades30d":"7"})", 7, std::nullopt},   {R"({"trades30d":null})", 0, std::nullopt},
        {R"({"winRatePct":"12.5"})", 0, 12.5},       {R"({"winRatePct":"n/a"})", 0, std::nullopt},
        {R"({"winRatePct":null})", 0, std::nullopt}, {R"({"winRatePct":0})", 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto r = RiskRadarRow::FromJson(J(c.json));
        EXPECT_EQ(r->Trades30d, c.trades);
        EXPECT_EQ(r->WinRatePct, c.winRate);
    }
    // A decimal comma is not accepted, so "1,5" is left unset rather than read as 1 or 15.
    EXPECT_EQ(RiskRadarRow::FromJson(J(R"({"avgLot":"1,5"})"))->AvgLot, std::nullopt);
}

TEST(RiskRadarRow, CountsBehaviourFlagsAndLetsTheWhitelistWin) {
    struct Case {
        const char* json;
        int count;
        bool flagged;
    };
    // The count covers the four behaviour flags and needs the literal true. The server's own
    // "flagged" marks the row without adding to the count, and "whitelisted" clears the verdict
    // but leaves the count at 1.
    const Case cases[] = {
        {R"({"scalpFlag":true,"martingaleFlag":true,"latencyArbFlag":true,"newsVurizeFlag":true})", 4, true},
        {R"({"scalpFlag":"true"})", 0, false},
        {R"({"flagged":true})", 0, true},
        {R"({"flagged":true,"scalpFlag":true,"whitelisted":true})", 1, false},
        {R"({})", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto r = RiskRadarRow::FromJson(J(c.json));
        EXPECT_EQ(r->FlagCount(), c.count);
        EXPECT_EQ(r->IsFlagged(), c.flagged);
    }
}

TEST(SameIpAccount, TakesItsIdFromAccountIdElseId) {
    EXPECT_EQ(SameIpAccount::FromJson(J(R"({"accountId":"a1","id":"b2"})")).Id, "a1");
    // An empty text still counts as an id and wins; only a value that is not text, like the 5
    // below, falls through to "id".
    EXPECT_EQ(SameIpAccount::FromJson(J(R"({"accountId":"","id":"b2"})")).Id, "");
    EXPECT_EQ(SameIpAccount::FromJson(J(R"({"accountId":5,"id":"b2"})")).Id, "b2");
}
