/*
 * Runs the dealing desk's money-changing calls against a test broker that can drop, delay or
 * replace its answers, and checks that what the dealer is told agrees with what the server did. A
 * test arms faults by path and method, presses through the desk's call, then reads positions,
 * orders or the audit to learn the truth. The fixtures build on one another: accounts and closes
 * first, then a trader with queued orders, then the matrix that crosses call and fault. Set-up has
 * to come before arming a fault, because a fault is used up by the next matching request.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/dealing/DealingCloses.h"
#include "shared/backoffice/dealing/DealingDecisions.h"
#include "shared/backoffice/dealing/DealingQueue.h"
#include "shared/backoffice/dealing/PositionActions.h"

#include "shared/backoffice/dealing/StaffOrders.h"
#include "shared/backoffice/hedging/CoverageOrders.h"
#include "shared/backoffice/partners/IbPayouts.h"
#include "support/ChangeMatrix.h"

#include <QTest>

#include <cmath>
#include <ostream>

namespace ondel::backoffice {
// GoogleTest finds PrintTo through the namespace of the argument's type, so these overloads have
// to live in ondel::backoffice; moved into the test namespace they would be ignored and a failed
// comparison would print raw bytes. The outcome prints as its enum number.
inline void PrintTo(const DecisionRun& r, std::ostream* os) {
    *os << "{" << int(r.Outcome) << ", " << r.Status.toStdString() << ", " << r.Error.toStdString() << "}";
}
inline void PrintTo(const DealingCloses::Run& r, std::ostream* os) {
    *os << "{" << r.Sent << ", " << r.Text.toStdString() << ", " << r.Ok << "}";
}
}  // namespace ondel::backoffice

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BulkCloseResult;
using backoffice::CloseShownPlan;
using backoffice::DealingCloses;
using backoffice::DealingDecisions;
using backoffice::DecisionRun;
using backoffice::ManagePosition;
using backoffice::PositionActions;
using Kind = DecisionRun::Kind;

// Used both to arm a fault and to count requests, so the two cannot drift apart. The path names no
// account, which is why tests that count closes clear the request log first.
const QString ClosePath = QStringLiteral("/api/manage/positions/close-bulk");

// The desk's own calls under faults on their answers: the dealer is told what the server did, never the opposite.
class DealingChangeTest : public StaffSuite {
protected:
    void SetUp() override {
        StaffSuite::SetUp();
        // Signed in through the back office's own sign-in: its presses know whose held requests are theirs.
        dealer = broker->SignedIn(QStringLiteral("admin2"));
    }

    // A fresh account with n open positions; its number.
    QString AccountWith(int n) {
        // The counter is raised before use, so the first account is 7701. arg() fills both %1
        // marks, giving that account the owner cli-dcm-7701.
        const QString account = QString::number(++nextAccount);
        EXPECT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-dcm-%1","balance":10000})").arg(account)),
                  200);
        for (int i = 0; i < n; ++i) {
            // EXPECT is used here and not ASSERT, because a fatal assertion cannot be used in a
            // function that returns a value. A failed open is therefore recorded and the caller
            // still gets an account, with fewer positions than it asked for.
            JsonBody::Object body{{"accountId", account}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.01"}};
            EXPECT_TRUE(Await(dealer.Office->OpenPositionForAccountAsync(body)).Ok());
        }
        return account;
    }
    // A failed read returns an empty list but also records a test failure. Without that, a check
    // that an account has no positions left would pass on a read that never worked.
    QList<ManagePosition> OpenOn(const QString& account) {
        const auto open = Await(dealer.Office->FetchAccountManagePositionsAsync(account));
        EXPECT_TRUE(open.Ok());
        return open.Ok() ? open.Value() : QList<ManagePosition>();
    }
    // The last argument is the tail of a JSON object and has to begin with a comma or be empty:
    // passing ,"drop":"before" yields an object with path, method and drop. Faults on one route
    // queue up and are met in the order they were armed. The ASSERT leaves only this helper; the
    // calling test runs on.
    void Fault(const QString& path, const QString& method, const QString& what) {
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"%1","method":"%2"%3})").arg(path, method, what)), 200);
    }
    // Counts exact matches of method and target in the broker's log, which reaches back to the
    // last ClearRequests.
    int Sent(const QString& method, const QString& target) {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Method == method && r.Target == target;
        return n;
    }

    StaffBroker::Client dealer;
    // Static, so the numbering runs on through the tests of a process and an account is not handed
    // out twice with old positions on it.
    static inline int nextAccount = 7700;
};

// A close the server carried out and then answered with a 5xx, a 408 or a proxy's page is told from the positions
// it holds afterwards: closed, never "FAILED" or "not closed".
TEST_F(DealingChangeTest, ACloseAnsweredWithAServerFailureAfterClosingIsToldClosed) {
    // Four answers that do not say the close worked, though it did. The two 500s differ in whether
    // the body is the API's own JSON error, since a readable error must not be taken as proof that
    // nothing happened.
    const struct {
        const char* Name;
        const char* Fault;
    } faults[] = {
        {"500 after closing", R"(,"status":500,"body":"","act":"after")"},
        {"500 with its JSON body after closing", R"(,"status":500,"body":{"error":"INTERNAL_ERROR","message":"Internal error"},"act":"after")"},
        {"503 page after closing", R"(,"status":503,"body":"<html>Service Unavailable</html>","act":"after")"},
        {"408 after closing", R"(,"status":408,"body":"","act":"after")"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.Name);
        {
            const QString account = AccountWith(2);
            Fault(ClosePath, "POST", f.Fault);
            backoffice::CloseOnce once;
            const auto run = Await(DealingCloses::CloseAccountAsync(*dealer.Office, once, account, account, "ALL", {}, {}));
            EXPECT_TRUE(OpenOn(account).isEmpty());
            // The expected text is built from a result of 2 asked, 2 closed, 0 failed, so the
            // dealer reads the wording of an ordinary success although no such answer arrived.
            EXPECT_EQ(run, (DealingCloses::Run{true, BulkCloseResult{2, 2, 0, {}}.ShortMessage(account, {}).first, true}));
        }
        {
            const QString account = AccountWith(1);
            // The plan has to be taken while the position is still open: it carries the ids that
            // were on screen, and the look-up after the lost answer is judged against them.
            const CloseShownPlan::Plan plan = CloseShownPlan::Of(OpenOn(account));
            Fault(ClosePath, "POST", f.Fault);
            backoffice::CloseOnce once;
            const auto run = Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan));
            EXPECT_TRUE(OpenOn(account).isEmpty());
            EXPECT_EQ(run, (DealingCloses::Run{true, CloseShownPlan::Answered(plan, BulkCloseResult{1, 1, 0, {}}), true}));
        }
    }
}

// A close that never reached the server, whose look-up of the positions is answered with nothing to read ({}, a
// page, rows of the wrong kinds), is not known: never "closed", and the position is still open.
TEST_F(DealingChangeTest, ACloseDroppedBeforeSendingWithAnUnreadableLookUpIsNotToldClosed) {
    const char* lookUps[] = {R"(,"body":{})", R"(,"body":{"positions":"x"})", R"(,"body":"<html>Checking your browser</html>")",
                             R"(,"body":[{"id":7}])"};
    for (const char* lookUp : lookUps) {
        SCOPED_TRACE(lookUp);
        const QString account = AccountWith(1);
        const CloseShownPlan::Plan plan = CloseShownPlan::Of(OpenOn(account));
        Fault(ClosePath, "POST", R"(,"drop":"before")");
        // Armed after the plan was read, so it is met by the look-up that follows the lost close.
        // That uses it up, and the OpenOn check further down reads the real positions again.
        Fault("/api/manage/positions", "GET", lookUp);
        backoffice::CloseOnce once;
        const auto shown = Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan));
        // The first field is true although the request was dropped on its way: the press did go
        // out, and from the desk's side its fate is open. The last field stays false because
        // nothing confirmed a close.
        EXPECT_EQ(shown, (DealingCloses::Run{true, CloseShownPlan::FailedCall(plan, DealingCloses::LostUnread), false}));
        EXPECT_EQ(OpenOn(account).size(), 1);

        // The whole account: the read before goes through, the one after says nothing.
        Fault(ClosePath, "POST", R"(,"drop":"before")");
        // An empty tail arms an entry that changes nothing and is used up by the first read.
        // Without it the unreadable answer would hit the read before the close, and the look-up
        // afterwards would succeed.
        Fault("/api/manage/positions", "GET", "");
        Fault("/api/manage/positions", "GET", lookUp);
        const auto all = Await(DealingCloses::CloseAccountAsync(*dealer.Office, once, account, account, "ALL", {}, {}));
        EXPECT_EQ(all, (DealingCloses::Run{true, DealingCloses::LostUnread, false}));
        EXPECT_EQ(OpenOn(account).size(), 1);
        // Removes faults that were not used up, so the next round's set-up does not run into them.
        broker->Control("/dev/reset", "{}");
    }
}

// A close of shown rows answered with the route's last answer, handed back by a relay (another close's, naming other
// positions), is not taken for this close's: the positions read again tell it, and nothing closed.
TEST_F(DealingChangeTest, AShownCloseAnsweredWithAnotherClosesAnswerIsToldFromThePositions) {
    const QString first = AccountWith(1);
    // The interval of 0 turns off the double-click guard. The two closes below go through the same
    // object in quick succession, and with the default interval the second could be turned away
    // unsent.
    backoffice::CloseOnce once(0);
    const CloseShownPlan::Plan earlier = CloseShownPlan::Of(OpenOn(first));
    // This close has to succeed for the test to mean anything: its answer is the one the broker
    // hands back to the next close.
    ASSERT_TRUE(Await(DealingCloses::CloseShownAsync(*dealer.Office, once, earlier)).Ok);

    const QString account = AccountWith(1);
    const QList<ManagePosition> open = OpenOn(account);
    const CloseShownPlan::Plan plan = CloseShownPlan::Of(open);
    Fault(ClosePath, "POST", R"(,"previous":true)");
    const auto run = Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan));
    // One asked, none closed, one failed, with the id of this account's own position. The replayed
    // answer reported a success for another position, so taking it at face value would give the
    // opposite.
    EXPECT_EQ(run, (DealingCloses::Run{true, CloseShownPlan::Answered(plan, BulkCloseResult{1, 0, 1, {{open.value(0).Id, DealingCloses::StillOpen}}}),
                                       false}));
    EXPECT_EQ(OpenOn(account).size(), 1);
}

class DealingDeskChangeTest : public DealingChangeTest {
protected:
    void SetUp() override {
        DealingChangeTest::SetUp();
        trader = broker->Trader();
        // Dealing mode and the dealer being on are separate settings, and both are switched on
        // before TraderBuys expects its order to queue. An expiry of 30 seconds leaves a test time
        // to act on an offer.
        Risk({{"dealingMode", true}, {"offerExpirySeconds", 30}});
        ASSERT_TRUE(Await(dealer.Office->SetDealerOnAsync(true)).Ok());
    }
    // GoogleTest runs this after a failed test body too, so a failure does not leave dealing mode
    // on for whatever uses the broker next.
    void TearDown() override { Risk({{"dealingMode", false}, {"offerExpirySeconds", 15}}); }
    void Risk(JsonBody::Object body) {
        const auto r = Await(dealer.Office->PatchRiskAsync(std::move(body)));
        ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
    }
    // Places a market buy and checks that it was queued for the desk, because an order filled at
    // once would leave nothing to decide. The counter gives each order its own dcm- reference.
    QString TraderBuys() {
        const auto placed = Await(trader.Api->PlaceMarketOrderAsync("EURUSD", "BUY", "0.01", "", "", "", QStringLiteral("dcm-%1").arg(++orders)));
        EXPECT_TRUE(placed.Ok()) << placed.ErrorBody().toStdString();
        EXPECT_TRUE(placed.Value().Get(u"queued").Bool().value_or(false));
        return placed.Value().Get(u"order").Get(u"id").String();
    }
    // Reads the order as the trader sees it, independent of what the desk was told. An order that
    // is not listed gives an empty string, which matches none of the expected statuses.
    QString StatusOf(const QString& id) {
        const auto all = Await(trader.Api->FetchOrdersAsync(true));
        for (const auto& o : all.Value())
            if (o.Id == id)
                return o.Status;
        return {};
    }
    // Works only while the order is waiting, since the price is worked out from its entry in the
    // queue. Called after a decision, it records a failure and returns an empty price.
    QString OfferFor(const QString& id) {
        const auto queue = Await(dealer.Office->FetchDealingQueueAsync());
        for (const auto& o : queue.Value().Pending)
            if (o.Id == id)
                return backoffice::RequoteSteps::Price(o, 1, 0);
        ADD_FAILURE() << "not waiting: " << id.toStdString();
        return {};
    }
    // Accept, reject and requote of one order share this path. As it contains the order id,
    // counting requests on it needs no clearing of the log.
    static QString DecisionPath(const QString& id) { return QStringLiteral("/api/manage/dealing-queue/") + id; }

    StaffBroker::Client trader;
    static inline int orders = 0;
};

// Each desk answer told as the server carried it out: a server failure after acting is done, an answer that says
// nothing before acting leaves the order waiting and is told unknown, never done.
TEST_F(DealingDeskChangeTest, ADeskAnswerIsToldAsTheServerCarriedItOut) {
    const QString unknown = api::ApiResult<int>::OutcomeUnknownText();
    // Compare the two rows that answer an accept with {}: before acting it is told Unknown and the
    // order stays PENDING, after acting it is told Done and the order is FILLED. The answer is the
    // same in both, so the outcome must come from reading the order back and not from the body.
    const struct {
        const char* Name;
        const char* Verb;
        const char* Fault;
        DecisionRun Told;
        const char* Order;
    } cases[] = {
        {"accept, 500 after the fill", "ACCEPT", R"(,"status":500,"body":"","act":"after")", {Kind::Done, "ACCEPTED", {}}, "FILLED"},
        {"accept, 500 with its JSON body after the fill", "ACCEPT",
         R"(,"status":500,"body":{"error":"INTERNAL_ERROR","message":"Could not be processed."},"act":"after")", {Kind::Done, "ACCEPTED", {}},
         "FILLED"},
        {"reject, 503 page after rejecting", "REJECT", R"(,"status":503,"body":"<html>Service Unavailable</html>","act":"after")",
         {Kind::Done, "REJECTED", {}}, "REJECTED"},
        {"reject, 408 after rejecting", "REJECT", R"(,"status":408,"body":"","act":"after")", {Kind::Done, "REJECTED", {}}, "REJECTED"},
        {"accept, {} before acting", "ACCEPT", R"(,"body":{})", {Kind::Unknown, "PENDING", unknown}, "PENDING"},
        {"accept, ok alone before acting", "ACCEPT", R"(,"body":{"ok":true})", {Kind::Unknown, "PENDING", unknown}, "PENDING"},
        {"reject, {} before acting", "REJECT", R"(,"body":{})", {Kind::Unknown, "PENDING", unknown}, "PENDING"},
        {"reject, ok alone before acting", "REJECT", R"(,"body":{"ok":true})", {Kind::Unknown, "PENDING", unknown}, "PENDING"},
        {"requote, {} before acting", "REQUOTE", R"(,"body":{})", {Kind::Unknown, "PENDING", unknown}, "PENDING"},
        {"accept, {} after the fill", "ACCEPT", R"(,"body":{},"act":"after")", {Kind::Done, "ACCEPTED", {}}, "FILLED"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        const QString id = TraderBuys();
        // A requote needs its price while the order is still waiting, so it is fetched before the
        // decision; accept and reject go out with an empty one.
        const QString price = k.Verb == QLatin1String("REQUOTE") ? OfferFor(id) : QString();
        Fault(DecisionPath(id), "PATCH", k.Fault);
        backoffice::DecisionOnce once;
        EXPECT_EQ(Await(DealingDecisions::DecideAsync(*dealer.Office, once, id, k.Verb, price, "no")), k.Told);
        EXPECT_EQ(StatusOf(id), QLatin1String(k.Order));
        broker->Control("/dev/reset", "{}");
    }
}

// A requote whose answer was lost is the dealer's own, also when the client took or turned down the offer before
// the look-up read the queue.
TEST_F(DealingDeskChangeTest, ALostRequoteTheClientThenAnsweredIsDone) {
    for (const bool take : {true, false}) {
        SCOPED_TRACE(take ? "taken" : "turned down");
        const QString id = TraderBuys();
        const QString price = OfferFor(id);
        // Carried out at once, its answer held back and then lost.
        Fault(DecisionPath(id), "PATCH", R"(,"delayMs":400,"drop":"after")");
        backoffice::DecisionOnce once;
        // The press is started but not awaited. It has to stay in flight while the trader answers
        // below, so its result is collected only afterwards.
        auto press = DealingDecisions::DecideAsync(*dealer.Office, once, id, "REQUOTE", price, {});
        // Timing matters here: 150 ms is enough for the requote to be carried out, and the answer
        // is held for 400 ms, which leaves about 250 ms for the trader to respond before the
        // look-up starts. qWait keeps the event loop running, so the pending request makes
        // progress meanwhile.
        QTest::qWait(150);
        ASSERT_TRUE(Await(trader.Api->RequoteResponseAsync(id, take)).Ok());
        // The dealer's own action was the requote, so that is what is reported, whether the order
        // ended up FILLED or CANCELLED.
        EXPECT_EQ(Await(std::move(press)), (DecisionRun{Kind::Done, "REQUOTED", {}}));
        EXPECT_EQ(StatusOf(id), take ? QLatin1String("FILLED") : QLatin1String("CANCELLED"));
        broker->Control("/dev/reset", "{}");
    }
}

// The second click of a double click sends nothing and says so, and a press after an unknown outcome reads before
// it may send: one decision reaches the server, and the press is told what the server did.
TEST_F(DealingDeskChangeTest, ASecondPressOfADeskAnswerIsReadFirstNeverSentAgain) {
    // Double clicks 80 ms apart: the first still out, or already answered.
    for (const int delayMs : {300, 0}) {
        SCOPED_TRACE(delayMs);
        const QString id = TraderBuys();
        Fault(DecisionPath(id), "PATCH", QStringLiteral(R"(,"delayMs":%1)").arg(delayMs));
        backoffice::DecisionOnce once;
        auto first = DealingDecisions::DecideAsync(*dealer.Office, once, id, "ACCEPT", {}, {});
        QTest::qWait(80);
        const DecisionRun second = Await(DealingDecisions::DecideAsync(*dealer.Office, once, id, "ACCEPT", {}, {}));
        EXPECT_EQ(Await(std::move(first)), (DecisionRun{Kind::Done, "ACCEPTED", {}}));
        // Both cases are Busy and only the text tells them apart. With a delay of 300 ms the first
        // press is still out at 80 ms and the second gets no text; with no delay it has been
        // answered and the second is told that it was just sent.
        EXPECT_EQ(second, (delayMs > 0 ? DecisionRun{Kind::Busy, {}, {}} : DecisionRun{Kind::Busy, {}, backoffice::JustSentText}));
        EXPECT_EQ(Sent("PATCH", DecisionPath(id)), 1);
        EXPECT_EQ(StatusOf(id), "FILLED");
    }

    // Unknown twice over: the answer says nothing and the queue cannot be read. The next press reads first.
    const struct {
        const char* Name;
        const char* Fault;
        DecisionRun Told;   // the second press
        // The number of decisions sent by the end of the case. It is 1 if the server had acted,
        // since the read finds the order decided, and 2 if it had not, since the read finds the
        // order waiting and the press may then send.
        int Sends;
        const char* Order;
    } cases[] = {
        {"carried out", R"(,"body":"","act":"after")", {Kind::Done, "ACCEPTED", {}}, 1, "FILLED"},
        {"never carried out", R"(,"body":"")", {Kind::Done, "ACCEPTED", {}}, 2, "FILLED"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        const QString id = TraderBuys();
        Fault(DecisionPath(id), "PATCH", k.Fault);
        Fault("/api/manage/dealing-queue", "GET", R"(,"status":503)");
        // The interval is 100 ms and the test waits 150 ms before pressing again, so the next
        // press is not dismissed as a double click and has to go through the read-first path.
        backoffice::DecisionOnce once(100);
        const DecisionRun first = Await(DealingDecisions::DecideAsync(*dealer.Office, once, id, "ACCEPT", {}, {}));
        EXPECT_EQ(first.Outcome, Kind::Unknown);
        // An empty status means that even the queue could not be read. Where the look-up works and
        // finds the order still waiting, the status is PENDING instead.
        EXPECT_TRUE(first.Status.isEmpty());
        // Still unreadable: nothing is sent.
        Fault("/api/manage/dealing-queue", "GET", R"(,"body":{})");
        QTest::qWait(150);
        EXPECT_EQ(Await(DealingDecisions::DecideAsync(*dealer.Office, once, id, "ACCEPT", {}, {})),
                  (DecisionRun{Kind::Unknown, {}, DealingDecisions::StillChecking}));
        EXPECT_EQ(Sent("PATCH", DecisionPath(id)), 1);
        // Both queue faults are used up by now, so this press can read what became of the first
        // one. It either reports that decision as done or sends a new one, and in both cases the
        // order is filled once.
        EXPECT_EQ(Await(DealingDecisions::DecideAsync(*dealer.Office, once, id, "ACCEPT", {}, {})), k.Told);
        EXPECT_EQ(Sent("PATCH", DecisionPath(id)), k.Sends);
        EXPECT_EQ(StatusOf(id), QLatin1String(k.Order));
        broker->Control("/dev/reset", "{}");
    }
}

// A close pressed twice, as a double click or after its outcome stayed unknown, closes once and is told what closed.
TEST_F(DealingChangeTest, ASecondPressOfACloseIsReadFirstNeverSentAgain) {
    {
        const QString account = AccountWith(1);
        const CloseShownPlan::Plan plan = CloseShownPlan::Of(OpenOn(account));
        backoffice::CloseOnce once;
        // The close path is shared by all accounts, so closes from earlier steps would otherwise
        // be counted below.
        broker->ClearRequests();
        const auto first = Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan));
        const auto second = Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan));
        EXPECT_EQ(first, (DealingCloses::Run{true, "1 closed", true}));
        EXPECT_EQ(second, (DealingCloses::Run{false, backoffice::JustSentText, false}));
        EXPECT_EQ(Sent("POST", ClosePath), 1);
    }
    // Pressed again within the double-click interval after a position opened on the account: the second press sent
    // nothing and must not be told the first press's count.
    {
        const QString account = AccountWith(1);
        backoffice::CloseOnce once;
        const auto first = Await(DealingCloses::CloseAccountAsync(*dealer.Office, once, account, account, "ALL", {}, {}));
        EXPECT_TRUE(first.Ok) << first.Text.toStdString();
        // The account has to be empty here, so that the one position found at the end can only be
        // the one opened between the two presses.
        ASSERT_EQ(OpenOn(account).size(), 0);
        JsonBody::Object body{{"accountId", account}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.01"}};
        ASSERT_TRUE(Await(dealer.Office->OpenPositionForAccountAsync(body)).Ok());
        const auto second = Await(DealingCloses::CloseAccountAsync(*dealer.Office, once, account, account, "ALL", {}, {}));
        EXPECT_EQ(second, (DealingCloses::Run{false, backoffice::JustSentText, false}));
        EXPECT_EQ(OpenOn(account).size(), 1);
    }
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "never sent");
        const QString account = AccountWith(1);
        const CloseShownPlan::Plan plan = CloseShownPlan::Of(OpenOn(account));
        backoffice::CloseOnce once(100);
        Fault(ClosePath, "POST", closed ? R"(,"drop":"after")" : R"(,"drop":"before")");
        Fault("/api/manage/positions", "GET", R"(,"status":503)");
        broker->ClearRequests();
        // Both rounds give the same message at this point: with the answer lost and the positions
        // unreadable, a close that happened and one that did not look alike to the desk.
        EXPECT_EQ(Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan)),
                  (DealingCloses::Run{true, CloseShownPlan::FailedCall(plan, DealingCloses::LostUnread), false}));
        QTest::qWait(150);
        const auto again = Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan));
        // The dropped request is in the log as well, so a count of 1 in both rounds shows that the
        // second press posted nothing. Unlike a decision, a close found not carried out is not
        // sent again by that press; the dealer is asked to press once more.
        EXPECT_EQ(Sent("POST", ClosePath), 1);
        const BulkCloseResult stillOpen{1, 0, 1, {{plan.Close[0].Id, DealingCloses::StillOpen}}};
        // Told as the earlier close's, and a position it left open as one to press again for.
        EXPECT_EQ(again, (closed ? DealingCloses::Run{true, "1 closed" + DealingCloses::EarlierClose, true}
                                 : DealingCloses::Run{true,
                                                      CloseShownPlan::Answered(plan, stillOpen) + DealingCloses::EarlierClose +
                                                          DealingCloses::PressAgainToClose.arg(1),
                                                      false}));
        EXPECT_EQ(OpenOn(account).size(), closed ? 0 : 1);
        broker->Control("/dev/reset", "{}");
    }
}

// The matrix of the dealing family: every money row it owns, under the faults of the matrix (a seeded sample in the
// default run, all of them under ONDEL_SOAK=1), pressed through the desk's own calls where the back office has them
// (decisions, closes), through the client otherwise. A press told unknown is pressed again once, as a dealer would.
class DealingMatrixTest : public DealingDeskChangeTest {
protected:
    // Calls the set-up of the grandparent on purpose and skips the one that turns dealing mode on,
    // because the matrix sets that mode itself for each driver.
    void SetUp() override {
        DealingChangeTest::SetUp();
        trader = broker->Trader();
        ASSERT_TRUE(Await(dealer.Office->SetDealerOnAsync(true)).Ok());
    }
    void TearDown() override { Risk({{"dealingMode", false}, {"offerExpirySeconds", 15}}); }

    // One fresh item of a row, and what the press and the check need of it.
    struct Item {
        // A row fills only the fields it needs, and the main loop picks the id for the route by
        // looking at them: a filled Order is preferred to Position. Filling Order on a position
        // row would arm the fault on the wrong path.
        QString Account, Position, Other, Order, Price, Path;
        int Before = 0;
    };
    // Make runs before the faults are armed, Press under them, and Seen after they are cleared.
    // Where the end state cannot show a count, as with an account that has no positions left, Seen
    // uses Once, which takes a later send after one that acted as a second change: an acting fault
    // with two sends gives {true, 2}.
    struct Driver {
        api::Change Call;
        std::function<Item()> Make;
        std::function<Told(const Item&)> Press;
        // Whether the server carried it out, and how many times.
        std::function<std::pair<bool, int>(const Item&, const ChangeFault&, int sent)> Seen;
    };

    // An overtaken decision counts as refused, since someone else's decision stood and not this
    // one. Whatever is left over, Busy included, counts as unknown.
    static Told OfDecision(const DecisionRun& r) {
        return r.Outcome == Kind::Done ? Told::Done : r.Outcome == Kind::Refused || r.Outcome == Kind::Overtaken ? Told::Refused : Told::Unknown;
    }
    template <class T>
    static Told OfResult(const api::ApiResult<T>& r) {
        // The order of the tests matters: a result that is not Ok may still be unknown, and
        // calling it refused would claim that the server did nothing.
        return r.Ok() ? Told::Done : r.OutcomeUnknown() ? Told::Unknown : Told::Refused;
    }
    // Counts the audit entries for one order, one action and the dealer's own sign-in. Order
    // status would not do, because an order decided twice looks the same as one decided once.
    int DecidedBy(const QString& id, const char* action) {
        const auto audit = Await(admin.Office->FetchDealingAuditAsync());
        EXPECT_TRUE(audit.Ok());
        int n = 0;
        for (const auto& e : audit.Value())
            n += e.Row.EntityId == id && e.Action == QLatin1String(action) &&
                 e.Row.ActorEmail.compare(StaffBroker::Email("admin2"), Qt::CaseInsensitive) == 0;
        return n;
    }
    // Gives nullopt when the position is no longer open, which the callers take as "not carried
    // out".
    std::optional<ManagePosition> PositionOf(const QString& account, const QString& id) {
        for (const ManagePosition& p : OpenOn(account))
            if (p.Id == id)
                return p;
        return std::nullopt;
    }
    // A buy limit far below the market: placed on an account, it rests there.
    static auto RestingBuy() {
        return backoffice::StaffOrders::PendingBody("eurusd", "BUY", "LIMIT", "0.01", "0.50000", "", "", "", "", "");
    }
    // Places that order on the account through the desk, before the press; its id.
    QString PlaceResting(const QString& account) {
        // Returns an empty id if placing failed; the failure itself is recorded by the EXPECT.
        const auto placed = Await(dealer.Office->PlaceStaffPendingOrderAsync(account, RestingBuy()));
        EXPECT_TRUE(placed.Ok());
        return placed.Ok() ? placed.Value().Get(u"order").Get(u"id").String() : QString();
    }
    // The account's pending orders, as the desk shows them.
    int RestingOn(const QString& account) {
        int n = 0;
        const auto desk = Await(dealer.Office->FetchDealingDeskAsync());
        EXPECT_TRUE(desk.Ok());
        for (const auto& o : desk.Value().RestingOrders)
            n += o.AccountNumber == account;
        return n;
    }
    // Carried out once, or twice when a later send followed one that acted.
    static std::pair<bool, int> Once(bool did, const ChangeFault& f, int sent) { return {did, did ? (f.Acts && sent > 1 ? 2 : 1) : 0}; }

    // Initialised when the fixture is constructed, before SetUp runs, so broker has to be usable
    // by then. It is separate from dealer so that reading the audit does not depend on the client
    // under test.
    StaffBroker::Client admin = broker->Staff(QStringLiteral("admin"));
};

TEST_F(DealingMatrixTest, EveryDealingMoneyRowUnderEveryFault) {
    using C = api::Change;
    ChangeMatrix matrix;
    // An interval of 0 lets the second press follow at once without being taken for a double
    // click. The object is shared by all decision rows, and it is what makes a press after an
    // unknown outcome read first.
    backoffice::DecisionOnce decisions(0);
    backoffice::CloseOnce closes(0);
    const auto onePosition = [this] {
        Item i;
        i.Account = AccountWith(1);
        // value(0) gives an empty position if the open failed, so the row goes on with an empty id
        // and a recorded failure instead of indexing past the end.
        i.Position = OpenOn(i.Account).value(0).Id;
        return i;
    };
    const auto decision = [this, &decisions](const char* verb) {
        return [this, &decisions, verb](const Item& i) {
            // The second press reuses the same DecisionOnce, order and price, which is how it is
            // recognised as a repeat of the first. A press still unknown after that is reported as
            // unknown.
            Told t = OfDecision(Await(DealingDecisions::DecideAsync(*dealer.Office, decisions, i.Order, verb, i.Price, "matrix")));
            if (t == Told::Unknown)
                t = OfDecision(Await(DealingDecisions::DecideAsync(*dealer.Office, decisions, i.Order, verb, i.Price, "matrix")));
            return t;
        };
    };
    const auto queued = [this](bool requote) {
        Item i;
        i.Order = TraderBuys();
        if (requote)
            i.Price = OfferFor(i.Order);
        i.Path = DecisionPath(i.Order);
        return i;
    };
    const std::vector<Driver> drivers = {
        {C::DealingDecision, [&] { return queued(false); }, decision("ACCEPT"),
         [this](const Item& i, const ChangeFault&, int) {
             const int n = DecidedBy(i.Order, "DEALING_ORDER_ACCEPTED");
             return std::pair{n > 0, n};
         }},
        {C::DealingDecision, [&] { return queued(false); }, decision("REJECT"),
         [this](const Item& i, const ChangeFault&, int) {
             const int n = DecidedBy(i.Order, "DEALING_ORDER_REJECTED");
             return std::pair{n > 0, n};
         }},
        {C::DealingDecision, [&] { return queued(true); }, decision("REQUOTE"),
         [this](const Item& i, const ChangeFault&, int) {
             const int n = DecidedBy(i.Order, "DEALING_ORDER_REQUOTED");
             return std::pair{n > 0, n};
         }},
        {C::StaffCloseBulk, onePosition,
         [&](const Item& i) {
             // The plan is read once and used for both presses. Reading it again after a close
             // that had gone through would give an empty plan, and the second press would no
             // longer ask about the same positions.
             const CloseShownPlan::Plan plan = CloseShownPlan::Of(OpenOn(i.Account));
             auto run = Await(DealingCloses::CloseShownAsync(*dealer.Office, closes, plan));
             // The run has no separate field for "unknown", so a lost answer is recognised by
             // comparing its text. This comparison has to follow if the wording is built
             // differently.
             if (run.Text == CloseShownPlan::FailedCall(plan, DealingCloses::LostUnread))
                 run = Await(DealingCloses::CloseShownAsync(*dealer.Office, closes, plan));
             return run.Ok ? Told::Done : run.Text == CloseShownPlan::FailedCall(plan, DealingCloses::LostUnread) ? Told::Unknown : Told::Refused;
         },
         [this](const Item& i, const ChangeFault& f, int sent) { return Once(OpenOn(i.Account).isEmpty(), f, sent); }},
        {C::StaffCloseBulk, onePosition,
         [&](const Item& i) {
             auto run = Await(DealingCloses::CloseAccountAsync(*dealer.Office, closes, i.Account, i.Account, "ALL", {}, {}));
             if (run.Text == DealingCloses::LostUnread)
                 run = Await(DealingCloses::CloseAccountAsync(*dealer.Office, closes, i.Account, i.Account, "ALL", {}, {}));
             return run.Ok ? Told::Done : run.Text == DealingCloses::LostUnread ? Told::Unknown : Told::Refused;
         },
         [this](const Item& i, const ChangeFault& f, int sent) { return Once(OpenOn(i.Account).isEmpty(), f, sent); }},
        {C::StaffPositionClose, onePosition,
         [this](const Item& i) { return OfResult(Await(dealer.Office->AdminClosePositionAsync(i.Position, std::nullopt))); },
         [this](const Item& i, const ChangeFault& f, int sent) { return Once(OpenOn(i.Account).isEmpty(), f, sent); }},
        {C::StaffCloseBy,
         [this] {
             Item i;
             i.Account = AccountWith(1);
             // Closing by needs two opposite positions in the same symbol. The SELL matches the
             // BUY from AccountWith in volume, so a successful close leaves the account empty,
             // which is what Seen checks.
             JsonBody::Object body{{"accountId", i.Account}, {"symbolId", "eurusd"}, {"side", "SELL"}, {"volume", "0.01"}};
             EXPECT_TRUE(Await(dealer.Office->OpenPositionForAccountAsync(body)).Ok());
             const auto open = OpenOn(i.Account);
             i.Position = open.value(0).Id;
             i.Other = open.value(1).Id;
             return i;
         },
         [&](const Item& i) {
             auto run = Await(DealingCloses::CloseByAsync(*dealer.Office, closes, i.Account, i.Position, i.Other));
             if (run.Text == DealingCloses::LostUnread)
                 run = Await(DealingCloses::CloseByAsync(*dealer.Office, closes, i.Account, i.Position, i.Other));
             return run.Ok ? Told::Done : run.Text == DealingCloses::LostUnread ? Told::Unknown : Told::Refused;
         },
         [this](const Item& i, const ChangeFault& f, int sent) { return Once(OpenOn(i.Account).isEmpty(), f, sent); }},
        {C::StaffPositionOpen,
         [this] {
             Item i;
             // The account starts with no positions, so the number found after the press is the
             // number of times the open was carried out.
             i.Account = AccountWith(0);
             return i;
         },
         [this](const Item& i) {
             JsonBody::Object body{{"accountId", i.Account}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.01"}};
             return OfResult(Await(dealer.Office->OpenPositionForAccountAsync(body)));
         },
         [this](const Item& i, const ChangeFault&, int) {
             const int n = int(OpenOn(i.Account).size());
             return std::pair{n > 0, n};
         }},
        {C::StaffManualPosition,
         [this] {
             Item i;
             i.Account = AccountWith(0);
             // Pins the quote so that the 1.10010 typed in the press equals the ask of 1.1001, and
             // market movement cannot decide whether the manual price is accepted.
             EXPECT_EQ(broker->Control("/dev/market", R"({"symbol":"EURUSD","hold":true,"bid":1.1,"ask":1.1001})"), 200);
             return i;
         },
         [this](const Item& i) {
             return OfResult(Await(dealer.Office->AddManualPositionAsync(
                 i.Account, backoffice::StaffOrders::ManualBody("eurusd", "BUY", "0.01", "1.10010", std::nullopt, "edited", "", "", "desk", false))));
         },
         [this](const Item& i, const ChangeFault&, int) {
             const int n = int(OpenOn(i.Account).size());
             return std::pair{n > 0, n};
         }},
        {C::StaffAccountOrder,
         [this] {
             Item i;
             i.Account = AccountWith(0);
             return i;
         },
         [this](const Item& i) {
             return OfResult(Await(dealer.Office->PlaceStaffPendingOrderAsync(i.Account, RestingBuy())));
         },
         [this](const Item& i, const ChangeFault&, int) {
             // The order rests far below the market and does not fill, so a request carried out
             // twice shows as two resting orders.
             const int n = RestingOn(i.Account);
             return std::pair{n > 0, n};
         }},
        {C::StaffOrderCancel,
         [this] {
             Item i;
             i.Account = AccountWith(0);
             i.Order = PlaceResting(i.Account);
             return i;
         },
         [this](const Item& i) { return OfResult(Await(dealer.Office->CancelOrderAsync(i.Order, "matrix"))); },
         [this](const Item& i, const ChangeFault& f, int sent) { return Once(RestingOn(i.Account) == 0, f, sent); }},
        {C::StaffPositionBook, onePosition, [this](const Item& i) { return OfResult(Await(dealer.Office->BookPositionAsync(i.Position))); },
         [this](const Item& i, const ChangeFault& f, int sent) {
             // Book A counts as proof of the change, so this relies on a fresh position not
             // starting there. A position that is gone counts as not changed.
             const auto p = PositionOf(i.Account, i.Position);
             return Once(p && p->BookType == u"A", f, sent);
         }},
        {C::StaffPositionModify, onePosition,
         [this](const Item& i) {
             return OfResult(Await(dealer.Office->AdminModifyPositionAsync(i.Position, QStringLiteral("0.50000"), std::nullopt, "matrix")));
         },
         [this](const Item& i, const ChangeFault& f, int sent) {
             // The stop loss comes back as a number, so it is compared with 0.5 within a small
             // tolerance and not for equality.
             const auto p = PositionOf(i.Account, i.Position);
             return Once(p && p->SlPrice && std::abs(*p->SlPrice - 0.5) < 1e-9, f, sent);
         }},
    };
    // Closed deals and open positions whose delete, void or reverse waits for a second staff member.
    const auto closedDeal = [this] {
        Item i;
        i.Account = AccountWith(1);
        i.Position = OpenOn(i.Account).value(0).Id;
        // Closed before the faults are armed, and Position keeps the id, by which the delete and
        // void rows then address the closed deal.
        EXPECT_TRUE(Await(dealer.Office->AdminClosePositionAsync(i.Position, std::nullopt)).Ok());
        return i;
    };
    const auto held = [this](const char* type) {
        // Judged by the requests waiting for approval and not by the deal, which stays as it is
        // until a second person approves. Two requests of the same type for one position count as
        // two changes.
        return [this, type](const Item& i, const ChangeFault&, int) {
            const auto requests = Await(dealer.Office->FetchPositionActionRequestsAsync(true));
            EXPECT_TRUE(requests.Ok());
            int n = 0;
            for (const auto& r : requests.Value())
                n += r.PositionId == i.Position && r.ActionType == QLatin1String(type);
            return std::pair{n > 0, n};
        };
    };
    std::vector<Driver> all = drivers;
    // Pressed as a dealer would: one told the answer was lost is pressed again once.
    backoffice::ActionOnce actions(0);
    using ActionPress = std::function<PositionActions::Run(const Item&)>;
    // Takes the press by value and keeps a copy, since the wrapper is stored in the driver list
    // and runs long after this call returns.
    const auto pressed = [](ActionPress press) {
        return [press](const Item& i) {
            auto run = press(i);
            if (run.Text == PositionActions::LostUnread)
                run = press(i);
            return run.Done ? Told::Done : run.Text == PositionActions::LostUnread ? Told::Unknown : Told::Refused;
        };
    };
    all.push_back({C::PositionDelete, closedDeal,
                   pressed([&](const Item& i) { return Await(PositionActions::DeleteAsync(*dealer.Office, actions, i.Position, "matrix")); }),
                   held("DELETE")});
    all.push_back({C::PositionVoid, closedDeal,
                   pressed([&](const Item& i) { return Await(PositionActions::VoidAsync(*dealer.Office, actions, i.Position)); }), held("VOID")});
    all.push_back({C::PositionReverse, onePosition, pressed([&](const Item& i) {
                       return Await(PositionActions::ReverseAsync(*dealer.Office, actions, i.Position, "CLOSE_AND_OPEN", QStringLiteral("matrix")));
                   }),
                   held("REVERSE")});
    // A partner's commission owed, released to a payout that waits for a second staff member.
    all.push_back({C::PartnerReleaseOwed,
                   [this] {
                       Item i;
                       // Account is the partner and Other the client linked to it. The release and
                       // the payout check both go by the partner's number.
                       i.Account = AccountWith(0);
                       i.Other = AccountWith(0);
                       const auto link = Await(dealer.Office->CreateIbRelationshipAsync(i.Account, i.Other, "PER_LOT", 1.0));
                       EXPECT_TRUE(link.Ok()) << link.ErrorBody().toStdString();
                       EXPECT_EQ(broker->Control("/dev/ib-commission", QStringLiteral(R"({"relationshipId":"%1","amount":"10.00"})")
                                                                          .arg(link.Value().Get(u"id").String())),
                                 200);
                       return i;
                   },
                   [this](const Item& i) { return OfResult(Await(dealer.Office->ReleaseOwedAsync(i.Account, "matrix"))); },
                   [this](const Item& i, const ChangeFault&, int) {
                       const auto payouts = Await(dealer.Office->FetchCrmIbPayoutsAsync());
                       EXPECT_TRUE(payouts.Ok());
                       int n = 0;
                       // Each payout entry for the partner counts, and the partner is new for this
                       // item, so a release carried out twice shows as 2.
                       for (const auto& p : payouts.Value().Rows)
                           n += p.IbAccount == i.Account;
                       return std::pair{n > 0, n};
                   }});

    // A partner's commission paid at once: the partner's account is credited the amount owed.
    backoffice::SendOnce payouts;
    const auto balanceOf = [this](const QString& account) { return StaffBalance(*dealer.Office, account); };
    all.push_back({C::IbUpdate,
                   [this, balanceOf] {
                       Item i;
                       i.Account = AccountWith(0);
                       i.Other = AccountWith(0);
                       const auto link = Await(dealer.Office->CreateIbRelationshipAsync(i.Account, i.Other, "PER_LOT", 1.0));
                       EXPECT_TRUE(link.Ok()) << link.ErrorBody().toStdString();
                       i.Path = link.Value().Get(u"id").String();
                       EXPECT_EQ(broker->Control("/dev/ib-commission", QStringLiteral(R"({"relationshipId":"%1","amount":"10.00"})").arg(i.Path)), 200);
                       // Turns off the second approval so the commission is credited at once and
                       // can be read from the balance; Seen turns it on again once the press is
                       // over.
                       EXPECT_EQ(broker->Control("/dev/ib-payouts", R"({"dual":false})"), 200);
                       // Taken after the set-up and before the press, so the later difference
                       // holds nothing but the payout.
                       i.Before = int(std::lround(balanceOf(i.Account)));
                       return i;
                   },
                   [&](const Item& i) {
                       // Each press fetches the link afresh, as a person would pay from the list
                       // in front of them. Reusing the first copy would press again with an amount
                       // owed that may already have been paid.
                       const auto press = [&] {
                           backoffice::IbRelationship link;
                           const auto links = Await(dealer.Office->FetchIbRelationshipsAsync());
                           EXPECT_TRUE(links.Ok());
                           for (const auto& l : links.Value())
                               if (l.Id == i.Path)
                                   link = l;
                           return Await(backoffice::IbPayouts::PayLinkAsync(*dealer.Office, payouts, link));
                       };
                       // Told the answer was lost, a person presses again once.
                       backoffice::PayoutResult r = press();
                       if (r.Unknown)
                           r = press();
                       return r.Ok ? Told::Done : r.Unknown ? Told::Unknown : Told::Refused;
                   },
                   [&](const Item& i, const ChangeFault&, int) {
                       EXPECT_EQ(broker->Control("/dev/ib-payouts", R"({"dual":true})"), 200);
                       // The amount owed is 10.00, so the credit divided by 10 is the number of
                       // payments: from 10000 to 10010 gives 1, to 10020 gives 2. Rounding absorbs
                       // floating-point noise.
                       const int times = int(std::lround((balanceOf(i.Account) - i.Before) / 10.0));
                       return std::pair{times > 0, times};
                   }});

    // Hedging: the coverage account's own positions, opened and closed by the desk. One coverage account serves the
    // run (it cannot change while legs are open); each item starts with its legs closed.
    const QString coverage = AccountWith(0);
    const auto legsOpen = [this, coverage] { return int(OpenOn(coverage).size()); };
    // Sets the same coverage account each time and closes what an earlier item left behind. The
    // check for 0 legs matters because the rows below judge success by counting legs.
    const auto noLegs = [this, coverage, legsOpen] {
        EXPECT_TRUE(Await(dealer.Office->SetCoverageAccountAsync(coverage)).Ok());
        EXPECT_TRUE(Await(dealer.Office->CloseLegsAsync(std::nullopt)).Ok());
        EXPECT_EQ(legsOpen(), 0);
        Item i;
        i.Account = coverage;
        return i;
    };
    const auto clientNet = [this, noLegs] {
        Item i = noLegs();
        // A new client position gives the desk a net exposure; with nothing to cover, a hedge
        // would open no leg and look as if it had not been carried out.
        i.Other = AccountWith(1);
        return i;
    };
    const auto opened = [legsOpen](const Item&, const ChangeFault&, int) {
        const int n = legsOpen();
        return std::pair{n > 0, n};
    };
    all.push_back({C::HedgeSymbols, clientNet,
                   [this](const Item&) { return OfResult(Await(dealer.Office->HedgeSymbolsAsync(QStringList{"EURUSD"}))); },
                   // A second hedge finds the net covered and opens nothing: a leg is the one hedge.
                   [legsOpen](const Item&, const ChangeFault&, int) { return std::pair{legsOpen() > 0, legsOpen() > 0 ? 1 : 0}; }});
    all.push_back({C::CloseLegs,
                   [this, clientNet, legsOpen] {
                       Item i = clientNet();
                       EXPECT_TRUE(Await(dealer.Office->HedgeSymbolsAsync(QStringList{"EURUSD"})).Ok());
                       // Makes sure there is a leg to close. Without it, 0 legs after the press
                       // would pass for a close that was carried out.
                       EXPECT_GT(legsOpen(), 0);
                       return i;
                   },
                   [this](const Item&) { return OfResult(Await(dealer.Office->CloseLegsAsync(QStringLiteral("EURUSD")))); },
                   // A second close finds no leg to close.
                   [legsOpen](const Item&, const ChangeFault&, int) { return std::pair{legsOpen() == 0, legsOpen() == 0 ? 1 : 0}; }});
    // A hedge order pressed as a dealer would: one told the answer was lost is pressed again once.
    backoffice::CoverageOnce hedges(0);
    all.push_back({C::CoverageOrder, noLegs,
                   [&](const Item&) {
                       // Both presses go through the same CoverageOnce with the same order
                       // details, so the second is seen as a repeat. Each order carried out adds a
                       // leg, which the opened check counts.
                       const auto press = [&] {
                           return Await(backoffice::CoverageOrders::PlaceAsync(*dealer.Office, hedges, "EURUSD", "BUY", "0.01", "", "",
                                                                               QStringLiteral("MARKET"), ""));
                       };
                       auto run = press();
                       if (run.Text == backoffice::CoverageOrders::LostUnread)
                           run = press();
                       return run.Placed ? Told::Done : run.Text == backoffice::CoverageOrders::LostUnread ? Told::Unknown : Told::Refused;
                   },
                   opened});

    // An account made close-only: the server cancels its pending orders.
    all.push_back({C::AccountUpdate,
                   [this] {
                       Item i;
                       i.Account = AccountWith(0);
                       PlaceResting(i.Account);
                       // Confirms the order is resting before the press, so that finding none
                       // afterwards shows the cancellation and not a set-up that failed.
                       EXPECT_EQ(RestingOn(i.Account), 1);
                       return i;
                   },
                   [this](const Item& i) { return OfResult(Await(dealer.Office->SetTradingRightsAsync(i.Account, "CLOSE_ONLY"))); },
                   // Once close-only, a second send cancels nothing more.
                   [this](const Item& i, const ChangeFault&, int) {
                       const bool did = RestingOn(i.Account) == 0;
                       return std::pair{did, did ? 1 : 0};
                   }});
    // An account opened with an opening balance, which waits for a second staff member.
    int openings = 0;
    all.push_back({C::AccountCreate,
                   [&openings] {
                       Item i;
                       // The numbered address is what Seen searches for, so an account opened
                       // twice is found twice. The counter lives outside the lambda, as the same
                       // Make runs once for each fault.
                       i.Other = QStringLiteral("matrix-opening-%1@x.localhost").arg(++openings);
                       return i;
                   },
                   [this](const Item& i) {
                       return OfResult(Await(dealer.Office->CreateAccountAsync("Matrix Client", i.Other, "pw-pw-pw-pw", "DEMO", {}, {},
                                                                             backoffice::TypedAmount{"100.00", "USD"}, {}, {})));
                   },
                   [this](const Item& i, const ChangeFault&, int) {
                       const auto accounts = Await(dealer.Office->FetchManageAccountsAsync());
                       EXPECT_TRUE(accounts.Ok());
                       int n = 0;
                       for (const auto& a : accounts.Value())
                           n += a.Email == i.Other;
                       return std::pair{n > 0, n};
                   }});
    // The dealer turned off: every order waiting for the desk is filled.
    all.push_back({C::DeskToggle,
                   [&] {
                       // An earlier round of this row turned the dealer off, so it is turned on
                       // again before the order is placed; otherwise the order would not wait for
                       // the desk.
                       EXPECT_TRUE(Await(dealer.Office->SetDealerOnAsync(true)).Ok());
                       return queued(false);
                   },
                   [this](const Item&) { return OfResult(Await(dealer.Office->SetDealerOnWithFlushAsync(false))); },
                   [this](const Item& i, const ChangeFault&, int) {
                       const bool did = StatusOf(i.Order) == u"FILLED";
                       return std::pair{did, did ? 1 : 0};
                   }});

    for (const Driver& d : all) {
        const api::ChangeRow& row = api::RowOf(d.Call);
        // Only the decision and toggle rows need orders to wait for the desk. It is set before
        // Make, which already places those orders, and the expiry of 600 seconds keeps an offer
        // alive through the delays and repeated presses.
        Risk({{"dealingMode", d.Call == C::DealingDecision || d.Call == C::DeskToggle}, {"offerExpirySeconds", 600}});
        for (const int f : FaultsFor(d.Call, 3)) {
            const ChangeFault& fault = ChangeFaults[f];
            SCOPED_TRACE(std::string(row.Name) + " / " + fault.Name);
            // Cleared before Make, so a fault left from the previous round cannot break the set-up
            // of this one.
            broker->Control("/dev/reset", "{}");
            Item item = d.Make();
            // The route of the press: the row's path with the item's ids.
            const bool onAccount = d.Call == C::StaffAccountOrder || d.Call == C::StaffManualPosition || d.Call == C::PartnerReleaseOwed ||
                                   d.Call == C::AccountUpdate;
            // Rows whose path holds no id, such as those opening or hedging without one, are
            // unaffected by this choice, because the replace below then finds nothing to fill in.
            const QString id = d.Call == C::IbUpdate ? item.Path : onAccount ? item.Account : !item.Order.isEmpty() ? item.Order : item.Position;
            const QString path = QString::fromLatin1(row.Path).replace(QStringLiteral("{}"), id);
            // The log is cleared and the faults armed after Make, because set-up may use the very
            // route under test: the CloseLegs row closes old legs first, and that call would
            // otherwise use up the fault and be counted as a send.
            broker->ClearRequests();
            Fault(path, QLatin1String(row.Method), QString::fromLatin1(fault.Fault));
            // A second fault on the same route waits behind the first and is met by the next
            // request there, such as a repeated press.
            if (fault.Second)
                Fault(path, QLatin1String(row.Method), QString::fromLatin1(fault.Second));
            const Told told = d.Press(item);
            // Clears what is left of the faults so that the reads in Seen get true answers.
            // Accounts, orders and positions survive the reset, or there would be nothing left to
            // check.
            broker->Control("/dev/reset", "{}");
            // With a delayed answer the client may stop waiting while the server is still working.
            // The 350 ms let that change land before it is looked for; other faults need no wait.
            QTest::qWait(fault.Acts && QByteArray(fault.Fault).contains("delayMs") ? 350 : 0);
            const int sent = Sent(QLatin1String(row.Method), path);
            // Seen gets the number of sends because Once needs it to tell a repeated change from a
            // single one.
            const auto [did, times] = d.Seen(item, fault, sent);
            matrix.Note({d.Call, QString::fromLatin1(fault.Name), told, did, times});
        }
    }
    // Printed ahead of the expectations so the whole table is in the output when one of them
    // fails. The last check compares the rows driven here with the family's money rows, so a new
    // row needs its own Driver above.
    matrix.Print("dealing change matrix");
    matrix.ExpectNone();
    ExpectEveryMoneyRowDriven(matrix, Family::Dealing);
}

}  // namespace
}  // namespace ondel::test
