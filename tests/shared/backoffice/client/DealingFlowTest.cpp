/*
 * Plays the dealing desk's work from end to end against the test broker: bulk closes, the live
 * book, the order queue, the platform switches, signing clients out and the deals list. A test
 * signs in staff and often a trader, bends the server through its /dev paths (a shut market, a
 * dropped answer, a short expiry), runs the shared dealing helpers and then compares what they
 * report with a fresh read or with the log of requests. Much of it is about lost answers, where a
 * helper must neither send twice nor claim more than it can read back. The broker's state outlives
 * a single test, so tests put back what later ones rely on.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/dealing/ClosedTrades.h"
#include "shared/backoffice/dealing/DealingCloses.h"
#include "shared/backoffice/dealing/DealingDecisions.h"
#include "shared/backoffice/dealing/DealingQueue.h"
#include "shared/backoffice/dealing/DeskAnswers.h"
#include "shared/backoffice/dealing/DeskToggle.h"
#include "shared/backoffice/dealing/LiveBook.h"
#include "shared/backoffice/dealing/LiveBookFeed.h"
#include "shared/backoffice/dealing/PlatformSwitch.h"

#include <QTest>

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BackOfficeClient;
using backoffice::CloseShownPlan;
using backoffice::DealingCloses;
using backoffice::DealingOrder;
using backoffice::PlatformSwitch;
using backoffice::QueueExpiry;
using backoffice::ManagePosition;
using backoffice::MarginRow;


class DealingFlowTest : public StaffSuite {
protected:
    // This hides the base class's function of the same name, and GoogleTest calls only this one.
    // The base has to be called by hand and first, or the suite would start without its broker.
    static void SetUpTestSuite() {
        StaffSuite::SetUpTestSuite();
        TrustDevAuthorityInQt();
    }
    // Opens a buy and returns the position's id. It checks with EXPECT because ASSERT needs a
    // function that returns void, so after a refusal the id is whatever can be read from the
    // failed answer.
    static QString OpenFor(BackOfficeClient& office, const char* account, const char* symbol, const char* volume = "0.01") {
        JsonBody::Object body{{"accountId", account}, {"symbolId", symbol}, {"side", "BUY"}, {"volume", volume}};
        const auto r = Await(office.OpenPositionForAccountAsync(body));
        EXPECT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
        return r.Value().Get(u"position").Get(u"id").String();
    }
    // Reads every open position and keeps those of one account, matched by account number and not
    // by the internal account id.
    static QList<ManagePosition> OpenOf(BackOfficeClient& office, const QString& account) {
        QList<ManagePosition> mine;
        const auto all = Await(office.FetchManagePositionsAsync());
        for (const ManagePosition& p : all.Value())
            if (p.AccountNumber == account)
                mine << p;
        return mine;
    }
    // The broker's risk switches; every test that turns one turns it back.
    static void Risk(BackOfficeClient& office, JsonBody::Object body) {
        const auto r = Await(office.PatchRiskAsync(std::move(body)));
        // An ASSERT in a helper leaves only the helper: the test is marked failed but goes on.
        ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
    }
    static void RiskDefaults(BackOfficeClient& office) {
        // Holds the four settings that tests in this suite change. A test that patches another one
        // has to add it here. The dealer-on mode is not among them and stays as it was.
        Risk(office, {{"dealingMode", false}, {"offerExpirySeconds", 15}, {"defaultMaxSlippagePoints", "30"}, {"slippageAction", "REQUOTE"}});
    }
    // Works only while the dealing mode and the dealer are both on; otherwise the order does not
    // wait in the queue and the check for "queued" fails. An answer without that field counts as
    // not queued. Each call here passes a key of its own.
    static QString TraderBuys(api::ApiClient& trader, const QString& key) {
        const auto placed = Await(trader.PlaceMarketOrderAsync("EURUSD", "BUY", "0.01", "", "", "", key));
        EXPECT_TRUE(placed.Ok()) << placed.ErrorBody().toStdString();
        EXPECT_TRUE(placed.Value().Get(u"queued").Bool().value_or(false));
        return placed.Value().Get(u"order").Get(u"id").String();
    }
    // Looks in one list of the queue only. Waiting orders and requoted ones are separate lists, so
    // nullopt says nothing about the other.
    static std::optional<DealingOrder> Queued(const QList<DealingOrder>& rows, const QString& id) {
        for (const DealingOrder& o : rows)
            if (o.Id == id)
                return o;
        return std::nullopt;
    }
    // The trader's own view of an order, independent of the desk's queue. Finished orders are in
    // it too: the tests read FILLED, EXPIRED and CANCELLED from here. An unknown id gives an empty
    // text.
    static QString StatusOf(api::ApiClient& trader, const QString& id) {
        const auto orders = Await(trader.FetchOrdersAsync(true));
        for (const auto& o : orders.Value())
            if (o.Id == id)
                return o.Status;
        return {};
    }
    // Counts the bulk closes logged since the last ClearRequests(), so a test has to clear the log
    // after its set-up and before the press it counts.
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
    // With GBPUSD shut the server can close two of the three positions, which makes a partial
    // result.
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/market"), QStringLiteral(R"({"symbol":"GBPUSD","open":false})")), 200);
    broker->ClearRequests();

    backoffice::CloseOnce once;
    // Not awaited on purpose. A QCoro task runs at once up to its first wait, so the guard is
    // already taken when the second press comes.
    auto first = DealingCloses::CloseAccountAsync(*c.Office, once, QStringLiteral("5002"), QStringLiteral("5002"),
                                                  QStringLiteral("ALL"), {}, {});
    EXPECT_TRUE(DealingCloses::Busy(once));
    const DealingCloses::Run second = Await(DealingCloses::CloseAccountAsync(*c.Office, once, QStringLiteral("5002"),
                                                                            QStringLiteral("5002"), QStringLiteral("ALL"), {}, {}));
    // The second run ends at the guard. Sent is what tells "nothing was sent" from "sent and
    // failed".
    EXPECT_FALSE(second.Sent);
    // Tasks can only be moved, and awaiting this one is what lets the first close finish and free
    // the guard.
    const DealingCloses::Run run = Await(std::move(first));
    EXPECT_FALSE(DealingCloses::Busy(once));
    EXPECT_TRUE(run.Sent);
    // Two positions closed and one did not, and that is enough for the run not to be Ok. The text
    // counts the reasons, here one MARKET_CLOSED.
    EXPECT_FALSE(run.Ok);
    EXPECT_TRUE(run.Text.contains(u"1 \u00D7 MARKET_CLOSED")) << run.Text.toStdString();
    EXPECT_EQ(CloseCalls(), 1);
    // The position left is the one in GBPUSD. It stays open on 5002 after this test, which is why
    // the live book test counts what it finds first.
    EXPECT_EQ(OpenOf(*c.Office, "5002").size(), 1);
    // Opened again because later tests trade GBPUSD too.
    broker->Control(QStringLiteral("/dev/market"), QStringLiteral(R"({"symbol":"GBPUSD","open":true})"));
}

TEST_F(DealingFlowTest, ShownRowsCloseOnlyWithTheRightAndAFailedCallClosesNothing) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    OpenFor(*admin.Office, "5001", "eurusd");
    OpenFor(*admin.Office, "5001", "eurusd");
    // The plan is fixed from the rows as they are now, as a dealer would see them, and both closes
    // below use it unchanged.
    const CloseShownPlan::Plan plan = CloseShownPlan::Of(OpenOf(*admin.Office, "5001"));
    ASSERT_EQ(plan.Close.size(), 2);

    // A read-only member is refused: every planned row is reported not closed, none is.
    auto viewer = broker->Staff(QStringLiteral("readonly"));
    backoffice::CloseOnce once;
    const DealingCloses::Run refused = Await(DealingCloses::CloseShownAsync(*viewer.Office, once, plan));
    // A refusal still counts as sent: the request went out and the server said no.
    EXPECT_TRUE(refused.Sent);
    EXPECT_FALSE(refused.Ok);
    EXPECT_TRUE(refused.Text.startsWith(u"0 closed \u00B7 2 not closed")) << refused.Text.toStdString();
    EXPECT_EQ(OpenOf(*admin.Office, "5001").size(), 2);

    // The same guard and the same plan serve again: a refused run frees the guard, and none of its
    // rows had been closed.
    const DealingCloses::Run closed = Await(DealingCloses::CloseShownAsync(*admin.Office, once, plan));
    EXPECT_TRUE(closed.Ok) << closed.Text.toStdString();
    EXPECT_EQ(closed.Text, "2 closed");
    EXPECT_TRUE(OpenOf(*admin.Office, "5001").isEmpty());
}

// The server closes and the answer is lost: the positions are read again and the close told from what it holds.
TEST_F(DealingFlowTest, ACloseWhoseAnswerIsLostIsToldFromThePositionsReadAgain) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // An account of its own, so that the counts are not mixed up with positions other tests leave
    // open.
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7401","owner":"cli-lost-close","balance":10000})"), 200);
    OpenFor(*c.Office, "7401", "eurusd");
    OpenFor(*c.Office, "7401", "eurusd");
    // Lets the server carry out one bulk close and then drops its answer. It has to be called
    // again before each close that should lose its answer.
    const auto lose = [] {
        ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/positions/close-bulk","method":"POST","drop":"after"})"), 200);
    };
    backoffice::CloseOnce once;
    lose();
    broker->ClearRequests();
    const DealingCloses::Run account = Await(DealingCloses::CloseAccountAsync(*c.Office, once, "7401", "7401", "ALL", {}, {}));
    EXPECT_TRUE(account.Ok) << account.Text.toStdString();
    // Two requested, two successful, none failed. The text is built by the same formatter an
    // ordinary answer goes through, so a close told from the positions has to read the same.
    const backoffice::BulkCloseResult allClosed{2, 2, 0, {}};
    EXPECT_EQ(account.Text, allClosed.ShortMessage("7401", {}).first);
    // One call only: the lost answer is settled by reading and never by sending the close again.
    EXPECT_EQ(CloseCalls(), 1);
    EXPECT_TRUE(OpenOf(*c.Office, "7401").isEmpty());

    // Shown rows, one on a shut market: the one the server closed reads closed, the other still open.
    OpenFor(*c.Office, "7401", "eurusd");
    OpenFor(*c.Office, "7401", "gbpusd");
    const CloseShownPlan::Plan plan = CloseShownPlan::Of(OpenOf(*c.Office, "7401"));
    ASSERT_EQ(plan.Close.size(), 2);
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/market"), QStringLiteral(R"({"symbol":"GBPUSD","open":false})")), 200);
    lose();
    broker->ClearRequests();
    const DealingCloses::Run shown = Await(DealingCloses::CloseShownAsync(*c.Office, once, plan));
    EXPECT_FALSE(shown.Ok);
    // The reason is "still open" and not MARKET_CLOSED: the code was in the lost answer, and the
    // positions only show that the row is still there.
    EXPECT_EQ(shown.Text, QStringLiteral("1 closed \u00B7 1 not closed: still open"));
    EXPECT_EQ(CloseCalls(), 1);
    broker->Control(QStringLiteral("/dev/market"), QStringLiteral(R"({"symbol":"GBPUSD","open":true})"));
    lose();
    // A fresh plan, because the earlier one still holds the position that was closed; this one has
    // just the GBPUSD row.
    const DealingCloses::Run rest = Await(DealingCloses::CloseShownAsync(*c.Office, once, CloseShownPlan::Of(OpenOf(*c.Office, "7401"))));
    EXPECT_TRUE(rest.Ok) << rest.Text.toStdString();
    EXPECT_EQ(rest.Text, QStringLiteral("1 closed"));
    EXPECT_TRUE(OpenOf(*c.Office, "7401").isEmpty());
}

// A close across accounts that one account refuses still closes the others, and its answer names both.
TEST_F(DealingFlowTest, ACloseAcrossAccountsGoesPastAnAccountsRefusalAndNamesWhatClosedAndWhatDidNot) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    for (const char* account : {"7600", "7601"})
        ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-%1","balance":100000})").arg(account)), 200);
    // The single position that can be closed; the 501 on the other account are what gets refused.
    QStringList ids{OpenFor(*c.Office, "7600", "eurusd")};
    // More than one account may close at once.
    for (int i = 0; i < 501; ++i)
        ids << OpenFor(*c.Office, "7601", "eurusd");
    broker->ClearRequests();
    const auto r = Await(c.Office->CloseShownPositionsAsync(ids));
    ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
    const backoffice::BulkCloseResult result = backoffice::BulkCloseResult::Parse(r.Value());
    // 502 is 1 on account 7600 plus 501 on 7601. The request is Ok as a whole, so the refusal can
    // only be seen in these counts.
    EXPECT_EQ(result.Requested, 502);
    EXPECT_EQ(result.Successful, 1);
    EXPECT_EQ(result.Failed, 501);
    // Each refused position has an entry of its own with the account's reason, not one entry for
    // the account.
    ASSERT_EQ(result.Failures.size(), 501);
    EXPECT_EQ(result.Failures[0].second, QStringLiteral("TOO_MANY_POSITIONS"));
    EXPECT_TRUE(OpenOf(*c.Office, "7600").isEmpty());
    // The refusal covers the whole account: none of its 501 positions was closed on the way.
    EXPECT_EQ(OpenOf(*c.Office, "7601").size(), 501);
    // Clears the account by closing it as a whole, which is not refused for the number. Left open,
    // these positions would add a third row to the two the live book test expects.
    ASSERT_TRUE(Await(c.Office->CloseBulkDetailedAsync("ALL", {}, "7601")).Ok());
}

TEST_F(DealingFlowTest, ALiveBookFollowsATradeAndATickThroughTheStreams) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    OpenFor(*c.Office, "5001", "eurusd", "0.10");
    OpenFor(*c.Office, "5002", "eurusd", "0.10");

    backoffice::LiveBookFeed feed(*c.Office);
    ASSERT_TRUE(Await(feed.StartAsync())) << feed.LastError().toStdString();
    ASSERT_TRUE(feed.Book().Complete());
    // Both conditions matter: the stream has to be up before the trade, or its announcement could
    // be missed, and a first tick has to be there because the code below dereferences LastTick().
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return feed.StaffStream().State() == api::StreamState::Connected && feed.LastTick(QStringLiteral("EURUSD"));
    }, 5000)) << feed.StaffStream().LastError().toStdString();
    // An account without a row gives a default MarginRow, whose position count then fails the
    // comparison instead of stopping the test.
    const auto rowOf = [](const QList<MarginRow>& rows, const QString& number) {
        for (const MarginRow& r : rows)
            if (r.AccountNumber == number)
                return r;
        return MarginRow{};
    };
    const QList<MarginRow> before = feed.MarginRows();
    ASSERT_EQ(before.size(), 2);
    // Rows are found by account number, but the book's requests carry the internal id, so the id
    // is needed to check them.
    const QString id5001 = rowOf(before, "5001").AccountId;
    // Counted and not assumed, since positions from earlier tests may still be open on these
    // accounts.
    const int held5001 = rowOf(before, "5001").PositionCount, held5002 = rowOf(before, "5002").PositionCount;
    // From here on the log holds only what the trade sets off.
    broker->ClearRequests();

    // The trader buys: the server announces it on the staff stream and the book reads that account's slice
    // alone; the other row keeps its positions and nothing loads the whole book again.
    auto trader = broker->Trader();
    const auto placed = Await(trader.Api->PlaceMarketOrderAsync("EURUSD", "BUY", "0.01", "", "", "", "live-book-1"));
    ASSERT_TRUE(placed.Ok()) << placed.ErrorBody().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(feed.MarginRows(), "5001").PositionCount == held5001 + 1; }, 5000));
    EXPECT_GE(feed.Book().SlicesApplied, 1);
    // Still the one load made by StartAsync(). A book that answered the trade with a full reload
    // would show 2.
    EXPECT_EQ(feed.Loads(), 1);
    EXPECT_EQ(rowOf(feed.MarginRows(), "5002").PositionCount, held5002);
    // Every read of positions in the log has to name 5001. The number of reads is left open,
    // because one trade may be announced by more than one event.
    int sliceReads = 0;
    for (const auto& r : broker->Requests())
        if (r.Target.startsWith(QStringLiteral("/api/manage/positions"))) {
            EXPECT_TRUE(r.Target.contains(QStringLiteral("accountId=") + id5001)) << r.Target.toStdString();
            ++sliceReads;
        }
    EXPECT_GE(sliceReads, 1);

    // Fifty points up on the dev market reach the book through the price stream: its positions are repriced
    // and 5001's buys gain 50 points of their lots (give or take the market's own small steps since).
    double lots5001 = 0;
    // The comparison binds tighter than the ?:, so a position of another account or symbol adds 0.
    for (const ManagePosition& p : feed.Book().Positions())
        lots5001 += p.AccountId == id5001 && p.SymbolName == QLatin1String("EURUSD") ? p.Volume : 0;
    const double bid0 = feed.LastTick(QStringLiteral("EURUSD"))->first;
    const MarginRow at = rowOf(feed.MarginRows(), "5001");
    // Taken before the tick, so that a reprice that came earlier cannot be mistaken for the one
    // this tick causes.
    const int repriced = feed.Repriced();
    // Fifty points are 0.0050. The waits and checks below ask for 0.0040 only, because the market
    // goes on taking small steps of its own.
    const double up = bid0 + 0.0050;
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/market"), QStringLiteral(R"({"symbol":"EURUSD","bid":%1,"ask":%2})")
                                                               .arg(up, 0, 'f', 5)
                                                               .arg(up + 0.0002, 0, 'f', 5)),
              200);
    // Reprices are spaced: the one after this tick may come a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.LastTick(QStringLiteral("EURUSD"))->first > bid0 + 0.0040; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return feed.Repriced() > repriced; }, 1000));
    // Two full intervals leave room for a reprice that was held back by the spacing, so the profit
    // below belongs to the new price.
    QTest::qWait(2 * backoffice::LiveBookFeed::RepriceMs);
    EXPECT_GT(feed.Repriced(), repriced);
    // Worked through: with 0.10 and 0.01 lots on 5001, 0.0050 * 0.11 * 100000 gives 55, and 6
    // either way is allowed for the market's drift.
    EXPECT_NEAR(rowOf(feed.MarginRows(), "5001").FloatingPnl - at.FloatingPnl, 0.0050 * lots5001 * 100000, 6.0);
    // Exactly one position more than before: applying the slice neither doubled a row nor lost one
    // of the other account.
    ASSERT_EQ(feed.Book().Positions().size(), held5001 + held5002 + 1);
    for (const ManagePosition& p : feed.Book().Positions()) {
        if (p.SymbolName != QLatin1String("EURUSD"))
            continue;
        // The price is optional, so it is checked before it is dereferenced.
        ASSERT_TRUE(p.CurrentPrice);
        EXPECT_GT(*p.CurrentPrice, bid0 + 0.0040) << p.AccountId.toStdString();
    }
}

TEST_F(DealingFlowTest, AutoFillFillsTheWaitingOrders) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // The desk has to be on first: switching it off is what fills the orders that wait.
    ASSERT_TRUE(Await(c.Office->SetDealerOnAsync(true)).Ok());
    const auto queue = Await(c.Office->FetchDealingQueueAsync());
    ASSERT_TRUE(queue.Ok());
    // One call turns the dealer off and reports how many waiting orders were filled by it.
    const auto flushed = Await(c.Office->SetDealerOnWithFlushAsync(false));
    ASSERT_TRUE(flushed.Ok());
    const auto [text, ok] = backoffice::DeskToggle::AutoFillMessage(flushed.Value());
    // The two orders are not placed here. The test counts on exactly two waiting in the broker
    // when it starts, so an earlier test that leaves an order in the queue would change this text.
    EXPECT_EQ(text.toStdString(), "auto-fill on \u00B7 2 queued orders filled");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(Await(c.Office->FetchDeskModeAsync()).Value().DealerOn);
}

TEST_F(DealingFlowTest, AClientOrderInADealingGroupWaitsIsRequotedAndExpires) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    Risk(*admin.Office, {{"dealingMode", true}});
    ASSERT_EQ(broker->Control("/dev/offer-expiry", R"({"ms":1000})"), 200);   // the broker's own expiry is 10 s at least
    // Needed again, because the auto-fill test before this one leaves the dealer off.
    ASSERT_TRUE(Await(admin.Office->SetDealerOnAsync(true)).Ok());
    auto trader = broker->Trader();
    const QString id = TraderBuys(*trader.Api, "desk-wait-1");

    // It waits for the dealer, with no offer to count down.
    const auto waiting = Queued(Await(admin.Office->FetchDealingQueueAsync()).Value().Pending, id);
    ASSERT_TRUE(waiting);
    // An order that only waits for the dealer has no expiry, and no expiry gives an empty text
    // instead of "expired".
    EXPECT_EQ(QueueExpiry::Text(waiting->ExpiresAt, QDateTime::currentDateTimeUtc()), "");
    EXPECT_EQ(StatusOf(*trader.Api, id), "PENDING");

    // The dealer offers one step against the client; the offer waits for the client and counts down.
    const QString offer = backoffice::RequoteSteps::Price(*waiting, 1, 0);
    ASSERT_FALSE(offer.isEmpty());
    // The price goes out as text, exactly as the step helper made it, which lets the queue's copy
    // be compared character by character below.
    ASSERT_TRUE(Await(admin.Office->DealingActionAsync(id, "REQUOTE", JsonBody::Value(offer), "", "")).Ok());
    // The requote has moved the order from the Pending list to the Requoted one.
    const auto offered = Queued(Await(admin.Office->FetchDealingQueueAsync()).Value().Requoted, id);
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->RequotedPrice, offer);
    ASSERT_TRUE(offered->ExpiresAt);
    EXPECT_FALSE(QueueExpiry::IsExpired(offered->ExpiresAt, QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(StatusOf(*trader.Api, id), "REQUOTED");

    // The client lets it run out: the queue drops it, the order ends expired and a late accept fills nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QueueExpiry::IsExpired(offered->ExpiresAt, QDateTime::currentDateTimeUtc()); }, 5000));
    // The expiry read with the offer is compared with this machine's clock; the queue need not be
    // read again for the countdown to end.
    EXPECT_EQ(QueueExpiry::Text(offered->ExpiresAt, QDateTime::currentDateTimeUtc()), QueueExpiry::Expired);
    const auto after = Await(admin.Office->FetchDealingQueueAsync()).Value();
    EXPECT_FALSE(Queued(after.Pending, id));
    EXPECT_FALSE(Queued(after.Requoted, id));
    EXPECT_EQ(StatusOf(*trader.Api, id), "EXPIRED");
    // The order is finished, so the late accept conflicts. The status is read once more because a
    // 409 alone would not prove that nothing was filled.
    EXPECT_EQ(Await(trader.Api->RequoteResponseAsync(id, true)).Status(), 409);
    EXPECT_EQ(StatusOf(*trader.Api, id), "EXPIRED");
    RiskDefaults(*admin.Office);
}

// Each queue answer: a second press while one is in flight sends nothing; a lost answer is settled by the queue.
TEST_F(DealingFlowTest, AQueueAnswerIsSentOnceAndALostOneIsReadBackFromTheQueue) {
    using backoffice::DealingDecisions;
    using backoffice::DecisionRun;
    auto admin = broker->Staff(QStringLiteral("admin2"));
    // Thirty seconds, so that the offer below is still standing while it is withdrawn twice.
    Risk(*admin.Office, {{"dealingMode", true}, {"offerExpirySeconds", 30}});
    ASSERT_TRUE(Await(admin.Office->SetDealerOnAsync(true)).Ok());
    auto trader = broker->Trader();
    // Tied to the path of one order, so an answer for another order would not be dropped by it.
    const auto lose = [](const QString& id) {
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/dealing-queue/%1","method":"PATCH","drop":"after"})").arg(id)),
                  200);
    };
    // Counts PATCH requests of any path, which is enough as long as the log is cleared after the
    // risk settings have been patched.
    const auto patches = [] {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Method == u"PATCH" ? 1 : 0;
        return n;
    };
    // The guard works per order id: one order being busy does not stop a decision on another.
    backoffice::DecisionOnce once;

    // A requote whose answer is lost: the queue shows the offer at that price.
    const QString offered = TraderBuys(*trader.Api, "desk-once-1");
    const auto waiting = Queued(Await(admin.Office->FetchDealingQueueAsync()).Value().Pending, offered);
    ASSERT_TRUE(waiting);
    const QString price = backoffice::RequoteSteps::Price(*waiting, 1, 0);
    lose(offered);
    broker->ClearRequests();
    // Done with an empty error although the answer was lost: the offer standing in the queue at
    // this very price proves that the requote arrived.
    EXPECT_EQ(Await(DealingDecisions::DecideAsync(*admin.Office, once, offered, "REQUOTE", price, "")),
              (DecisionRun{DecisionRun::Kind::Done, "REQUOTED", {}}));
    EXPECT_EQ(StatusOf(*trader.Api, offered), "REQUOTED");
    // A withdrawal that never reached the server: the offer still stands, and the dealer's own requote that made it
    // overtakes nothing.
    ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/dealing-queue/%1","method":"PATCH","drop":"before"})").arg(offered)),
              200);
    const DecisionRun unsent = Await(DealingDecisions::WithdrawAsync(*admin.Office, once, offered, "price moved"));
    // The request was dropped before the server acted. The offer is still in the queue, so the run
    // cannot call the withdrawal done and hands back the status it read.
    EXPECT_EQ(unsent.Outcome, DecisionRun::Kind::Unknown) << unsent.Error.toStdString();
    EXPECT_EQ(unsent.Status, QStringLiteral("REQUOTED"));
    // The requote found in the queue is the dealer's own, so it must not be worded as somebody
    // else having been faster.
    EXPECT_FALSE(unsent.Error.startsWith(QStringLiteral("Requoted by")));
    EXPECT_EQ(StatusOf(*trader.Api, offered), "REQUOTED");
    // Withdrawn, and the answer lost again: gone from the queue, so rejected.
    lose(offered);
    EXPECT_EQ(Await(DealingDecisions::WithdrawAsync(*admin.Office, once, offered, "price moved")),
              (DecisionRun{DecisionRun::Kind::Done, "REJECTED", {}}));
    EXPECT_EQ(StatusOf(*trader.Api, offered), "REJECTED");

    // An accept: the second press meanwhile sends nothing, and the lost answer is read back as filled.
    const QString id = TraderBuys(*trader.Api, "desk-once-2");
    lose(id);
    broker->ClearRequests();
    // Held without awaiting it, so that the next press meets a decision still on its way.
    QCoro::Task<DecisionRun> pressed = DealingDecisions::DecideAsync(*admin.Office, once, id, "ACCEPT", {}, "");
    EXPECT_TRUE(once.Busy(id));
    EXPECT_EQ(Await(DealingDecisions::DecideAsync(*admin.Office, once, id, "ACCEPT", {}, "")).Outcome, DecisionRun::Kind::Busy);
    // The run says ACCEPTED, the word for the dealer's decision, while the trader's order shows
    // FILLED.
    EXPECT_EQ(Await(std::move(pressed)), (DecisionRun{DecisionRun::Kind::Done, "ACCEPTED", {}}));
    // One PATCH for two presses and a lost answer: neither the second press nor the reading back
    // sent another.
    EXPECT_EQ(patches(), 1);
    EXPECT_EQ(StatusOf(*trader.Api, id), "FILLED");

    // Lost before the server did anything: still waiting, so not done, and the next press may send.
    const QString still = TraderBuys(*trader.Api, "desk-once-3");
    ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/dealing-queue/%1","method":"PATCH","drop":"before"})").arg(still)),
              200);
    const DecisionRun unknown = Await(DealingDecisions::DecideAsync(*admin.Office, once, still, "REJECT", {}, "no"));
    EXPECT_EQ(unknown.Outcome, DecisionRun::Kind::Unknown);
    EXPECT_EQ(unknown.Status, QStringLiteral("PENDING"));
    // The outcome was unknown, yet the guard is free again, so the same decision can be repeated
    // and now goes through.
    EXPECT_EQ(Await(DealingDecisions::DecideAsync(*admin.Office, once, still, "REJECT", {}, "no")).Status, QStringLiteral("REJECTED"));
    RiskDefaults(*admin.Office);
}

TEST_F(DealingFlowTest, AnAcceptPastTheSlippageCapIsRefusedOrRequotedAsTheBrokerSays) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    // A cap of 10 points with REJECT. The second half of the test changes the action alone and
    // keeps the cap.
    Risk(*admin.Office, {{"dealingMode", true}, {"defaultMaxSlippagePoints", "10"}, {"slippageAction", "REJECT"}});
    ASSERT_TRUE(Await(admin.Office->SetDealerOnAsync(true)).Ok());
    // "hold" keeps the price where it is put. Without it the market's own steps would make the
    // points in the expected text unpredictable.
    ASSERT_EQ(broker->Control("/dev/market", R"({"symbol":"EURUSD","bid":1.10000,"ask":1.10010,"hold":true})"), 200);
    auto trader = broker->Trader();
    const QString id = TraderBuys(*trader.Api, "desk-cap-1");
    // The market moves 25 points against the buyer before the dealer accepts.
    ASSERT_EQ(broker->Control("/dev/market", R"({"symbol":"EURUSD","bid":1.10025,"ask":1.10035,"hold":true})"), 200);

    const auto refused = Await(admin.Office->DealingActionAsync(id, "ACCEPT", JsonBody::Value(), "", ""));
    EXPECT_EQ(refused.Status(), 409);
    // For a refusal the wording is taken from the error body; for the requote further down it
    // comes from the parsed answer, and the body is empty.
    auto worded = backoffice::SlippageCapAnswer::Of(refused.Ok(), refused.Status(), std::nullopt, refused.ErrorBody().toUtf8());
    ASSERT_TRUE(worded);
    // The buyer's price is the ask: from 1.10010 to 1.10035 is 0.00025, which is 25 points of
    // 0.00001 and more than the cap of 10.
    EXPECT_EQ(worded->first, "Refused: moved 25 points, cap 10");
    EXPECT_FALSE(worded->second);
    // The refusal does not use the order up. It still waits, which is what allows a second accept
    // below.
    EXPECT_TRUE(Queued(Await(admin.Office->FetchDealingQueueAsync()).Value().Pending, id));

    Risk(*admin.Office, {{"slippageAction", "REQUOTE"}});
    const auto requoted = Await(admin.Office->DealingActionAsync(id, "ACCEPT", JsonBody::Value(), "", ""));
    ASSERT_TRUE(requoted.Ok()) << requoted.ErrorBody().toStdString();
    worded = backoffice::SlippageCapAnswer::Of(true, requoted.Status(), requoted.Value(), {});
    ASSERT_TRUE(worded);
    // The same accept is now a success, but one that made an offer at the current ask instead of
    // filling the order.
    EXPECT_EQ(worded->first, "Requoted at 1.10035: the price moved past the slippage cap");
    EXPECT_TRUE(worded->second);
    EXPECT_EQ(StatusOf(*trader.Api, id), "REQUOTED");
    // The client turns the offer down: the order is cancelled and leaves the queue.
    EXPECT_TRUE(Await(trader.Api->RequoteResponseAsync(id, false)).Ok());
    // Turning an offer down ends in CANCELLED, while letting it run out ends in EXPIRED.
    EXPECT_EQ(StatusOf(*trader.Api, id), "CANCELLED");
    EXPECT_FALSE(Queued(Await(admin.Office->FetchDealingQueueAsync()).Value().Requoted, id));
    RiskDefaults(*admin.Office);
}

TEST_F(DealingFlowTest, APlatformSwitchWithoutThePermissionChangesNothingAndWithItStopsNewOrders) {
    using Switch = QCoro::Task<PlatformSwitch::Run> (*)(BackOfficeClient&, bool);
    // One switch with the texts for on and off, and the code an order is refused with while it is
    // on.
    struct Case {
        const char* Name;
        Switch Turn;
        QString OnText;
        QString OffText;
        QString Code;
    };
    const Case cases[] = {
        {"halt", &PlatformSwitch::HaltAsync, u"TRADING HALTED \u00B7 NO NEW TRADES"_qs, "TRADING NORMALLY", "TRADING_HALTED"},
        {"close-only", &PlatformSwitch::CloseOnlyAsync, "CLOSE-ONLY", "NEW TRADES ALLOWED", "CLOSE_ONLY"},
    };
    auto manager = broker->Staff(QStringLiteral("manager"));
    auto admin = broker->Staff(QStringLiteral("admin2"));
    auto trader = broker->Trader();
    int n = 0;
    // The first case has to leave its switch off again, or the orders of the second would be
    // refused with the wrong code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const PlatformSwitch::Run refused = Await(c.Turn(*manager.Office, true));
        EXPECT_FALSE(refused.Done);
        EXPECT_TRUE(refused.Text.startsWith(u"FAILED \u00B7 You need")) << refused.Text.toStdString();
        // After a refusal Now still has a value: the switch is known to be off, not unknown.
        EXPECT_EQ(refused.Now, false);

        const PlatformSwitch::Run on = Await(c.Turn(*admin.Office, true));
        EXPECT_TRUE(on.Done);
        EXPECT_EQ(on.Text, c.OnText);
        // The counter gives every order a fresh key, switched-1 to switched-4, so none of them
        // repeats an earlier one.
        const auto order = Await(trader.Api->PlaceMarketOrderAsync("EURUSD", "BUY", "0.01", "", "", "", QStringLiteral("switched-%1").arg(++n)));
        EXPECT_EQ(order.Status(), 403);
        // Both switches answer 403, so only the code in the body shows which of them stopped the
        // order.
        EXPECT_TRUE(order.ErrorBody().contains(c.Code)) << order.ErrorBody().toStdString();

        const PlatformSwitch::Run off = Await(c.Turn(*admin.Office, false));
        EXPECT_TRUE(off.Done);
        EXPECT_EQ(off.Text, c.OffText);
        const auto opened = Await(trader.Api->PlaceMarketOrderAsync("EURUSD", "BUY", "0.01", "", "", "", QStringLiteral("switched-%1").arg(++n)));
        ASSERT_TRUE(opened.Ok());
        // Closed at once to leave nothing open. Reading the position from the answer needs the
        // order to fill directly, so the dealing mode has to be off by now.
        EXPECT_TRUE(Await(admin.Office->AdminClosePositionAsync(opened.Value().Get(u"position").Get(u"id").String(), std::nullopt)).Ok());
    }
}

TEST_F(DealingFlowTest, AGroupOrSymbolActionIsDoneOnlyWhenTheReReadShowsIt) {
    using Turn = std::function<QCoro::Task<PlatformSwitch::Run>(BackOfficeClient&, bool)>;
    using Read = std::function<std::optional<bool>(BackOfficeClient&)>;
    // Makes a reader for one flag of one group. It copies id and flag, because the reader is
    // called long after this function has returned; a group that is not listed gives nullopt, not
    // false.
    const auto group = [](const char* id, bool halt) -> Read {
        return [id, halt](BackOfficeClient& o) -> std::optional<bool> {
            const auto groups = Await(o.FetchGroupsAsync());
            for (const backoffice::ManageGroup& g : groups.Value())
                if (g.Id == QLatin1String(id))
                    return halt ? g.TradingHalted : g.CloseOnly;
            return std::nullopt;
        };
    };
    const Read eurusd = [](BackOfficeClient& o) -> std::optional<bool> {
        const auto symbols = Await(o.FetchBrokerSymbolsAsync());
        for (const backoffice::BrokerSymbol& s : symbols.Value())
            if (s.BrokerSymbolId == QLatin1String("bs-eurusd"))
                return s.Enabled;
        return std::nullopt;
    };
    // From is the state the case starts in and has to end in: false for the two group flags, true
    // for the symbol, whose "other state" is disabled.
    struct Case {
        const char* Name;
        Turn To;      // to the other state and back
        Read Shown;   // the state as a fresh read shows it
        bool From;
        const char* Path;
        const char* ReadPath;   // where the re-read reads the state
        QString ToText;
        QString BackText;
    };
    // Both group switches are sent to the same path and differ only in the flag they set and read
    // back.
    const Case cases[] = {
        {"group halt", [](BackOfficeClient& o, bool on) { return PlatformSwitch::GroupHaltAsync(o, "grp-pro", on, "feed gap"); },
         group("grp-pro", true), false, "/api/manage/groups/grp-pro/halt", "/api/manage/groups", "TRADING HALTED", "TRADING"},
        {"group close-only", [](BackOfficeClient& o, bool on) { return PlatformSwitch::GroupCloseOnlyAsync(o, "grp-pro", on, "wind down"); },
         group("grp-pro", false), false, "/api/manage/groups/grp-pro/halt", "/api/manage/groups", "CLOSE-ONLY", "TRADING"},
        {"symbol", [](BackOfficeClient& o, bool on) { return PlatformSwitch::SymbolAsync(o, "bs-eurusd", on); }, eurusd, true,
         "/api/manage/symbols/bulk", "/api/manage/symbols", "DISABLED", "ENABLED"},
    };
    auto manager = broker->Staff(QStringLiteral("manager"));
    auto admin = broker->Staff(QStringLiteral("admin2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool to = !c.From;
        const PlatformSwitch::Run refused = Await(c.To(*manager.Office, to));
        EXPECT_FALSE(refused.Done);
        EXPECT_TRUE(refused.Text.startsWith(u"FAILED \u00B7 You need")) << refused.Text.toStdString();
        // The refused run reports the old state, and the fresh read on the next line confirms it.
        EXPECT_EQ(refused.Now, c.From);
        EXPECT_EQ(c.Shown(*admin.Office), c.From);

        // The server says yes but changes nothing: the re-read decides.
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"%1","status":200})").arg(c.Path)), 200);
        // The answer was 200 but the server did not act. Taking that 200 as proof would report a
        // change that never happened.
        const PlatformSwitch::Run unshown = Await(c.To(*admin.Office, to));
        EXPECT_FALSE(unshown.Done);
        EXPECT_EQ(unshown.Text, u"FAILED \u00B7 the server did not show the change"_qs);
        EXPECT_EQ(unshown.Now, c.From);

        // The change is made but its answer is lost, or is a server failure after it: the re-read shows it done.
        for (const char* fault : {R"("drop":"after")", R"("status":500,"act":"after")", R"("status":503,"body":"<html>503</html>","act":"after")"}) {
            // The two-argument arg() replaces both places in one pass, so a % in the inserted text
            // would not be taken for another place.
            ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"%1",%2})").arg(c.Path, QLatin1String(fault))), 200);
            const PlatformSwitch::Run lost = Await(c.To(*admin.Office, to));
            EXPECT_EQ(lost, (PlatformSwitch::Run{true, c.ToText, to})) << fault << ": " << lost.Text.toStdString();
            // Turned back after each round, or the next one would find the change already there
            // and prove nothing.
            ASSERT_TRUE(Await(c.To(*admin.Office, !to)).Done);
        }
        // Lost, and the state cannot be read again (twice): not known, never told failed.
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"%1","drop":"after"})").arg(c.Path)), 200);
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"%1","method":"GET","status":503,"count":2})").arg(c.ReadPath)), 200);
        // Two failed reads use up the attempts. Done is false and Now is empty, and the text is
        // the one for "not known".
        const PlatformSwitch::Run unread = Await(c.To(*admin.Office, to));
        EXPECT_EQ(unread, (PlatformSwitch::Run{false, PlatformSwitch::Unknown, std::nullopt}));

        // The server has held the new state since the lost answer above, so switching to a state
        // that is already set also has to count as done.
        const PlatformSwitch::Run done = Await(c.To(*admin.Office, to));
        EXPECT_TRUE(done.Done);
        EXPECT_EQ(done.Text, c.ToText);
        EXPECT_EQ(done.Now, to);
        EXPECT_EQ(c.Shown(*admin.Office), to);

        const PlatformSwitch::Run back = Await(c.To(*admin.Office, c.From));
        EXPECT_TRUE(back.Done);
        EXPECT_EQ(back.Text, c.BackText);
        EXPECT_EQ(c.Shown(*admin.Office), c.From);
    }
    const PlatformSwitch::Run missing = Await(PlatformSwitch::GroupHaltAsync(*admin.Office, "grp-gone", true, "feed gap"));
    EXPECT_FALSE(missing.Done);
    EXPECT_TRUE(missing.Text.startsWith(u"FAILED \u00B7 ")) << missing.Text.toStdString();
    // There is no such group to read a state from, so Now is empty. Unlike the unreadable case
    // above, this is a plain failure.
    EXPECT_EQ(missing.Now, std::nullopt);
}

// A switch the server took whose re-read fails is read again: one failed read settles nothing, and when the state
// still cannot be read the outcome is not known, never "FAILED".
TEST_F(DealingFlowTest, ASwitchTheServerTookIsReadAgainWhenItsReReadFailsAndNeverToldFailed) {
    using Turn = std::function<QCoro::Task<PlatformSwitch::Run>(BackOfficeClient&, bool)>;
    using Read = std::function<bool(BackOfficeClient&)>;
    // Much like the cases of the test before, but here the switch is answered properly and only
    // the reading back is disturbed.
    struct Case {
        const char* Name;
        Turn To;
        Read Shown;       // the state as a fresh read shows it
        bool From;
        const char* ReadPath;
        QString ToText;
    };
    // The first two are switches of the whole platform and are read from the risk settings; the
    // others are read from their own lists.
    const Case cases[] = {
        {"halt", &PlatformSwitch::HaltAsync, [](BackOfficeClient& o) { return Await(o.FetchRiskSettingsAsync()).Value().TradingHalted; },
         false, "/api/manage/risk", u"TRADING HALTED \u00B7 NO NEW TRADES"_qs},
        {"close-only", &PlatformSwitch::CloseOnlyAsync, [](BackOfficeClient& o) { return Await(o.FetchRiskSettingsAsync()).Value().CloseOnly; },
         false, "/api/manage/risk", "CLOSE-ONLY"},
        {"group halt", [](BackOfficeClient& o, bool on) { return PlatformSwitch::GroupHaltAsync(o, "grp-pro", on, "feed gap"); },
         [](BackOfficeClient& o) {
             const auto groups = Await(o.FetchGroupsAsync());
             // An entry that is not in the list reads as false here, so the symbol's case, which
             // starts enabled, would fail at its last check.
             for (const backoffice::ManageGroup& g : groups.Value())
                 if (g.Id == u"grp-pro")
                     return g.TradingHalted;
             return false;
         },
         false, "/api/manage/groups", "TRADING HALTED"},
        {"symbol", [](BackOfficeClient& o, bool on) { return PlatformSwitch::SymbolAsync(o, "bs-eurusd", on); },
         [](BackOfficeClient& o) {
             const auto symbols = Await(o.FetchBrokerSymbolsAsync());
             for (const backoffice::BrokerSymbol& s : symbols.Value())
                 if (s.BrokerSymbolId == u"bs-eurusd")
                     return s.Enabled;
             return false;
         },
         true, "/api/manage/symbols", "DISABLED"},
    };
    auto admin = broker->Staff(QStringLiteral("admin2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool to = !c.From;
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"%1","method":"GET","status":503})").arg(c.ReadPath)), 200);
        // One failed read is followed by a second, which succeeds and settles the switch as done.
        EXPECT_EQ(Await(c.To(*admin.Office, to)), (PlatformSwitch::Run{true, c.ToText, to}));
        ASSERT_TRUE(Await(c.To(*admin.Office, c.From)).Done);

        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"%1","method":"GET","status":503,"count":2})").arg(c.ReadPath)), 200);
        // Unread and not Unknown: the server's answer did arrive this time, and only the proof
        // could not be read.
        EXPECT_EQ(Await(c.To(*admin.Office, to)), (PlatformSwitch::Run{false, PlatformSwitch::Unread, std::nullopt}));
        // The state had in fact changed, so reporting a failure would have been wrong.
        EXPECT_EQ(c.Shown(*admin.Office), to);
        ASSERT_TRUE(Await(c.To(*admin.Office, c.From)).Done);
        EXPECT_EQ(c.Shown(*admin.Office), c.From);
    }
}

TEST_F(DealingFlowTest, SigningEveryClientOutIsDoneOnlyWhenTheLogShowsItAndARefusalSignsNobodyOut) {
    auto manager = broker->Staff(QStringLiteral("manager"));
    auto admin = broker->Staff(QStringLiteral("admin2"));
    // The word that confirms the sign-out; the server refuses the call when it does not match, as
    // the second attempt below shows.
    const QString word = QStringLiteral("trade.ondel.localhost");
    // The suite's earlier sign-ins go first, so that the counts below are this test's.
    ASSERT_TRUE(Await(admin.Office->SignOutAllClientsAsync(word, QStringLiteral("clean slate"))).Ok());
    // Two sign-ins of one trader, so the text has to count one account and two sessions.
    auto trader = broker->Trader();
    auto again = broker->Trader();
    // The length of the log before the attempts. A refused sign-out must not add an entry to it.
    const qsizetype logged = Await(admin.Office->FetchIncidentsAsync()).Value().size();

    const PlatformSwitch::Run refused = Await(PlatformSwitch::SignOutAllAsync(*manager.Office, word, QStringLiteral("breach")));
    EXPECT_FALSE(refused.Done);
    EXPECT_TRUE(refused.Text.startsWith(u"FAILED \u00B7 You need")) << refused.Text.toStdString();
    const PlatformSwitch::Run wrong = Await(PlatformSwitch::SignOutAllAsync(*admin.Office, "trade.example", QStringLiteral("breach")));
    EXPECT_FALSE(wrong.Done);
    EXPECT_TRUE(wrong.Text.startsWith(u"FAILED \u00B7 ")) << wrong.Text.toStdString();
    // Neither refusal ended the trader's session.
    EXPECT_TRUE(Await(trader.Api->FetchAccountAsync()).Ok());
    EXPECT_EQ(Await(admin.Office->FetchIncidentsAsync()).Value().size(), logged);

    // The log is read before the send and after it. A read after it that fails is made again: once is not enough to
    // leave the outcome unknown.
    ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/emergency/incidents","status":503,"count":2})"), 200);
    // The two failing reads are the one before the send and the first one after it. The second
    // read after it finds the entry and makes the run done.
    const PlatformSwitch::Run readAgain = Await(PlatformSwitch::SignOutAllAsync(*admin.Office, word, QStringLiteral("breach")));
    EXPECT_TRUE(readAgain.Done);
    EXPECT_EQ(readAgain.Now, true);
    EXPECT_EQ(readAgain.Text, u"all clients signed out: 1 account \u00B7 2 sessions ended; 0 portal clients \u00B7 0 sessions ended"_qs);
    EXPECT_EQ(Await(trader.Api->FetchAccountAsync()).Status(), 401);
    // A success whose log cannot be read again is not known, never told failed.
    auto second = broker->Trader();
    ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/emergency/incidents","status":503,"count":3})"), 200);
    // Three failures cover the read before the send and both after it, which leaves nothing to
    // prove the sign-out with.
    const PlatformSwitch::Run unread = Await(PlatformSwitch::SignOutAllAsync(*admin.Office, word, QStringLiteral("breach")));
    EXPECT_EQ(unread, (PlatformSwitch::Run{false, PlatformSwitch::Unread, std::nullopt}));
    // The session is gone all the same, which is why the run above must not be told as failed.
    EXPECT_EQ(Await(second.Api->FetchAccountAsync()).Status(), 401);

    // Everybody was signed out above, so the next count starts from these two sessions only.
    auto third = broker->Trader();
    auto fourth = broker->Trader();
    const PlatformSwitch::Run done = Await(PlatformSwitch::SignOutAllAsync(*admin.Office, word, QStringLiteral("breach")));
    EXPECT_TRUE(done.Done);
    EXPECT_EQ(done.Now, true);
    EXPECT_EQ(done.Text, u"all clients signed out: 1 account \u00B7 2 sessions ended; 0 portal clients \u00B7 0 sessions ended"_qs);
    EXPECT_EQ(Await(third.Api->FetchAccountAsync()).Status(), 401);
    const auto log = Await(admin.Office->FetchIncidentsAsync());
    ASSERT_FALSE(log.Value().isEmpty());
    // The newest entry comes first in the log.
    EXPECT_EQ(log.Value().first().Kind, QStringLiteral("SIGN_OUT_CLIENTS"));
}

// A sign-out whose answer was lost is told by the incident log: a sign-out this staff member started since the send
// is done, none is not done; one the log held before is not this one.
TEST_F(DealingFlowTest, ASignOutWhoseAnswerWasLostIsToldFromTheIncidentLog) {
    auto admin = broker->SignedIn(QStringLiteral("admin2"));
    const QString word = QStringLiteral("trade.ondel.localhost");
    // Each case pairs what happens to the answer with the run to be reported and with whether the
    // trader really was signed out.
    const struct {
        const char* Name;
        QString Fault;
        PlatformSwitch::Run Told;
        bool SignedOut;
    } cases[] = {
        {"empty 200 after signing out", R"("body":"","act":"after")", {true, PlatformSwitch::SignedOutUncounted, true}, true},
        {"bare 502 after signing out", R"("status":502,"body":"<html>Bad gateway</html>","type":"text/html","act":"after")",
         {true, PlatformSwitch::SignedOutUncounted, true}, true},
        // The log holds this member's sign-outs of the cases above: none of them is this one.
        {"empty 200, nothing done", R"("body":"")",
         {false, u"FAILED \u00B7 the server did not show the change"_qs, false}, false},
    };
    // The order matters: the last case is only a test of "not this one" because the first two have
    // left sign-outs by the same member in the log.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        // A fresh session for every case, since the one before may have ended all of them.
        auto trader = broker->Trader();
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/emergency/sign-out-clients","method":"POST",%1})").arg(k.Fault)),
                  200);
        // The counts of accounts and sessions were in the lost answer. The log can prove the
        // sign-out but not give its numbers, so the text for the first two cases has none.
        EXPECT_EQ(Await(PlatformSwitch::SignOutAllAsync(*admin.Office, word, QStringLiteral("breach"))), k.Told);
        // Compares two truths, so the last case also requires that the session still works.
        EXPECT_EQ(Await(trader.Api->FetchAccountAsync()).Status() == 401, k.SignedOut);
    }
}

TEST_F(DealingFlowTest, TheSignOutWordComesFromTheShellsBrokerAddressWithoutAProbeAndElseFromTheProbe) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    // Counts requests to the sign-out path, the one the word is probed from.
    const auto probes = [] {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Target == QLatin1String("/api/manage/emergency/sign-out-clients") ? 1 : 0;
        return n;
    };
    const auto wordNow = [&] {
        const auto shell = Await(admin.Office->FetchShellInfoAsync());
        EXPECT_TRUE(shell.Ok());
        // Cleared after the shell has been read, so that only requests made for the word itself
        // are counted.
        broker->ClearRequests();
        return Await(PlatformSwitch::SignOutWordAsync(*admin.Office, shell.Value().BrokerAddress));
    };
    EXPECT_EQ(wordNow(), "trade.ondel.localhost");
    // No custom domain is set at this point, so the shell does not settle the word and one request
    // is needed.
    EXPECT_EQ(probes(), 1);

    ASSERT_TRUE(Await(admin.Office->PatchSettingsAsync({{"customDomain", " Trade.Broker.Example "}})).Ok());
    const QString word = wordNow();
    // The domain was saved with blanks around it and with capitals; the word comes out trimmed and
    // in small letters.
    EXPECT_EQ(word, "trade.broker.example");
    EXPECT_EQ(probes(), 0);
    // The word is the one the server takes.
    EXPECT_TRUE(Await(PlatformSwitch::SignOutAllAsync(*admin.Office, word, QStringLiteral("drill"))).Done);
    // Put back, because other tests in this suite confirm with trade.ondel.localhost.
    ASSERT_TRUE(Await(admin.Office->PatchSettingsAsync({{"customDomain", ""}})).Ok());
}

TEST_F(DealingFlowTest, ACappedDealsListNamesTheCutInItsHeader) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // Three positions closed together give at least three deals, one more than the limit of two
    // set below.
    for (int i = 0; i < 3; ++i)
        OpenFor(*c.Office, "5002", "eurusd");
    ASSERT_TRUE(Await(c.Office->CloseBulkDetailedAsync("ALL", "", "5002")).Ok());
    ASSERT_EQ(broker->Control("/dev/row-limit", R"({"limit":2})"), 200);

    const auto deals = Await(c.Office->FetchDealsWithCapAsync("", "", "", ""));
    ASSERT_TRUE(deals.Ok());
    ASSERT_EQ(deals.Value().size(), 2);
    // "At least", because deals from earlier tests count towards the total as well.
    ASSERT_TRUE(deals.TotalCount() && *deals.TotalCount() >= 3);
    const int n = int(deals.Value().size());
    // The first pair is rows shown of rows loaded, here the same number twice; the second is the
    // cap against the server's total. With 3 deals in all it would read "2 SHOWN OF 2" and then
    // "LATEST 2 OF 3".
    EXPECT_EQ(backoffice::DealsHeader::Text(n, n, deals.Truncated(), deals.TotalCount(), deals.RowLimit(), "", ""),
              QStringLiteral("2 SHOWN OF 2 \u00B7 LATEST 2 OF %1; USE THE DATE RANGE FOR OLDER").arg(*deals.TotalCount()));
}

}  // namespace
}  // namespace ondel::test
