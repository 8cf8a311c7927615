/*
 * Checks how the hedge book, its routes and the exposure rows are read from JSON. Volumes and
 * tickets of the hedge book stay texts spelled as in the answer, while a book exposure row turns
 * its volumes into numbers. Input of the wrong shape leads to defaults or fallbacks, not to a
 * refusal.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/HedgeBook.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;

TEST(HedgeBook, ReadsCountsListsAndTextsAsWritten) {
    for (const char* json : {"null", "[]", "\"x\""})
        EXPECT_EQ(HedgeBook::FromJson(J(json)), HedgeBook());
    const HedgeBook b = HedgeBook::FromJson(J(
        R"({"unhedged":true,"waiting":2.5,"needsAttention":"7",)"
        R"("hedges":[{"id":"h","volume":1.50,"accountNumber":5001,"createdAt":5,"positionTicket":9007199254740993,)"
        R"("providers":["LP1","",3,null,"LP2"],"lpPrice":true},5,{"kind":"VOID","volume":"1.5"}],)"
        R"("exposure":[{"symbol":"EURUSD","clientNetLots":-1.50,"unhedgedLots":null}],"routes":{}})"));
    EXPECT_TRUE(b.Unhedged);
    // Halves go to the even number: 2.5 gives 2 here and 3.5 gives 4 in the last check.
    EXPECT_EQ(b.Waiting, 2);
    EXPECT_EQ(b.NeedsAttention, 7);
    ASSERT_EQ(b.Hedges.size(), 3);
    const HedgeRow& h = b.Hedges[0];
    EXPECT_EQ(h.Volume, "1.50");
    EXPECT_EQ(h.AccountNumber, "5001");
    // The ticket is 2^53 + 1; as a double it would lose its last unit.
    EXPECT_EQ(h.PositionTicket, "9007199254740993");
    EXPECT_TRUE(h.CreatedAt.isEmpty());
    EXPECT_TRUE(h.LpPrice.isEmpty());
    EXPECT_EQ(h.Kind, "OPEN");
    // Empty text, numbers and null are dropped from the providers and the order is kept. The hedge
    // list differs: its stray 5 stays as a default row.
    EXPECT_EQ(h.Providers, (QList<QString>{"LP1", "LP2"}));
    EXPECT_EQ(b.Hedges[1], HedgeRow());
    EXPECT_EQ(b.Hedges[2].Kind, "VOID");
    EXPECT_EQ(b.Hedges[2].Volume, "1.5");
    // The sign and the last zero of -1.50 survive, while null and a missing key both become "0".
    EXPECT_EQ(b.Exposure, (QList<HedgeExposure>{{"EURUSD", "-1.50", "0", "0"}}));
    EXPECT_TRUE(b.Routes.isEmpty());
    EXPECT_EQ(HedgeBook::FromJson(J(R"({"waiting":3.5})")).Waiting, 4);
}

TEST(HedgeRoute, LabelsKnownRoutes) {
    struct Case {
        const char* json;
        QString text;
    };
    // The auto suffix needs the JSON literal true, not the text "true". Route names are
    // case-sensitive, and an unknown route gives an empty label even with auto hedging on.
    const Case cases[] = {
        {R"({"route":"HEDGE_ACCOUNT","autoHedge":"true"})", "Hedge account"},
        {R"({"route":"HEDGE_ACCOUNT","autoHedge":true})", QString::fromUtf8("Hedge account \u00B7 auto")},
        {R"({"route":"LIQUIDITY_PROVIDER","autoHedge":false})", "Liquidity provider"},
        {R"({"route":"hedge_account","autoHedge":true})", ""},
        {R"({})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(HedgeRoute::FromJson(J(c.json)).Text(), c.text);
    }
    EXPECT_EQ(HedgeRoute::FromJson(J(R"({"autoHedge":"true"})")).AutoHedge, std::nullopt);
}

TEST(BookExposureRow, ReadsVolumesAsNumbers) {
    EXPECT_EQ(BookExposureRow::FromJson(J(R"({"symbol":"X","aBookVolume":"2.5"})")), (BookExposureRow{"X", 2.5, 0}));
    EXPECT_EQ(HedgeJson::Text(J(R"({"a":1.50})"), u"a", "fb"), "1.50");
    // The fallback is used for a boolean and also when the container is no object.
    EXPECT_EQ(HedgeJson::Text(J(R"({"a":true})"), u"a", "fb"), "fb");
    EXPECT_EQ(HedgeJson::Text(J("[]"), u"a", "fb"), "fb");
}
