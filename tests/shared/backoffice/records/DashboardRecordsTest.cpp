/*
 * Checks how the dashboard answer is turned from JSON into records: plain figures, optional
 * blocks, totals per currency and the extras. Reading the main record can end in a refusal, so
 * most of its tests go through a helper that reports the refusal and carries on with a default
 * record. The extras are read directly, since a block of the wrong shape there is left absent
 * instead of refused. The expected values pin the conversions: numeric text counts as a number, a
 * fractional count ending in a half goes to the even neighbour, and some texts must keep the exact
 * spelling of the answer.
 */
#include "shared/backoffice/records/DashboardInfo.h"

#include "RecordsJsonII.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;
using ondel::io::JsonElement;

namespace {


// EXPECT_TRUE lets the function go on after a refusal, so the default record is what keeps the
// caller from dereferencing a result that holds no value. ASSERT_TRUE would not compile here,
// because it returns without a value and this function must return a record.
DashboardInfo Dash(const char* json) {
    const auto d = DashboardInfo::FromJson(J(json));
    EXPECT_TRUE(d.Ok()) << json << ": " << d.Refusal().toStdString();
    return d.Ok() ? *d : DashboardInfo{};
}

}  // namespace

TEST(DashboardInfo, ReadsFiguresListsAndScope) {
    const DashboardInfo d = Dash(R"({"totalClients":"12","newClients7d":2.5,"depositsSum30d":"1500.25","pendingKyc":3,
        "depositsWithdrawalsByDay":[{"date":"2026-01-01","deposits":"10.5","withdrawals":2},"x"],
        "activity":[{"id":"e1","actionLabel":"Approved","actorKind":"STAFF","source":"web"},7],
        "brokerBookClosedToday":-12.5,"tradingDayStart":"2026-01-02T22:00:00Z","scope":" all "})");
    EXPECT_EQ(d.TotalClients, 12);
    EXPECT_EQ(d.NewClients7d, 2);
    EXPECT_DOUBLE_EQ(d.DepositsSum30d, 1500.25);
    EXPECT_EQ(d.PendingKyc, 3);
    // The stray "x" is not dropped: it becomes a default row, so the list keeps the length and
    // positions of the answer. The 7 in the activity list is treated the same way.
    EXPECT_EQ(d.ByDay, (QList<DailyFlow>{{"2026-01-01", 10.5, 2}, {}}));
    ASSERT_EQ(d.Activity.size(), 2);
    EXPECT_EQ(d.Activity[0].ActorKind, "STAFF");
    EXPECT_EQ(d.Activity[0].Source, "web");
    EXPECT_EQ(d.Activity[1], ActivityRow{});
    EXPECT_DOUBLE_EQ(d.BrokerBookClosedToday, -12.5);
    // The scope is upper-cased but not trimmed, so " all " keeps its blanks and would not compare
    // equal to "ALL".
    EXPECT_EQ(d.Scope, " ALL ");
    EXPECT_EQ(Dash(R"({"scope":"live"})").Scope, "LIVE");
    EXPECT_EQ(Dash("{}").Scope, "");
}

TEST(DashboardInfo, OptionalBlocksOnlyFromObjects) {
    const DashboardInfo empty = Dash("{}");
    EXPECT_TRUE(empty.ByDay.isEmpty());
    EXPECT_TRUE(empty.Activity.isEmpty());
    EXPECT_EQ(empty.NewClients, std::nullopt);
    EXPECT_EQ(empty.Clients, std::nullopt);
    // Unlike the other optional blocks, the extras are present even for an empty answer; it is the
    // blocks inside them that are absent.
    ASSERT_TRUE(empty.Extras.has_value());
    EXPECT_EQ(*empty.Extras, DashExtras{});

    // Absent and zero are different results: an array in place of the block gives no value, while
    // an empty object gives a block whose counts are 0.
    EXPECT_EQ(Dash(R"({"newClients":[1,2]})").NewClients, std::nullopt);
    EXPECT_EQ(Dash(R"({"newClients":{}})").NewClients, (DashNewClients{0, 0, 0}));
    EXPECT_EQ(Dash(R"({"newClients":{"total":5,"live":"3","demo":2}})").NewClients, (DashNewClients{5, 3, 2}));
    EXPECT_EQ(Dash(R"({"clients":null})").Clients, std::nullopt);
    EXPECT_EQ(Dash(R"({"clients":{}})").Clients, DashClientTotals{});
}

