/*
 * Checks position and margin rows, field by field and against the shared spread rule reader. A
 * position builds its AskRule while its own row is read, and the result has to equal what
 * SpreadRule::FromOptionalRow finds in the same JSON. Rows that mention stop or target amounts are
 * also reported through a sink held by PositionInfo. That sink is shared state, so the test that
 * installs it has to take it out again.
 */
#include "RecordsJson.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/trading/quotes/SpreadRule.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ondel::backoffice;

namespace {

// A refused row is reported with its reason and replaced by a default position, so the table goes
// on to the next case.
ManagePosition ReadPosition(const char* json) {
    const auto p = ManagePosition::FromJson(J(json));
    EXPECT_TRUE(p) << p.Refusal().toStdString();
    return p ? *p : ManagePosition();
}

// The sink is given as a plain function, which can carry no state of its own, so the count lives
// outside it.
int g_notedRows = 0;
void CountRow(const ondel::io::JsonElement&) { ++g_notedRows; }

}  // namespace

TEST(ManagePosition, ReadsEachFieldWithItsFallback) {
    const ManagePosition empty = ReadPosition("{}");
    EXPECT_EQ(empty, ManagePosition());
    EXPECT_EQ(empty.Digits, 5);
    // The profit currency falls back to USD when the row names no account currency.
    EXPECT_EQ(empty.PnlCurrency(), "USD");
    // HasFx tells whether the row carried conversion data at all. Without any, the position is not
    // reported as unpriced.
    EXPECT_FALSE(empty.HasFx);
    EXPECT_FALSE(empty.Unpriced());

    struct Case {
        const char* json;
        std::function<bool(const ManagePosition&)> holds;
    };
    // Null prices stay unset, but a text that is no number, such as "n/a" or "1,5", reads as 0.
    // Digits 2.5 round to 2, while ticket 12345.9 is cut to 12345. Ticket 9007199254740993 is 2^53
    // + 1, which a double cannot hold, so it must be read as an integer. Even a null
    // accountCurrency sets HasFx, and a named currency without fxRate makes the position unpriced.
    // An askMarkup of 0 still gives a rule, the raw one, while true gives none.
    const Case cases[] = {
        {R"({"digits":3})", [](const ManagePosition& p) { return p.Digits == 3; }},
        {R"({"digits":2.5})", [](const ManagePosition& p) { return p.Digits == 2; }},
        {R"({"digits":null})", [](const ManagePosition& p) { return p.Digits == 5; }},
        {R"({"currentPrice":null})", [](const ManagePosition& p) { return !p.CurrentPrice; }},
        {R"({"currentPrice":1.2345})", [](const ManagePosition& p) { return p.CurrentPrice == 1.2345; }},
        {R"({"currentPrice":"1.2345"})", [](const ManagePosition& p) { return p.CurrentPrice == 1.2345; }},
        {R"({"currentPrice":"n/a"})", [](const ManagePosition& p) { return p.CurrentPrice == 0; }},
        {R"({"currentPrice":"1,5"})", [](const ManagePosition& p) { return p.CurrentPrice == 0; }},
        {R"({"floatingPnl":true})", [](const ManagePosition& p) { return p.FloatingPnl == 0; }},
        {R"({"tpPrice":1.1})", [](const ManagePosition& p) { return !p.SlPrice && p.TpPrice == 1.1; }},
        {R"({"volume":"0.5","openPrice":"x"})", [](const ManagePosition& p) { return p.Volume == 0.5 && p.OpenPrice == 0; }},
        {R"({"accountCurrency":"usd"})",
         [](const ManagePosition& p) { return p.AccountCurrency == "USD" && p.HasFx && p.Unpriced(); }},
        {R"({"accountCurrency":"eur","fxRate":1.1})",
         [](const ManagePosition& p) { return p.PnlCurrency() == "EUR" && !p.Unpriced(); }},
        {R"({"accountCurrency":null})",
         [](const ManagePosition& p) { return p.HasFx && p.AccountCurrency.isEmpty() && p.PnlCurrency() == "USD"; }},
        {R"({"quoteCurrency":"jpy"})", [](const ManagePosition& p) { return p.QuoteCurrency == "JPY"; }},
        {R"({"ticket":0})", [](const ManagePosition& p) { return p.TicketText().isEmpty(); }},
        {R"({"ticket":12345.9})", [](const ManagePosition& p) { return p.Ticket == 12345 && p.TicketText() == "#12345"; }},
        {R"({"ticket":9007199254740993})", [](const ManagePosition& p) { return p.Ticket == 9007199254740993LL; }},
        {R"({"askMarkup":true})", [](const ManagePosition& p) { return !p.AskRule; }},
        {R"({"askMarkup":0})", [](const ManagePosition& p) { return p.AskRule == ondel::trading::SpreadRule::Raw; }},
        {R"({"askMarkup":"0.0002","bidMarkup":0.0001,"digits":5})",
         [](const ManagePosition& p) {
             // The markups may come as text or as a number; both kinds appear in this row.
             return p.AskRule && p.AskRule->AskMarkup == 0.0002 && p.AskRule->BidMarkup == 0.0001 && p.AskRule->Digits == 5;
         }},
        {R"({"slAmount":""})", [](const ManagePosition& p) { return !p.SlAmount; }},
        {R"({"slAmount":25,"tpAmount":"25.50"})", [](const ManagePosition& p) { return p.SlAmount == "25" && p.TpAmount == "25.50"; }},
        {R"({"slAmount":25.50,"tpAmount":null})", [](const ManagePosition& p) { return p.SlAmount == "25.50" && !p.TpAmount; }},
        {R"({"covered":"true","isCoverageLeg":true,"isInternal":true})",
         [](const ManagePosition& p) { return !p.Covered && p.IsCoverageLeg && p.IsInternal; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_TRUE(c.holds(ReadPosition(c.json)));
    }
}

// The rule read in the walk over the row gives what the price rows' look-up by name gives; `target` is whether
// the row names a target spread that holds.
TEST(ManagePosition, TheSpreadRuleReadsAsTheLookUpByNameReadsIt) {
    struct Case {
        const char* json;
        bool target;
    };
    // The word target is matched after trimming, no-break space included, and without regard to
    // case, also when it is written with escapes. It needs an exact word, a target spread that is
    // not negative and an askMarkup beside it. The other rows cover negative or unreadable
    // markups, digits too large for an int, repeated members and escaped member names, where both
    // readers have to land on the same rule.
    const Case cases[] = {
        {R"({"askMarkup":"0.0002","spreadRule":" TARGET ","targetSpread":"0.0003","digits":5})", true},
        {R"({"askMarkup":1,"spreadRule":"\tTarget\n","targetSpread":0.5})", true},
        {R"({"askMarkup":1,"spreadRule":"t\u0061rget","targetSpread":0.5})", true},
        {R"({"askMarkup":1,"spreadRule":"\u00a0target","targetSpread":0.5})", true},
        {R"({"askMarkup":1,"spreadRule":"tárget","targetSpread":0.5})", false},
        {R"({"askMarkup":1,"spreadRule":"targets","targetSpread":0.5})", false},
        {R"({"askMarkup":1,"spreadRule":"target","targetSpread":-1})", false},
        {R"({"askMarkup":1,"spreadRule":"target"})", false},
        {R"({"askMarkup":1,"spreadRule":7,"targetSpread":0.5})", false},
        {R"({"askMarkup":"-0.1","bidMarkup":-0.2,"digits":5.5})", false},
        {R"({"askMarkup":"abc","bidMarkup":"0.3","digits":3000000000})", false},
        {R"({"askMarkup":1,"askMarkup":2,"bidMarkup":1,"bidMarkup":null,"digits":2,"digits":4})", false},
        {R"({"ask\u004Darkup":0.1,"spreadRule":"target","target\u0053pread":0.2})", true},
        {R"({"askMarkup":null,"bidMarkup":1})", false},
        {R"({"bidMarkup":1,"spreadRule":"target","targetSpread":1})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const ManagePosition p = ReadPosition(c.json);
        // Comparing with the other reader, and not with fixed values, is what keeps the two in
        // step.
        EXPECT_EQ(p.AskRule, ondel::trading::SpreadRule::FromOptionalRow(J(c.json)));
        // Checked on its own as well, since two readers that were wrong in the same way would
        // still be equal.
        EXPECT_EQ(p.AskRule && p.AskRule->Kind == ondel::trading::SpreadRuleKind::Target, c.target);
    }
}

TEST(ManagePosition, NotesAmountSupportThroughTheSharedHookOnlyForRowsWithAmounts) {
    // The counter outlives a test run, so it starts from zero here when tests are repeated in one
    // process.
    g_notedRows = 0;
    ondel::api::PositionInfo::SetAmountRowSink(&CountRow);
    ReadPosition(R"({"id":"p1"})");
    EXPECT_EQ(g_notedRows, 0);
    // A null amount counts too: the member being present shows that the sender knows about
    // amounts, whatever its value.
    ReadPosition(R"({"id":"p2","tpAmount":null})");
    // Only some call is required, not an exact number of calls for one row.
    EXPECT_GT(g_notedRows, 0);
    // Leaving the sink installed would make later tests in this process count rows as well.
    ondel::api::PositionInfo::SetAmountRowSink(nullptr);
}

TEST(MarginRow, ReadsTheMarginLevelOnlyFromANumber) {
    const auto text = MarginRow::FromJson(J(R"({"accountId":"a","marginLevel":"150","positionCount":3.5,"equity":"10"})"));
    ASSERT_TRUE(text);
    // The text "150" is not taken as a margin level, although equity accepts the text "10". An
    // unset level stays distinct from a level of zero.
    EXPECT_EQ(text->MarginLevel, std::nullopt);
    // A count of 3.5 is rounded to 4, not cut to 3.
    EXPECT_EQ(text->PositionCount, 4);
    EXPECT_EQ(text->Equity, 10);
    EXPECT_EQ(MarginRow::FromJson(J(R"({"marginLevel":150})"))->MarginLevel, 150);
    EXPECT_EQ(*MarginRow::FromJson(J("{}")), MarginRow());
}
