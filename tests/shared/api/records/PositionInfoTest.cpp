/*
 * Pins down how a JSON position answer becomes a PositionInfo, above all which fallback a field
 * takes when its value is missing, null, of another kind, too large or repeated. The reading tests
 * parse a literal, pass it to PositionInfo::FromJson and compare single fields or the whole
 * record, while others call Describe, AmountOf, DescribeSource or Tickets directly. The amount
 * sink belongs to the class, not to a record, so the test that installs it also removes it.
 */
#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/Tickets.h"

#include "RecordTestSupport.h"

using namespace ondel::api;
using ondel::api::fixture::Json;
using ondel::api::fixture::WrongKind;

namespace {
// Two tests build on this answer, so a changed value may need new expectations in both. openedAt
// and createdAt differ by one second so that a fallback from one to the other shows.
const char* kFullPosition = R"({
  "id":"p-1","ticket":1234,"side":"BUY","volume":"0.5","openPrice":1.08512,"slPrice":1.08,"tpPrice":1.09,
  "symbol":{"name":"EURUSD","digits":5,"contractSize":100000},
  "swap":-1.25,"commission":"-3.5","openedAt":"2024-03-01T10:00:00Z","createdAt":"2024-03-01T09:59:59Z",
  "originOrder":{"source":"WEB"},"slAmount":12.50,"tpAmount":"40",
  "closePendingOrder":{"id":"o-9","closeVolume":0.125,"status":"PENDING","requotedPrice":1.0849}
})";

int g_sinkCalls = 0;
void CountingSink(const ondel::io::JsonElement&) { ++g_sinkCalls; }
}  // namespace

TEST(PositionInfo, ReadsTheFullAnswer) {
    const auto p = PositionInfo::FromJson(Json(kFullPosition));
    EXPECT_EQ(p.Id, "p-1");
    EXPECT_EQ(p.Ticket, 1234);
    EXPECT_EQ(p.TicketLabel(), "#1234");
    EXPECT_TRUE(p.IsBuy);
    EXPECT_EQ(p.Volume, 0.5);
    EXPECT_EQ(p.OpenPrice, 1.08512);
    EXPECT_EQ(p.SlPrice, 1.08);
    EXPECT_EQ(p.TpPrice, 1.09);
    EXPECT_EQ(p.Symbol, "EURUSD");
    EXPECT_EQ(p.Digits, 5);
    EXPECT_EQ(p.ContractSize, 100000);
    EXPECT_EQ(p.Swap, -1.25);
    EXPECT_EQ(p.Commission, -3.5);
    EXPECT_EQ(p.OpenedAt, "2024-03-01T10:00:00Z");
    EXPECT_EQ(p.Source, "WEB");
    EXPECT_EQ(p.SourceText(), "Placed on web");
    // Amounts stay text as sent: the bare number 12.50 keeps its last zero, which a trip through
    // double would lose.
    EXPECT_EQ(p.SlAmount, "12.50");
    EXPECT_EQ(p.TpAmount, "40");
    EXPECT_TRUE(p.ClosePending());
    EXPECT_EQ(p.ClosePendingVolume, 0.125);
    EXPECT_EQ(p.ClosePendingStatus, "PENDING");
    EXPECT_EQ(p.ClosePendingRequote, 1.0849);
    EXPECT_FALSE(p.ClosedByAdmin);
    EXPECT_EQ(p.Describe("1.08512"), "BUY 0.50 EURUSD @ 1.08512");
}

TEST(PositionInfo, TheMinimalAnswerGivesEveryDefault) {
    for (const char* text : {"{}", "[]", "null", "\"x\""}) {
        SCOPED_TRACE(text);
        const auto p = PositionInfo::FromJson(Json(text));
        // Ties the reader's fallbacks to the field initialisers: a default changed in only one of
        // the two places fails here.
        EXPECT_EQ(p, PositionInfo{});
        EXPECT_EQ(p.Digits, 5);
        EXPECT_FALSE(p.SlPrice.has_value());
        EXPECT_FALSE(p.ClosePending());
        EXPECT_EQ(p.TicketLabel(), "");
        EXPECT_EQ(p.SourceText(), "");
    }
}

