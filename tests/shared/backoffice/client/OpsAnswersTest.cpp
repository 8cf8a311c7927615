/*
 * Pins how the back office turns server answers into typed values, feeding literal JSON straight
 * to the parsers with no server involved. Two policies meet here: many single fields are read
 * leniently and fall back to a default, while a row that is no object refuses the whole of certain
 * lists, with a reason. Rate books and the hedge account list are state that parsing changes, so
 * the cases also check what is left in them afterwards.
 */
#include "shared/backoffice/accounts/ClientPage.h"
#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/client/OpsAnswers.h"
#include "shared/backoffice/statements/EquityLine.h"
#include "shared/backoffice/statements/SummaryPeriods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace ondel::backoffice {
namespace {

using Json = io::JsonElement;
using R = api::ApiResult<Json>;

// The status is a parameter because 202 alone changes the meaning of an answer, whatever its body
// says.
R OpsAnswer(const char* json, int status = 200) { return R::Success(io::ParseJson(json), status); }

TEST(OpsAnswers, AdjustmentsAndDealActionsArePendingOnA202OrOnTheirFlag) {
    // The two names are tried in order and only a text counts as an amount. In the third case
    // balance is the number 1000, so "900.00" is taken from balanceAfter, and "yes" is not a true
    // flag. In the last one balanceAfter is present but was not asked for, so the amount stays
    // empty.
    EXPECT_EQ(OpsAnswers::Money(OpsAnswer("{}", 202), "balance", "balanceAfter"), (MoneyChange{"", true}));
    EXPECT_EQ(OpsAnswers::Money(OpsAnswer(R"({"pending":false,"balance":"1000.00","balanceAfter":"900.00"})"), "balance", "balanceAfter"),
              (MoneyChange{"1000.00", false}));
    EXPECT_EQ(OpsAnswers::Money(OpsAnswer(R"({"balance":1000,"balanceAfter":"900.00","pending":"yes"})"), "balance", "balanceAfter"),
              (MoneyChange{"900.00", false}));
    EXPECT_EQ(OpsAnswers::Money(OpsAnswer(R"({"balanceAfter":"7.00","pending":true})"), "creditAfter", ""), (MoneyChange{"", true}));

    // Status 202 outweighs an explicit "pending":false. A body that is no object gives an empty id
    // and is not pending.
    EXPECT_EQ(OpsAnswers::Deal(OpsAnswer(R"({"requestId":"r1","pending":false})", 202)), (DealAction{"r1", true}));
    EXPECT_EQ(OpsAnswers::Deal(OpsAnswer(R"({"pending":true})")), (DealAction{"", true}));
    EXPECT_EQ(OpsAnswers::Deal(OpsAnswer("[1]")), (DealAction{"", false}));
}

TEST(OpsAnswers, RightsFallBackToTheSentValueAndCountHalvesToEven) {
    EXPECT_EQ(OpsAnswers::Rights(io::ParseJson("{}"), "CLOSE_ONLY"), (RightsChange{"CLOSE_ONLY", 0}));
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rights given as the number
    // 7 are no text, so the value that was sent stands.
    EXPECT_EQ(OpsAnswers::Rights(io::ParseJson(R"({"tradingRights":"FULL","cancelledPendingOrders":2.5})"), "X"), (RightsChange{"FULL", 2}));
    EXPECT_EQ(OpsAnswers::Rights(io::ParseJson(R"({"tradingRights":7,"cancelledPendingOrders":3.5})"), "X"), (RightsChange{"X", 4}));
}

TEST(OpsAnswers, TheProbeLearnsTheTextOnlyFromA400NamingIt) {
    // The status must be 400 and the body must hold a non-empty "expected" text. The same body
    // with 200 or 403 teaches nothing.
    EXPECT_EQ(OpsAnswers::ExpectedConfirmation(R::Fail("x", 400, R"({"expected":"host.example"})")), QStringLiteral("host.example"));
    EXPECT_EQ(OpsAnswers::ExpectedConfirmation(OpsAnswer(R"({"expected":"host.example"})")), std::nullopt);
    EXPECT_EQ(OpsAnswers::ExpectedConfirmation(R::Fail("x", 403, R"({"expected":"host.example"})")), std::nullopt);
    EXPECT_EQ(OpsAnswers::ExpectedConfirmation(R::Fail("x", 400, "not json")), std::nullopt);
    EXPECT_EQ(OpsAnswers::ExpectedConfirmation(R::Fail("x", 400, R"({"expected":""})")), std::nullopt);
    EXPECT_EQ(OpsAnswers::ExpectedConfirmation(R::Fail("x", 400, "")), std::nullopt);
}

TEST(OpsAnswers, ReadersNeverFailOnOddShapes) {
    EXPECT_TRUE(OpsAnswers::Timeline(io::ParseJson(R"({"timeline":5})")).isEmpty());
    // The rows may come as a bare array or under "timeline". An empty object still yields a row,
    // with default fields.
    const auto one = OpsAnswers::Timeline(io::ParseJson("[{}]"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first(), AccountTimelineRow{});
    // The number keeps its written form: 105.50 does not lose its last zero, as it would on the
    // way through a double.
    EXPECT_EQ(OpsAnswers::Timeline(io::ParseJson(R"({"timeline":[{"amount":"5.00","bookedBalanceAfter":105.50}]})")).first().BookedBalanceAfter,
              QStringLiteral("105.50"));
    // Accounts are merely counted, so entries of any kind add up to 3. Feed rows are read one by
    // one and are strict, as a later test shows.
    EXPECT_EQ(OpsAnswers::Desk(io::ParseJson(R"({"accounts":[{},1,"x"],"restingOrders":7})"))->DealingAccounts, 3);
    EXPECT_EQ(*OpsAnswers::Desk(io::ParseJson("[]")), DealingDesk{});
    EXPECT_EQ(OpsAnswers::Queue(io::ParseJson(R"({"rows":[{"id":"a"}],"requotedRows":{}})")).Pending.size(), 1);
    // Tickets are cut towards zero, not rounded: 12.9 gives 12 and -12.9 gives -12.
    EXPECT_EQ(OpsAnswers::OpenPosition(io::ParseJson(R"({"ticket":12.9})")).Ticket, 12);
    EXPECT_EQ(OpsAnswers::OpenPosition(io::ParseJson(R"({"ticket":-12.9})")).Ticket, -12);
    EXPECT_TRUE(OpsAnswers::OpenPositions(io::ParseJson(R"({"positions":{}})")).isEmpty());
    EXPECT_EQ(OpsAnswers::Statements(io::ParseJson(R"({"from":"a","accounts":[{}],"totals":3})")).Accounts.size(), 1);
    EXPECT_EQ(DeskToggle::ParseFlushed(io::ParseJson(R"({"flushed":[{"orderId":"o1","status":"FILLED","reason":7}]})")),
              (QList<FlushedOrder>{{"o1", "", "FILLED", ""}}));
    // Unlike the timeline, this reader wants the "flushed" member and finds nothing in a bare
    // array.
    EXPECT_TRUE(DeskToggle::ParseFlushed(io::ParseJson(R"([{"orderId":"o1"}])")).isEmpty());

    // The answer claims no failures, yet neither result is marked closed, so both are listed and
    // Failed is 2. A missing "closed" counts as not closed, and a missing error becomes an empty
    // text.
    const auto bulk = trading::BulkCloseResult::Parse(io::ParseJson(
        R"({"requested":2.5,"successful":0,"failed":0,"results":[{"positionId":"a","closed":false,"error":"MARKET_CLOSED"},{"positionId":"b"}]})"));
    EXPECT_EQ(bulk.Requested, 2);
    EXPECT_EQ(bulk.Failed, 2);
    EXPECT_EQ(bulk.Failures, (QList<std::pair<QString, QString>>{{"a", "MARKET_CLOSED"}, {"b", ""}}));
}

TEST(OpsAnswers, AnAccountWithNothingOptionalSendsExactlyFourKeys) {
    // Optional values that are empty are left out entirely, not sent as empty texts or nulls. The
    // members keep a fixed order, with accountMode last here.
    const auto body = OpsAnswers::CreateAccountBody("N", "e@x", "pw", "DEMO", {}, std::nullopt, {}, {}, {});
    ASSERT_EQ(body.size(), 4u);
    EXPECT_EQ(body.back().first, QStringLiteral("accountMode"));
}

TEST(ParseManagePositions, TheWholeBookReplacesServerRatesWhileTheSliceMerges) {
    const QByteArray answer = R"({"rows":[{"id":"p1","accountId":"A"},{"id":"p2","accountId":"B"}],
        "fx":{"accountCurrency":"USD","quotes":[{"symbol":"EURUSD","bid":1.1,"ask":1.2,"tickAt":1000}]}})";
    const Json positions = io::ParseJson(answer);
    // Each part starts from a fresh book holding just GBPUSD, so whether that pair survives tells
    // a replace from a merge.
    const auto seeded = [] {
        auto book = std::make_unique<trading::FxRateBook>();
        book->MergeServerQuotes(io::ParseJson(R"({"quotes":[{"symbol":"GBPUSD","bid":1.3,"ask":1.4,"tickAt":1000}]})"));
        return book;
    };

