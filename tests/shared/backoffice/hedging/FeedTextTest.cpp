/*
 * Feed ages, staleness, ordering, menus and the CSV export are checked on symbol records built in
 * memory. The 15 second limit ties the tests together: a record past it is called stale, sorts
 * ahead of the others and is told to wait for a fresh price, unless its market is closed. Time
 * always enters as an age in milliseconds, so no result depends on the clock.
 */
#include "shared/backoffice/hedging/FeedText.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using namespace backoffice;

FeedSymbolStat FeedStatOf(const char* symbol, double ageMs, const char* state = "OPEN") {
    FeedSymbolStat s;
    s.Symbol = QString::fromLatin1(symbol);
    s.LastTickAgeMs = ageMs;
    s.MarketState = QString::fromLatin1(state);
    return s;
}

TEST(FeedText, AgesStaleRuleAndOrdersText) {
    // The short form cuts down to whole units and the long form rounds: 59999 ms is "59 s" but
    // "60.0 s", and 90000 ms is "1 m" but "2 m". A negative age is held at 0 in the short form and
    // shown as it is in the long one.
    for (const auto& [ms, shortText, longText] : std::vector<std::tuple<double, const char*, const char*>>{
             {999.6, "1000 ms", "1000 ms"}, {1500, "1 s", "1.5 s"}, {59999, "59 s", "60.0 s"}, {90'000, "1 m", "2 m"},
             {3'599'999, "59 m", "60 m"}, {5'400'000, "1 h", "1.5 h"}, {172'800'000, "48 h", "2 d"}, {-20, "0 ms", "-20 ms"}}) {
        EXPECT_EQ(FeedAge::Text(ms), QString::fromUtf8(shortText)) << ms;
        EXPECT_EQ(FeedText::Age(ms), QString::fromUtf8(longText)) << ms;
    }
    EXPECT_EQ(FeedAge::Tone(4999), QStringLiteral("ok"));
    // The limits belong to the worse tone: exactly 5000 is already "am" and exactly 30000 already
    // "dn".
    EXPECT_EQ(FeedAge::Tone(5000), QStringLiteral("am"));
    EXPECT_EQ(FeedAge::Tone(30000), QStringLiteral("dn"));
    EXPECT_EQ(FeedAge::PingText(12.5), QStringLiteral("12 ms"));
    EXPECT_EQ(FeedAge::PingText(1234.5), QStringLiteral("1,234 ms"));
    EXPECT_EQ(FeedAge::Delay95(io::ParseJson(R"({"ea_to_engine_ms_p95":"12"})")), std::nullopt);
    EXPECT_EQ(FeedAge::Delay95(io::ParseJson(R"({"ea_to_engine_ms_p95":12})")), 12.0);

    EXPECT_FALSE(FeedText::IsStale(FeedStatOf("A", 15000)));
    // Staleness begins above 15000 ms, not at it, so half a millisecond decides.
    EXPECT_TRUE(FeedText::IsStale(FeedStatOf("A", 15000.5)));
    // An hour without a tick is normal in a closed market, so the age is not held against it.
    FeedSymbolStat closed = FeedStatOf("EURUSD", 3'600'000, "CLOSED");
    EXPECT_FALSE(FeedText::IsStale(closed));
    EXPECT_EQ(FeedText::Orders(closed), QStringLiteral("the market is closed"));
    closed.NextOpenAt = QStringLiteral("2026-03-02T22:00:00Z");
    EXPECT_EQ(FeedText::Orders(closed), QStringLiteral("the market is closed, opens 2 Mar 22:00 UTC"));

    QStringList order;
    for (const auto& s : FeedText::Order({FeedStatOf("b", 1), closed, FeedStatOf("z", 20000), FeedStatOf("a", 16000)}))
        order << s.Symbol;
    // The stale a and z move to the front although they were passed last. EURUSD has by far the
    // oldest tick but is closed, hence not stale, and stays behind them.
    EXPECT_EQ(order, (QStringList{"a", "z", "EURUSD", "b"}));
    EXPECT_EQ(FeedText::Stat(true, 40, 2, 0), QStringLiteral("40 LIVE \u00B7 2 STALE"));
    EXPECT_EQ(FeedText::Stat(false, 40, 2, 1), QStringLiteral("TRADING OFFLINE"));
}

TEST(FeedText, MenusFiguresAndAGuardedExport) {
    FeedSymbolStat s = FeedStatOf("=EURUSD", 20000);
    // With the ask alone set, items 1 and 3 are off and item 2 stays on; a disabled item stays in
    // the list and carries its reason.
    s.Ask = QStringLiteral("1.1");
    const auto copy = FeedMenu::CopyItems(s);
    EXPECT_FALSE(copy.Items[1].Enabled);
    EXPECT_EQ(copy.Items[1].Reason, QStringLiteral("no price"));
    EXPECT_TRUE(copy.Items[2].Enabled);
    EXPECT_FALSE(copy.Items[3].Enabled);
    // The callback answers which menu codes the user holds, here EXP and nothing else, so the
    // first item is off.
    const auto menu = FeedMenu::Build(s, [](const QString& c) { return c == u"EXP"; });
    EXPECT_EQ(menu.Header, QStringLiteral("=EURUSD \u00B7 STALE"));
    EXPECT_EQ(menu.Items[0].Reason, QStringLiteral("not in your menu"));
    EXPECT_FALSE(menu.Items[1].Primary);
    const auto f = FeedFigures::For(s, QStringLiteral("2 Mar 10:00"));
    EXPECT_EQ(f[0], (Figure{"Status", "Stale", "dn", ""}));
    EXPECT_EQ(f[6], (Figure{"Orders", "wait for a fresh price (older than 15 s)", "am", ""}));
    // Spreadsheets run a cell that starts with "=" as a formula, so the export puts an apostrophe
    // before it. Row 0 is the header, and the empty field before 1.1 is a price that was not set.
    EXPECT_EQ(FeedCsv::Build({s}).split(u'\n')[1], QStringLiteral("'=EURUSD,20000,0,,1.1"));
}

}  // namespace
}  // namespace ondel::test
