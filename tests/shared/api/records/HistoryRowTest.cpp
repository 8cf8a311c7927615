/*
 * Exercises the closed-trade history: reading a row with its partial closes and execution details,
 * deciding whether a row belongs in the list, and working out why a position closed. IsPositionRow
 * gives the yes or no, ReadPositionRow gives the same verdict while filling a record, and FromJson
 * reads without filtering, so the tests hold the three against each other. Close reasons are
 * checked on records built by hand, which keeps them apart from parsing. Repeated and escaped
 * member names get cases of their own because they can make a single walk differ from a look-up.
 */
#include "shared/api/records/HistoryRow.h"

#include "RecordTestSupport.h"

#include <cmath>

using namespace ondel::api;
using ondel::api::fixture::Json;

namespace {
// The bare 5 between the two closes is there to be skipped. The null and blank execution members
// must vanish, and the volumes and profits mix numbers with numeric text.
const char* kFullRow = R"({
  "id":"h-1","ticket":88,"symbol":{"name":"GBPUSD","digits":5},"side":"BUY","volume":1,"openPrice":1.25,
  "closePrice":1.26,"swap":-0.5,"commission":-2,"realizedPnl":"1000","closedAt":"2024-03-02T10:00:00Z",
  "closedByAdminId":"adm-1","closedVolume":0.4,"createdAt":"2024-03-01T10:00:00Z","originOrder":{"source":"MOBILE"},
  "slPrice":1.2,"tpPrice":1.26,"slAmount":"-50","tpAmount":75.0,"status":"closed",
  "closes":[{"at":"t1","volume":"0.4","price":"1.2601","pnl":400,"closedByTicket":91,"final":false},
            5,
            {"at":"t2","volume":0.6,"price":null,"pnl":"600","final":true}],
  "openExecution":{"venue":"LP1","slippage":1.50,"ok":true,"none":null,"blank":""},
  "remainingVolume":0,"closedPnl":400,"avgClosePrice":1.2601,"lastCloseAt":"2024-03-02T10:00:00Z"
})";
}  // namespace

TEST(HistoryRow, ReadsTheFullAnswerWithItsClosesAndExecutionDetails) {
    const auto h = HistoryRow::FromJson(Json(kFullRow));
    EXPECT_EQ(h.Id, "h-1");
    EXPECT_EQ(h.TicketLabel(), "#88");
    EXPECT_EQ(h.Symbol, "GBPUSD");
    EXPECT_TRUE(h.IsBuy);
    EXPECT_EQ(h.Volume, 1);
    EXPECT_EQ(h.ClosePrice, 1.26);
    EXPECT_EQ(h.RealizedPnl, 1000.0);
    EXPECT_TRUE(h.ClosedByAdmin);
    EXPECT_EQ(h.ClosedVolume, 0.4);
    // The sample has no opening time of its own, so createdAt supplies it.
    EXPECT_EQ(h.OpenedAt, "2024-03-01T10:00:00Z");
    EXPECT_EQ(h.SourceText(), "Placed on mobile");
    EXPECT_EQ(h.SlAmount, "-50");
    // An amount sent as a number keeps its spelling, 75.0 and not 75.
    EXPECT_EQ(h.TpAmount, "75.0");
    EXPECT_FALSE(h.IsOpen());
    EXPECT_EQ(h.RemainingVolume, 0.0);
    EXPECT_EQ(h.ClosedPnl, 400.0);
    EXPECT_EQ(h.LastAt(), "2024-03-02T10:00:00Z");
    ASSERT_EQ(h.Closes.size(), 2);
    EXPECT_EQ(h.Closes[0], (HistoryClose{"t1", 0.4, 1.2601, 400, 91, false}));
    // A null price stays empty rather than becoming 0, and a missing closing ticket reads as 0.
    EXPECT_EQ(h.Closes[1], (HistoryClose{"t2", 0.6, std::nullopt, 600, 0, true}));
    const ExecutionMap execution{{"venue", "LP1"}, {"slippage", "1.50"}, {"ok", "true"}};
    EXPECT_EQ(h.OpenExecution, execution);
    EXPECT_FALSE(h.CloseExecution.has_value());
    // A take-profit hit judged from the prices.
    EXPECT_EQ(h.Reason(), CloseReason::TakeProfit);
    EXPECT_EQ(HistoryRow::FromJson(Json("{}")), HistoryRow{});
}

