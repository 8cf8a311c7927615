/*
 * Checks that MirrorRule takes its texts from JSON strings and its switch from a real boolean,
 * with everything else falling back to empty or off.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/MirrorRule.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;

TEST(MirrorRule, ReadsTextsFromStringsOnlyAndNotesTheTargetCurrency) {
    const auto bare = MirrorRule::FromJson(J(R"({"id":"m"})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->Id, "m");
    EXPECT_FALSE(bare->Enabled);
    EXPECT_FALSE(bare->HasTargetCurrency);
    struct Case {
        const char* json;
        QString multiplier;
        QString currency;
        bool hasCurrency;
        bool enabled;
    };
    // The number 2 gives an empty multiplier and the text "true" does not enable the rule.
    // HasTargetCurrency follows the presence of the member, not its value: null and 5 both set it
    // while the currency stays empty, which tells such rows from those that omit it.
    const Case cases[] = {
        {R"({"multiplier":2})", "", "", false, false},
        {R"({"multiplier":"2"})", "2", "", false, false},
        {R"({"targetCurrency":null})", "", "", true, false},
        {R"({"targetCurrency":5})", "", "", true, false},
        {R"({"targetCurrency":"EUR","enabled":true})", "", "EUR", true, true},
        {R"({"enabled":"true"})", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto r = MirrorRule::FromJson(J(c.json));
        EXPECT_EQ(r->Multiplier, c.multiplier);
        EXPECT_EQ(r->TargetCurrency, c.currency);
        EXPECT_EQ(r->HasTargetCurrency, c.hasCurrency);
        EXPECT_EQ(r->Enabled, c.enabled);
    }
    // An explicit null limit reads as empty text, the same as no limit sent.
    EXPECT_TRUE(MirrorRule::FromJson(J(R"({"maxDailyLoss":null})"))->MaxDailyLoss.isEmpty());
    EXPECT_EQ(MirrorRule::FromJson(J(R"({"status":"killed"})"))->Status, "killed");
}
