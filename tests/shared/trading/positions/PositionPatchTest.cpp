/*
 * Checks how JSON messages about positions change a local list. Apply finds the position by id and
 * decides between adding, updating and removing, while Merge shows the field rules for one
 * position. A message may be a whole record or a patch with a few fields, and the two treat absent
 * fields differently. The last tests cover the keys that identify an arrival and the timing text.
 */
#include "shared/trading/positions/PositionPatch.h"

#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::api::PositionInfo;
using ondel::io::JsonElement;
using ondel::io::ParseJson;

namespace {

JsonElement Json(const char* text) {
    return ParseJson(QByteArray(text));
}

JsonElement Json(const QString& text) {
    return ParseJson(text.toUtf8());
}

// The known position on which patches are tried. Each optional level is set, so a test can see
// whether a message cleared it or left it alone.
PositionInfo Known() {
    PositionInfo p;
    p.Id = "p1";
    p.Ticket = 77001;
    p.Symbol = "EURUSD";
    p.IsBuy = true;
    p.Volume = 1.0;
    p.OpenPrice = 1.1;
    p.SlPrice = 1.09;
    p.TpPrice = 1.12;
    p.ContractSize = 100000;
    p.Digits = 5;
    p.OpenedAt = "2026-01-02T10:00:00Z";
    p.Source = "TICKET";
    return p;
}

}  // namespace

