/*
 * Checks how failed or unclear trade answers become a refusal code, a message for the user and a
 * log line. ClientRefusal maps aliases, free text and JSON bodies to a small set of codes;
 * TradeError words the outcome, logs it through a replaceable sink and decides whether an answer
 * leaves open what the server did. That last question matters most: an unknown outcome must send
 * the user to check positions, not tell them the order was rejected. The log sink is shared state,
 * so the fixture installs it before a test and removes it afterwards.
 */
#include "shared/trading/ticket/ClientRefusal.h"
#include "shared/trading/ticket/TradeError.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace ondel::trading;
using ondel::io::ParseJson;

namespace {

TEST(ClientRefusal, MapsEveryAliasToItsCode) {
    // Entries such as "not quoting" and "close pending" are in lower case with spaces, because a
    // key is trimmed, upper-cased and has its spaces turned into underscores before it is looked
    // up.
    const std::pair<const char*, QStringList> table[] = {
        {"OFF_QUOTES", {"requote", "NO_PRICE", "REQUOTED", "OFF_QUOTES", "not quoting", "PRICE_STALE", "NO_LIVE_FEED", "PRICE_CHANGED",
                        "PRICE_DEVIATION", "PRICE_UNAVAILABLE", "SLIPPAGE_EXCEEDED", "NO_CONVERSION_RATE"}},
        {"TRADING_DISABLED", {"HALTED", "CLOSE_ONLY", "SYMBOL_HALTED", "SYSTEM_ACCOUNT", "TRADING_HALTED", "ACCOUNT_DISABLED", "LP_NOT_CONNECTED",
                              "TRADING_DISABLED", "ACCOUNT_SUSPENDED", "TRADING_NOT_ALLOWED"}},
        {"INVALID_SLTP", {"INVALID_SL", "INVALID_TP", "INVALID_SLTP", "SL_TP_INVALID", "INVALID_STOPS", "STOPS_TOO_CLOSE", "INVALID_STOP_LOSS",
                          "INVALID_TAKE_PROFIT"}},
        {"INVALID_VOLUME", {"VOLUME_STEP", "INVALID_LOTS", "INVALID_VOLUME", "MIN_VOLUME_STEP", "GROUP_MIN_VOLUME", "VOLUME_TOO_SMALL",
                            "VOLUME_TOO_LARGE"}},
        {"SYMBOL_NOT_AVAILABLE", {"NO_SYMBOL", "UNKNOWN_SYMBOL", "SYMBOL_DISABLED", "SYMBOL_NOT_FOUND", "SYMBOL_NOT_ENABLED", "SYMBOL_NOT_AVAILABLE"}},
        {"NOT_ENOUGH_MARGIN", {"MARGIN_CALL", "NOT_ENOUGH_MARGIN", "INSUFFICIENT_FUNDS", "INSUFFICIENT_MARGIN", "INSUFFICIENT_BALANCE"}},
        {"INVALID_PRICE", {"BAD_PRICE", "PRICE_INVALID", "INVALID_PRICE"}},
        {"TOO_MANY_REQUESTS", {"RATE_LIMITED", "TOO_MANY_REQUESTS", "Too many attempts, try again shortly"}},
        {"CLOSE_PENDING", {"close pending"}},
    };
    int count = 0;
    for (const auto& [code, keys] : table) {
        for (const QString& key : keys) {
            SCOPED_TRACE(key.toStdString());
            // Each alias works as the body's code (first) and as the error text (second).
            EXPECT_EQ(ClientRefusal::Fallback("", "", key, false), code);
            EXPECT_EQ(ClientRefusal::Fallback(key, "", "", false), code);
            ++count;
        }
    }
    // The first count guards this table and the second the alias list itself. An alias added there
    // without an entry here fails the second check, even where the free-text patterns would have
    // found the right code anyway.
    EXPECT_EQ(count, 55);
    EXPECT_EQ(ClientRefusal::Aliases().size(), 55);
    // Punctuation survives the conversion, so the comma is part of the key.
    EXPECT_EQ(ClientRefusal::Key(" too many attempts, try again shortly "), "TOO_MANY_ATTEMPTS,_TRY_AGAIN_SHORTLY");
    EXPECT_EQ(ClientRefusal::TextOf(" market_closed "), "Market closed");
    // TextOf knows final codes, not aliases: MARGIN_CALL has to be mapped to NOT_ENOUGH_MARGIN
    // before it has a text.
    EXPECT_FALSE(ClientRefusal::TextOf("MARGIN_CALL"));
}

TEST(ClientRefusal, TriesTheFreeTextPatternsInOrder) {
    // Several texts fit more than one pattern, so the order decides. "symbol XAUUSD is disabled"
    // must meet the symbol pattern before the one for disabled trading. Short words match only as
    // whole words: "5 lots is odd" is about volume, while "slots are full" matches nothing and
    // ends as REJECTED.
    const std::pair<const char*, const char*> cases[] = {
        {"Rate-limit hit", "TOO_MANY_REQUESTS"},
        {"close already sent", "CLOSE_PENDING"},
        {"The price moved", "OFF_QUOTES"},
        {"market is closed", "MARKET_CLOSED"},
        {"not enough margin for this volume", "NOT_ENOUGH_MARGIN"},  // margin before volume
        {"volume out of range", "INVALID_VOLUME"},
        {"bad stop-loss level", "INVALID_SLTP"},
        {"sl above tp", "INVALID_SLTP"},
        {"5 lots is odd", "INVALID_VOLUME"},
        {"slots are full", "REJECTED"},
        {"price must be positive", "INVALID_PRICE"},
        {"symbol XAUUSD is disabled", "SYMBOL_NOT_AVAILABLE"},
        {"account is blocked", "TRADING_DISABLED"},
        {"stale market closed", "OFF_QUOTES"},  // off quotes comes before market closed
        {"something odd", "REJECTED"},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(ClientRefusal::Fallback(text, "", "", false), code) << text;
    EXPECT_EQ(ClientRefusal::Fallback("", "margin", "", false), "NOT_ENOUGH_MARGIN");  // the reason joins the text
}

TEST(ClientRefusal, ReadsTheAnswerBody) {
    // Status 429 means too many requests unless clientReason holds a final code, which wins after
    // trimming and upper-casing; "margin call" is no such code and loses. MARKET_CLOSED with the
    // reason "no live feed" counts as off quotes, but a next opening time shows that the market
    // really is closed. A code that is not a string is passed over, so 12 gives way to "requote".
    // Broken JSON and arrays are not searched for words.
    const struct { int status; const char* error; const char* body; const char* code; } cases[] = {
        {429, "whatever", "", "TOO_MANY_REQUESTS"},
        {429, "", R"({"clientReason":"margin call"})", "TOO_MANY_REQUESTS"},
        {429, "", R"({"clientReason":" market_closed "})", "MARKET_CLOSED"},
        {400, "", R"({"code":"MARKET_CLOSED","reason":"no live feed"})", "OFF_QUOTES"},
        {400, "", R"({"code":"MARKET_CLOSED","reason":"no live feed","nextOpenAt":"2024-01-01T00:00:00Z"})", "MARKET_CLOSED"},
        {400, "", R"({"code":"MARKET_CLOSED, opens Monday","nextOpenAt":""})", "MARKET_CLOSED"},
        {400, "price stale", "", "OFF_QUOTES"},
        {400, "", R"( {"error":"Insufficient funds"})", "NOT_ENOUGH_MARGIN"},
        {400, "", R"({"code":12,"error":"requote"})", "OFF_QUOTES"},
        {400, "", "{not json", "REJECTED"},
        {400, "", "[\"margin\"]", "REJECTED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(ClientRefusal::CodeOf(c.status, c.error, c.body), c.code);
    }
    // A row must be an object. The bare string is refused as unreadable, although the same word
    // under "code" would map to OFF_QUOTES.
    EXPECT_EQ(ClientRefusal::CodeOfRow(ParseJson(R"("REQUOTE")")), "REJECTED");
    EXPECT_EQ(ClientRefusal::CodeOfRow(ParseJson(R"({"code":"INVALID_STOPS"})")), "INVALID_SLTP");
    // For stop and target refusals the server's own message is shown, since it can name the level
    // that was broken. Without one, the fixed text for the code is used.
    EXPECT_EQ(ClientRefusal::Message(400, "", R"({"code":"INVALID_SL","message":"SL must be below 1.1"})"), "SL must be below 1.1");
    EXPECT_EQ(ClientRefusal::Message(400, "", R"({"code":"INVALID_SL","message":"Invalid SL or TP"})"), "Invalid SL or TP");
    EXPECT_EQ(ClientRefusal::Message(400, "", R"({"code":"INVALID_SL"})"), "Invalid SL or TP");
    EXPECT_EQ(ClientRefusal::MessageOfRow(ParseJson(R"({"code":"INVALID_TP","message":"TP too close"})")), "TP too close");
    // Here the server's "x" is not shown, and the fixed text for the code takes its place.
    EXPECT_EQ(ClientRefusal::MessageOfRow(ParseJson(R"({"code":"NO_SYMBOL","message":"x"})")), "Symbol not available");
}

class TradeErrorTest : public testing::Test {
protected:
    void SetUp() override {
        // The lambda captures the fixture, so it must not stay installed longer than the fixture
        // lives.
        TradeError::SetRawLog([this](const QString& line) { lines << line; });
    }
    // Clears the sink before the fixture is destroyed; a later log line would otherwise write into
    // a list that no longer exists.
    void TearDown() override { TradeError::SetRawLog({}); }
    QStringList lines;
};

TEST_F(TradeErrorTest, WordsFailedRequestsAndLogsOneLineEach) {
    // Status 401 outranks any code in the body, because signing in again has to come first. Status
    // 0 means no HTTP answer: a timeout leaves the outcome open, but a text that names a refusal,
    // like "Market closed", is taken at its word. The case of 200 with ok false shows that wording
    // and flag can differ: the user is told to check positions while the flag stays false.
    const struct { int status; const char* error; const char* body; const char* text; bool noAnswer; } cases[] = {
        {401, "MARKET_CLOSED", R"({"code":"MARKET_CLOSED"})", "Session expired, sign in again", false},
        {0, "request timed out", "", "No response - check your positions", true},
        {0, "Market closed", "", "Market closed", false},
        {500, "request failed (500)", "", "No response - check your positions", true},
        {400, "", R"({"amountCode":"AMOUNT_INVALID","message":"Amount too small"})", "Amount too small", false},
        {400, "", R"({"code":"INVALID_SL","message":"SL must be below 1.1"})", "SL must be below 1.1", false},
        {200, "", R"({"ok":false})", "No response - check your positions", false},
        // A gateway failure without the server's answer leaves the outcome unknown; it is not a rejection.
        {502, "request failed (502)", "", "No response - check your positions", true},
        {504, "request failed (504)", "<html>Gateway Time-out</html>", "No response - check your positions", true},
        // A server error that names no refusal may come after the server acted: unknown too.
        {502, "", R"({"code":"SOMETHING"})", "No response - check your positions", true},
        {500, "", R"({"error":"INTERNAL_ERROR","message":"Internal error"})", "No response - check your positions", true},
        {503, "", R"({"error":"TRADING_HALTED"})", "Trading disabled", false},
        // A 5xx that names a refusal code of its own is a refusal, as every other reader of the answer has it.
        {503, "", R"({"code":"LIQUIDITY_GONE"})", "Order rejected", false},
        {504, "no margin", "", "Not enough margin", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.error);
        // Emptied for each case, so that the count below belongs to this case alone.
        lines.clear();
        EXPECT_EQ(TradeError::Decide(c.status, c.error, c.body, "req-1"), c.text);
        EXPECT_EQ(TradeError::IsNoAnswer(c.status, c.error, c.body), c.noAnswer);
        // Checked after both calls: Decide writes one line and IsNoAnswer must write none, or
        // asking the question would double the log.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("trade request failed: status=%1 code=").arg(c.status)));
        EXPECT_TRUE(lines[0].endsWith(" request-id=req-1"));
    }
    lines.clear();
    TradeError::Decide(400, "price stale", "", "");
    // Without a code in the body, the error text in key form stands in as the code, while the
    // message keeps its original spelling. An empty request id is logged as a dash.
    EXPECT_EQ(lines, QStringList{"trade request failed: status=400 code=PRICE_STALE refusal=OFF_QUOTES message=price stale request-id=-"});
    lines.clear();
    TradeError::Decide(400, "INVALID_LOTS", R"({"code":"VOLUME_STEP"})", "");
    // The body's code goes ahead of the error text: VOLUME_STEP is logged as the code and
    // INVALID_LOTS only as the message.
    EXPECT_EQ(lines, QStringList{"trade request failed: status=400 code=VOLUME_STEP refusal=INVALID_VOLUME message=INVALID_LOTS request-id=-"});
}

TEST_F(TradeErrorTest, WordsRefusedRowsAndSurvivesABrokenSink) {
    EXPECT_EQ(TradeError::DecideRow(ParseJson(R"({"code":"REQUOTE"})")), "Off quotes - try again");
    // A refused row is logged with its whole JSON, so fields that are not mapped can still be read
    // later.
    EXPECT_EQ(lines, QStringList{R"(trade row refused: refusal=OFF_QUOTES row={"code":"REQUOTE"})"});
    // Refusals about an amount show the text sent with the row instead of a fixed one.
    EXPECT_EQ(TradeError::DecideRow(ParseJson(R"({"amountCode":"AMOUNT_INSIDE_SPREAD","error":"Inside the spread"})")), "Inside the spread");
    // Logging is a side matter: a sink that throws must not keep the user from getting the
    // message, so Decide has to swallow the exception.
    TradeError::SetRawLog([](const QString&) { throw std::runtime_error("disk full"); });
    EXPECT_EQ(TradeError::Decide(400, "halted", "", ""), "Trading disabled");
    EXPECT_EQ(TradeError::BodyCode(R"({"code":"X"})"), "X");
    // Text that is no JSON object gives an empty code and is not taken as a code itself.
    EXPECT_EQ(TradeError::BodyCode("X"), "");
    // A header that is present but empty counts as absent, so the next one supplies the id.
    EXPECT_EQ(TradeError::RequestIdOf(QHash<QString, QString>{{"x-request-id", ""}, {"x-vercel-id", "v1"}}), "v1");
    EXPECT_EQ(TradeError::RequestIdOf(std::nullopt), "");
}

// Every trading path reads its answer through one rule: a success that does not carry what the path reads, in
// the kinds it reads, tells nothing of what was done, like a lost answer.
TEST(TradeErrorNoAnswer, ASuccessCountsOnlyWhenItCarriesWhatThePathReads) {
    using Kind = TradeError::Answer;
    using Result = ondel::api::ApiResult<ondel::io::JsonElement>;
    // Each kind asks for the fields its own path reads. An order answer needs an order object with
    // a readable id and status, and a position that is present must be an object too:
    // "position":"x" spoils an otherwise good FILLED answer. A close may instead report queued,
    // but as a boolean, so the string "true" does not count. Price fields may be numbers, numeric
    // strings or null, but not arrays.
    const struct {
        Kind kind;
        const char* answer;   // a 2xx body; nullptr: nothing readable came
        // True means that the outcome is unknown, not that the request failed. An order with
        // status REJECTED is therefore false: the server answered, and the answer was no.
        bool noAnswer;
    } cases[] = {
        {Kind::Order, R"({"order":{"id":"ord-1","status":"FILLED"},"position":{"id":"pos-1","openPrice":1.0851}})", false},
        {Kind::Order, R"({"order":{"id":"ord-2","status":"PENDING"}})", false},
        {Kind::Order, R"({"order":{"id":"o1","status":"REJECTED","rejectionReason":"NO_LIQUIDITY"}})", false},
        {Kind::Order, R"({"order":{"id":7,"status":[]},"position":"x"})", true},
        {Kind::Order, R"({"order":{"id":"ord-3","status":"FILLED"},"position":"x"})", true},
        {Kind::Order, R"({"order":"FILLED"})", true},
        {Kind::Order, R"({})", true},
        {Kind::Order, R"([{"order":{"id":"ord-1"}}])", true},
        {Kind::Order, nullptr, true},
        {Kind::Close, R"({"queued":false,"position":{"id":"p1","status":"CLOSED"},"transaction":{"id":"d1"},"balance":10002.5})", false},
        {Kind::Close, R"({"queued":true})", false},
        {Kind::Close, R"({"status":"CLOSED","position_id":"p1"})", false},
        {Kind::Close, R"({"queued":"true"})", true},
        {Kind::Close, R"({"position":[],"transaction":{}})", true},
        {Kind::Close, R"({"ok":true})", true},
        {Kind::CloseBy, R"({"queued":false,"closePrice":1.085,"closeVolume":0.1})", false},
        {Kind::CloseBy, R"({"closePrice":{}})", true},
        {Kind::BulkClose, R"({"requested":2,"successful":2,"failed":0,"queued":0,"results":[{"positionId":"a","closed":true}]})", false},
        {Kind::BulkClose, R"({"requested":"2","results":"x"})", true},
        {Kind::BulkClose, R"({"results":[1,2]})", true},
        {Kind::PositionChange, R"({"position":{"id":"p1","slPrice":1.08,"tpPrice":null}})", false},
        {Kind::PositionChange, R"({"id":"p1","slPrice":"1.08000"})", false},
        {Kind::PositionChange, R"({"position":{"id":"p1","slPrice":[]}})", true},
        {Kind::PositionChange, R"({"done":true})", true},
        {Kind::OrderChange, R"({"ok":true,"order":{"id":"o1"}})", false},
        {Kind::OrderChange, R"({"ok":true})", true},
        {Kind::OrderChange, R"({})", true},
        {Kind::OrderChange, R"({"status":[]})", true},
        {Kind::OrderChange, R"({"ok":false,"order":{"id":"o1"}})", true},
        // "ok" alone is what a proxy that did nothing answers too.
        {Kind::OrderCancel, R"({"ok":true})", true},
        {Kind::OrderCancel, R"({"ok":true,"order":{"id":"o1","status":"CANCELLED"}})", false},
        {Kind::OrderCancel, R"({"order":{}})", true},
        {Kind::RequoteAnswer, R"({"order":{"id":"o1","status":"FILLED"},"position":{"id":"p1"}})", false},
        {Kind::RequoteAnswer, R"({"ok":true})", true},
        {Kind::RequoteAnswer, R"({"order":{}})", true},
        {Kind::OrderCancel, R"({})", true},
        {Kind::OrderCancel, R"({"status":[]})", true},
        {Kind::OrderCancel, R"({"ok":"true"})", true},
        {Kind::OrderCancel, R"({"ok":false})", true},
        {Kind::BulkModify, R"({"requested":2,"modified":2,"failed":0,"results":[{"positionId":"a","ok":true},{"positionId":"b","ok":true}]})", false},
        {Kind::BulkModify, R"({"requested":1,"modified":0,"failed":1,"results":[{"positionId":"a","ok":false,"error":"INVALID_SLTP"}]})", false},
        {Kind::BulkModify, R"({"requested":"2","modified":"2","results":"x"})", true},
        {Kind::BulkModify, R"({"requested":2,"modified":2,"results":[1,2]})", true},
        {Kind::BulkModify, R"({"requested":2,"modified":2})", true},
        {Kind::BulkModify, R"({"results":[{"positionId":"a","ok":"yes"}],"requested":1,"modified":1})", true},
        {Kind::BulkModify, R"({})", true},
        {Kind::OrderChange, R"({"order":"o1"})", true},
        {Kind::OrderChange, R"({"order":{"id":7,"status":[]},"position":"x"})", true},
        {Kind::OrderChange, R"("ok")", true},
    };
    // Bulk answers need a results list made of objects. Counts alone, as in requested 2 and
    // modified 2, are not enough, and neither is [1,2], because they do not say which position was
    // changed. A result with ok false is still readable and counts as an answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(nothing)");
        // The status is 200 throughout, so the body alone decides. A null entry becomes a success
        // with an empty element, standing for an answer that held nothing readable.
        const Result r = c.answer ? Result::Success(ParseJson(c.answer), 200) : Result::Success({}, 200);
        EXPECT_EQ(TradeError::IsNoAnswer(r, c.kind), c.noAnswer);
    }

    // Failures: only those that say nothing of what was done.
    const struct {
        // Server errors and timeouts are judged by whether they name a refusal. NOT_ENOUGH_MARGIN
        // with 503 does, so the outcome is known; UPSTREAM with 502 and INTERNAL_ERROR with 500 do
        // not. Status 408 stays unknown although it is a 4xx, since the request may have been
        // acted on before time ran out.
        Result result;
        bool noAnswer;
    } failures[] = {
        {Result::Unknown(), true},
        {Result::Fail("request timed out", 0, ""), true},
        {Result::Fail("request failed (502)", 502, "<html><body>502 Bad Gateway</body></html>"), true},
        {Result::Fail("request failed (504)", 504, ""), true},
        {Result::Fail("UPSTREAM", 502, R"({"error":"UPSTREAM"})"), true},
        {Result::Fail("request failed (500)", 500, ""), true},
        {Result::Fail("INTERNAL_ERROR", 500, R"({"error":"INTERNAL_ERROR"})"), true},
        {Result::Fail("NOT_ENOUGH_MARGIN", 503, R"({"error":"NOT_ENOUGH_MARGIN"})"), false},
        {Result::Fail("NOT_ENOUGH_MARGIN", 400, R"({"error":"NOT_ENOUGH_MARGIN"})"), false},
        {Result::Fail("Market closed", 0, ""), true},
        {Result::Fail("request failed (408)", 408, ""), true},
        {Result::Fail("TRADING_HALTED", 503, R"({"error":"TRADING_HALTED"})"), false},
        {Result::Fail("REQUEST_TIMEOUT", 408, R"({"error":"REQUEST_TIMEOUT"})"), true},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.result.Error().toStdString());
        // This overload is stricter than the one taking status, error and body. "Market closed"
        // with status 0 and no body is unknown here, while the other overload accepts the text as
        // a refusal, so the two cannot be swapped freely.
        EXPECT_EQ(TradeError::IsNoAnswer(f.result, Kind::Order), f.noAnswer);
    }
}

}  // namespace
