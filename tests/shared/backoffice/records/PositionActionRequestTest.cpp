/*
 * Reads small JSON texts through the FromJson readers for position requests, position replays,
 * order latency and incident rows, then checks the resulting fields. The inputs mix present,
 * missing, null and wrongly typed members, so the tests fix which members fall back to another one
 * and which need a particular JSON type.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/PositionActionRequest.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;

TEST(PositionActionRequest, ReadsTheRequestAndItsPositionSummary) {
    // The Name variants win: "ana" over "x" and "EURUSD" over "no". A fractional ticket is cut,
    // not rounded, so 1234567.9 gives 1234567, and a volume sent as text still becomes the number
    // 0.5.
    const auto r = PositionActionRequest::FromJson(J(
        R"({"id":"q","requestedByName":"ana","requestedBy":"x","position":{"symbolName":"EURUSD","symbol":"no","ticket":1234567.9,"volume":"0.5"}})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->RequestedBy, "ana");
    EXPECT_EQ(r->Symbol, "EURUSD");
    EXPECT_EQ(r->Ticket, 1234567);
    EXPECT_EQ(r->Volume, 0.5);
    // A missing, null or array position must not refuse the request; it leaves the summary texts
    // empty and its numbers 0.
    for (const char* json : {R"({"id":"q"})", R"({"id":"q","position":null})", R"({"id":"q","position":[1]})"}) {
        SCOPED_TRACE(json);
        const auto bare = PositionActionRequest::FromJson(J(json));
        EXPECT_EQ(bare->Id, "q");
        EXPECT_TRUE(bare->PositionId.isEmpty() && bare->Symbol.isEmpty());
        EXPECT_EQ(bare->Volume, 0);
        EXPECT_EQ(bare->Ticket, 0);
    }
}

TEST(PositionReplay, BuildsAuditLinesAndCountsCandles) {
    const auto r = PositionReplay::FromJson(J(
        R"({"position":"x","order":{"type":"MARKET","filledPrice":"1.1"},"candles":[1,2,3],)"
        R"("auditEvents":[{"createdAt":"2024-05-01T10:00:00Z","action":"CLOSE","actionLabel":"Closed by dealer"},)"
        R"({"createdAt":"t","action":"CLOSE","actorEmail":"a@b.c"},{"action":"OPEN"},5]})"));
    ASSERT_TRUE(r);
    // An audit line is time, label and actor joined by this dot. The label falls back from
    // actionLabel to action, and the actor to "system". Without a time the line opens with the dot
    // and no space before it, and even the bare 5 yields a line, so four events give four lines.
    const QString dot = QString::fromUtf8(" \u00B7 ");
    EXPECT_EQ(r->AuditLines, (QList<QString>{"2024-05-01T10:00:00Z" + dot + "Closed by dealer" + dot + "system",
                                             "t" + dot + "CLOSE" + dot + "a@b.c",
                                             QString::fromUtf8("\u00B7 OPEN") + dot + "system",
                                             QString::fromUtf8("\u00B7 ") + dot + "system"}));
    EXPECT_EQ(r->CandleCount, 3);
    EXPECT_TRUE(r->Symbol.isEmpty());
    EXPECT_EQ(r->OrderType, "MARKET");
    EXPECT_EQ(r->FilledPrice, "1.1");
    // Here a volume sent as a number leaves the text field empty, while the text "1.50" keeps its
    // trailing zero. Candles that are an object count as 0.
    const auto p = PositionReplay::FromJson(J(R"({"position":{"volume":1.5,"openPrice":"1.50"},"candles":{}})"));
    EXPECT_TRUE(p->Volume.isEmpty());
    EXPECT_EQ(p->OpenPrice, "1.50");
    EXPECT_EQ(p->CandleCount, 0);
}

TEST(OrderLatency, ReadsPercentilesOnlyFromNumbers) {
    // The same text "12.5" that would fill a numeric volume leaves a percentile unset, yet the
    // sample count does accept the text "40".
    EXPECT_EQ(*OrderLatency::FromJson(J(R"({"p50":12.5,"p95":"12.5","sampleCount":"40"})")), (OrderLatency{12.5, std::nullopt, 40}));
    EXPECT_EQ(*OrderLatency::FromJson(J(R"({"p50":null,"sampleCount":2.5})")), (OrderLatency{std::nullopt, std::nullopt, 2}));
}

TEST(IncidentRow, ReadsTheDurationFromAnIntegerLiteral) {
    EXPECT_EQ(IncidentRow::FromJson(J(R"({"durationSeconds":95})"))->DurationSeconds, 95);
    EXPECT_EQ(IncidentRow::FromJson(J(R"({"durationSeconds":null})"))->DurationSeconds, std::nullopt);
    // A quoted duration is treated like null and leaves the field unset; it does not refuse the
    // row.
    EXPECT_EQ(IncidentRow::FromJson(J(R"({"durationSeconds":"95"})"))->DurationSeconds, std::nullopt);
    EXPECT_FALSE(IncidentRow::FromJson(J(R"({"kind":"HALT"})"))->Active);
    EXPECT_TRUE(IncidentRow::FromJson(J(R"({"active":true})"))->Active);
}
