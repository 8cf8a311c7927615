/*
 * Covers the small decision and wording helpers around smart rules: when a failed rule may be sent
 * again, how break-even results are logged, when closing the program needs a question, and how an
 * account's settings key is built. Only the backoff keeps state, a failure streak for each pair of
 * position and rule; times are passed in, so no test waits. The other helpers depend on their
 * arguments alone.
 */
#include "shared/trading/journal/BreakEvenLog.h"
#include "shared/trading/smartrules/SmartRuleBackoff.h"

#include <gtest/gtest.h>

using namespace ondel::trading;

namespace {
const QDateTime T0(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
}

TEST(SmartRuleBackoff, WaitsFiveThenThirtySecondsAndStopsAtTheThirdFailure) {
    SmartRuleBackoff b;
    EXPECT_TRUE(b.MaySend("7", "TRAIL", T0));

    const auto first = b.RecordFailure("7", "TRAIL", T0);
    // The fields are the failure count, whether the rule has stopped, whether this began a streak,
    // and the time of the next try.
    EXPECT_EQ(first, (SmartRuleBackoff::Failure{1, false, true, T0.addSecs(5)}));
    // The retry time itself is already allowed; one millisecond earlier is not.
    EXPECT_FALSE(b.MaySend("7", "TRAIL", T0.addMSecs(4999)));
    EXPECT_TRUE(b.MaySend("7", "TRAIL", T0.addSecs(5)));
    // Another rule of the same position is not held back.
    EXPECT_TRUE(b.MaySend("7", "BREAK-EVEN", T0));

    const QDateTime t1 = T0.addSecs(5);
    // The 30 seconds run from this failure, not from the first one, so the next try is at T0 + 35
    // s.
    const auto second = b.RecordFailure("7", "TRAIL", t1);
    EXPECT_EQ(second, (SmartRuleBackoff::Failure{2, false, false, t1.addSecs(30)}));
    EXPECT_FALSE(b.MaySend("7", "TRAIL", t1.addSecs(29)));
    EXPECT_TRUE(b.MaySend("7", "TRAIL", t1.addSecs(30)));

    const auto third = b.RecordFailure("7", "TRAIL", t1.addSecs(30));
    // A stopped rule has no retry time, and waiting does not free it, not even after ten years.
    EXPECT_EQ(third, (SmartRuleBackoff::Failure{3, true, false, std::nullopt}));
    EXPECT_TRUE(b.IsStopped("7", "TRAIL"));
    EXPECT_FALSE(b.MaySend("7", "TRAIL", t1.addDays(3650)));
    EXPECT_FALSE(b.IsStopped("7", "BREAK-EVEN"));
}

TEST(SmartRuleBackoff, RetryTimesCompareAsUtcInstants) {
    SmartRuleBackoff b;
    b.RecordFailure("7", "TRAIL", T0);
    // 10:00:05 UTC is written here as 05:00:05 at -05:00. Comparing clock readings would hold the
    // rule back for five more hours.
    const QDateTime sameInstantElsewhere = T0.addSecs(5).toOffsetFromUtc(-5 * 3600);
    EXPECT_TRUE(b.MaySend("7", "TRAIL", sameInstantElsewhere));
}

TEST(SmartRuleBackoff, SuccessForgetsTheStreakAndClearTouchesOnlyThatPosition) {
    SmartRuleBackoff b;
    b.RecordFailure("12", "TRAIL", T0);
    // The result tells whether there was a streak to forget, so the second call returns false. The
    // failure after it counts as the first again.
    EXPECT_TRUE(b.RecordSuccess("12", "TRAIL"));
    EXPECT_FALSE(b.RecordSuccess("12", "TRAIL"));
    EXPECT_TRUE(b.RecordFailure("12", "TRAIL", T0).FirstOfStreak);

    // Failures count even when they come before the retry time, so three at the same instant stop
    // a rule.
    for (int i = 0; i < 3; ++i) {
        b.RecordFailure("12", "BREAK-EVEN", T0);
        b.RecordFailure("123", "TRAIL", T0);
    }
    b.Clear("12");
    EXPECT_TRUE(b.MaySend("12", "TRAIL", T0));
    EXPECT_TRUE(b.MaySend("12", "BREAK-EVEN", T0));
    // "123" begins with "12"; clearing by key prefix would wrongly free this position too.
    EXPECT_TRUE(b.IsStopped("123", "TRAIL"));
}

TEST(BreakEvenLog, WordsLinesSummariesAndResults) {
    EXPECT_EQ(BreakEvenLog::Line("#5", "1.10000", 42), "Break-even #5 · SL → 1.10000 · 42 ms");
    // A negative duration is shown as 0 ms, while an unknown one drops that part of the line.
    EXPECT_EQ(BreakEvenLog::Line("#5", "1.10000", -3), "Break-even #5 · SL → 1.10000 · 0 ms");
    EXPECT_EQ(BreakEvenLog::Line("#5", "1.10000", std::nullopt), "Break-even #5 · SL → 1.10000");

    // The first number is the total and the last the market-closed count. A single refused
    // position gets the reason alone, and a single moved one or no outcome at all gives no
    // summary.
    EXPECT_EQ(BreakEvenLog::Summary(5, 2, 1, 1, 1), "Break-even: 2 moved, 1 market closed, 1 not in profit, 1 failed");
    EXPECT_EQ(BreakEvenLog::Summary(1, 0, 0, 0, 1), "Break-even: Market closed");
    EXPECT_EQ(BreakEvenLog::Summary(1, 1, 0, 0, 0), std::nullopt);
    EXPECT_EQ(BreakEvenLog::Summary(3, 0, 0, 0, 0), std::nullopt);

    // When each skipped position met a closed market, the reason is enough. With 3 skipped but
    // only 2 for that reason, the counts are spelled out.
    EXPECT_EQ(BreakEvenLog::Result(0, 2, 2), "Break-even: Market closed");
    EXPECT_EQ(BreakEvenLog::Result(0, 3, 2), "Break-even: 0 set · 3 skipped · Market closed");
    EXPECT_EQ(BreakEvenLog::Result(4, 0, 0), "Break-even: 4 set");
}

TEST(BreakEvenLog, RecognisesMarketClosedRefusals) {
    // Case, outer spaces and a final full stop are ignored, but the wording must match.
    EXPECT_TRUE(BreakEvenLog::IsMarketClosed("market closed."));
    EXPECT_TRUE(BreakEvenLog::IsMarketClosed("  MARKET CLOSED  "));
    EXPECT_FALSE(BreakEvenLog::IsMarketClosed("Market is closed"));
    EXPECT_FALSE(BreakEvenLog::IsMarketClosed(QString()));
}

TEST(ArmedRulesClose, AsksOnlyWhenRulesCanFireAndTheSystemIsNotShuttingDown) {
    // The arguments are whether rules can fire, how many are armed and whether the system is
    // shutting down. Each of the three can suppress the question by itself.
    EXPECT_TRUE(ArmedRulesClose::NeedsConfirm(true, 2, false));
    EXPECT_FALSE(ArmedRulesClose::NeedsConfirm(false, 2, false));
    EXPECT_FALSE(ArmedRulesClose::NeedsConfirm(true, 0, false));
    EXPECT_FALSE(ArmedRulesClose::NeedsConfirm(true, 2, true));
    EXPECT_TRUE(ArmedRulesClose::Text(1).startsWith("1 smart rule is armed (break-even"));
    EXPECT_TRUE(ArmedRulesClose::Text(3).startsWith("3 smart rules are armed"));
    EXPECT_TRUE(ArmedRulesClose::Text(3).endsWith("until you open the terminal and arm them again."));
}

TEST(AccountSettingsKey, TrimsBothAndLowerCasesOnlyTheHost) {
    // The account part keeps its case, so "Ab1" and "ab1" stay different accounts. The separator
    // is written even when both parts are empty.
    EXPECT_EQ(AccountSettingsKey::For("  Live-A ", " 10023 "), "live-a|10023");
    EXPECT_EQ(AccountSettingsKey::For("h", "Ab1"), "h|Ab1");
    EXPECT_EQ(AccountSettingsKey::For(QString(), QString()), "|");
}
