/*
 * Checks how feed health is read: which statistics blocks count as up, how the list per symbol is
 * filled, and how a symbol's market state is interpreted. A block counts as up when it is a JSON
 * object, whatever it holds, and the symbol list is taken from inside the feed block. The record
 * must also stand on its own after the parsed answer is destroyed, and compare by content.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/FeedHealth.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;

TEST(FeedHealth, ReadsStatisticsObjectsAndThePerSymbolList) {
    // The symbol list sits at the top level here, outside the feed block, so it is ignored. Null
    // and an array do not count as a running block.
    const FeedHealth none = FeedHealth::FromJson(J(R"({"feedStats":null,"per_symbol":[{"symbol":"X"}],"gatewayStats":[]})"));
    EXPECT_FALSE(none.CoreUp());
    EXPECT_FALSE(none.GatewayUp());
    EXPECT_TRUE(none.PerSymbol.isEmpty());
    EXPECT_TRUE(FeedHealth::FromJson(J(R"({"feedStats":{}})")).CoreUp());

    FeedHealth h;
    {
        const auto answer = J(
            R"({"feedStats":{"up":1,"per_symbol":[{"symbol":"EURUSD","ticks_60s":58.5,"last_tick_age_ms":"1500.5",)"
            R"("bid":1.1,"ask":"1.10020","marketState":"closed"},5]},"alertStats":{"a":[1]}})");
        h = FeedHealth::FromJson(answer);
    }
    // The statistics stay readable after the answer is gone.
    EXPECT_EQ(h.FeedStats->Get(u"up").RawNumber(), "1");
    EXPECT_TRUE(h.AlertsUp());
    ASSERT_EQ(h.PerSymbol.size(), 2);
    const FeedSymbolStat& s = h.PerSymbol[0];
    // 58.5 gives 58 and 59.5, further down, gives 60, so halves go to the even number.
    EXPECT_EQ(s.Ticks60s, 58);
    EXPECT_EQ(s.LastTickAgeMs, 1500.5);
    // The bid was sent as a number and stays empty; the ask was sent as text and keeps its last
    // zero.
    EXPECT_TRUE(s.Bid.isEmpty());
    EXPECT_EQ(s.Ask, "1.10020");
    EXPECT_TRUE(s.MarketClosed());
    // The entry 5 keeps its place as a default row.
    EXPECT_EQ(h.PerSymbol[1], FeedSymbolStat());
    EXPECT_EQ(FeedSymbolStat::FromJson(J(R"({"ticks_60s":59.5})")).Ticks60s, 60);
    // Content equality, the stored objects included.
    EXPECT_EQ(FeedHealth::FromJson(J(R"({"feedStats":{"a":1}})")), FeedHealth::FromJson(J(R"({"feedStats":{"a":1}})")));
    EXPECT_NE(FeedHealth::FromJson(J(R"({"feedStats":{"a":1}})")), FeedHealth::FromJson(J(R"({"feedStats":{"a":2}})")));
}

TEST(FeedSymbolStat, UpperCasesTheMarketStateWithoutTrimming) {
    struct Case {
        const char* json;
        bool closed;
        bool offQuotes;
    };
    // Upper-casing makes "closed" and "Off_Quotes" match, but the leading blank in " CLOSED" is
    // kept, so that state is neither closed nor off quotes.
    const Case cases[] = {{R"({"marketState":"closed"})", true, false},
                          {R"({"marketState":"Off_Quotes"})", false, true},
                          {R"({"marketState":" CLOSED"})", false, false},
                          {R"({"marketState":"OPEN"})", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const FeedSymbolStat s = FeedSymbolStat::FromJson(J(c.json));
        EXPECT_EQ(s.MarketClosed(), c.closed);
        EXPECT_EQ(s.OffQuotes(), c.offQuotes);
    }
    EXPECT_EQ(FeedSymbolStat::FromJson(J(R"({"marketState":"off_quotes"})")).MarketState, "OFF_QUOTES");
}
