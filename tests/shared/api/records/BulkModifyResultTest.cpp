#include "shared/api/records/BulkLevel.h"
#include "shared/api/records/BulkModifyResult.h"

#include "RecordTestSupport.h"

using namespace ondel::api;
using ondel::api::fixture::Json;

namespace {
QString MarketClosedReader(const ondel::io::JsonElement&) { return "MARKET_CLOSED"; }
QString SilentReader(const ondel::io::JsonElement&) { return ""; }
}

TEST(BulkLevel, WireObjectsCarryTheLevelAsText) {
    // Kind names match exactly: "Price" with a capital is not a price level and is written as
    // clear, as is an empty level.
    const std::pair<BulkLevel, const char*> cases[] = {
        {BulkLevel::Price("1.2345"), R"({"price":"1.2345"})"},
        {BulkLevel::Points("150"), R"({"points":"150"})"},
        {BulkLevel::Amount("-25.00"), R"({"amount":"-25.00"})"},
        {BulkLevel::BreakEven, R"({"breakEven":true})"},
        {BulkLevel::Clear, R"({"clear":true})"},
        {BulkLevel{"Price", "1.2"}, R"({"clear":true})"},
        {BulkLevel{}, R"({"clear":true})"},
    };
    for (const auto& [level, wire] : cases) {
        SCOPED_TRACE(wire);
        EXPECT_EQ(JsonBody::Serialize(level.ToWire()), QString::fromLatin1(wire));
    }
}

TEST(BulkModifyResult, ReadsTheFullAnswer) {
    // Requested stays 5 although two rows follow, and 1.5 failed is read as 2. Prices and amounts
    // count only when sent as text, so the numbers 1.2 and 10 are dropped. The text "true" is not
    // a true ok, which makes p2 a refusal; its empty message gives way to amountMessage.
    const auto r = BulkModifyResult::FromJson(Json(R"({"requested":5,"modified":"1","failed":1.5,"results":[
        {"positionId":"p1","ok":true,"error":"note","slPrice":"1.1","tpPrice":1.2,"slAmount":"-10","tpAmount":10},
        {"positionId":"p2","ok":"true","amountCode":"AMOUNT_INVALID","message":"","amountMessage":"Bad amount"}]})"),
        &MarketClosedReader);
    EXPECT_EQ(r.Requested, 5);
    EXPECT_EQ(r.Modified, 1);
    EXPECT_EQ(r.Failed, 2);
    ASSERT_EQ(r.Rows.size(), 2);
    EXPECT_EQ(r.Rows[0], (BulkModifyRow{"p1", true, "note", "1.1", std::nullopt, "", "", "-10", std::nullopt}));
    EXPECT_EQ(r.Rows[1], (BulkModifyRow{"p2", false, "", std::nullopt, std::nullopt, "MARKET_CLOSED", "Bad amount",
                                        std::nullopt, std::nullopt}));
}

TEST(BulkModifyResult, RequestedDefaultsToTheRowsRead) {
    EXPECT_EQ(BulkModifyResult::FromJson(Json(R"({"results":[{},{},{}]})")).Requested, 3);
    EXPECT_EQ(BulkModifyResult::FromJson(Json(R"({"results":{}})")), BulkModifyResult{});
    EXPECT_EQ(BulkModifyResult::FromJson(Json("[]")), BulkModifyResult{});
}

TEST(BulkModifyRow, ARefusedRowAlwaysHasACode) {
    EXPECT_EQ(BulkModifyRow::FromJson(Json("{}")).RefusalCode, "REJECTED");
    // A reader that returns an empty code still ends in REJECTED.
    EXPECT_EQ(BulkModifyRow::FromJson(Json("null"), &SilentReader).RefusalCode, "REJECTED");
    EXPECT_EQ(BulkModifyRow::FromJson(Json(R"({"ok":true})"), &MarketClosedReader).RefusalCode, "");
}

TEST(BulkModifyRow, AmountRefusalTextsComeOnlyWithAKnownAmountCode) {
    const QString long400(400, u'x');
    // Texts are cut to 300 characters. A message that is not text gives way to error, and a
    // lower-case code is not recognised.
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {R"({"amountCode":"AMOUNT_INVALID","message":")" + long400.toUtf8() + "\"}", long400.left(300)},
        {R"({"amountCode":"NO_CONVERSION_RATE","message":5,"error":"no rate"})", "no rate"},
        {R"({"amountCode":"amount_invalid","message":"m"})", std::nullopt},
        {R"({"amountCode":"AMOUNT_BOTH_UNITS"})", std::nullopt},
        {R"({"message":"m"})", std::nullopt},
    };
    for (const auto& [row, text] : cases) {
        // Sixty bytes are enough to tell the rows apart without printing the 400-character
        // message.
        SCOPED_TRACE(row.left(60).toStdString());
        EXPECT_EQ(BulkModifyRow::AmountRefusalText(ondel::io::ParseJson(row)), text);
    }
}
