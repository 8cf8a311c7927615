#include "shared/backoffice/hedging/BridgeStatus.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::BridgeStatus;

TEST(BridgeStatus, ReadsTimesAsUtcAndTheConsoleOnlyWhenReported) {
    const auto s = BridgeStatus::FromJson(io::ParseJson(R"({"badge":"DEGRADED","since":"2026-03-05T07:08:09","lastReportAt":"2026-03-05T09:08:09+02:00",
        "console":{"health":"degraded","held":{"total":3,"byReason":{"no_lp_up":2,"market_closed":1.5}},
        "lanes":[{"id":"l1","state":"ready","inFlight":2,"completedSinceStart":40,"logonRejects":"1"}]}})"));
    EXPECT_EQ(s.Badge, QStringLiteral("DEGRADED"));
    const QDateTime at(QDate(2026, 3, 5), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(s.Since, at);
    EXPECT_EQ(s.LastReportAt, at);
    ASSERT_TRUE(s.Console.has_value());
    EXPECT_EQ(s.Console->HeldTotal, 3);
    EXPECT_EQ(s.Console->HeldByReason, (QList<std::pair<QString, int>>{{"no_lp_up", 2}, {"market_closed", 0}}));
    ASSERT_EQ(s.Console->Lanes.size(), 1);
    EXPECT_EQ(s.Console->Lanes[0], (backoffice::BridgeLane{"l1", "", "ready", 2, 40, 0, 0}));

    const auto bare = BridgeStatus::FromJson(io::ParseJson(R"({"since":"yesterday","lastReportAt":5,"console":[]})"));
    EXPECT_EQ(bare.Since, std::nullopt);
    EXPECT_EQ(bare.LastReportAt, std::nullopt);
    EXPECT_EQ(bare.Console, std::nullopt);
}

}  // namespace
}  // namespace ondel::test
