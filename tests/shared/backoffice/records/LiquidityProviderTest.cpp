/*
 * Checks the values that liquidity provider connections, routing rules, providers and symbol
 * defaults take from JSON, and what they fall back to. Sizes and weights are kept as text in the
 * spelling of the answer, while ports, priorities and intervals become integers. A value of the
 * wrong type is treated like a missing one, so a field's default applies.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/LiquidityProvider.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;

TEST(LpConnection, FallsBackToItsDisplayDefaults) {
    const LpConnection c = LpConnection::FromJson(J(R"({"id":"c"})"));
    EXPECT_EQ(c.Role, "TRADE");
    EXPECT_TRUE(c.Enabled);
    EXPECT_EQ(c.Port, 0);
    EXPECT_EQ(c.Tls, "OFF");
    EXPECT_EQ(c.Dialect, "FIX44");
    EXPECT_EQ(c.HeartbeatSecs, 30);
    EXPECT_FALSE(c.ResetSeqOnLogon);
    EXPECT_TRUE(c.Symbols.isEmpty());
    struct Case {
        const char* json;
        int heartbeat;
    };
    // Null gives the default 30. Halves go to the even number, so 12.5 becomes 12 and 13.5 becomes
    // 14.
    const Case cases[] = {{R"({"heartbeatSecs":null})", 30}, {R"({"heartbeatSecs":12.5})", 12},
                          {R"({"heartbeatSecs":13.5})", 14}, {R"({"heartbeatSecs":"45"})", 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(LpConnection::FromJson(J(c.json)).HeartbeatSecs, c.heartbeat);
    }
    // The text "false" is not the JSON literal, so the default true stays in force and the
    // connection remains enabled.
    EXPECT_TRUE(LpConnection::FromJson(J(R"({"enabled":"false"})")).Enabled);
    EXPECT_EQ(LpConnection::FromJson(J(R"({"port":"9876"})")).Port, 9876);
    EXPECT_TRUE(LpConnection::FromJson(J(R"({"symbols":{}})")).Symbols.isEmpty());
    const LpConnection s = LpConnection::FromJson(J(R"({"symbols":[{"venueId":1001,"minUnits":true,"stepUnits":"1000"},5]})"));
    // The number 1001 becomes the text "1001", the boolean is rejected and leaves an empty text,
    // and the stray 5 becomes a default entry.
    EXPECT_EQ(s.Symbols, (QList<LpConnSymbol>{{"", "", "", "1001", "", "", "1000"}, {}}));
}

TEST(LpRoutingRule, ReadsTheWeightAsWrittenElseOne) {
    struct Case {
        const char* json;
        QString weight;
    };
    // An empty weight counts as missing and gives "1", but a single blank is kept, since the text
    // is not trimmed. "0" is a real weight and does not fall back.
    const Case cases[] = {{"{}", "1"}, {R"({"weight":null})", "1"}, {R"({"weight":""})", "1"},
                          {R"({"weight":0.5})", "0.5"}, {R"({"weight":"0"})", "0"}, {R"({"weight":" "})", " "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(LpRoutingRule::FromJson(J(c.json)).Weight, c.weight);
    }
    const LpRoutingRule r = LpRoutingRule::FromJson(J(R"({"enabled":"false","priority":"2"})"));
    EXPECT_TRUE(r.Enabled);
    EXPECT_EQ(r.Priority, 2);
    EXPECT_TRUE(r.GroupId.isEmpty() && r.SymbolId.isEmpty() && r.SymbolName.isEmpty());
}

TEST(LiquidityProvider, ReadsProvidersAndSymbolDefaults) {
    EXPECT_EQ(LiquidityProvider::FromJson(J(R"({"routingRuleCount":2.5,"status":"CONNECTED"})")).RoutingRuleCount, 2);
    EXPECT_EQ(LpSymbolDefaults::FromJson(J(R"({"symbolId":"s","contractSize":100000,"minUnits":"1000"})")),
              (LpSymbolDefaults{"s", "", "100000", "1000", ""}));
}