TEST(HistoryRow, EachMemberOfTheWrongKindFallsBackAlone) {
    // A plain text symbol is not accepted as a name here; the name becomes empty and the digits 5.
    // A closedVolume of zero or less counts as absent, but remainingVolume keeps -0.125, so the
    // two volumes follow different rules.
    fixture::ExpectWrongKindsFallBack<HistoryRow>(kFullRow, HistoryRow::FromJson, {
        {"symbol", "\"GBPUSD\"", [](HistoryRow& h) { h.Symbol = ""; h.Digits = 5; }},
        {"closePrice", "null", [](HistoryRow& h) { h.ClosePrice.reset(); }},
        {"realizedPnl", "\"n/a\"", [](HistoryRow& h) { h.RealizedPnl = 0.0; }},
        {"closedByAdminId", "42", [](HistoryRow& h) { h.ClosedByAdmin = false; }},
        {"closedVolume", "0", [](HistoryRow& h) { h.ClosedVolume.reset(); }},
        {"closedVolume", "-1", [](HistoryRow& h) { h.ClosedVolume.reset(); }},
        {"closedVolume", "\"x\"", [](HistoryRow& h) { h.ClosedVolume.reset(); }},
        {"closes", "{}", [](HistoryRow& h) { h.Closes.clear(); }},
        {"status", "3", [](HistoryRow& h) { h.Status = ""; }},
        {"openExecution", "\"LP1\"", [](HistoryRow& h) { h.OpenExecution.reset(); }},
        {"remainingVolume", "null", [](HistoryRow& h) { h.RemainingVolume.reset(); }},
        {"remainingVolume", "-0.125", [](HistoryRow& h) { h.RemainingVolume = -0.125; }},
        {"lastCloseAt", "false", [](HistoryRow& h) { h.LastCloseAt = ""; }},
    });
}

struct TradeRowCase { const char* row; bool trade; };

TEST(HistoryRow, TellsTradeRowsFromOtherRows) {
    // A row needs a non-empty text id. It is dropped when cancelled, when open with no closes, or
    // when closesPositionId holds non-empty text or a number; null and empty text there do no
    // harm. Status ignores case, and a status that is not text does not exclude the row. With
    // repeated names the last one decides: closes [] then [1] keeps the row, id "h" then "" drops
    // it.
    const TradeRowCase cases[] = {
        {R"({"id":"a"})", true},
        {R"({"id":"a","status":"CLOSED"})", true},
        {R"({"id":"a","status":"Voided"})", true},
        {R"({"id":"a","status":"CANCELLED"})", false},
        {R"({"id":"a","status":"OPEN","closes":[]})", false},
        {R"({"id":"a","status":"OPEN","closes":[{}]})", true},
        {R"({"id":"a","status":"open","closes":{}})", false},
        {R"({"id":""})", false},
        {R"({"id":5})", false},
        {R"({"status":"closed"})", false},
        {R"({"id":"a","closesPositionId":"p"})", false},
        {R"({"id":"a","closesPositionId":7})", false},
        {R"({"id":"a","closesPositionId":""})", true},
        {R"({"id":"a","closesPositionId":null})", true},
        {R"(["id"])", false},
        {R"({"id":"h","closesPositionId":0})", false},
        {R"({"id":"h","status":"open","closes":[1],"status":"open","closes":[]})", false},
        {R"({"id":"h","status":"open","closes":[],"closes":[1]})", true},
        {R"({"id":"","id":"h","status":7})", true},
        {R"({"id":"h","id":"","status":"closed"})", false},
        {R"({"id":"h","closesPositionId":"p","closesPositionId":null})", true},
        {R"({"id":"h","\u0073tatus":"cancelled","st\u0061tus":"closed"})", true},
        {R"({"id":"h","status":"\u006Fpen","closes":[]})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(HistoryRow::IsPositionRow(Json(c.row)), c.trade);
        // The one-walk reader keeps exactly the rows IsPositionRow keeps, read as FromJson reads them.
        HistoryRow read;
        EXPECT_EQ(HistoryRow::ReadPositionRow(Json(c.row), read), c.trade);
        // The filled record is compared just for kept rows; what a refused row leaves in it is not
        // part of the contract tested here.
        if (c.trade) {
            EXPECT_EQ(read, HistoryRow::FromJson(Json(c.row)));
        }
    }
    EXPECT_TRUE(HistoryRow::FromJson(Json(R"({"status":"OPEN"})")).IsOpen());
    EXPECT_TRUE(HistoryRow::FromJson(Json(R"({"status":"Voided"})")).IsVoided());
}

TEST(HistoryClose, ClosesReadTheirOwnNumberRules) {
    // The three odd prices end differently: "1.2" is read as 1.2, "abc" becomes a present 0, and
    // an object leaves the price empty. A closing ticket of "9" or 9.5 gives 0, with no conversion
    // or rounding, and the text "true" does not make a close final. The null entry is skipped,
    // leaving three closes.
    const auto closes = HistoryClose::ListFromJson(Json(R"({"closes":[
        {"price":"1.2","volume":"abc","pnl":true,"final":"true","closedByTicket":"9"},
        {"price":"abc","closedByTicket":9.5},
        {"price":{}}, null]})"));
    ASSERT_EQ(closes.size(), 3);
    EXPECT_EQ(closes[0], (HistoryClose{"", 0, 1.2, 0, 0, false}));
    EXPECT_EQ(closes[1], (HistoryClose{"", 0, 0.0, 0, 0, false}));
    EXPECT_FALSE(closes[2].Price.has_value());
    EXPECT_TRUE(HistoryClose::ListFromJson(Json(R"({"closes":"none"})")).isEmpty());
    EXPECT_TRUE(HistoryClose::ListFromJson(Json(R"([{"closes":[]}])")).isEmpty());
}

