/*
 * Checks how three API records turn JSON into plain fields and what they hold when a member is
 * missing or has the wrong kind. One full and one empty answer set the ends for AlertInfo, then
 * single members are swapped for bad values. CalendarEvent is checked for keeping values as text,
 * AuditRow for choosing between alternative keys. The tests share only the constant sample and can
 * run in any order.
 */
#include "shared/api/records/AlertInfo.h"
#include "shared/api/records/AuditRow.h"
#include "shared/api/records/CalendarEvent.h"

#include "RecordTestSupport.h"

using namespace ondel::api;
using ondel::api::fixture::Json;

namespace {
// Price and triggeredPrice are sent as text here but must come out as numbers. The name inside the
// symbol object wins over symbolName.
const char* kAlert = R"({"id":"a-1","symbol":{"name":"EURUSD","digits":5},"symbolName":"ignored","condition":"ABOVE",
  "price":"1.1","status":"TRIGGERED","createdAt":"c","triggeredAt":"t","triggeredPrice":"1.2345","expiresAt":"e"})";
}

TEST(AlertInfo, ReadsTheFullAndTheMinimalAnswer) {
    const auto a = AlertInfo::FromJson(Json(kAlert));
    EXPECT_EQ(a, (AlertInfo{"a-1", "EURUSD", "ABOVE", 1.1, "TRIGGERED", "c", "t", 5, 1.2345, "e"}));
    EXPECT_TRUE(a.IsTriggered());
    EXPECT_FALSE(a.IsActive());
    const auto minimal = AlertInfo::FromJson(Json("{}"));
    EXPECT_EQ(minimal, AlertInfo{});
    EXPECT_EQ(minimal.Status, "ACTIVE");
    EXPECT_TRUE(minimal.IsActive());
}

TEST(AlertInfo, EachMemberOfTheWrongKindFallsBackAlone) {
    // An entry gives a member, its replacement JSON and the change expected in the record. With
    // symbol null or 3, the name comes from symbolName, "ignored". A triggeredPrice of 0 stays a
    // present zero, while null or unreadable text leaves it empty.
    fixture::ExpectWrongKindsFallBack<AlertInfo>(kAlert, AlertInfo::FromJson, {
        {"symbol", "\"GBPUSD\"", [](AlertInfo& a) { a.Symbol = "GBPUSD"; }},
        {"symbol", "null", [](AlertInfo& a) { a.Symbol = "ignored"; }},
        {"symbol", "3", [](AlertInfo& a) { a.Symbol = "ignored"; }},
        {"price", "true", [](AlertInfo& a) { a.Price = 0; }},
        {"status", "1", [](AlertInfo& a) { a.Status = "ACTIVE"; }},
        {"triggeredPrice", "\"soon\"", [](AlertInfo& a) { a.TriggeredPrice.reset(); }},
        {"triggeredPrice", "null", [](AlertInfo& a) { a.TriggeredPrice.reset(); }},
        {"triggeredPrice", "true", [](AlertInfo& a) { a.TriggeredPrice.reset(); }},
        {"triggeredPrice", "0", [](AlertInfo& a) { a.TriggeredPrice = 0.0; }},
        {"expiresAt", "[]", [](AlertInfo& a) { a.ExpiresAt = ""; }},
    });
}

TEST(AlertInfo, ActiveAndTriggeredCompareStatusExactly) {
    // Columns are status, active, triggered. Lower-case "active" is neither.
    const std::tuple<QString, bool, bool> cases[] = {
        {"ACTIVE", true, false}, {"PENDING", true, false}, {"", true, false},
        {"TRIGGERED", false, true}, {"active", false, false}, {"EXPIRED", false, false},
    };
    for (const auto& [status, active, triggered] : cases) {
        AlertInfo a;
        a.Status = status;
        EXPECT_EQ(a.IsActive(), active) << status.toStdString();
        EXPECT_EQ(a.IsTriggered(), triggered) << status.toStdString();
    }
}

TEST(CalendarEvent, KeepsEveryValueAsTheTextSent) {
    const auto e = CalendarEvent::FromJson(Json(
        R"({"time":"2024-03-01T13:30:00Z","country":" us","event":"NFP","impact":"High","actual":2.50,)"
        R"("estimate":true,"previous":null})"));
    // Number spelling survives, so 2.50 does not shrink to 2.5, and a true estimate becomes
    // "True". Impact is lower-cased.
    EXPECT_EQ(e, (CalendarEvent{"2024-03-01T13:30:00Z", " us", "NFP", "high", "2.50", "True", ""}));
    EXPECT_EQ(CalendarEvent::FromJson(Json(R"({"actual":{"a":[1, 2]},"impact":false})")),
              (CalendarEvent{"", "", "", "false", R"({"a":[1,2]})", "", ""}));
    EXPECT_EQ(CalendarEvent::FromJson(Json("[]")), CalendarEvent{});
}

TEST(AuditRow, TimeAndMessageFallBackToTheirOlderKeys) {
    EXPECT_EQ(AuditRow::FromJson(Json(R"({"id":"1","time":"10:00:00","createdAt":"c","message":"m","action":"a","at":"x"})")),
              (AuditRow{"1", "10:00:00", "m", "x"}));
    EXPECT_EQ(AuditRow::FromJson(Json(R"({"createdAt":"c","action":"a"})")), (AuditRow{"", "c", "a", ""}));
    // A number under time or a null message counts as missing, so createdAt and action step in.
    EXPECT_EQ(AuditRow::FromJson(Json(R"({"time":5,"createdAt":"c","message":null,"action":"a","at":1})")),
              (AuditRow{"", "c", "a", ""}));
}
