/*
 * Checks what a dealer is told when the answer to a decision on a queued order is lost or says
 * nothing. For each row of a case table a trader queues a buy, another party may settle the order,
 * a fault is put on writes to it, and DecideAsync runs for the dealer. Its DecisionRun is compared
 * with the expected one, and the order's status is read from the trader's side. The cases share
 * one broker and the same sessions, so faults are reset after each case and the risk settings are
 * put back at the end.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/dealing/DealingDecisions.h"
#include "shared/backoffice/dealing/DealingQueue.h"

#include <QTest>

#include <functional>

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::DealingDecisions;
using backoffice::DecisionRun;
using backoffice::DecisionOnce;
using Kind = DecisionRun::Kind;

class DealingDecisionsTest : public StaffSuite {
protected:
    // The key must differ per order. The order has to come back as queued, which needs dealing
    // mode on; otherwise a dealer would have nothing to decide.
    static QString TraderBuys(api::ApiClient& trader, const QString& key) {
        const auto placed = Await(trader.PlaceMarketOrderAsync("EURUSD", "BUY", "0.01", "", "", "", key));
        EXPECT_TRUE(placed.Ok()) << placed.ErrorBody().toStdString();
        EXPECT_TRUE(placed.Value().Get(u"queued").Bool().value_or(false));
        return placed.Value().Get(u"order").Get(u"id").String();
    }
    // An id missing from the list gives a null string, which equals none of the expected statuses,
    // so a lost order shows up as a failed comparison.
    static QString StatusOf(api::ApiClient& trader, const QString& id) {
        const auto orders = Await(trader.FetchOrdersAsync(true));
        for (const auto& o : orders.Value())
            if (o.Id == id)
                return o.Status;
        return {};
    }
    static void Risk(backoffice::BackOfficeClient& office, JsonBody::Object body) {
        const auto r = Await(office.PatchRiskAsync(std::move(body)));
        ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
    }
    // Prices the order one step against the client, with the step size left at 0, which
    // RequoteSteps takes as 10 points: a buy at 1.10250 is offered at 1.10260.
    static QString OfferOf(backoffice::BackOfficeClient& office, const QString& id) {
        const auto queue = Await(office.FetchDealingQueueAsync());
        for (const auto& o : queue.Value().Pending)
            if (o.Id == id)
                return backoffice::RequoteSteps::Price(o, 1, 0);
        ADD_FAILURE() << "not waiting: " << id.toStdString();
        return {};
    }
};

// Dealer B's decision goes out and its answer is lost (or says nothing) while the order moved on: B is told what
// became of the order, never "gone from the queue, so my decision happened".
TEST_F(DealingDecisionsTest, ADecisionWhoseAnswerIsLostIsToldWhatBecameOfTheOrder) {
    auto a = broker->Staff(QStringLiteral("admin"));
    auto b = broker->Staff(QStringLiteral("admin2"));
    auto manager = broker->Staff(QStringLiteral("manager"));   // deals, but may not read the audit
    auto trader = broker->Trader();
    Risk(*b.Office, {{"dealingMode", true}, {"offerExpirySeconds", 30}});
    ASSERT_TRUE(Await(b.Office->SetDealerOnAsync(true)).Ok());
    const auto accept = [&](const QString& id) { ASSERT_TRUE(Await(a.Office->DealingActionAsync(id, "ACCEPT", {}, "", "")).Ok()); };
    const auto requote = [&](const QString& id) {
        ASSERT_TRUE(Await(a.Office->DealingActionAsync(id, "REQUOTE", JsonBody::Value(OfferOf(*a.Office, id)), "", "")).Ok());
    };
    // The JSON quotes are part of the string, so it can be put straight after "body": in a rule.
    const QString page = QStringLiteral(R"("<html><body>Bad gateway</body></html>")");
    const struct {
        const char* Name;
        std::function<void(const QString&)> Meanwhile;   // what happens to the order before B's decision arrives
        const char* Verb;
        // A JSON fragment spliced into the rule. With "after" the broker carries the decision out
        // and then spoils the answer; a bare "body" replaces the answer and nothing is done.
        QString Fault;   // on B's decision
        DecisionRun Told;
        const char* Order;   // the order's status in the end
        bool Manager = false;
    } cases[] = {
        {"filled by another dealer", accept, "REJECT", R"("drop":"after")",
         {Kind::Overtaken, "FILLED", DealingDecisions::FilledBy.arg(StaffBroker::Email("admin"))}, "FILLED"},
        {"rejected by another dealer", [&](const QString& id) {
             ASSERT_TRUE(Await(a.Office->DealingActionAsync(id, "REJECT", {}, "spread", "")).Ok());
         }, "ACCEPT", R"("drop":"after")", {Kind::Overtaken, "REJECTED", DealingDecisions::RejectedBy.arg(StaffBroker::Email("admin"))},
         "REJECTED"},
        {"cancelled by the client", [&](const QString& id) { ASSERT_TRUE(Await(trader.Api->CancelOrderAsync(id)).Ok()); }, "ACCEPT",
         R"("drop":"after")", {Kind::Overtaken, "CANCELLED", DealingDecisions::Cancelled}, "CANCELLED"},
        {"offer expired", [&](const QString& id) {
             // The lifetime is cut to 200 ms before the offer is made, and the 400 ms wait
             // outlasts it, so B's reject meets a lapsed offer.
             ASSERT_EQ(broker->Control("/dev/offer-expiry", R"({"ms":200})"), 200);
             requote(id);
             QTest::qWait(400);
         }, "REJECT", R"("drop":"after")", {Kind::Overtaken, "EXPIRED", DealingDecisions::Expired}, "EXPIRED"},
        {"offer taken by the client", [&](const QString& id) {
             requote(id);
             ASSERT_TRUE(Await(trader.Api->RequoteResponseAsync(id, true)).Ok());
         }, "REJECT", R"("drop":"after")", {Kind::Overtaken, "FILLED", DealingDecisions::OfferTaken}, "FILLED"},
        {"offer turned down by the client", [&](const QString& id) {
             requote(id);
             ASSERT_TRUE(Await(trader.Api->RequoteResponseAsync(id, false)).Ok());
         }, "REJECT", R"("drop":"after")", {Kind::Overtaken, "CANCELLED", DealingDecisions::OfferTurnedDown}, "CANCELLED"},
        {"ours, answer lost", {}, "REJECT", R"("drop":"after")", {Kind::Done, "REJECTED", {}}, "REJECTED"},
        {"ours, answered empty", {}, "ACCEPT", R"("body":"","act":"after")", {Kind::Done, "ACCEPTED", {}}, "FILLED"},
        {"ours, behind a proxy's page", {}, "ACCEPT", "\"status\":502,\"body\":" + page + R"(,"act":"after")", {Kind::Done, "ACCEPTED", {}},
         "FILLED"},
        {"answered empty, nothing done", {}, "REJECT", R"("body":"")", {Kind::Unknown, "PENDING", api::ApiResult<int>::OutcomeUnknownText()},
         "PENDING"},
        {"gone, and the audit cannot be read", accept, "REJECT", R"("drop":"after")",
         {Kind::Unknown, {}, api::ApiResult<int>::OutcomeUnknownText()}, "FILLED", true},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        const QString id = TraderBuys(*trader.Api, QStringLiteral("lost-decision-%1").arg(++n));
        // Some rows leave this empty, and calling an empty std::function throws.
        if (k.Meanwhile)
            k.Meanwhile(id);
        // Set after the other party has acted, since the rule matches by path and method and would
        // also hit another dealer's PATCH on this order.
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/dealing-queue/%1","method":"PATCH",%2})").arg(id, k.Fault)),
                  200);
        DecisionOnce once;
        // The manager cannot read the audit, so the expected result is Unknown with an empty
        // status although the order was filled.
        backoffice::BackOfficeClient& dealer = k.Manager ? *manager.Office : *b.Office;
        EXPECT_EQ(Await(DealingDecisions::DecideAsync(dealer, once, id, k.Verb, {}, "no")), k.Told);
        EXPECT_EQ(StatusOf(*trader.Api, id), QLatin1String(k.Order));
        broker->Control("/dev/reset", "{}");
    }
    Risk(*b.Office, {{"dealingMode", false}, {"offerExpirySeconds", 15}});
}

}  // namespace
}  // namespace ondel::test
