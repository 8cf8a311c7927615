/*
 * Tests the reading of orders and the labels derived from them. A full sample fixes the expected
 * fields, single members are then replaced to show which fallback applies, and two smaller tests
 * follow the close label and the choice of price. An order counts as a close because of the
 * position id it carries, while the ticket number just completes the label.
 */
#include "shared/api/records/OrderInfo.h"

#include "RecordTestSupport.h"

using namespace ondel::api;
using ondel::api::fixture::Json;

namespace {
// Both price members are present with different values so that a mix-up between them is visible.
// The ticket of the closed position is sent as text and still read as 77.
const char* kFullOrder = R"({
  "id":"o-1","ticket":5001,"symbol":{"name":"XAUUSD","digits":2},"side":"SELL","type":"LIMIT","volume":0.1,
  "requestedPrice":"2350.5","price":2349,"status":"PENDING","slPrice":2360,"tpPrice":2300,
  "createdAt":"2024-03-01T10:00:00Z","filledPrice":null,"closesPositionId":"p-7","closesPosition":{"ticket":"77"},
  "slAmount":"25.00","tpAmount":100,"source":"ADMIN","idempotencyKey":"k-1","requotedPrice":2351.1
})";
}  // namespace

TEST(OrderInfo, ReadsTheFullAnswer) {
    const auto o = OrderInfo::FromJson(Json(kFullOrder));
    EXPECT_EQ(o.Id, "o-1");
    EXPECT_EQ(o.Ticket, 5001);
    EXPECT_EQ(o.Symbol, "XAUUSD");
    EXPECT_EQ(o.Digits, 2);
    EXPECT_FALSE(o.IsBuy);
    EXPECT_EQ(o.Type, "LIMIT");
    EXPECT_EQ(o.Volume, 0.1);
    EXPECT_EQ(o.Price, 2350.5);
    EXPECT_EQ(o.Status, "PENDING");
    EXPECT_EQ(o.SlPrice, 2360.0);
    EXPECT_EQ(o.TpPrice, 2300.0);
    EXPECT_FALSE(o.FilledPrice.has_value());
    EXPECT_EQ(o.ClosesTicket, 77);
    EXPECT_TRUE(o.IsClose());
    EXPECT_EQ(o.TypeLabel(), "CLOSE #77");
    EXPECT_EQ(o.SlAmount, "25.00");
    EXPECT_EQ(o.TpAmount, "100");
    EXPECT_EQ(o.SourceText(), "Dealing desk");
    EXPECT_EQ(o.IdempotencyKey, "k-1");
    EXPECT_EQ(o.RequotedPrice, 2351.1);
    EXPECT_EQ(OrderInfo::FromJson(Json("{}")), OrderInfo{});
}

TEST(OrderInfo, EachMemberOfTheWrongKindFallsBackAlone) {
    // The order's own ticket must be a number: "5001" as text gives 0, unlike the nested ticket. A
    // plain text symbol is taken as the name, but digits go back to 5 from the sample's 2.
    // Unreadable requestedPrice text lets price 2349 through, whereas a null price changes nothing
    // because requestedPrice is used first. A filledPrice of 0 stays a present zero.
    fixture::ExpectWrongKindsFallBack<OrderInfo>(kFullOrder, OrderInfo::FromJson, {
        {"id", "1", [](OrderInfo& o) { o.Id = ""; }},
        {"ticket", "\"5001\"", [](OrderInfo& o) { o.Ticket = 0; }},
        {"symbol", "\"GBPUSD\"", [](OrderInfo& o) { o.Symbol = "GBPUSD"; o.Digits = 5; }},
        {"symbol", "12", [](OrderInfo& o) { o.Symbol = ""; o.Digits = 5; }},
        {"side", "\"Sell\"", [](OrderInfo&) {}},
        {"type", "{}", [](OrderInfo& o) { o.Type = ""; }},
        {"volume", "\"lots\"", [](OrderInfo& o) { o.Volume = 0; }},
        {"requestedPrice", "\"market\"", [](OrderInfo& o) { o.Price = 2349; }},
        {"price", "null", [](OrderInfo&) {}},
        {"filledPrice", "0", [](OrderInfo& o) { o.FilledPrice = 0.0; }},
        {"closesPosition", "[77]", [](OrderInfo& o) { o.ClosesTicket = 0; }},
        {"closesPositionId", "7", [](OrderInfo& o) { o.ClosesPositionId = ""; }},
        {"slAmount", "{}", [](OrderInfo& o) { o.SlAmount.reset(); }},
        {"source", "1", [](OrderInfo& o) { o.Source = ""; }},
        {"requotedPrice", "null", [](OrderInfo& o) { o.RequotedPrice.reset(); }},
    });
}

struct LabelCase { const char* row; QString typeLabel; qint64 closesTicket; };

TEST(OrderInfo, CloseOrdersAreLabelledWithTheTicketTheyClose) {
    // The third row has a ticket but no position id, so it keeps MARKET as its label. A ticket of
    // 12.9 is cut to 12; 1e30 does not fit and becomes 0, which leaves the label without a number.
    const LabelCase cases[] = {
        {R"({"type":"MARKET","closesPositionId":"p","closesPosition":{"ticket":1234}})", "CLOSE #1234", 1234},
        {R"({"type":"MARKET","closesPositionId":"p"})", "CLOSE", 0},
        {R"({"type":"MARKET","closesPosition":{"ticket":1234}})", "MARKET", 1234},
        {R"({"closesPositionId":"p","closesPosition":{"ticket":12.9}})", "CLOSE #12", 12},
        {R"({"closesPositionId":"p","closesPosition":{"ticket":1e30}})", "CLOSE", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const auto o = OrderInfo::FromJson(Json(c.row));
        EXPECT_EQ(o.TypeLabel(), c.typeLabel);
        EXPECT_EQ(o.ClosesTicket, c.closesTicket);
    }
}

TEST(OrderInfo, PriceFallsBackFromRequestedPriceToPrice) {
    EXPECT_EQ(OrderInfo::FromJson(Json(R"({"price":1.1})")).Price, 1.1);
    EXPECT_EQ(OrderInfo::FromJson(Json(R"({"requestedPrice":1.2,"price":1.1})")).Price, 1.2);
    // Null counts as missing, and with no price to fall back on the result is 0.
    EXPECT_EQ(OrderInfo::FromJson(Json(R"({"requestedPrice":null})")).Price, 0);
}
