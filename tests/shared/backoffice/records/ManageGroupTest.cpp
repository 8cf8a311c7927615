/*
 * Checks the group records: the group itself, its name rule, its pricing rows and its symbol
 * lists. ReadGroup does the parsing for the table-driven cases, and each case then asks one
 * question of the resulting record. Most cases are about a member that is missing or of the wrong
 * kind, which has to end in a fallback or an unset value, not in a refused row.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/ManageGroup.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ondel::backoffice;

namespace {
// Reports the refusal text when a row is rejected, then hands back a default group so that the
// remaining cases still run.
ManageGroup ReadGroup(const char* json) {
    const auto g = ManageGroup::FromJson(J(json));
    EXPECT_TRUE(g) << g.Refusal().toStdString();
    return g ? *g : ManageGroup();
}
}  // namespace

TEST(ManageGroup, ReadsEachFieldWithItsFallback) {
    EXPECT_EQ(ReadGroup("{}"), ManageGroup());
    EXPECT_EQ(ReadGroup("{}").DisplayName, "Standard");
    struct Case {
        const char* json;
        std::function<bool(const ManageGroup&)> holds;
    };
    // Counts are rounded with halves going to the even neighbour: 2.5 gives 2, 3.5 gives 4, 100.5
    // gives 100 and 101.5 gives 102. Only an empty displayName falls back to "Standard"; a single
    // space is kept. SwapFree is a plain flag, while SwapFreeSetting also tells an unset value
    // from false. Lot sizes must be texts, so the number 50 reads as empty.
    const Case cases[] = {
        {R"({"displayName":""})", [](const ManageGroup& g) { return g.DisplayName == "Standard"; }},
        {R"({"displayName":" "})", [](const ManageGroup& g) { return g.DisplayName == " "; }},
        {R"({"displayName":"Gold"})", [](const ManageGroup& g) { return g.DisplayName == "Gold"; }},
        {R"({"swapFree":true})", [](const ManageGroup& g) { return g.SwapFree && g.SwapFreeSetting == true; }},
        {R"({"swapFree":null})", [](const ManageGroup& g) { return !g.SwapFree && !g.SwapFreeSetting; }},
        {R"({"enabledSymbolCount":12})", [](const ManageGroup& g) { return g.EnabledSymbolCount == 12; }},
        {R"({"enabledSymbolCount":"12"})", [](const ManageGroup& g) { return !g.EnabledSymbolCount; }},
        {R"({"allowedSymbolCount":null})", [](const ManageGroup& g) { return !g.AllowedSymbolCount; }},
        {R"({"symbolConfigKinds":{"markup":2.5}})",
         [](const ManageGroup& g) { return g.PricingKinds == PricingKinds{2, 0, 0}; }},
        {R"({"symbolConfigKinds":{"markup":"3","fixed":3.5,"fees":1}})",
         [](const ManageGroup& g) { return g.PricingKinds == PricingKinds{3, 4, 1}; }},
        {R"({"symbolConfigKinds":[]})", [](const ManageGroup& g) { return !g.PricingKinds; }},
        {R"({"symbolConfigKinds":null})", [](const ManageGroup& g) { return !g.PricingKinds; }},
        {R"({"leverage":100.5})", [](const ManageGroup& g) { return g.Leverage == 100; }},
        {R"({"leverage":101.5})", [](const ManageGroup& g) { return g.Leverage == 102; }},
        {R"({"maxLotSize":50,"minLotSize":"0.01","lotStep":"0.010"})",
         [](const ManageGroup& g) { return g.MaxLotSize.isEmpty() && g.MinLotSize == "0.01" && g.LotStep == "0.010"; }},
        {R"({"restrictSymbols":"true"})", [](const ManageGroup& g) { return !g.RestrictSymbols; }},
        {R"({"restrictSymbols":false})", [](const ManageGroup& g) { return g.RestrictSymbols == false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_TRUE(c.holds(ReadGroup(c.json)));
    }
}

TEST(ManageGroup, AcceptsAccountsByTheServersVerdictElseBySelectionAndCategory) {
    struct Case {
        const char* json;
        bool accepts;
    };
    // A real boolean in acceptsAccounts decides alone, even for COVERAGE. The text "true" is no
    // verdict, so that row falls back to the second rule: selectable and not in category COVERAGE.
    // The category is compared with its case, so "coverage" does not block the group.
    const Case cases[] = {
        {R"({"acceptsAccounts":false,"isClientSelectable":true})", false},
        {R"({"acceptsAccounts":true,"category":"COVERAGE"})", true},
        {R"({"isClientSelectable":true,"category":"COVERAGE"})", false},
        {R"({"acceptsAccounts":"true","isClientSelectable":true,"category":"COVERAGE"})", false},
        {R"({"isClientSelectable":true,"category":"coverage"})", true},
        {R"({"isClientSelectable":false,"category":"A_BOOK"})", false},
        {R"({"isClientSelectable":true,"category":"A_BOOK"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ReadGroup(c.json).AcceptsAccounts(), c.accepts);
    }
}

TEST(ManageGroup, DisplayNameCheck) {
    // The check returns the message to show, or nothing when the name is acceptable. A missing
    // name and one of spaces only get the same message.
    EXPECT_EQ(GroupDisplayName::Check(std::nullopt), "Enter a name, 1 to 40 characters");
    EXPECT_EQ(GroupDisplayName::Check(QString("   ")), "Enter a name, 1 to 40 characters");
    // Outer spaces do not count: this text has 43 characters, but 40 remain after trimming, which
    // is exactly the limit.
    EXPECT_EQ(GroupDisplayName::Check("  " + QString(40, 'a') + " "), std::nullopt);
    EXPECT_EQ(GroupDisplayName::Check(QString(41, 'a')), "40 characters at most");
}

TEST(GroupPricingRow, KeepsPricingTextsAsWritten) {
    const auto row = GroupPricingRow::FromJson(
        J(R"({"symbolId":"s","hasOverride":true,"spreadMarkup":1.50,"targetTotalSpreadPips":"1.5","commissionPerLot":true,"swapLong":null,"swapShort":-2.5E+1})"));
    ASSERT_TRUE(row);
    // Numbers keep their written form, so 1.50 does not shrink to 1.5 and -2.5E+1 keeps its
    // exponent. The values true and null both become empty texts.
    EXPECT_EQ(*row, (GroupPricingRow{"s", "", "", true, "1.50", "1.5", "", "", "-2.5E+1"}));
    EXPECT_EQ(*GroupPricingRow::Str(J(R"({"a":1.50})"), u"a"), "1.50");
}

TEST(GroupSymbols, KeepsOnlyStringIdsAndEveryAvailableElement) {
    const auto s = GroupSymbols::FromJson(J(
        R"({"restrictSymbols":true,"allowedSymbolIds":["a",5,null,"","b"],"availableSymbols":[{"id":"1","name":"EURUSD"},7]})"));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->Restrict);
    // The number and the null are dropped, but an empty text is still a text and stays in its
    // place.
    EXPECT_EQ(s->AllowedIds, (QList<QString>{"a", "", "b"}));
    // Unlike the ids, an element of the wrong kind is kept here as a blank symbol, so the list is
    // as long as the array that was sent.
    EXPECT_EQ(s->Available, (QList<AvailableSymbol>{{"1", "EURUSD", ""}, {}}));
    // An object where the array belongs gives an empty list, not a refusal.
    EXPECT_TRUE(GroupSymbols::FromJson(J(R"({"allowedSymbolIds":{}})"))->AllowedIds.isEmpty());
}