    auto whole = seeded();
    const auto all = BackOfficeClient::ParseManagePositions(positions, whole.get());
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2);
    // The whole book brings all the rates it needs, so the older GBPUSD is gone.
    EXPECT_EQ(whole->ServerQuotes().keys(), QStringList{"EURUSD"});

    auto merged = seeded();
    const Json margin = io::ParseJson(R"({"rows":[{"accountId":"B"},{"accountId":"A","equity":5},{"accountId":"A","equity":6}]})");
    const Json accounts = io::ParseJson(R"([{"id":"B","accountNumber":"2"}])");
    // The slice filters by account itself: p2 belongs to B and is dropped, and of the two margin
    // rows for A the one with equity 5 is found first.
    const AccountSlice slice = *BackOfficeClient::ParseSlice("A", positions, margin, accounts, merged.get());
    EXPECT_EQ(slice.Positions.size(), 1);
    EXPECT_EQ(slice.Positions.first().Id, QStringLiteral("p1"));
    ASSERT_TRUE(slice.Margin);
    EXPECT_EQ(slice.Margin->Equity, 5);   // the first row of the account
    EXPECT_FALSE(slice.Account);           // not listed: none, positions and margin still read
    auto keys = merged->ServerQuotes().keys();
    // Sorted so that the check does not depend on the order in which the book returns its keys.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"EURUSD", "GBPUSD"}));

    // An array answer has no "fx": the book stays as it was.
    auto untouched = seeded();
    EXPECT_EQ(BackOfficeClient::ParseManagePositions(io::ParseJson(R"([{"id":"p1"}])"), untouched.get())->size(), 1);
    // Margin and accounts may be empty elements; the positions are still read.
    EXPECT_EQ(BackOfficeClient::ParseSlice("A", io::ParseJson(R"([{"id":"p1","accountId":"A"}])"), Json(), Json(), untouched.get())->Positions.size(), 1);
    EXPECT_EQ(untouched->ServerQuotes().keys(), QStringList{"GBPUSD"});

    // A damaged row fails the read, and the rates of its answer are not taken.
    const Json damaged = io::ParseJson(R"({"rows":[{"id":"p1","accountId":"A"},3],"fx":{"quotes":[{"symbol":"EURUSD","bid":1.1,"ask":1.2,"tickAt":1000}]}})");
    EXPECT_EQ(BackOfficeClient::ParseManagePositions(damaged, untouched.get()).Refusal(), "expected an object, got Number");
    // Margin and accounts are good here, so the refusal can come only from the damaged position
    // row.
    EXPECT_EQ(BackOfficeClient::ParseSlice("A", damaged, margin, accounts, untouched.get()).Refusal(), "expected an object, got Number");
    EXPECT_EQ(untouched->ServerQuotes().keys(), QStringList{"GBPUSD"});
}