TEST(DashboardInfo, CurrencyTotalsGiveZeroMoneyForMissingBlocks) {
    const DashboardInfo d = Dash(R"({"clients":{"total":9,"excludes":"demo accounts","byCurrency":[
        {"currency":"EUR"},
        {"currency":"USD","deposits30d":{"count":"4","amount":"1000.50"},"net7d":12,"netPrior7d":{"count":1.5}}]}})");
    ASSERT_TRUE(d.Clients.has_value());
    EXPECT_EQ(d.Clients->Total, 9);
    EXPECT_EQ(d.Clients->Excludes, "demo accounts");
    ASSERT_EQ(d.Clients->ByCurrency.size(), 2);
    // The money blocks of a currency are plain values, not optional ones, so a bare EUR entry
    // reads as five zero amounts.
    EXPECT_EQ(d.Clients->ByCurrency[0], (DashCurrencyTotals{"EUR", {}, {}, {}, {}, {}}));
    const DashCurrencyTotals& usd = d.Clients->ByCurrency[1];
    EXPECT_EQ(usd.Deposits30d, (DashMoney{4, 1000.5}));
    EXPECT_EQ(usd.Net7d, (DashMoney{0, 0}));
    // The count 1.5 becomes 2, while 2.5 becomes 2 in the first test. Together they show that
    // halves go to the even number, which neither plain truncation nor rounding up would give.
    EXPECT_EQ(usd.NetPrior7d, (DashMoney{2, 0}));
}

TEST(DashboardInfo, ACurrencyEntryThatIsNoObjectFailsTheAnswer) {
    // A bad entry here is not replaced by a default row as in the activity list. It makes the
    // whole answer fail, even though the EUR entry before it is good.
    for (const char* entry : {"null", "5", "\"EUR\"", "[]"}) {
        // The first piece has to be a QByteArray, since two plain C strings cannot be joined with
        // +.
        const auto d = DashboardInfo::FromJson(J(QByteArray(R"({"clients":{"byCurrency":[{"currency":"EUR"},)") + entry + "]}}"));
        EXPECT_FALSE(d.Ok()) << entry;
        EXPECT_FALSE(d.Refusal().isEmpty());
    }
    // The money reader refuses when the container is no object, but a wrong value under the key,
    // such as [1], still gives zero money.
    EXPECT_FALSE(DashMoney::FromJson(J("[]"), u"net7d").Ok());
    EXPECT_EQ(*DashMoney::FromJson(J(R"({"net7d":[1]})"), u"net7d"), DashMoney{});
}

TEST(DashExtras, BlocksAreAbsentUnlessObjects) {
    EXPECT_EQ(DashExtras::FromJson(J(R"({"period":[],"brokerPnl":null,"onlineNow":"x","netExposure":{},"pendingKyc":null})")),
              DashExtras{});
    EXPECT_EQ(DashExtras::FromJson(J("[]")), DashExtras{});
    const DashExtras x = DashExtras::FromJson(J(R"({"range":"7D","period":{"range":"1M","from":"a","to":"b",
        "newClients":{"total":3},"money":[{"currency":"EUR","deposits":{"count":2,"amount":"50.5"},"withdrawals":7,"net":"43",
        "byDay":[{"from":"d1","deposits":1}]}],"bookPnl":[{"currency":"USD","amount":-5,"count":1}]},
        "netExposure":[],"pendingKyc":"3","onlineNow":{"status":"OK","count":4},"status":{}})"));
    ASSERT_TRUE(x.Period.has_value());
    // The outer range "7D" wins over the period's own "1M". An empty outer range gives way to the
    // inner one, as the last check of this test shows.
    EXPECT_EQ(x.Period->Range, "7D");
    EXPECT_EQ(x.Period->NewClients, (DashNewClients{3, 0, 0}));
    // Deposits flatten to count 2 and amount 50.5; withdrawals are the number 7 instead of an
    // object, so both their values are 0. The net "43" is read from text, and the day row gets 0
    // for its missing withdrawals.
    EXPECT_EQ(x.Period->Money, (QList<DashPeriodMoney>{{"EUR", 2, 50.5, 0, 0, 43, {{"d1", 1, 0}}}}));
    EXPECT_EQ(x.Period->BookPnl, (QList<DashAmt>{{"USD", -5, 1}}));
    // An empty array is a present list without rows, whereas the object given for this key at the
    // top of the test leaves the list absent.
    EXPECT_EQ(x.NetExposure, QList<DashNetExposure>{});
    EXPECT_EQ(x.PendingKyc, 3);
    ASSERT_TRUE(x.Online.has_value());
    EXPECT_TRUE(x.Online->Ok());
    EXPECT_EQ(x.Status, DashStatus{});
    EXPECT_EQ(DashExtras::FromJson(J(R"({"range":"","period":{"range":"1M"}})")).Period->Range, "1M");
}