TEST(PositionPatch, FindsThePositionOnlyWhenItHasAnId) {
    EXPECT_TRUE(PositionPatch::TryGetPosition(Json(R"({"position":{"id":"p1"}})")).has_value());
    // The id must be a non-empty string: the number 5 is refused, as is a position that is not an
    // object.
    for (const char* bad : {R"({})", R"({"position":{"id":""}})", R"({"position":[1]})", R"([1])", R"({"position":{"id":5}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PositionPatch::TryGetPosition(Json(bad)).has_value());
    }
    // A balance may come as a number or as text, with blanks and an exponent allowed, but not as a
    // boolean.
    EXPECT_EQ(PositionPatch::ReadBalance(Json(R"({"balance":" 1e3 "})")), 1000.0);
    EXPECT_EQ(PositionPatch::ReadBalance(Json(R"({"balance":12.5})")), 12.5);
    EXPECT_FALSE(PositionPatch::ReadBalance(Json(R"({"balance":true})")).has_value());
}

TEST(PositionPatch, AppliesClosesWholeRecordsAndPatchesToTheList) {
    QList<PositionInfo> list{Known()};
    // Closing an unknown position leaves nothing to do, whereas a patch for one is unusable
    // because it cannot supply the missing fields.
    EXPECT_EQ(PositionPatch::Apply(list, Json(R"({"id":"p9","status":"closed"})")), PatchResult::Unchanged);
    EXPECT_EQ(PositionPatch::Apply(list, Json(R"({"id":"p9","slPrice":1.0})")), PatchResult::Unusable);
    EXPECT_EQ(PositionPatch::Apply(list, Json(R"({"id":""})")), PatchResult::Unusable);
    // None of the three messages may have touched the list.
    EXPECT_EQ(list.size(), 1);

    // With side, volume and a symbol object this is a whole record, so an unknown id can be added.
    EXPECT_EQ(PositionPatch::Apply(list, Json(R"({"id":"p2","side":"SELL","volume":0.5,
        "symbol":{"name":"XAUUSD","contractSize":100,"digits":2}})")), PatchResult::Added);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Id, "p2") << "a new position goes to the front";

    // Carries values the position already has, so nothing counts as changed.
    EXPECT_EQ(PositionPatch::Apply(list, Json(R"({"id":"p1","slPrice":1.09,"volume":1})")), PatchResult::Unchanged);
    EXPECT_EQ(PositionPatch::Apply(list, Json(R"({"id":"p1","volume":0.4})")), PatchResult::Updated);
    EXPECT_EQ(list[1].Volume, 0.4);
    EXPECT_EQ(PositionPatch::Apply(list, Json(R"({"id":"p1","status":"CLOSED"})")), PatchResult::Removed);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Id, "p2");
}

TEST(PositionPatch, APatchChangesOnlyTheFieldsItCarries) {
    struct Case { const char* json; PositionInfo expected; };
    auto with = [](auto change) { PositionInfo p = Known(); change(p); return p; };
    // Null clears a level but leaves a volume alone. Numbers in quotes are read like plain ones,
    // and a bad field does not stop the good ones beside it. Symbol, side and ticket in a patch
    // are ignored.
    const Case cases[] = {
        {R"({"id":"p1","slPrice":null})", with([](PositionInfo& p) { p.SlPrice.reset(); })},
        {R"({"id":"p1"})", Known()},
        {R"({"id":"p1","slPrice":"1.085"})", with([](PositionInfo& p) { p.SlPrice = 1.085; })},
        // A level the patch cannot state as a number leaves the level as it was, rather than a stop at 0.
        {R"({"id":"p1","slPrice":"abc","tpPrice":{}})", Known()},
        {R"({"id":"p1","volume":0.125})", with([](PositionInfo& p) { p.Volume = 0.125; })},
        {R"({"id":"p1","volume":"0.375"})", with([](PositionInfo& p) { p.Volume = 0.375; })},
        {R"({"id":"p1","volume":0.123456785})", with([](PositionInfo& p) { p.Volume = 0.12345678; })},
        {R"({"id":"p1","volume":null})", Known()},
        {R"({"id":"p1","openPrice":"x","swap":-1.5,"commission":"2"})", with([](PositionInfo& p) { p.Swap = -1.5; p.Commission = 2; })},
        {R"({"id":"p1","slAmount":"25.00","tpAmount":""})", with([](PositionInfo& p) { p.SlAmount = "25.00"; })},
        {R"({"id":"p1","symbol":"GBPUSD","side":"SELL","ticket":5})", Known()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(PositionPatch::Merge(Known(), Json(c.json)), c.expected);
    }
}

TEST(PositionPatch, APatchKeepsVolumesAsTheWholeRecordDoes) {
    // Volumes keep eight decimals with halves going to even, so 0.123456785 and 0.123456775 both
    // become 0.12345678.
    const char* volumes[] = {"0.125", "0.001", "0.123456785", "0.123456775", "0.30000000000000004", "2.5"};
    for (const char* v : volumes) {
        SCOPED_TRACE(v);
        // The full reader sets the expected value. If the two paths rounded differently, a patch
        // would report a change where there is none.
        const double record = PositionInfo::FromJson(Json(QStringLiteral(R"({"id":"p1","volume":%1})").arg(v))).Volume;
        EXPECT_EQ(PositionPatch::Merge(Known(), Json(QStringLiteral(R"({"id":"p1","volume":%1})").arg(v))).Volume, record);
    }
    // A change below two decimals is still a change.
    QList<PositionInfo> list{Known()};
    list[0].Volume = 0.12;
    EXPECT_EQ(PositionPatch::Apply(list, Json(R"({"id":"p1","volume":0.123456785})")), PatchResult::Updated);
    EXPECT_EQ(list[0].Volume, 0.12345678);
    // Another raw number, but it rounds to the volume already held.
    EXPECT_EQ(PositionPatch::Apply(list, Json(R"({"id":"p1","volume":0.123456775})")), PatchResult::Unchanged);
}

TEST(PositionPatch, AWholeRecordKeepsKnownFieldsItDoesNotCarry) {
    // Digits, open time, ticket and source are absent here and stay as known. The absent stop is
    // cleared instead, since a whole record states which levels exist.
    const PositionInfo merged = PositionPatch::Merge(Known(), Json(R"({"id":"p1","side":"BUY","volume":2,
        "openPrice":1.2,"symbol":{"name":"EURUSD","contractSize":100000}})"));
    EXPECT_EQ(merged.Volume, 2);
    EXPECT_EQ(merged.Digits, 5);
    EXPECT_EQ(merged.OpenedAt, Known().OpenedAt);
    EXPECT_EQ(merged.Ticket, Known().Ticket);
    EXPECT_EQ(merged.Source, Known().Source);
    EXPECT_FALSE(merged.SlPrice.has_value()) << "the record's own levels count";
}

TEST(PositionPatch, BuildsArrivalKeysThatMatchAcrossNumberForms) {
    // One key comes from each id that is present, so a fill can be recognised by either; an empty
    // id adds none.
    EXPECT_EQ(PositionPatch::FillKeys("o1", "p1"), QStringList({"fill:o1", "fillpos:p1"}));
    EXPECT_EQ(PositionPatch::FillKeys("", "p1"), QStringList({"fillpos:p1"}));
    EXPECT_TRUE(PositionPatch::FillKeys("", "").isEmpty());
    // Trailing zeros are removed before the key is built, so the same close matches however its
    // numbers were written.
    EXPECT_EQ(PositionPatch::CloseEventKey("77", "0.50", "-12.30"), PositionPatch::CloseEventKey("77", "0.5", "-12.3"));
    EXPECT_EQ(PositionPatch::CloseEventKey("77", "0.5", "-12.000"), "closeev:77:0.5:-12");
    EXPECT_EQ(PositionPatch::Num(" n/a "), "n/a");
    EXPECT_EQ(PositionPatch::CloseResponseKey("p1", "0.5"), "close:p1:0.5");
}

TEST(PositionPatch, WordsTheTimingSuffix) {
    EXPECT_EQ(PositionPatch::DoneIn(std::nullopt), "");
    EXPECT_EQ(PositionPatch::DoneIn(0), u" · 0 ms"_qs);
    // A negative duration shows as 0 ms.
    EXPECT_EQ(PositionPatch::DoneIn(-5), u" · 0 ms"_qs);
}