// One row that is no object fails each list the desk is read from; a book short of a row is never shown.
TEST(OpsAnswers, ADamagedRowFailsTheWholeListWithTheReadersReason) {
    const Json fine = io::ParseJson(R"([{"id":"p1","accountId":"A"}])");
    // Each case hides its reader behind a function that returns the refusal text, so readers with
    // different signatures share one loop. In the margin case the positions are good, which leaves
    // the margin row as the cause.
    const struct {
        const char* Name;
        std::function<QString(const Json&)> Refusal;
        const char* Damaged;
        const char* Reason;
    } cases[] = {
        {"positions", [](const Json& a) { return BackOfficeClient::ParseManagePositions(a, nullptr).Refusal(); },
         R"([{"id":"p1"},null])", "expected an object, got Null"},
        {"slice margin", [&](const Json& a) { return BackOfficeClient::ParseSlice("A", fine, a, Json(), nullptr).Refusal(); },
         R"({"rows":[{"accountId":"A"},[1]]})", "expected an object, got Array"},
        {"desk feed", [](const Json& a) { return OpsAnswers::Desk(a).Refusal(); },
         R"({"feedRows":[{"id":"f1","values":{}},42]})", "expected an object, got Number"},
        {"live activity", [](const Json& a) { return OpsAnswers::LiveActivity(a).Refusal(); },
         R"({"rows":[{"id":"f1"},"x"]})", "expected an object, got String"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Refusal(io::ParseJson(QByteArray(c.Damaged))), QString::fromUtf8(c.Reason));
    }
    // The counterpart: with sound rows the same readers accept the list, even where a feed row has
    // no "values".
    EXPECT_EQ(OpsAnswers::LiveActivity(io::ParseJson(R"({"rows":[{"id":"f1"},{"id":"f2"}]})"))->size(), 2);
    EXPECT_EQ(OpsAnswers::Desk(io::ParseJson(R"({"feedRows":[{"id":"f1"}]})"))->Feed.size(), 1);
}

