/*
 * Checks how a broker symbol is read from JSON: the basic fields with their fallbacks, the stop
 * level, and an extended specification that is taken over only if certain members are present.
 * ReadSymbol parses an answer that should be accepted, and the tests then compare fields or whole
 * symbols. StopLevelInput reads the same stop level on its own and has to agree with the symbol.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/StopLevelInput.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ondel::backoffice;

namespace {
// Reads a symbol that the test expects to be accepted; a refusal is recorded with its reason and a
// default symbol is returned, so the test can go on.
BrokerSymbol ReadSymbol(const char* json) {
    const auto s = BrokerSymbol::FromJson(J(json));
    EXPECT_TRUE(s) << s.Refusal().toStdString();
    return s ? *s : BrokerSymbol();
}
}  // namespace

TEST(BrokerSymbol, ReadsEachFieldWithItsFallback) {
    const BrokerSymbol empty = ReadSymbol("{}");
    // An empty object must equal a default-constructed symbol, so the member defaults and the
    // reader's fallbacks have to be changed together.
    EXPECT_EQ(empty, BrokerSymbol());
    EXPECT_EQ(empty.Digits, 5);
    EXPECT_EQ(empty.HedgedMarginPct, "200");
    EXPECT_TRUE(empty.Added && empty.Supported);
    EXPECT_FALSE(empty.Enabled);
    struct Case {
        const char* json;
        // Each case brings its own check, because the fields differ in type and some cases look at
        // two of them.
        std::function<bool(const BrokerSymbol&)> holds;
    };
    // The hedged margin falls back to 200 for "" and for a number, but a blank " " is kept. The
    // string "false" is no boolean, so supported keeps its default true. For the slippage cap, a
    // missing member and a null both leave it without a value; SlippageCapPresent tells them
    // apart. A cap sent as a number keeps its spelling, 30.0, while the effective cap is read from
    // strings alone. Empty strings and non-strings are dropped from missing, so that list may be
    // shorter than the one sent.
    const Case cases[] = {
        {R"({"digits":2.5})", [](const BrokerSymbol& s) { return s.Digits == 2; }},
        {R"({"digits":null})", [](const BrokerSymbol& s) { return s.Digits == 5; }},
        {R"({"hedgedMarginPct":""})", [](const BrokerSymbol& s) { return s.HedgedMarginPct == "200"; }},
        {R"({"hedgedMarginPct":150})", [](const BrokerSymbol& s) { return s.HedgedMarginPct == "200"; }},
        {R"({"hedgedMarginPct":" "})", [](const BrokerSymbol& s) { return s.HedgedMarginPct == " "; }},
        {R"({"added":false,"supported":"false"})", [](const BrokerSymbol& s) { return !s.Added && s.Supported; }},
        {R"({})", [](const BrokerSymbol& s) { return !s.MaxSlippagePoints && !s.SlippageCapPresent; }},
        {R"({"maxSlippagePoints":null})", [](const BrokerSymbol& s) { return !s.MaxSlippagePoints && s.SlippageCapPresent; }},
        {R"({"maxSlippagePoints":"30"})", [](const BrokerSymbol& s) { return s.MaxSlippagePoints == "30" && s.SlippageCapPresent; }},
        {R"({"maxSlippagePoints":30.0})", [](const BrokerSymbol& s) { return s.MaxSlippagePoints == "30.0"; }},
        {R"({"maxSlippagePoints":""})", [](const BrokerSymbol& s) { return s.MaxSlippagePoints == ""; }},
        {R"({"effectiveMaxSlippagePoints":30})", [](const BrokerSymbol& s) { return s.EffectiveMaxSlippagePoints.isEmpty(); }},
        {R"({"missing":["tick size","",5,"margin"]})",
         [](const BrokerSymbol& s) { return s.Missing == QList<QString>{"tick size", "margin"}; }},
        {R"({"sessionCount":3})", [](const BrokerSymbol& s) { return s.SessionCount == 3; }},
        {R"({"sessionCount":"3"})", [](const BrokerSymbol& s) { return !s.SessionCount; }},
        {R"({"stopLevel":10})", [](const BrokerSymbol& s) { return s.StopLevel == 10; }},
        {R"({"stopLevel":10.5})", [](const BrokerSymbol& s) { return !s.StopLevel; }},
        {R"({"stopLevel":"10"})", [](const BrokerSymbol& s) { return !s.StopLevel; }},
        {R"({"minLot":0.01,"lotStep":"0.010"})", [](const BrokerSymbol& s) { return s.MinLot.isEmpty() && s.LotStep == "0.010"; }},
        {R"({"confirmBelowFloor":true})", [](const BrokerSymbol& s) { return !s.ConfirmBelowFloor; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_TRUE(c.holds(ReadSymbol(c.json)));
    }
}

TEST(BrokerSymbol, CarriesTheStopLevelAsTheStopLevelInputReadsIt) {
    // The value decides, so 12.0 gives 12, while 12.5, strings, null and 3000000000, which exceeds
    // 32 bits, give no level. Zero is a level of its own and must not be taken for a missing one.
    const struct {
        const char* json;
        std::optional<int> level;
    } cases[] = {
        {R"({"stopLevel":12})", 12},
        {R"({"stopLevel":12.0})", 12},
        {R"({"stopLevel":0})", 0},
        {R"({"stopLevel":12.5})", std::nullopt},
        {R"({"stopLevel":"12"})", std::nullopt},
        {R"({"stopLevel":null})", std::nullopt},
        {R"({"stopLevel":3000000000})", std::nullopt},
        {R"({"stopLevel":1,"stopLevel":7})", 7},
        {R"({"digits":3})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Both readers get the same JSON, so a rule changed in one of them alone fails here.
        EXPECT_EQ(StopLevelInput::Of(J(c.json)), c.level);
        EXPECT_EQ(ReadSymbol(c.json).StopLevel, c.level);
    }
}

TEST(BrokerSymbol, TakesTheExtendedSpecificationOnlyWhenTheServerReportsIt) {
    // tickValue, sessions and lpRouting do not switch the extended part on by themselves; without
    // a member that does, they are ignored even though they were sent.
    const BrokerSymbol ignored = ReadSymbol(R"({"tickValue":"1","sessions":[{}],"lpRouting":[{}]})");
    EXPECT_FALSE(ignored.Bo1101);
    EXPECT_FALSE(ignored.TickValue);
    EXPECT_TRUE(ignored.Sessions.isEmpty() && ignored.LpRouting.isEmpty());

    // The presence of displayOrder is enough, even with null: the extended part counts as
    // reported, and its fields are empty.
    const BrokerSymbol bare = ReadSymbol(R"({"displayOrder":null})");
    EXPECT_TRUE(bare.Bo1101);
    EXPECT_FALSE(bare.DisplayOrder);
    EXPECT_TRUE(bare.HoursSummary.isEmpty() && bare.DefaultBookType.isEmpty() && bare.Sessions.isEmpty());

    const char* fullJson =
        R"({"symbolName":"XAUUSD","tickSize":0.00001,"tripleSwapDay":3.5,"freezeLevel":"3","displayOrder":7,)"
        R"("marginCurrency":"USD","executionMode":true,"sessions":[{"kind":"QUOTE","dayOfWeek":1},5],"hoursSummary":"24/5",)"
        R"("lpRouting":[{"ruleId":"r","liquidityProviderName":"LP","enabled":true,"priority":1.5},null],)"
        R"("lpConnections":[{"lpConnectionId":"c","role":"QUOTE"}],"timeZone":"UTC","defaultBookType":"A_BOOK"})";
    const BrokerSymbol full = ReadSymbol(fullJson);
    EXPECT_EQ(full.SymbolName, "XAUUSD");
    EXPECT_TRUE(full.Bo1101);
    // tickSize is sent as a number and keeps its literal text, so no conversion can turn it into
    // an exponent form.
    EXPECT_EQ(full.TickSize, "0.00001");
    // Optional fields of the wrong form become absent instead of refusing the symbol: 3.5 is no
    // whole day, "3" is a string and true is no text.
    EXPECT_EQ(full.TripleSwapDay, std::nullopt);
    EXPECT_EQ(full.FreezeLevel, std::nullopt);
    EXPECT_EQ(full.DisplayOrder, 7);
    EXPECT_EQ(full.MarginCurrency, "USD");
    EXPECT_EQ(full.ExecutionMode, std::nullopt);
    // The element 5 becomes a default session rather than being skipped, so the list keeps its
    // length and order. The null in lpRouting below is treated the same way, and its priority 1.5
    // rounds to the even 2.
    EXPECT_EQ(full.Sessions, (QList<SymbolSession>{{"QUOTE", 1, "", ""}, {}}));
    EXPECT_EQ(full.HoursSummary, "24/5");
    EXPECT_EQ(full.LpRouting, (QList<SymbolLpRouting>{{"r", "LP", true, 2, ""}, {}}));
    EXPECT_EQ(full.LpConnections, (QList<SymbolLpConnection>{{"c", "", "QUOTE", false}}));
    EXPECT_EQ(full.TimeZone, "UTC");
    EXPECT_EQ(full.DefaultBookType, "A_BOOK");
    // Lists compare by content: two readings of one answer are equal.
    EXPECT_EQ(ReadSymbol(fullJson), full);
    // WithBo1101 is called on a const symbol and returns a new one. tickSize switches the extended
    // part on, while tickValue alone gives back an equal symbol.
    const BrokerSymbol again = ignored.WithBo1101(J(R"({"tickSize":"0.01"})"));
    EXPECT_TRUE(again.Bo1101);
    EXPECT_EQ(again.TickSize, "0.01");
    EXPECT_EQ(ignored.WithBo1101(J(R"({"tickValue":"1"})")), ignored);
}