TEST(DashExtras, TextsKeepWhatTheServerWrote) {
    const DashExtras x = DashExtras::FromJson(J(R"({
        "bigTrades":{"minLots":"5","rows":[{"ticket":12345,"price":1.2345},{"ticket":"","price":"1.23450"},{},
                                           {"ticket":9007199254740993}]},
        "largePositions":{"rule":{"minSharePct":12.50,"minLots":"5"},"bookLots":1e2,
                          "rows":[{"accountId":"a1","lots":1.50,"sharePct":true},{"accountNumber":"100"},{}],"count":"7"},
        "netExposure":[{"symbol":"EURUSD","notionalUsd":"12.5"},{"notionalUsd":"n/a"},{"notionalUsd":null}],
        "status":{"feed":{"lastTickAt":5},"bridge":{"badge":"OK"}}})"));
    ASSERT_TRUE(x.Big.has_value());
    EXPECT_EQ(x.Big->MinLots, 5);
    ASSERT_EQ(x.Big->Rows.size(), 4);
    EXPECT_EQ(x.Big->Rows[0].Ticket, "12345");
    EXPECT_EQ(x.Big->Rows[0].Price, "1.2345");
    // An empty ticket and a missing price both read as "0", while the price text "1.23450" keeps
    // its last zero.
    EXPECT_EQ(x.Big->Rows[1].Ticket, "0");
    EXPECT_EQ(x.Big->Rows[1].Price, "1.23450");
    EXPECT_EQ(x.Big->Rows[2].Price, "0");
    // This ticket is 2^53 + 1, which a double cannot hold; a detour through one would end in 992.
    EXPECT_EQ(x.Big->Rows[3].Ticket, "9007199254740993");
    ASSERT_TRUE(x.LargePositions.has_value());
    EXPECT_EQ(x.LargePositions->MinSharePct, "12.50");
    EXPECT_EQ(x.LargePositions->BookLots, "1e2");
    // Three rows with the count sent as the text "7" give 3; the number 7 without rows, checked
    // near the end, gives 7.
    EXPECT_EQ(x.LargePositions->Count, 3);
    EXPECT_EQ(x.LargePositions->Rows[0].Lots, "1.50");
    // A boolean is not accepted as a text, so the share stays empty and the label below has
    // nothing before its percent sign.
    EXPECT_EQ(x.LargePositions->Rows[0].SharePct, "");
    EXPECT_EQ(x.LargePositions->Rows[0].Text(), QStringLiteral("1.50 lot \u00B7 % of book"));
    // The first row matches by id and the second by number; the id match is returned. Empty
    // arguments match nothing, although the third row has both fields empty.
    EXPECT_EQ(x.LargePositions->For("a1", "100")->AccountId, "a1");
    EXPECT_EQ(x.LargePositions->For("", "100")->AccountNumber, "100");
    EXPECT_EQ(x.LargePositions->For("", ""), std::nullopt);
    ASSERT_EQ(x.NetExposure->size(), 3);
    EXPECT_EQ((*x.NetExposure)[0].NotionalUsd, 12.5);
    // Unreadable text gives a present 0, while null gives no value at all.
    EXPECT_EQ((*x.NetExposure)[1].NotionalUsd, 0.0);
    EXPECT_EQ((*x.NetExposure)[2].NotionalUsd, std::nullopt);
    EXPECT_EQ(x.Status->Feed->LastTickAt, QString());
    EXPECT_EQ(x.Status->Bridge->Badge, "OK");
    EXPECT_EQ(DashExtras::FromJson(J(R"({"largePositions":{"count":7}})")).LargePositions->Count, 7);
    EXPECT_EQ(DashExtras::FromJson(J(R"({"pendingKyc":2.5})")).PendingKyc, 2);
}