TEST(OpsAnswers, OnlyCoverageAccountsAreTaughtAsHedgeAccounts) {
    // The learned numbers are static state of ClientPage, so they are cleared before and after to
    // keep other tests independent.
    ClientPage::ForgetHedgeAccounts();
    ManageAccount flagged, grouped, lower, plain;
    flagged.AccountNumber = "9001";
    flagged.IsCoverage = true;
    grouped.AccountNumber = "9002";
    grouped.GroupCategory = "COVERAGE";
    lower.AccountNumber = "9003";
    lower.GroupCategory = "coverage";
    // Flagged as coverage despite its name: it is the empty account number that keeps it from
    // being learned.
    plain.AccountNumber = "";
    plain.IsCoverage = true;
    OpsAnswers::LearnHedgeAccounts({flagged, grouped, lower, plain});
    EXPECT_TRUE(ClientPage::IsHedgeAccount("9001"));
    EXPECT_TRUE(ClientPage::IsHedgeAccount("9002"));
    // The category is compared exactly, so "coverage" in small letters does not match.
    EXPECT_FALSE(ClientPage::IsHedgeAccount("9003"));
    EXPECT_FALSE(ClientPage::IsHedgeAccount(""));
    ClientPage::ForgetHedgeAccounts();
    EXPECT_FALSE(ClientPage::IsHedgeAccount("9001"));
}

TEST(SummaryPeriods, MissingTextsFallBackAndClosesRoundHalfToEven) {
    const SummaryPeriods empty = SummaryPeriods::FromJson(io::ParseJson("{}"));
    EXPECT_EQ(empty, SummaryPeriods{});
    EXPECT_EQ(empty.Day, SummaryPeriod{});
    const SummaryPeriods s = SummaryPeriods::FromJson(io::ParseJson(
        R"({"dayStart":"2024-01-15T00:00:00Z","dayRealizedPnl":12.5,"day":{"closes":2.5,"grossPnl":"10.00"},"week":{"closes":3.5},
            "weekStart":"not a time"})"));
    EXPECT_EQ(s.DayRealizedPnl, QStringLiteral("0.00"));   // a number is not the server's text
    EXPECT_EQ(s.Day.Closes, 2);
    EXPECT_EQ(s.Week.Closes, 4);
    // Amounts missing from the answer appear as 0.00, and the start is written as day, month and
    // time in UTC.
    EXPECT_EQ(s.DayTip(), QStringLiteral("2 closes \u00B7 gross 10.00 \u00B7 commission 0.00 \u00B7 swap 0.00 \u00B7 since 15 Jan 00:00 UTC"));
    // A start that cannot be read as a time is shown as it came, so the tip is still complete.
    EXPECT_TRUE(s.WeekTip().endsWith(QStringLiteral("since not a time UTC")));
    // 0.004 is above zero but too small to get a tone, while -0.01 does; text that is no number
    // gets none.
    EXPECT_EQ(SummaryPeriods::Tone(QStringLiteral("0.004")), QString());
    EXPECT_EQ(SummaryPeriods::Tone(QStringLiteral("-0.01")), QStringLiteral("dn"));
    EXPECT_EQ(SummaryPeriods::Tone(QStringLiteral("x")), QString());
}

TEST(EquityLine, ReadsLenientlyAndLabelsTheFirstRecordedDay) {
    // A fraction is reduced to a whole number of days, and a number written as text is accepted
    // too.
    EXPECT_EQ(EquityLine::FromJson(io::ParseJson(R"({"days":30.5})")).Days, 30);
    EXPECT_EQ(EquityLine::FromJson(io::ParseJson(R"({"days":"7"})")).Days, 7);
    EXPECT_EQ(EquityLine::FromJson(io::ParseJson(R"({"recordedSince":5})")).SinceLabel(), QString());
    const EquityLine line = EquityLine::FromJson(io::ParseJson(
        R"({"kind":"equity","recordedSince":"2024-01-15T08:00:00Z","points":[{"t":"a","equity":"10.5"},3,{"t":"b","equity":2,"source":"TICK"}]})"));
    EXPECT_EQ(line.SinceLabel(), QStringLiteral("Equity recorded since 2024-01-15"));
    // The stray 3 becomes an empty point and keeps its place, where the strict lists would refuse
    // the answer. Equity is read from text and number alike, and a missing source is empty.
    EXPECT_EQ(line.Points, (QList<EquityLinePoint>{{"a", 10.5, ""}, {"", 0, ""}, {"b", 2, "TICK"}}));
    EXPECT_TRUE(EquityLine::FromJson(io::ParseJson(R"({"points":{}})")).Points.isEmpty());
    EXPECT_EQ(EquityLine::FromJson(io::ParseJson("[]")), EquityLine{});
}

}  // namespace
}  // namespace ondel::backoffice