TEST(PositionInfo, EachMemberOfTheWrongKindFallsBackAlone) {
    // Each case edits the full record to what the swapped value should give. A ticket must be
    // spelled as a whole number, so 1234.0 and 1.234e3 give 0. For slPrice, null means no price,
    // while the unreadable "soon" gives a present 0. An openedAt of the wrong kind takes the value
    // of createdAt instead of going empty.
    fixture::ExpectWrongKindsFallBack<PositionInfo>(kFullPosition, PositionInfo::FromJson, {
        {"id", "7", [](PositionInfo& p) { p.Id = ""; }},
        {"ticket", "\"1234\"", [](PositionInfo& p) { p.Ticket = 0; }},
        {"ticket", "1234.0", [](PositionInfo& p) { p.Ticket = 0; }},
        {"ticket", "1.234e3", [](PositionInfo& p) { p.Ticket = 0; }},
        {"side", "\"buy\"", [](PositionInfo& p) { p.IsBuy = false; }},
        {"side", "true", [](PositionInfo& p) { p.IsBuy = false; }},
        {"volume", "[0.5]", [](PositionInfo& p) { p.Volume = 0; }},
        {"volume", "1e400", [](PositionInfo& p) { p.Volume = 0; }},
        {"openPrice", "\"1,08\"", [](PositionInfo& p) { p.OpenPrice = 0; }},
        {"slPrice", "null", [](PositionInfo& p) { p.SlPrice.reset(); }},
        {"slPrice", "\"soon\"", [](PositionInfo& p) { p.SlPrice = 0.0; }},
        {"tpPrice", "{}", [](PositionInfo& p) { p.TpPrice = 0.0; }},
        {"symbol", "\"EURUSD\"", [](PositionInfo& p) { p.Symbol = ""; p.Digits = 5; p.ContractSize = 0; }},
        {"swap", "false", [](PositionInfo& p) { p.Swap = 0; }},
        {"commission", "null", [](PositionInfo& p) { p.Commission = 0; }},
        {"openedAt", "0", [](PositionInfo& p) { p.OpenedAt = "2024-03-01T09:59:59Z"; }},
        {"originOrder", "[]", [](PositionInfo& p) { p.Source = ""; }},
        {"slAmount", "\"\"", [](PositionInfo& p) { p.SlAmount.reset(); }},
        {"tpAmount", "true", [](PositionInfo& p) { p.TpAmount.reset(); }},
        {"closePendingOrder", "\"o-9\"", [](PositionInfo& p) {
             p.ClosePendingOrderId = ""; p.ClosePendingVolume = 0; p.ClosePendingStatus = ""; p.ClosePendingRequote.reset();
         }},
    });
}

