/*
 * Feeds literal JSON and hand-made results to BrokerAnswers and compares what comes back, so no
 * broker takes part. The tests cover sorting the answer to a group move into preview or failure,
 * finding a kill time by id, and reading radar rows and clusters. The last two also pin down JSON
 * of the wrong shape, which gives empty or default values and no error.
 */
#include "shared/backoffice/client/BrokerAnswers.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::BrokerAnswers;
using Figures = backoffice::GroupMovePreview::Figures;
using JsonResult = api::ApiResult<io::JsonElement>;

// A 409 becomes a success only when its body is JSON with LEVERAGE_MOVE_BELOW_STOPOUT under code
// or error; the same text outside JSON, or the code under a 400, stays a failure. A reason in the
// body wins, giving "Too low"; a body with the code alone falls back to the answer's own error,
// "conflict".
TEST(BrokerAnswers, AMoveBelowStopOutIsAPreviewAndOtherRefusalsStayFailures) {
    const struct {
        const char* Name;
        JsonResult Answer;
        bool Ok;
        int Status;
        QString Reason;
    } cases[] = {
        {"ok", JsonResult::Success(io::ParseJson(R"({"newLeverage":100,"newMarginUsed":"12.50","newMarginLevel":"812%"})"), 200), true, 200, {}},
        {"code and reason", JsonResult::Fail("x", 409, R"({"code":"LEVERAGE_MOVE_BELOW_STOPOUT","reason":"Too low"})"), true, 409, "Too low"},
        {"only error", JsonResult::Fail("LEVERAGE_MOVE_BELOW_STOPOUT", 409, R"({"error":"LEVERAGE_MOVE_BELOW_STOPOUT"})"), true, 409,
         "LEVERAGE_MOVE_BELOW_STOPOUT"},
        {"neither text", JsonResult::Fail("conflict", 409, R"({"code":"LEVERAGE_MOVE_BELOW_STOPOUT"})"), true, 409, "conflict"},
        {"no code", JsonResult::Fail("conflict", 409, R"({"error":"GROUP_FULL"})"), false, 409, {}},
        {"not JSON", JsonResult::Fail("conflict", 409, "LEVERAGE_MOVE_BELOW_STOPOUT at 30%"), false, 409, {}},
        {"other status", JsonResult::Fail("bad", 400, R"({"code":"LEVERAGE_MOVE_BELOW_STOPOUT"})"), false, 400, {}},
        {"lost", JsonResult::Fail("request timed out", 0, {}), false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto r = BrokerAnswers::MovePreview(c.Answer);
        EXPECT_EQ(r.Ok(), c.Ok);
        EXPECT_EQ(r.Status(), c.Status);
        if (!c.Ok) {
            EXPECT_EQ(r.Error(), c.Answer.Error());
            EXPECT_EQ(r.ErrorBody(), c.Answer.ErrorBody());
        } else if (c.Status == 409) {
            // The status stays 409 and the figures stay empty, so Ok() alone does not tell a
            // caller that the move is possible.
            EXPECT_EQ(r.Value(), (Figures{std::nullopt, {}, {}, true, c.Reason}));
        } else {
            EXPECT_EQ(r.Value(), (Figures{100, "12.50", "812%", false, {}}));
        }
    }
}

TEST(BrokerAnswers, KilledAtFindsTheExactIdInAnArrayOrRows) {
    // Id b stands here twice: the first match wins, so "later" is never returned.
    const auto rows = io::ParseJson(R"({"rows":[{"id":"a"},{"id":"b","killedAt":"2026-01-02T03:04:05Z"},{"id":"b","killedAt":"later"}]})");
    EXPECT_EQ(BrokerAnswers::KilledAt(rows, "b"), QStringLiteral("2026-01-02T03:04:05Z"));
    EXPECT_EQ(BrokerAnswers::KilledAt(rows, "B"), QString());
    EXPECT_EQ(BrokerAnswers::KilledAt(rows, "a"), QString());
    EXPECT_EQ(BrokerAnswers::KilledAt(io::ParseJson(R"([{"id":"x","killedAt":"t"}])"), "x"), QStringLiteral("t"));
    // A single object under rows is not read as a row, even though its id matches.
    EXPECT_EQ(BrokerAnswers::KilledAt(io::ParseJson(R"({"rows":{"id":"x","killedAt":"t"}})"), "x"), QString());
    // An empty id must not match elements that have no id at all.
    EXPECT_EQ(BrokerAnswers::KilledAt(io::ParseJson(R"([5,"x"])"), ""), QString());
}

// Either a bare array or an object with rows is accepted. An array element that is no object still
// counts as a row, so [5, {...}] gives 2, and a cluster whose accounts are absent or not an array
// stays in the list with size 0.
TEST(BrokerAnswers, TheRadarTakesRowsAndClustersFromWhatEverShapeFits) {
    const struct {
        const char* Json;
        int Rows;
        QList<int> ClusterSizes;
    } cases[] = {
        {R"([{"accountNumber":"1"},{"accountNumber":"2"}])", 2, {}},
        {R"({"rows":[{"accountNumber":"1"}],"sameIpClusters":[{"ipAddress":"a","accounts":[{"id":"1"},{"id":"2"}]}]})", 1, {2}},
        {R"({"sameIpClusters":[{"ipAddress":"a"},{"ipAddress":"b","accounts":{}}]})", 0, {0, 0}},
        {R"({"rows":{"accountNumber":"1"},"sameIpClusters":"none"})", 0, {}},
        {R"({"rows":[5,{"accountNumber":"2"}]})", 2, {}},
        {"7", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Json);
        const auto radar = BrokerAnswers::Radar(io::ParseJson(c.Json));
        EXPECT_EQ(radar.Rows.size(), c.Rows);
        QList<int> sizes;
        for (const auto& cluster : radar.Clusters)
            sizes.append(int(cluster.Accounts.size()));
        EXPECT_EQ(sizes, c.ClusterSizes);
    }
    const auto radar = BrokerAnswers::Radar(io::ParseJson(R"({"sameIpClusters":[{"ipAddress":"203.0.113.7"}]})"));
    EXPECT_EQ(radar.Clusters.value(0).IpAddress, QStringLiteral("203.0.113.7"));
}

}  // namespace
}  // namespace ondel::test
