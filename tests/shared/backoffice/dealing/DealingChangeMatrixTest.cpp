#include "BackOfficeSupport.h"

#include "shared/backoffice/dealing/DealingCloses.h"
#include "shared/backoffice/dealing/DealingDecisions.h"
#include "shared/backoffice/dealing/DealingQueue.h"

#include <QTest>

#include <ostream>

namespace ondel::backoffice {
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
using Kind = DecisionRun::Kind;

const QString ClosePath = QStringLiteral("/api/manage/positions/close-bulk");

// The desk's own calls under faults on their answers: the dealer is told what the server did, never the opposite.
class DealingChangeTest : public StaffSuite {
protected:
    void SetUp() override {
        StaffSuite::SetUp();
        dealer = broker->Staff(QStringLiteral("admin2"));
    }

    // A fresh account with n open positions; its number.
    QString AccountWith(int n) {
        const QString account = QString::number(++nextAccount);
        EXPECT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-dcm-%1","balance":10000})").arg(account)),
                  200);
        for (int i = 0; i < n; ++i) {
            JsonBody::Object body{{"accountId", account}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.01"}};
            EXPECT_TRUE(Await(dealer.Office->OpenPositionForAccountAsync(body)).Ok());
        }
        return account;
    }
    QList<ManagePosition> OpenOn(const QString& account) {
        const auto open = Await(dealer.Office->FetchAccountManagePositionsAsync(account));
        EXPECT_TRUE(open.Ok());
        return open.Ok() ? open.Value() : QList<ManagePosition>();
    }
    void Fault(const QString& path, const QString& method, const QString& what) {
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"%1","method":"%2"%3})").arg(path, method, what)), 200);
    }
    int Sent(const QString& method, const QString& target) {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Method == method && r.Target == target;
        return n;
    }

    StaffBroker::Client dealer;
    static inline int nextAccount = 7700;
};

// A close the server carried out and then answered with a 5xx, a 408 or a proxy's page is told from the positions
// it holds afterwards: closed, never "FAILED" or "not closed".
TEST_F(DealingChangeTest, ACloseAnsweredWithAServerFailureAfterClosingIsToldClosed) {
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
            EXPECT_EQ(run, (DealingCloses::Run{true, BulkCloseResult{2, 2, 0, {}}.ShortMessage(account, {}).first, true}));
        }
        {
            const QString account = AccountWith(1);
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
        Fault("/api/manage/positions", "GET", lookUp);
        backoffice::CloseOnce once;
        const auto shown = Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan));
        EXPECT_EQ(shown, (DealingCloses::Run{true, CloseShownPlan::FailedCall(plan, DealingCloses::LostUnread), false}));
        EXPECT_EQ(OpenOn(account).size(), 1);

        // The whole account: the read before goes through, the one after says nothing.
        Fault(ClosePath, "POST", R"(,"drop":"before")");
        Fault("/api/manage/positions", "GET", "");
        Fault("/api/manage/positions", "GET", lookUp);
        const auto all = Await(DealingCloses::CloseAccountAsync(*dealer.Office, once, account, account, "ALL", {}, {}));
        EXPECT_EQ(all, (DealingCloses::Run{true, DealingCloses::LostUnread, false}));
        EXPECT_EQ(OpenOn(account).size(), 1);
        broker->Control("/dev/reset", "{}");
    }
}

class DealingDeskChangeTest : public DealingChangeTest {
protected:
    void SetUp() override {
        DealingChangeTest::SetUp();
        trader = broker->Trader();
        Risk({{"dealingMode", true}, {"offerExpirySeconds", 30}});
        ASSERT_TRUE(Await(dealer.Office->SetDealerOnAsync(true)).Ok());
    }
    void TearDown() override { Risk({{"dealingMode", false}, {"offerExpirySeconds", 15}}); }
    void Risk(JsonBody::Object body) {
        const auto r = Await(dealer.Office->PatchRiskAsync(std::move(body)));
        ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
    }
    QString TraderBuys() {
        const auto placed = Await(trader.Api->PlaceMarketOrderAsync("EURUSD", "BUY", "0.01", "", "", "", QStringLiteral("dcm-%1").arg(++orders)));
        EXPECT_TRUE(placed.Ok()) << placed.ErrorBody().toStdString();
        EXPECT_TRUE(placed.Value().Get(u"queued").Bool().value_or(false));
        return placed.Value().Get(u"order").Get(u"id").String();
    }
    QString StatusOf(const QString& id) {
        const auto all = Await(trader.Api->FetchOrdersAsync(true));
        for (const auto& o : all.Value())
            if (o.Id == id)
                return o.Status;
        return {};
    }
    QString OfferFor(const QString& id) {
        const auto queue = Await(dealer.Office->FetchDealingQueueAsync());
        for (const auto& o : queue.Value().Pending)
            if (o.Id == id)
                return backoffice::RequoteSteps::Price(o, 1, 0);
        ADD_FAILURE() << "not waiting: " << id.toStdString();
        return {};
    }
    static QString DecisionPath(const QString& id) { return QStringLiteral("/api/manage/dealing-queue/") + id; }

