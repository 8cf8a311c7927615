/*
 * Checks two row readers: ManageExecution, with its tickets, texts and execution map, and
 * DealerFeedRow, which folds a free-form detail object into one line of text. The feed row keeps
 * that object in three forms, as a sentence in Values, as a map in Fields and as a number in
 * RealizedPnl, and the checks make sure that they agree on which members count.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/ManageExecution.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;

TEST(ManageExecution, ReadsTicketsTextsAndTheExecutionMap) {
    const ManageExecution e = ManageExecution::FromJson(J(
        R"({"ticket":1001,"positionTicket":0,"byPositionTicket":-4,"price":1.1,"digits":"3",)"
        R"("execution":{"fillId":"f1","lp":null,"qty":2.50}})"));
    // Only a positive ticket gets a text: 1001 becomes "#1001", while 0 and -4 become empty.
    EXPECT_EQ(e.TicketText(), "#1001");
    EXPECT_EQ(e.PositionTicketText(), "");
    EXPECT_EQ(e.ByPositionTicketText(), "");
    // A price sent as a number is ignored, whereas digits sent as the text "3" are accepted.
    EXPECT_TRUE(e.Price.isEmpty());
    EXPECT_EQ(e.Digits, 3);
    EXPECT_TRUE(e.Currency.isEmpty());
    EXPECT_EQ(e.Execution, (QMap<QString, QString>{{"fillId", "f1"}, {"qty", "2.50"}}));
    EXPECT_EQ(ManageExecution::FromJson(J(R"({"execution":{}})")).Execution, (QMap<QString, QString>{}));
    // No execution member leaves the map unset, unlike the empty object above. FromJsonCore leaves
    // it unset even when the row has one.
    EXPECT_EQ(ManageExecution::FromJson(J(R"({})")).Execution, std::nullopt);
    EXPECT_EQ(ManageExecution::FromJsonCore(J(R"({"execution":{"a":"b"}})")).Execution, std::nullopt);
    EXPECT_EQ(ManageExecution::FromJson(J(R"({"positionTicket":"42","ticket":1e30})")).PositionTicket, 42);
    // 1e30 does not fit a 64-bit ticket and reads as 0, the same as no ticket.
    EXPECT_EQ(ManageExecution::FromJson(J(R"({"ticket":1e30})")).Ticket, 0);
}

TEST(DealerFeedRow, SumsUpTheDetailObjectInOneLine) {
    const auto row = DealerFeedRow::FromJson(
        J(R"({"volume":0.1,"values":{"requestedPrice":"1.2345","spread":0.5,"comment":null,"SL":true,"realizedPnl":"-12.5"}})"));
    ASSERT_TRUE(row);
    // Members keep the order of the row and null ones are left out. "SL" turns into " s l" with a
    // leading space, which is why two spaces follow that dot.
    EXPECT_EQ(row->Values, QString::fromUtf8("requested price 1.2345 \u00B7 spread 0.5 \u00B7  s l true \u00B7 realized pnl -12.5"));
    EXPECT_EQ(row->RealizedPnl, -12.5);
    EXPECT_TRUE(row->Volume.isEmpty());
    EXPECT_EQ(row->Fields, (QMap<QString, QString>{{"requestedPrice", "1.2345"}, {"spread", "0.5"}, {"SL", "true"}, {"realizedPnl", "-12.5"}}));
    EXPECT_EQ(DealerFeedRow::FromJson(J(R"({"volume":"0.10"})"))->Volume, "0.10");
    // Values that are no text come as the answer wrote them.
    const auto legs = DealerFeedRow::FromJson(J(R"({"values":{"legs":[ {"a": 1}, 2.50 ],"hedge":{"a": 1},"realizedPnl": 1.50E+1}})"));
    ASSERT_TRUE(legs);
    EXPECT_EQ(legs->Values, QString::fromUtf8(R"(legs [ {"a": 1}, 2.50 ] · hedge {"a": 1} · realized pnl 1.50E+1)"));
    EXPECT_EQ(legs->RealizedPnl, 15);

    // Without a detail object all three forms stay empty, and Fields is unset rather than an empty
    // map.
    for (const char* json : {R"({"values":[1]})", R"({"values":"x"})", R"({})"}) {
        SCOPED_TRACE(json);
        const auto r = DealerFeedRow::FromJson(J(json));
        EXPECT_TRUE(r->Values.isEmpty());
        EXPECT_FALSE(r->RealizedPnl);
        EXPECT_FALSE(r->Fields);
    }
    struct Case {
        const char* json;
        std::optional<double> pnl;
    };
    const Case cases[] = {
        {R"({"values":{"realizedPnl":-12.5}})", -12.5}, {R"({"values":{"realizedPnl":"-12.5"}})", -12.5},
        {R"({"values":{"realizedPnl":"n/a"}})", std::nullopt}, {R"({"values":{"realizedPnl":true}})", std::nullopt},
        {R"({"values":{"realizedPnl":null}})", std::nullopt}, {R"({"values":{"realizedPnl":"1,5"}})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // RealizedFrom takes the whole row, not the detail object. Its result is unwrapped once,
        // and what remains is still optional because the profit itself may be missing.
        EXPECT_EQ(*DealerFeedRow::RealizedFrom(J(c.json)), c.pnl);
    }
    // Each capital becomes a space and its small letter, so a run of capitals is split letter by
    // letter.
    EXPECT_EQ(DealerFeedRow::Words("realizedPnl"), "realized pnl");
    EXPECT_EQ(DealerFeedRow::Words("slPrice"), "sl price");
    EXPECT_EQ(DealerFeedRow::Words("SL"), " s l");
}
