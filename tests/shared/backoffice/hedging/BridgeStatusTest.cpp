/*
 * Checks how the bridge status JSON is read and put into words. FromJson never rejects a document
 * here: a field of the wrong type falls back to zero, empty or nullopt, and the rest is still
 * read. BridgeBadgeText then turns the status and a given current time into a tag, a kind and a
 * detail line, and BridgeConsoleText words the held counts and the lanes.
 */
#include "shared/backoffice/hedging/BridgeStatus.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ondel::test {
namespace {

using backoffice::BridgeBadgeText;
using backoffice::BridgeConsoleText;
using backoffice::BridgeStatus;

TEST(BridgeStatus, ReadsTimesAsUtcAndTheConsoleOnlyWhenReported) {
    // The two times are written differently but name the same instant: one has no zone and is
    // taken as UTC, and 09:08:09 at +02:00 is 07:08:09 UTC.
    const auto s = BridgeStatus::FromJson(io::ParseJson(R"({"badge":"DEGRADED","since":"2026-03-05T07:08:09","lastReportAt":"2026-03-05T09:08:09+02:00",
        "console":{"health":"degraded","held":{"total":3,"byReason":{"no_lp_up":2,"market_closed":1.5}},
        "lanes":[{"id":"l1","state":"ready","inFlight":2,"completedSinceStart":40,"logonRejects":"1"}]}})"));
    EXPECT_EQ(s.Badge, QStringLiteral("DEGRADED"));
    const QDateTime at(QDate(2026, 3, 5), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(s.Since, at);
    EXPECT_EQ(s.LastReportAt, at);
    // ASSERT stops the test here, because the lines below dereference the optional.
    ASSERT_TRUE(s.Console.has_value());
    EXPECT_EQ(s.Console->HeldTotal, 3);
    // The count 1.5 is not a whole number and becomes 0, but its key stays in the list.
    EXPECT_EQ(s.Console->HeldByReason, (QList<std::pair<QString, int>>{{"no_lp_up", 2}, {"market_closed", 0}}));
    ASSERT_EQ(s.Console->Lanes.size(), 1);
    // The missing name is empty, and logonRejects reads 0 because "1" is a string, not a number.
    EXPECT_EQ(s.Console->Lanes[0], (backoffice::BridgeLane{"l1", "", "ready", 2, 40, 0, 0}));

    // An array is not a console object, so the console counts as not reported, which differs from
    // a console full of zeros.
    const auto bare = BridgeStatus::FromJson(io::ParseJson(R"({"since":"yesterday","lastReportAt":5,"console":[]})"));
    EXPECT_EQ(bare.Since, std::nullopt);
    EXPECT_EQ(bare.LastReportAt, std::nullopt);
    EXPECT_EQ(bare.Console, std::nullopt);
}

TEST(BridgeStatus, LanesAreObjectsOnly) {
    // A held value that is no object gives a total of 0, and the entries 4 and null are skipped,
    // leaving one lane.
    const auto s = BridgeStatus::FromJson(io::ParseJson(R"({"console":{"held":7,"lanes":[4,{"id":"l2","inFlight":2.5},null]}})"));
    ASSERT_TRUE(s.Console.has_value());
    EXPECT_EQ(s.Console->HeldTotal, 0);
    ASSERT_EQ(s.Console->Lanes.size(), 1);
    EXPECT_EQ(s.Console->Lanes[0].Id, QStringLiteral("l2"));
    EXPECT_EQ(s.Console->Lanes[0].InFlight, 0);
}

TEST(BridgeBadgeText, TagKindDetailAndAges) {
    // Ten past midnight is chosen so that a time only twenty minutes earlier falls on the previous
    // day.
    const QDateTime now(QDate(2026, 3, 2), QTime(0, 10), Qt::UTC);
    BridgeStatus lower;
    // Badge values are case-sensitive: "connected" is not recognised and reads as not connected.
    lower.Badge = QStringLiteral("connected");
    EXPECT_EQ(BridgeBadgeText::Tag(lower), QStringLiteral("NOT CONNECTED"));
    EXPECT_EQ(BridgeBadgeText::Kind(lower), QStringLiteral("b"));
    EXPECT_EQ(BridgeBadgeText::Detail(lower, now), QStringLiteral("no bridge has reported"));

    BridgeStatus degraded;
    degraded.Badge = QStringLiteral("DEGRADED");
    degraded.Text = QStringLiteral("Degraded");
    // 125 seconds is two minutes and five seconds; ages are cut down to whole units, not rounded.
    degraded.LastReportAt = now.addSecs(-125);
    EXPECT_EQ(BridgeBadgeText::Detail(degraded, now), QStringLiteral("last report 2 min ago"));
    EXPECT_EQ(BridgeBadgeText::Kind(degraded), QStringLiteral("wait"));

    BridgeStatus up;
    up.Badge = QStringLiteral("CONNECTED");
    up.Text = QStringLiteral("2 lanes");
    // The date appears because this is yesterday in UTC. A start at 00:09 today shows the time
    // alone.
    up.Since = QDateTime(QDate(2026, 3, 1), QTime(23, 50), Qt::UTC);
    EXPECT_EQ(BridgeBadgeText::Detail(up, now), QStringLiteral("2 lanes \u00B7 since 1 Mar 23:50 UTC"));
    up.Since = now.addSecs(-60);
    EXPECT_EQ(BridgeBadgeText::Detail(up, now), QStringLiteral("2 lanes \u00B7 since 00:09 UTC"));

    // Each value sits at the edge of a unit. 59'900 ms is still 59 s, and exactly 24 hours
    // switches from an age to a date. A report time 5 seconds in the future is shown as 0 s, not
    // as a negative age.
    for (const auto& [ms, text] : std::vector<std::pair<qint64, const char*>>{
             {59'900, "59 s ago"}, {3'599'000, "59 min ago"}, {86'399'000, "23 h ago"}, {86'400'000, "1 Mar 00:10 UTC"}, {-5000, "0 s ago"}})
        EXPECT_EQ(BridgeBadgeText::Ago(now.addMSecs(-ms), now), QString::fromUtf8(text)) << ms;
    // Event names match whatever their case, and with or without the underscore.
    EXPECT_TRUE(BridgeBadgeText::IsBridgeEvent(QStringLiteral("Dealing.Bridge_Status")));
    EXPECT_TRUE(BridgeBadgeText::IsBridgeEvent(QStringLiteral("bridgestatuschanged")));
    EXPECT_FALSE(BridgeBadgeText::IsBridgeEvent(QStringLiteral("dealing.queue")));
}

TEST(BridgeConsoleText, HeldLineAndLaneWords) {
    // Reasons with a zero count are left out. A code without wording of its own, such as
    // fresh_code, is shown with blanks for its underscores, so new codes stay readable.
    const auto s = BridgeStatus::FromJson(io::ParseJson(
        R"({"console":{"held":{"byReason":{"no_lp_up":3,"market_closed":0,"lp_reconnecting":2,"db_error":0,"fresh_code":2}}}})"));
    EXPECT_EQ(BridgeConsoleText::Held(*s.Console), QStringLiteral("No LP connected 3 \u00B7 LP reconnecting 2 \u00B7 fresh code 2"));
    const auto two = BridgeStatus::FromJson(io::ParseJson(R"({"console":{"held":{"byReason":{"lp_reconnecting":2,"db_error":0}}}})"));
    EXPECT_EQ(BridgeConsoleText::Held(*two.Console), QStringLiteral("LP reconnecting 2"));
    EXPECT_EQ(BridgeConsoleText::Held({}), QStringLiteral("none"));
    EXPECT_EQ(BridgeConsoleText::LaneState("auth_halted"), (std::pair<QString, QString>{"Login refused", "bad"}));
    // Lane states need exact case too, so READY is unknown.
    EXPECT_EQ(BridgeConsoleText::LaneState("READY"), (std::pair<QString, QString>{"unknown", "b"}));
    EXPECT_EQ(BridgeConsoleText::Health("ok"), (std::pair<QString, QString>{"Healthy", "ok"}));
    // The name comes from the supplied id-to-name pairs, and a lane that is not among them shows
    // its id.
    EXPECT_EQ(BridgeConsoleText::LaneName({"l1"}, {{"l1", "Prime"}}), QStringLiteral("Prime"));
    EXPECT_EQ(BridgeConsoleText::LaneName({"l9"}, {{"l1", "Prime"}}), QStringLiteral("l9"));
}

}  // namespace
}  // namespace ondel::test
