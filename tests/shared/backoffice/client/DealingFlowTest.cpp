#include "BackOfficeSupport.h"

#include "shared/backoffice/dealing/DealingCloses.h"
#include "shared/backoffice/dealing/DeskToggle.h"
#include "shared/backoffice/dealing/LiveBook.h"

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BackOfficeClient;
using backoffice::CloseShownPlan;
using backoffice::DealingCloses;
using backoffice::LiveBook;
using backoffice::ManagePosition;
using backoffice::MarginRow;
using backoffice::SendOnce;

class DealingFlowTest : public StaffSuite {
protected:
    static QString OpenFor(BackOfficeClient& office, const char* account, const char* symbol, const char* volume = "0.01") {
        JsonBody::Object body{{"accountId", account}, {"symbolId", symbol}, {"side", "BUY"}, {"volume", volume}};
        const auto r = Await(office.OpenPositionForAccountAsync(body));
        EXPECT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
        return r.Value().Get(u"position").Get(u"id").String();
    }
    static QList<ManagePosition> OpenOf(BackOfficeClient& office, const QString& account) {
        QList<ManagePosition> mine;
        const auto all = Await(office.FetchManagePositionsAsync());
        for (const ManagePosition& p : all.Value())
            if (p.AccountNumber == account)
                mine << p;
        return mine;
    }
    static int CloseCalls() {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Target.endsWith(QStringLiteral("/close-bulk")) ? 1 : 0;
        return n;
    }
};

TEST_F(DealingFlowTest, AClosedMarketLeavesTheCloseNotOkAndASecondPressSendsNothing) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    OpenFor(*c.Office, "5002", "eurusd");
    OpenFor(*c.Office, "5002", "eurusd");
    OpenFor(*c.Office, "5002", "gbpusd");
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/market"), QStringLiteral(R"({"symbol":"GBPUSD","open":false})")), 200);
    broker->ClearRequests();

    SendOnce once;
    auto first = DealingCloses::CloseAccountAsync(*c.Office, once, QStringLiteral("5002"), QStringLiteral("5002"),
                                                  QStringLiteral("ALL"), {}, {});
    EXPECT_TRUE(DealingCloses::Busy(once));
    const DealingCloses::Run second = Await(DealingCloses::CloseAccountAsync(*c.Office, once, QStringLiteral("5002"),
                                                                            QStringLiteral("5002"), QStringLiteral("ALL"), {}, {}));
    EXPECT_FALSE(second.Sent);
    const DealingCloses::Run run = Await(std::move(first));
    EXPECT_FALSE(DealingCloses::Busy(once));
    EXPECT_TRUE(run.Sent);
    EXPECT_FALSE(run.Ok);
    EXPECT_TRUE(run.Text.contains(u"1 \u00D7 MARKET_CLOSED")) << run.Text.toStdString();
    EXPECT_EQ(CloseCalls(), 1);
    EXPECT_EQ(OpenOf(*c.Office, "5002").size(), 1);
    broker->Control(QStringLiteral("/dev/market"), QStringLiteral(R"({"symbol":"GBPUSD","open":true})"));
}

TEST_F(DealingFlowTest, ShownRowsCloseOnlyWithTheRightAndAFailedCallClosesNothing) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    OpenFor(*admin.Office, "5001", "eurusd");
    OpenFor(*admin.Office, "5001", "eurusd");
    const CloseShownPlan::Plan plan = CloseShownPlan::Of(OpenOf(*admin.Office, "5001"));
    ASSERT_EQ(plan.Close.size(), 2);

    // A read-only member is refused: every planned row is reported not closed, none is.
    auto viewer = broker->Staff(QStringLiteral("readonly"));
    SendOnce once;
    const DealingCloses::Run refused = Await(DealingCloses::CloseShownAsync(*viewer.Office, once, plan));
    EXPECT_TRUE(refused.Sent);
    EXPECT_FALSE(refused.Ok);
    EXPECT_TRUE(refused.Text.startsWith(u"0 closed \u00B7 2 not closed")) << refused.Text.toStdString();
    EXPECT_EQ(OpenOf(*admin.Office, "5001").size(), 2);

    const DealingCloses::Run closed = Await(DealingCloses::CloseShownAsync(*admin.Office, once, plan));
    EXPECT_TRUE(closed.Ok) << closed.Text.toStdString();
    EXPECT_EQ(closed.Text, "2 closed");
    EXPECT_TRUE(OpenOf(*admin.Office, "5001").isEmpty());
}

TEST_F(DealingFlowTest, ALiveBookFollowsASliceAndATick) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    OpenFor(*c.Office, "5001", "eurusd", "0.10");
    OpenFor(*c.Office, "5002", "eurusd", "0.10");

    LiveBook book;
    book.SeedPositions(Await(c.Office->FetchManagePositionsAsync()).Value());
    book.SeedAccounts(Await(c.Office->FetchManageAccountsAsync()).Value());
    ASSERT_TRUE(book.Complete());
    // The rates the positions answer carried, as the client keeps them.
    const trading::FxRateBook& fx = c.Office->ManageFx();
    double bid = 1.08500;
    const LiveBook::TickFor tick = [&bid](const QString&) { return std::optional<std::pair<double, double>>({bid, bid + 0.0002}); };
    book.Reprice(tick, fx, 0);
    const QList<MarginRow> before = book.MarginRows(tick, fx, 0);
    ASSERT_EQ(before.size(), 2);
    const auto rowOf = [](const QList<MarginRow>& rows, const QString& number) {
        for (const MarginRow& r : rows)
            if (r.AccountNumber == number)
                return r;
        return MarginRow{};
    };

    // A second position of 5001 arrives as that account's slice: only its row moves.
    const QString id5001 = rowOf(before, "5001").AccountId;
    OpenFor(*c.Office, "5001", "eurusd", "0.20");
    const backoffice::AccountSlice slice = Await(c.Office->FetchAccountSliceAsync(id5001)).Value();
    book.ApplySlice(id5001, slice.Account, slice.Positions, slice.Margin);
    QList<MarginRow> after = book.MarginRows(tick, fx, 0);
    EXPECT_EQ(rowOf(after, "5001").PositionCount, 2);
    EXPECT_EQ(rowOf(after, "5002"), rowOf(before, "5002"));

    // A tick ten points up lifts each 0.10-lot buy by about 10 (the group's markup moves with the price).
    bid += 0.0010;
    EXPECT_EQ(book.Reprice(tick, fx, 0), int(book.Positions().size()));
    after = book.MarginRows(tick, fx, 0);
    EXPECT_NEAR(rowOf(after, "5002").FloatingPnl - rowOf(before, "5002").FloatingPnl, 10.0, 0.5);
}

TEST_F(DealingFlowTest, AutoFillFillsTheWaitingOrders) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    ASSERT_TRUE(Await(c.Office->SetDealerOnAsync(true)).Ok());
    const auto queue = Await(c.Office->FetchDealingQueueAsync());
    ASSERT_TRUE(queue.Ok());
    const auto flushed = Await(c.Office->SetDealerOnWithFlushAsync(false));
    ASSERT_TRUE(flushed.Ok());
    const auto [text, ok] = backoffice::DeskToggle::AutoFillMessage(flushed.Value());
    EXPECT_EQ(text.toStdString(), "auto-fill on \u00B7 2 queued orders filled");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(Await(c.Office->FetchDeskModeAsync()).Value().DealerOn);
}

}  // namespace
}  // namespace ondel::test