TEST(PositionInfo, HostileAnswersReadAsDefaultsWithoutFailing) {
    // Nesting past the reader's depth limit makes the whole answer unreadable: every member takes its default.
    const QByteArray deep = R"({"id":"p","symbol":)" + QByteArray(100, '[') + QByteArray(100, ']') + "}";
    EXPECT_EQ(PositionInfo::FromJson(ondel::io::ParseJson(deep)), PositionInfo{});
    // 1e999 is beyond the range of double and reads as 0, as do the texts NaN and -Infinity, while
    // the id beside them is kept. The symbol is a string that merely contains JSON; it is not
    // parsed again, so digits stays 5 rather than 2.
    const auto p = PositionInfo::FromJson(Json(R"({"id":"p","volume":1e999,"openPrice":"NaN","swap":"-Infinity",)"
                                               R"("symbol":"{\"digits\":2}","ticket":1e999})"));
    EXPECT_EQ(p.Id, "p");
    EXPECT_EQ(p.Volume, 0);
    EXPECT_EQ(p.OpenPrice, 0);
    EXPECT_EQ(p.Swap, 0);
    EXPECT_EQ(p.Digits, 5);
    EXPECT_EQ(p.Ticket, 0);
}

struct NumberCase { const char* row; double volume; int digits; };

TEST(PositionInfo, VolumesKeepFineLotStepsAndDigitsRoundHalfToEven) {
    // Digits at a half go to the even neighbour: 4.5 gives 4 and 5.5 gives 6. Volumes keep a third
    // decimal, but 0.30000000000000004 must come out as exactly the double 0.3, since the check
    // below allows no tolerance.
    const NumberCase cases[] = {
        {R"({"volume":0.125,"symbol":{"digits":4.5}})", 0.125, 4},
        {R"({"volume":"0.5","symbol":{"digits":"3"}})", 0.5, 3},
        {R"({"volume":0.30000000000000004,"symbol":{"digits":5.5}})", 0.3, 6},
        {R"({"volume":0.001,"symbol":{"digits":2}})", 0.001, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const auto p = PositionInfo::FromJson(Json(c.row));
        EXPECT_EQ(p.Volume, c.volume);
        EXPECT_EQ(p.Digits, c.digits);
    }
}

TEST(PositionInfo, DescribeShowsTheWholeVolume) {
    // Two decimals are the least shown, not the most: 2 becomes 2.00, yet 0.125 keeps its third
    // digit.
    const std::tuple<double, bool, QString> cases[] = {
        {0.5, true, "BUY 0.50 EURUSD @ 1.1"}, {2, false, "SELL 2.00 EURUSD @ 1.1"},
        {0.125, true, "BUY 0.125 EURUSD @ 1.1"}, {0.001, false, "SELL 0.001 EURUSD @ 1.1"},
        {1234.5, true, "BUY 1234.50 EURUSD @ 1.1"},
    };
    for (const auto& [volume, isBuy, text] : cases) {
        PositionInfo p;
        p.Symbol = "EURUSD";
        p.Volume = volume;
        p.IsBuy = isBuy;
        EXPECT_EQ(p.Describe("1.1"), text);
    }
}

TEST(PositionInfo, ClosePendingWithANullRequoteHasNoRequote) {
    const auto p = PositionInfo::FromJson(Json(R"({"closePendingOrder":{"id":"o-1","requotedPrice":null}})"));
    EXPECT_TRUE(p.ClosePending());
    EXPECT_FALSE(p.ClosePendingRequote.has_value());
}

TEST(PositionInfo, AmountsTellTheSinkOfEveryRowReadEvenWhenUnusable) {
    // The sink outlives this test unless it is reset, and later reads would then go on counting.
    // Zeroing the counter makes the totals hold when the test is run repeatedly.
    PositionInfo::SetAmountRowSink(&CountingSink);
    g_sinkCalls = 0;
    const auto row = Json(R"({"slAmount":null})");
    EXPECT_FALSE(PositionInfo::AmountOf(row, u"slAmount").has_value());
    EXPECT_FALSE(PositionInfo::AmountOf(row, u"tpAmount").has_value());
    EXPECT_EQ(g_sinkCalls, 2);
    // Reading a record asks for slAmount and tpAmount once apiece, so even an empty object takes
    // the count from 2 to 4.
    PositionInfo::FromJson(Json("{}"));
    EXPECT_EQ(g_sinkCalls, 4);
    PositionInfo::SetAmountRowSink(nullptr);
    EXPECT_EQ(PositionInfo::AmountOf(Json(R"({"a":-0.10})"), u"a"), "-0.10");
    EXPECT_EQ(g_sinkCalls, 4);
}

TEST(PositionInfo, DescribesSourcesCaseSensitively) {
    // Codes match exactly, so web passes through and does not get the text of WEB. An unlisted
    // code is lower-cased, as COPY_TRADE shows; API and EA keep their capitals and so cannot take
    // that path.
    const std::pair<QString, QString> cases[] = {
        {"", ""}, {"DESKTOP_NATIVE", "Placed manually"}, {"WEB", "Placed on web"}, {"MOBILE", "Placed on mobile"},
        {"API", "API"}, {"EA", "EA"}, {"ADMIN", "Dealing desk"}, {"web", "web"}, {"COPY_TRADE", "copy_trade"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(PositionInfo::DescribeSource(code), text) << code.toStdString();
}

TEST(Tickets, ReadOnlyWholeJsonNumbersAndLabelPositiveOnes) {
    EXPECT_EQ(Tickets::Read(Json(R"({"ticket":9223372036854775807})")), INT64_MAX);
    // One past the largest 64-bit value reads as 0; it neither wraps to a negative ticket nor
    // stops at the maximum.
    EXPECT_EQ(Tickets::Read(Json(R"({"ticket":9223372036854775808})")), 0);
    EXPECT_EQ(Tickets::Read(Json(R"([1])")), 0);
    EXPECT_EQ(Tickets::Label(0), "");
    EXPECT_EQ(Tickets::Label(-5), "");
    EXPECT_EQ(Tickets::Label(77), "#77");
}

// A row is read in one pass over its members: a repeated name still reads as its last value does alone (a
// nested object that is repeated as another kind drops what the first one gave), and escaped names match.
TEST(PositionInfo, RepeatedAndEscapedNamesReadAsTheLookUpByNameDoes) {
    // The escapes spell the letters i and l, so those names are id and slAmount. The last value
    // counts even when it is unusable: volume drops from 0.5 to 0 because true comes later.
    const auto p = PositionInfo::FromJson(Json(R"({"id":"a","\u0069d":"b","volume":"0.5","volume":true,
        "symbol":{"name":"EURUSD","digits":3,"contractSize":10},"symbol":"GBPUSD","openedAt":5,"createdAt":"c1",
        "closePendingOrder":{"id":"o-1","requotedPrice":1.1},"closePendingOrder":{"status":"PENDING"},
        "s\u006cAmount":"12.5","side":"BUY","side":"buy","originOrder":{"source":"WEB","source":"API"}})"));
    EXPECT_EQ(p.Id, "b");
    EXPECT_EQ(p.Volume, 0);
    EXPECT_EQ(p.Symbol, "");
    EXPECT_EQ(p.Digits, 5);
    EXPECT_EQ(p.ContractSize, 0);
    EXPECT_EQ(p.OpenedAt, "c1");
    // The second closePendingOrder replaces the first instead of merging with it, so the earlier
    // id and requoted price are gone.
    EXPECT_EQ(p.ClosePendingOrderId, "");
    EXPECT_EQ(p.ClosePendingStatus, "PENDING");
    EXPECT_FALSE(p.ClosePendingRequote.has_value());
    EXPECT_EQ(p.SlAmount, "12.5");
    EXPECT_FALSE(p.IsBuy);
    EXPECT_EQ(p.Source, "API");
}