// The optional close, stop and target prices come in that order, followed by the event word that
// can override them.
struct ReasonCase { const char* name; bool isBuy; std::optional<double> close, sl, tp; QString eventReason; CloseReason reason; };

TEST(HistoryRow, ReasonComesFromTheEventElseFromThePrices) {
    const double nan = std::nan("");
    // The stop is tested before the target, so a buy closed at 1.1 with both levels at 1.1 is a
    // stop loss. A close 0.0000000005 above the stop still counts as reaching it. For a sell the
    // directions flip: 1.3 against a stop of 1.3 is a stop loss. Known event words win over
    // prices; "STOP_OUT" in capitals is not known, and 1.15 between 1.1 and 1.2 then gives Manual.
    const ReasonCase cases[] = {
        {"buy at all three", true, 1.1, 1.1, 1.1, "", CloseReason::StopLoss},
        {"buy just above sl within tolerance", true, 1.1000000005, 1.1, std::nullopt, "", CloseReason::StopLoss},
        {"buy at tp", true, 1.2, 1.0, 1.2, "", CloseReason::TakeProfit},
        {"buy between", true, 1.15, 1.1, 1.2, "", CloseReason::Manual},
        {"sell at tp only", false, 1.2, std::nullopt, 1.2, "", CloseReason::TakeProfit},
        {"sell at sl", false, 1.3, 1.3, 1.0, "", CloseReason::StopLoss},
        {"no close price", true, std::nullopt, 1.1, 1.2, "", CloseReason::Manual},
        {"nan level", true, 1.1, nan, nan, "", CloseReason::Manual},
        {"event stop out", true, 1.15, 1.1, 1.2, "stop_out", CloseReason::StopOut},
        {"event take profit", false, std::nullopt, std::nullopt, std::nullopt, "take_profit", CloseReason::TakeProfit},
        {"event stop loss", false, std::nullopt, std::nullopt, std::nullopt, "stop_loss", CloseReason::StopLoss},
        {"event word in capitals", true, 1.15, 1.1, 1.2, "STOP_OUT", CloseReason::Manual},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case keeps levels and event words from leaking into the next
        // one.
        HistoryRow h;
        h.IsBuy = c.isBuy;
        h.ClosePrice = c.close;
        h.SlPrice = c.sl;
        h.TpPrice = c.tp;
        h.EventReason = c.eventReason;
        EXPECT_EQ(h.Reason(), c.reason);
    }
}

// One pass over the members reads as the look-ups by name did: the last repeat counts whole, escaped names match.
TEST(HistoryRow, RepeatedAndEscapedNamesReadAsTheLookUpByNameDoes) {
    // Later repeats replace earlier ones even when they are unusable: closedVolume 0.4 then -1
    // leaves none. The second symbol replaces the first whole, so the name EURUSD is lost and
    // digits 2.5 gives 2. The escaped name is status again, turning open into closed.
    const auto row = Json(R"({"id":"h-1","status":"open","closes":[{"at":"t1","price":"1.5","price":{}}],
        "closedVolume":0.4,"closedVolume":-1,"remainingVolume":"0.3","remainingVolume":null,"symbol":{"name":"EURUSD"},
        "symbol":{"digits":2.5},"\u0073tatus":"closed","closeExecution":{"a":"1","a":"","b":2},"closes":"x",
        "closesPositionId":""})");
    ASSERT_TRUE(HistoryRow::IsPositionRow(row));
    const HistoryRow h = HistoryRow::FromJson(row);
    EXPECT_EQ(h.Status, "closed");
    EXPECT_TRUE(h.Closes.isEmpty());
    EXPECT_FALSE(h.ClosedVolume.has_value());
    EXPECT_FALSE(h.RemainingVolume.has_value());
    EXPECT_EQ(h.Symbol, "");
    EXPECT_EQ(h.Digits, 2);
    // Inside the execution details a blank repeat is skipped instead of replacing, so a keeps "1".
    EXPECT_EQ(h.CloseExecution, (ExecutionMap{{"a", "1"}, {"b", "2"}}));
    const auto closes = HistoryClose::ListFromJson(Json(R"({"closes":[{"at":"t1","price":"1.5","price":{}}]})"));
    ASSERT_EQ(closes.size(), 1);
    EXPECT_FALSE(closes[0].Price.has_value());
    EXPECT_FALSE(HistoryRow::IsPositionRow(Json(R"({"id":"h","closesPositionId":0})")));
    EXPECT_FALSE(HistoryRow::IsPositionRow(Json(R"({"id":"h","status":"open","closes":[1],"status":"open","closes":[]})")));
    EXPECT_TRUE(HistoryRow::IsPositionRow(Json(R"({"id":"","id":"h","status":7})")));
}
