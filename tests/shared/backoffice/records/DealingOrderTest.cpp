/*
 * Checks the price at which a dealing order fills for a given bid and ask, when an order counts as
 * a full or partial close, and how dealing and resting orders are read from JSON. For the price,
 * side and kind first decide whether the bid or the ask applies, then a markup or target-spread
 * rule, if one was read, moves that quote. The table tests build a new order for each row and put
 * its JSON in the trace, so a failure names its row.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/DealingOrder.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace ondel::backoffice;

TEST(DealingOrder, FillsAtTheClientsPriceForTheSideItTakes) {
    struct Case {
        const char* json;
        double bid;
        double ask;
        double price;
    };
    // Letter case does not matter for the side, yet "B" and an empty side take the bid. With 5
    // digits the target 0.0002 is 20 points. The quote 1.10000/1.10012 is 12 wide, so 8 are
    // missing: 4 go to each side, giving 1.10016 and 1.09996. With the ask at 1.10013, 7 are
    // missing: 4 on the ask and 3 on the bid, giving 1.10017 and 1.09997. A quote 30 points wide
    // is already beyond the target and stays as it is.
    const Case cases[] = {
        // No rule: the raw quote.
        {R"({"side":"buy"})", 1.10000, 1.10020, 1.10020},
        {R"({"side":"SELL"})", 1.10000, 1.10020, 1.10000},
        {R"({"side":"BUY","kind":"CLOSE"})", 1.10000, 1.10020, 1.10000},  // closing a buy sells
        {R"({"side":"SELL","kind":"CLOSE"})", 1.10000, 1.10020, 1.10020},  // closing a sell buys it back
        {R"({"side":"Buy"})", 1.10000, 1.10020, 1.10020},
        {R"({"side":"B"})", 1.10000, 1.10020, 1.10000},
        {R"({"side":""})", 1.10000, 1.10020, 1.10000},
        {R"({"side":"BUY","kind":"close"})", 1.10000, 1.10020, 1.10020},  // only "CLOSE" closes
        // Markup rule.
        {R"({"side":"BUY","askMarkup":0.0002,"bidMarkup":0.0001})", 1.10000, 1.10020, 1.10040},
        {R"({"side":"SELL","askMarkup":"0.0002","bidMarkup":0.0001})", 1.10000, 1.10020, 1.09990},
        // Target rule, digits 5: the missing points split, the odd one on the ask.
        {R"({"side":"BUY","askMarkup":0,"spreadRule":"target","targetSpread":0.0002,"digits":5})", 1.10000, 1.10012, 1.10016},
        {R"({"side":"SELL","askMarkup":0,"spreadRule":"target","targetSpread":0.0002,"digits":5})", 1.10000, 1.10012, 1.09996},
        {R"({"side":"BUY","askMarkup":0,"spreadRule":"target","targetSpread":0.0002,"digits":5})", 1.10000, 1.10013, 1.10017},
        {R"({"side":"SELL","askMarkup":0,"spreadRule":"target","targetSpread":0.0002,"digits":5})", 1.10000, 1.10013, 1.09997},
        {R"({"side":"BUY","askMarkup":0,"spreadRule":"target","targetSpread":0.0002,"digits":5})", 1.10000, 1.10030, 1.10030},
        // A target rule without "askMarkup" is no rule.
        {R"({"side":"BUY","spreadRule":"target","targetSpread":0.0002,"digits":5})", 1.10000, 1.10012, 1.10012},
        // Rule digits -1 (none, or not an integer literal): the whole missing spread on the ask.
        {R"({"side":"SELL","askMarkup":0,"spreadRule":"target","targetSpread":0.0002})", 1.10000, 1.10012, 1.10000},
        {R"({"side":"BUY","askMarkup":0,"spreadRule":"target","targetSpread":0.0002,"digits":5.0})", 1.10000, 1.10012, 1.10020},
        {R"({"side":"SELL","askMarkup":0,"spreadRule":"target","targetSpread":0.0002,"digits":5.0})", 1.10000, 1.10012, 1.10000},
        // A bid part at least as large as the bid leaves the raw bid.
        {R"({"side":"SELL","askMarkup":0,"bidMarkup":2})", 1.10000, 1.10020, 1.10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The prices come from sums of doubles, so they are compared with a tolerance far below
        // one point (0.00001); a result wrong by a single point still fails.
        EXPECT_NEAR(DealingOrder::FromJson(J(c.json)).FillPriceAt(c.bid, c.ask), c.price, 1e-12);
    }
    // The same literal 5.0 gives 5 for the order but -1 for its rule, because the rule takes
    // integer literals and the order also takes other numbers. Sharing one reader between them
    // would change fill prices.
    EXPECT_EQ(DealingOrder::FromJson(J(R"({"askMarkup":0,"digits":5.0})")).Digits, 5);
    EXPECT_EQ(DealingOrder::FromJson(J(R"({"askMarkup":0,"digits":5.0})")).AskRule->Digits, -1);
}

TEST(DealingOrder, ClosesAndPartialCloses) {
    struct Case {
        const char* json;
        bool close;
        bool partial;
    };
    // A partial close needs the exact kind "CLOSE", a position volume above 0 and a volume clearly
    // below it. 0.9999999999 of 1.0 differs by just 1e-10 and so counts as a full close.
    const Case cases[] = {
        {R"({})", false, false},
        {R"({"kind":"CLOSE","volume":0.5,"positionVolume":1.0})", true, true},
        {R"({"kind":"CLOSE","volume":0.9999999999,"positionVolume":1.0})", true, false},
        {R"({"kind":"CLOSE","volume":0.5,"positionVolume":0})", true, false},
        {R"({"kind":"OPEN","volume":0.5,"positionVolume":1.0})", false, false},
        {R"({"kind":"close","volume":0.5,"positionVolume":1.0})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const DealingOrder o = DealingOrder::FromJson(J(c.json));
        EXPECT_EQ(o.IsClose(), c.close);
        EXPECT_EQ(o.IsPartial(), c.partial);
    }
    // A missing kind becomes "OPEN", but a kind that was sent is kept as written, without
    // upper-casing.
    EXPECT_EQ(DealingOrder::FromJson(J("{}")).Kind, "OPEN");
    EXPECT_EQ(DealingOrder::FromJson(J(R"({"kind":"close"})")).Kind, "close");
}

TEST(DealingOrder, ReadsExpiryAsUtcAndTicketsExactly) {
    const QDateTime eight(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc());
    const QDateTime ten(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
    EXPECT_EQ(DealingOrder::FromJson(J(R"({"expiresAt":"2024-05-01T10:00:00+02:00"})")).ExpiresAt, eight);
    EXPECT_EQ(DealingOrder::FromJson(J(R"({"expiresAt":"2024-05-01T10:00:00"})")).ExpiresAt, ten);
    // QDateTime compares instants, so the equality above would also hold for another zone showing
    // the same moment. The offset is therefore checked on its own.
    EXPECT_EQ(DealingOrder::FromJson(J(R"({"expiresAt":"2024-05-01T10:00:00"})")).ExpiresAt->offsetFromUtc(), 0);
    EXPECT_EQ(DealingOrder::FromJson(J(R"({"expiresAt":""})")).ExpiresAt, std::nullopt);
    EXPECT_EQ(DealingOrder::FromJson(J(R"({"expiresAt":"soon"})")).ExpiresAt, std::nullopt);
    // The fraction is cut off here: rounding would give 1234568.
    EXPECT_EQ(DealingOrder::FromJson(J(R"({"closesTicket":1234567.9})")).ClosesTicket, 1234567);
    // 2^53 + 1 has no exact double, so the ticket must be read as an integer from the start.
    EXPECT_EQ(DealingOrder::FromJson(J(R"({"closesTicket":9007199254740993})")).ClosesTicket, 9007199254740993LL);
    const DealingOrder o = DealingOrder::FromJson(J(R"({"digits":2.5,"requestedPrice":1.1,"liveBid":"1.10000","positionOpenPrice":"1.09"})"));
    EXPECT_EQ(o.Digits, 2);
    // A price sent as a JSON number is ignored; the prices sent as text are kept with their
    // trailing zeros.
    EXPECT_TRUE(o.RequestedPrice.isEmpty());
    EXPECT_EQ(o.LiveBid, "1.10000");
    EXPECT_EQ(o.PositionOpenPrice, "1.09");
}

TEST(RestingOrder, TakesItsIdFromOrderIdElseId) {
    EXPECT_EQ(RestingOrder::FromJson(J(R"({"id":"b"})")).OrderId, "b");
    EXPECT_EQ(RestingOrder::FromJson(J(R"({"orderId":"a","id":"b"})")).OrderId, "a");
    // The number 7 is no text, so it counts as a missing orderId and the id is used.
    EXPECT_EQ(RestingOrder::FromJson(J(R"({"id":"b","orderId":7})")).OrderId, "b");
    // Here 3.5 becomes 4, while 2.5 gave 2 for the dealing order: halves go to the even number.
    // Without the key the value is 5.
    EXPECT_EQ(RestingOrder::FromJson(J(R"({"slPrice":"1.1","digits":3.5})")).Digits, 4);
    EXPECT_EQ(RestingOrder::FromJson(J("{}")).Digits, 5);
}
