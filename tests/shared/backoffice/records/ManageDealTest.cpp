/*
 * Feeds small JSON rows to the ManageDeal readers and compares the records that come out. FromJson
 * fills the whole record, while Parse stops short of the deletion, pending action and execution
 * fields, and one test pins that split. The two list tests read the same execution object twice,
 * into the record's own list and through ExecutionFields::Of into a sorted map, then walk both
 * side by side. The two readers therefore have to change together: a difference in order, in
 * dropped members or in number text shows up as a mismatch.
 */
#include "RecordsJson.h"
#include "shared/backoffice/records/ManageDeal.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;

TEST(ManageDeal, ReadsPricesAsTextAndProfitFromTextOnly) {
    struct Case {
        const char* json;
        std::optional<double> realized;
        QString openPrice;
    };
    // Both fields insist on JSON text. The number -12.5 gives no profit and the number 1.2345 an
    // empty price, while "1.23450" keeps its last zero. Profit text may have spaces around it and
    // an exponent, so " 2e1 " is 20, but a decimal comma or an empty text gives no value instead
    // of zero.
    const Case cases[] = {
        {R"({"realizedPnl":"-12.5","openPrice":"1.23450"})", -12.5, "1.23450"},
        {R"({"realizedPnl":-12.5,"openPrice":1.2345})", std::nullopt, ""},
        {R"({"realizedPnl":"","openPrice":null})", std::nullopt, ""},
        {R"({"realizedPnl":"1,5"})", std::nullopt, ""},
        {R"({"realizedPnl":" 2e1 "})", 20.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const ManageDeal d = ManageDeal::FromJson(J(c.json));
        EXPECT_EQ(d.RealizedPnl, c.realized);
        EXPECT_EQ(d.OpenPrice, c.openPrice);
    }
    // Digits takes a number and rounds it, 3.5 to 4, while Volume is parsed from text into a
    // double.
    const ManageDeal d = ManageDeal::FromJson(J(R"({"ticket":4321,"digits":3.5,"volume":"0.10","deleted":true,"deletedBy":"ana"})"));
    EXPECT_EQ(d.TicketText(), "#4321");
    EXPECT_EQ(d.Digits, 4);
    EXPECT_EQ(d.Volume, 0.1);
    EXPECT_TRUE(d.Deleted);
    EXPECT_EQ(d.DeletedBy, "ana");
    // A row without digits falls back to 5, not to 0.
    EXPECT_EQ(ManageDeal::FromJson(J("{}")).Digits, 5);
    // Ticket 0 stands for no ticket, so the text is empty and not "#0".
    EXPECT_EQ(ManageDeal::FromJson(J(R"({"ticket":0})")).TicketText(), "");
    // The row names no currency and none is filled in for it.
    EXPECT_TRUE(d.Currency.isEmpty());
}

TEST(ManageDeal, ParseLeavesTheFieldsSetAfterConstructionAtTheirDefaults) {
    // The row carries values for all the late fields, so a default found after Parse means that
    // the member was skipped, not that it was absent.
    const auto row = J(R"({"id":"d1","deleted":true,"deletedAt":"t","pendingAction":{"type":"VOID"},"openExecution":{"a":"b"}})");
    const ManageDeal parsed = ManageDeal::Parse(row);
    EXPECT_EQ(parsed.Id, "d1");
    EXPECT_FALSE(parsed.Deleted);
    EXPECT_TRUE(parsed.DeletedAt.isEmpty());
    EXPECT_FALSE(parsed.Pending);
    EXPECT_FALSE(parsed.OpenExecution);
    const ManageDeal full = ManageDeal::FromJson(row);
    // Members that the pending action leaves out read as empty texts; only the type was sent here.
    EXPECT_EQ(full.Pending, (PendingAction{"VOID", "", "", ""}));
    EXPECT_EQ(full.DeletedAt, "t");
}

TEST(ManageDeal, ReadsExecutionMapsAndThePendingAction) {
    // In an execution object, null and empty members are dropped, a number keeps its written form
    // (1.10 stays "1.10") and a boolean becomes a word. A text in place of the object gives no map
    // at all.
    const ManageDeal d = ManageDeal::FromJson(
        J(R"({"openExecution":{"platform":"WEB","price":1.10,"filled":true,"lp":null,"note":""},"closeExecution":"x","pendingAction":null})"));
    ASSERT_TRUE(d.OpenExecution);
    EXPECT_EQ(*d.OpenExecution, (ondel::api::ExecutionMap{{"platform", "WEB"}, {"price", "1.10"}, {"filled", "true"}}));
    EXPECT_FALSE(d.CloseExecution);
    EXPECT_FALSE(d.Pending);
    // An empty object still gives a map, with nothing in it. That differs from a missing or
    // mistyped member, which leaves the optional unset.
    EXPECT_EQ(ManageDeal::FromJson(J(R"({"openExecution":{}})")).OpenExecution, (ondel::api::ExecutionMap{}));
    // Maps compare by content: two readings of one deal are equal.
    EXPECT_EQ(d, ManageDeal::FromJson(
                     J(R"({"openExecution":{"platform":"WEB","price":1.10,"filled":true,"lp":null,"note":""},"closeExecution":"x"})")));
    // The same distinction holds here: {} is an action with empty fields, while a text or a
    // missing member is no action.
    EXPECT_EQ(PendingAction::FromJson(J(R"({"pendingAction":{}})"), u"pendingAction"), PendingAction());
    EXPECT_EQ(PendingAction::FromJson(J(R"({"pendingAction":"x"})"), u"pendingAction"), std::nullopt);
    EXPECT_EQ(PendingAction::FromJson(J(R"({})"), u"pendingAction"), std::nullopt);
}

TEST(ManageDeal, ExecutionListHoldsWhatTheMapReaderGives) {
    using ondel::api::ExecutionMap;
    // The rows cover what could set a list apart from a sorted map: repeated names (b ends as "3",
    // a as "4.50"), names that differ only in case, "10" sorting before "9" as text, letters
    // outside ASCII, an object left empty once its null is dropped, and escapes in names and
    // values.
    const char* const objects[] = {
        R"({"b":"2","a":"1","b":"3","c":"","a":4.50})",
        R"({"z":true,"Z":false,"é":"x","e":"y","10":1,"9":2})",
        R"({"only":null})",
        R"({"e\u0301":"v\n","k":"ü","k2":"\u00fc"})",
    };
    for (const char* object : objects) {
        SCOPED_TRACE(object);
        // The byte array behind constData() lasts only until the end of this statement, so J has
        // to be called inside it.
        const auto row = J(QStringLiteral(R"({"openExecution":%1})").arg(QString::fromUtf8(object)).toUtf8().constData());
        const auto map = ondel::api::ExecutionFields::Of(row, u"openExecution");
        const auto list = ManageDeal::FromJson(row).OpenExecution;
        ASSERT_TRUE(map && list);
        // Same names, same order, same values; each found by name.
        auto entry = list->begin();
        for (auto it = map->cbegin(); it != map->cend(); ++it, ++entry) {
            // A list that is shorter than the map has to stop the test here, before the end
            // iterator is read.
            ASSERT_FALSE(entry == list->end());
            EXPECT_EQ((*entry).Name, it.key());
            EXPECT_EQ((*entry).Value, it.value());
            EXPECT_EQ(list->value(it.key()), it.value());
        }
        // The loop is driven by the map, so surplus list entries would go unnoticed without this
        // check.
        EXPECT_TRUE(entry == list->end());
        EXPECT_EQ(list->value(u"missing"), QString());
    }
    // Built by hand, a repeated name keeps its last value.
    EXPECT_EQ((ExecutionMap{{"b", "1"}, {"a", "2"}, {"b", "3"}}), (ExecutionMap{{"a", "2"}, {"b", "3"}}));
}

TEST(ManageDeal, BothExecutionMapsHoldWhatTheMapReaderGives) {
    using ondel::api::ExecutionMap;
    // Plain objects, empty ones, and ones with escapes or other letters, each beside every other.
    const char* const objects[] = {
        R"({"platform":"WEB","price":2350.10,"requested":"2350.00","lp":null})",
        R"({"reason":"TP","b":"2","a":"1","b":"3","c":"","a":4.50,"ok":false})",
        R"({})",
        R"({"only":null})",
        R"({"e\u0301":"v\n","k":"ü"})",
        R"("x")",
    };
    // The fatal checks leave only this lambda, not the test, so a mismatch in the open map does
    // not keep the close map from being compared.
    const auto same = [](const std::optional<ExecutionMap>& list, const std::optional<QMap<QString, QString>>& map) {
        // An unset list must match an unset map; the "x" row, a text instead of an object, takes
        // this path.
        ASSERT_EQ(list.has_value(), map.has_value());
        if (!map)
            return;
        auto entry = list->begin();
        for (auto it = map->cbegin(); it != map->cend(); ++it, ++entry) {
            ASSERT_FALSE(entry == list->end());
            EXPECT_EQ((*entry).Name, it.key());
            EXPECT_EQ((*entry).Value, it.value());
            EXPECT_EQ(list->value(it.key()), it.value());
        }
        EXPECT_TRUE(entry == list->end());
        EXPECT_EQ(list->isEmpty(), map->isEmpty());
    };
    // Six objects in both positions give 36 pairs, among them each object beside itself, so
    // reading one map cannot disturb the other unnoticed.
    for (const char* open : objects) {
        for (const char* close : objects) {
            SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QString::fromUtf8(open), QString::fromUtf8(close)).toStdString());
            const auto row = J(QStringLiteral(R"({"openExecution":%1,"closeExecution":%2})")
                                   .arg(QString::fromUtf8(open), QString::fromUtf8(close))
                                   .toUtf8()
                                   .constData());
            ManageDeal d = ManageDeal::FromJson(row);
            same(d.OpenExecution, ondel::api::ExecutionFields::Of(row, u"openExecution"));
            same(d.CloseExecution, ondel::api::ExecutionFields::Of(row, u"closeExecution"));
            // Each map stands alone: equal to the map read by itself, and kept when the other goes.
            EXPECT_EQ(d.CloseExecution, ondel::api::ExecutionFields::ListOfValue(row[u"closeExecution"].View()));
            // This copy is taken before the resets, and has to keep its contents after the deal
            // has dropped both of its maps.
            const std::optional<ExecutionMap> closeAlone = d.CloseExecution;
            d.OpenExecution.reset();
            d.CloseExecution.reset();
            EXPECT_EQ(closeAlone, ondel::api::ExecutionFields::ListOfValue(row[u"closeExecution"].View()));
        }
    }
}