    StaffBroker::Client trader;
    static inline int orders = 0;
};

// Each desk answer told as the server carried it out: a server failure after acting is done, an answer that says
// nothing before acting leaves the order waiting and is told unknown, never done.
TEST_F(DealingDeskChangeTest, ADeskAnswerIsToldAsTheServerCarriedItOut) {
    const QString unknown = api::ApiResult<int>::OutcomeUnknownText();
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
        auto press = DealingDecisions::DecideAsync(*dealer.Office, once, id, "REQUOTE", price, {});
        QTest::qWait(150);
        ASSERT_TRUE(Await(trader.Api->RequoteResponseAsync(id, take)).Ok());
        EXPECT_EQ(Await(std::move(press)), (DecisionRun{Kind::Done, "REQUOTED", {}}));
        EXPECT_EQ(StatusOf(id), take ? QLatin1String("FILLED") : QLatin1String("CANCELLED"));
        broker->Control("/dev/reset", "{}");
    }
}

// The second click of a double click is the first press, and a press after an unknown outcome reads before it may
// send: one decision reaches the server, and the press is told what the server did.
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
        EXPECT_EQ(second, (delayMs > 0 ? DecisionRun{Kind::Busy, {}, {}} : DecisionRun{Kind::Done, "ACCEPTED", {}}));
        EXPECT_EQ(Sent("PATCH", DecisionPath(id)), 1);
        EXPECT_EQ(StatusOf(id), "FILLED");
    }

    // Unknown twice over: the answer says nothing and the queue cannot be read. The next press reads first.
    const struct {
        const char* Name;
        const char* Fault;
        DecisionRun Told;   // the second press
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
        backoffice::DecisionOnce once(100);
        const DecisionRun first = Await(DealingDecisions::DecideAsync(*dealer.Office, once, id, "ACCEPT", {}, {}));
        EXPECT_EQ(first.Outcome, Kind::Unknown);
        EXPECT_TRUE(first.Status.isEmpty());
        // Still unreadable: nothing is sent.
        Fault("/api/manage/dealing-queue", "GET", R"(,"body":{})");
        Fault("/api/manage/audit", "GET", R"(,"body":{})");
        QTest::qWait(150);
        EXPECT_EQ(Await(DealingDecisions::DecideAsync(*dealer.Office, once, id, "ACCEPT", {}, {})),
                  (DecisionRun{Kind::Unknown, {}, DealingDecisions::StillChecking}));
        EXPECT_EQ(Sent("PATCH", DecisionPath(id)), 1);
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
        broker->ClearRequests();
        const auto first = Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan));
        const auto second = Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan));
        EXPECT_EQ(first, (DealingCloses::Run{true, "1 closed", true}));
        EXPECT_EQ(second, first);
        EXPECT_EQ(Sent("POST", ClosePath), 1);
    }
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "never sent");
        const QString account = AccountWith(1);
        const CloseShownPlan::Plan plan = CloseShownPlan::Of(OpenOn(account));
        backoffice::CloseOnce once(100);
        Fault(ClosePath, "POST", closed ? R"(,"drop":"after")" : R"(,"drop":"before")");
        Fault("/api/manage/positions", "GET", R"(,"status":503)");
        broker->ClearRequests();
        EXPECT_EQ(Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan)),
                  (DealingCloses::Run{true, CloseShownPlan::FailedCall(plan, DealingCloses::LostUnread), false}));
        QTest::qWait(150);
        const auto again = Await(DealingCloses::CloseShownAsync(*dealer.Office, once, plan));
        EXPECT_EQ(Sent("POST", ClosePath), 1);
        const BulkCloseResult stillOpen{1, 0, 1, {{plan.Close[0].Id, DealingCloses::StillOpen}}};
        EXPECT_EQ(again, (closed ? DealingCloses::Run{true, "1 closed", true}
                                 : DealingCloses::Run{true, CloseShownPlan::Answered(plan, stillOpen), false}));
        EXPECT_EQ(OpenOn(account).size(), closed ? 0 : 1);
        broker->Control("/dev/reset", "{}");
    }
}

}  // namespace
}  // namespace ondel::test
