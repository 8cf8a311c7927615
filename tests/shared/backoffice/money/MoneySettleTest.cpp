#include "MoneySuite.h"

#include <QTest>

namespace ondel::test {
namespace {

class MoneySettleTest : public MoneySuite {
protected:
    static int Sent(const char* method, const QString& prefix) {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Method == QLatin1String(method) && r.Target.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // A client's deposit of 7.00 on 5001, waiting in the funds queue.
    static QString Deposit() {
        return broker->Made(QStringLiteral("/dev/funds-request"),
                            QStringLiteral(R"({"account":"5001","type":"DEPOSIT","amount":"7.00","note":"by client"})"));
    }
    // A balance adjustment of 900 on 5001 that waits for a second staff member.
    static QString HeldAdjustment(backoffice::BackOfficeClient& office, const QString& note) {
        const auto held = Await(office.AdjustBalanceAsync(QStringLiteral("5001"), "900", "USD", note));
        EXPECT_TRUE(held.Ok() && held.Value().Pending) << held.Error().toStdString();
        return held.Value().RequestId;
    }
    // The delete of a closed deal on 5001, which waits for a second staff member.
    static QString HeldDealDelete(backoffice::BackOfficeClient& office) {
        api::JsonBody::Object body{{"accountId", "5001"}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.01"}};
        const auto opened = Await(office.OpenPositionForAccountAsync(body));
        EXPECT_TRUE(opened.Ok()) << opened.ErrorBody().toStdString();
        const QString deal = opened.Value().Get(u"position").Get(u"id").String();
        EXPECT_TRUE(Await(office.AdminClosePositionAsync(deal, std::nullopt)).Ok());
        const auto asked = Await(office.DeleteDealAsync(deal, QStringLiteral("booked twice")));
        EXPECT_TRUE(asked.Ok() && asked.Value().Pending);
        return asked.Value().RequestId;
    }
};

const QString FundsActions = QStringLiteral("/api/manage/funds-requests/");
const QString Reviews = QStringLiteral("/api/manage/balance-adjustment-requests/");
const QString PositionReviews = QStringLiteral("/api/manage/position-action-requests/");

// A funds decision and an approval review (of a balance change, a position change or a partner's payout) answered, before the server
// acted, with an object that says nothing are never told done: the item is read, it still waits, and the next press
// decides it once.
TEST_F(MoneySettleTest, ADecisionOrReviewAnsweredWithNothingBeforeActingIsNeverToldDone) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    auto reviewer = broker->Staff(QStringLiteral("admin"));
    const QString bodies[] = {R"("body":{})", R"("body":{"ok":true})", R"("body":{"pending":false})", R"("body":{"status":"COMPLETED"})",
                              R"("body":{"status":"APPROVED"})", R"("body":{"id":"other","status":"PENDING","marked":false})",
                              // another request's decision
                              R"("body":{"id":"other","status":"APPROVED","marked":false})"};
    for (const QString& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        MoneyOnce once(0);
        const QString deposit = Deposit();
        double before = StaffBalance(*c.Office, QStringLiteral("5001"));
        ASSERT_EQ(Fault(*broker, FundsActions, "PATCH", body), 200);
        EXPECT_EQ(Await(MoneyDecisions::DecideAsync(*c.Office, once, deposit, "APPROVE", "")),
                  (MoneyRun{Kind::Unknown, "PENDING", api::ApiResult<int>::OutcomeUnknownText(), {}}));
        EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, QStringLiteral("5001")), before);
        EXPECT_EQ(Await(MoneyDecisions::DecideAsync(*c.Office, once, deposit, "APPROVE", "")), (MoneyRun{Kind::Done, "COMPLETED", {}, {}}));
        EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, QStringLiteral("5001")), before + 7);
        ClearFaults(*broker);

        const QString held = HeldAdjustment(*c.Office, body);
        before = StaffBalance(*c.Office, QStringLiteral("5001"));
        ASSERT_EQ(Fault(*broker, Reviews, "POST", body), 200);
        EXPECT_EQ(Await(MoneyDecisions::ReviewAsync(*reviewer.Office, once, held, true, "ok")),
                  (MoneyRun{Kind::Unknown, "PENDING", api::ApiResult<int>::OutcomeUnknownText(), {}}));
        EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, QStringLiteral("5001")), before);
        EXPECT_EQ(Await(MoneyDecisions::ReviewAsync(*reviewer.Office, once, held, true, "ok")), (MoneyRun{Kind::Done, "APPROVED", {}, {}}));
        EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, QStringLiteral("5001")), before + 900);
        ClearFaults(*broker);

        const QString deletion = HeldDealDelete(*c.Office);
        ASSERT_EQ(Fault(*broker, PositionReviews, "POST", body), 200);
        EXPECT_EQ(Await(MoneyDecisions::ReviewPositionActionAsync(*reviewer.Office, once, deletion, true, "ok")),
                  (MoneyRun{Kind::Unknown, "PENDING", api::ApiResult<int>::OutcomeUnknownText(), {}}));
        EXPECT_EQ(Await(MoneyDecisions::ReviewPositionActionAsync(*reviewer.Office, once, deletion, true, "ok")),
                  (MoneyRun{Kind::Done, "APPROVED", {}, {}}));
        ClearFaults(*broker);

        const QString payout = OpenIbPayout(*broker, *c.Office, "6392", "6391", "12.50");
        const double owed = StaffBalance(*c.Office, QStringLiteral("6392"));
        ASSERT_EQ(Fault(*broker, QStringLiteral("/api/manage/crm/ib-payout-requests"), "PATCH", body), 200);
        EXPECT_EQ(Await(MoneyDecisions::ReviewIbPayoutAsync(*reviewer.Office, once, payout, true)),
                  (MoneyRun{Kind::Unknown, "PENDING", api::ApiResult<int>::OutcomeUnknownText(), {}}));
        EXPECT_EQ(Await(MoneyDecisions::ReviewIbPayoutAsync(*reviewer.Office, once, payout, true)), (MoneyRun{Kind::Done, "APPROVED", {}, {}}));
        EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, QStringLiteral("6392")), owed + 12.5);
        ClearFaults(*broker);
    }
}

// A decision or review pressed again after its answer was lost, and the read after it too, reads the item before
// anything is sent: the server holds that press's decision, so it is told done and nothing is sent again. A double
// click is one press, and says so.
TEST_F(MoneySettleTest, ADecisionPressedAgainAfterALostAnswerOrDoubleClickedIsSentOnce) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    auto reviewer = broker->Staff(QStringLiteral("admin"));
    for (const bool review : {false, true}) {
        SCOPED_TRACE(review ? "review" : "funds decision");
        const QString send = review ? Reviews : FundsActions;
        const char* method = review ? "POST" : "PATCH";
        const QString list = review ? QStringLiteral("/api/manage/balance-adjustment-requests") : QStringLiteral("/api/manage/funds-requests");
        const auto press = [&](MoneyOnce& once, const QString& id) {
            return review ? MoneyDecisions::ReviewAsync(*reviewer.Office, once, id, true, "ok")
                          : MoneyDecisions::DecideAsync(*c.Office, once, id, "APPROVE", "");
        };
        const QString done = review ? QStringLiteral("APPROVED") : QStringLiteral("COMPLETED");

        MoneyOnce later(0);
        QString id = review ? HeldAdjustment(*c.Office, "lost review") : Deposit();
        ASSERT_EQ(Fault(*broker, send, method, R"("drop":"after")"), 200);
        ASSERT_EQ(Fault(*broker, list, "GET", R"("status":503)"), 200);
        broker->ClearRequests();
        EXPECT_EQ(Await(press(later, id)).Outcome, Kind::Unknown);
        EXPECT_EQ(Await(press(later, id)), (MoneyRun{Kind::Done, done, {}, {}}));
        EXPECT_EQ(Sent(method, send), 1);
        ClearFaults(*broker);

        // Two clicks 40 to 150 ms apart, the first still out when the second comes.
        for (const int gap : {40, 150}) {
            MoneyOnce once;
            id = review ? HeldAdjustment(*c.Office, QStringLiteral("double %1").arg(gap)) : Deposit();
            ASSERT_EQ(Fault(*broker, send, method, R"("delayMs":200)"), 200);
            broker->ClearRequests();
            QCoro::Task<MoneyRun> first = press(once, id);
            QTest::qWait(gap);
            EXPECT_EQ(Await(press(once, id)), (MoneyRun{Kind::Busy, {}, MoneyDecisions::JustSent, {}}));
            EXPECT_EQ(Await(std::move(first)), (MoneyRun{Kind::Done, done, {}, {}}));
            EXPECT_EQ(Sent(method, send), 1);
            ClearFaults(*broker);
        }
    }
}

// A staff member who loses the race for an item to another staff member is told that someone else reviewed it, with
// the item's status, never "Something went wrong".
TEST_F(MoneySettleTest, AReviewerWhoLosesTheRaceIsToldSomeoneElseReviewedIt) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    auto first = broker->Staff(QStringLiteral("admin"));
    auto second = broker->Staff(QStringLiteral("admin"));
    MoneyOnce mine, theirs;
    const QString held = HeldAdjustment(*c.Office, "race");
    ASSERT_EQ(Await(MoneyDecisions::ReviewAsync(*first.Office, theirs, held, false, "no")).Outcome, Kind::Done);
    EXPECT_EQ(Await(MoneyDecisions::ReviewAsync(*second.Office, mine, held, true, "ok")),
              (MoneyRun{Kind::Overtaken, "REJECTED", MoneyDecisions::ReviewedMeanwhile, {}}));
    const QString deposit = Deposit();
    ASSERT_EQ(Await(MoneyDecisions::DecideAsync(*first.Office, theirs, deposit, "APPROVE", "")).Outcome, Kind::Done);
    EXPECT_EQ(Await(MoneyDecisions::DecideAsync(*second.Office, mine, deposit, "REJECT", "")),
              (MoneyRun{Kind::Overtaken, "COMPLETED", MoneyDecisions::ReviewedMeanwhile, {}}));
}

// A decision or review answered with a bare 409 or 429 after the server acted names no refusal: the item is read, and
// the press is told what the server holds, decided once.
TEST_F(MoneySettleTest, ABare409Or429AfterADecisionOrReviewIsNeverToldRefused) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    auto reviewer = broker->Staff(QStringLiteral("admin"));
    for (const char* bare : {R"("status":409,"act":"after")", R"("status":429,"act":"after")"}) {
        SCOPED_TRACE(bare);
        MoneyOnce once(0);
        const QString deposit = Deposit();
        const double before = StaffBalance(*c.Office, QStringLiteral("5001"));
        ASSERT_EQ(Fault(*broker, FundsActions, "PATCH", bare), 200);
        EXPECT_EQ(Await(MoneyDecisions::DecideAsync(*c.Office, once, deposit, "APPROVE", "")), (MoneyRun{Kind::Done, "COMPLETED", {}, {}}));
        EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, QStringLiteral("5001")), before + 7);
        ClearFaults(*broker);

        const QString held = HeldAdjustment(*c.Office, QString::fromLatin1(bare));
        ASSERT_EQ(Fault(*broker, Reviews, "POST", bare), 200);
        EXPECT_EQ(Await(MoneyDecisions::ReviewAsync(*reviewer.Office, once, held, true, "ok")), (MoneyRun{Kind::Done, "APPROVED", {}, {}}));
        EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, QStringLiteral("5001")), before + 907);
        ClearFaults(*broker);
    }
}

// A booking answered, before the server acted, with an object that does not carry the amount after it is never told
// COMPLETED: nothing shows it booked, and the next press books it once.
TEST_F(MoneySettleTest, ABookingAnsweredWithoutTheAmountAfterItIsNeverToldCompleted) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const QString bodies[] = {R"("body":{"pending":false})", R"("body":{"ok":true,"pending":false})",
                              R"("body":{"status":"COMPLETED","pending":false,"transactionId":"t-1"})"};
    int first = 6100;
    for (const QString& body : bodies) {
        for (const MoneyButton& button : OpenMoneyButtons(*broker, first)) {
            SCOPED_TRACE(body.toStdString() + ", " + button.Name);
            MoneyOnce once(0);
            const core::ExactDecimal before = button.Moved(*c.Office);
            ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", body), 200);
            broker->ClearRequests();
            const MoneyRun told = Await(button.Press(*c.Office, once, "7.25", "desk", QStringLiteral("after-%1").arg(first)));
            EXPECT_EQ(told.Outcome, Kind::Unknown) << told.Error.toStdString();
            EXPECT_EQ(button.Moved(*c.Office), before);
            EXPECT_EQ(Await(button.Press(*c.Office, once, "7.25", "desk", QStringLiteral("after-%1").arg(first))),
                      (MoneyRun{Kind::Done, "COMPLETED", {}, {}}));
            EXPECT_EQ(button.Moved(*c.Office), before + Exact("7.25"));
            ClearFaults(*broker);
        }
        first += 10;
    }
}

// A booking whose answer was lost, and the read after it too, is settled by the next press's read. A read that shows
// nothing (rows that are not objects, rows of the wrong kinds) settles nothing and sends nothing; one that names the
// credit line as the server may ("CREDIT_IN", "CREDIT_OUT") shows it booked. Never booked twice.
TEST_F(MoneySettleTest, ALostBookingIsNeverBookedTwiceAfterALookUpThatShowsNothing) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const struct {
        const char* Name;
        QString Ledger;      // the settling read's answer of the ledger, for adjustments and credit
        QString Legs;        // of the transfer list
        bool Shows;          // whether it shows the booking
        bool CreditOnly = false;
        const char* Amount = "7.25";
    } cases[] = {
        {"rows that are not objects", R"({"timeline":["y"]})", R"(["y"])", false},
        {"rows of the wrong kinds", R"({"timeline":[{"entityId":7,"txType":[],"amount":7.25,"note":null}]})",
         R"([{"id":7,"accountNumber":[],"type":1,"amount":-7.25,"note":null}])", false},
        {"rows without their id", R"({"timeline":[{"txType":"ADJUSTMENT","amount":"7.25","note":"lost"}]})",
         R"([{"accountNumber":"6212","type":"TRANSFER_OUT","amount":"-7.25","note":"lost"}])", false},
        {"a credit line named CREDIT_IN", R"({"timeline":[{"entityId":"tx-in","txType":"CREDIT_IN","amount":"7.25","note":"lost"}]})", {}, true, true},
        {"a removal named CREDIT_OUT", R"({"timeline":[{"entityId":"tx-out","txType":"CREDIT_OUT","amount":"7.25","note":"lost"}]})", {}, true, true,
         "-7.25"},
    };
    int first = 6200;
    for (const auto& k : cases) {
        const std::vector<MoneyButton> buttons = OpenMoneyButtons(*broker, first);   // each case on accounts of its own
        first += 10;
        for (const MoneyButton& button : {buttons[0], buttons[1], buttons[2]}) {
            if ((k.CreditOnly && button.Is != MoneyButton::Kind::Credit) || (button.Is == MoneyButton::Kind::Transfer && k.Legs.isEmpty()))
                continue;
            SCOPED_TRACE(std::string(k.Name) + ", " + button.Name);
            MoneyOnce once(0);
            const bool transfer = button.Is == MoneyButton::Kind::Transfer;
            const QString read = transfer ? QStringLiteral("/api/manage/transfers")
                                          : QStringLiteral("/api/manage/accounts/") + button.Account + QStringLiteral("/activity");
            if (k.Amount[0] == '-')   // credit to take back
                ASSERT_TRUE(Await(c.Office->AdjustCreditAsync(button.Account, "20", "USD", "given")).Ok());
            const core::ExactDecimal before = button.Moved(*c.Office);
            // The settling read's ledger reaches back to the newest line the read before the send saw.
            QString ledger = k.Ledger;
            const auto lines = Await(c.Office->FetchAccountActivityAsync(button.Account));
            ASSERT_TRUE(lines.Ok()) << lines.Error().toStdString();
            if (!transfer && !lines.Value().isEmpty()) {
                ledger.replace(QStringLiteral("]}"), QStringLiteral(R"(,{"entityId":"%1","txType":"DEPOSIT","amount":"1.00","note":"older"}]})")
                                                         .arg(lines.Value().first().EntityId));
            }
            ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", R"("drop":"after")"), 200);
            ASSERT_EQ(Fault(*broker, read, "GET", {}), 200);                      // the read before the send
            ASSERT_EQ(Fault(*broker, read, "GET", R"("status":503)"), 200);       // the read after it
            ASSERT_EQ(Fault(*broker, read, "GET", "\"body\":" + (transfer ? k.Legs : ledger)), 200);   // the next press's
            broker->ClearRequests();
            EXPECT_EQ(Await(button.Press(*c.Office, once, k.Amount, "lost", {})).Outcome, Kind::Unknown);
            const MoneyRun next = Await(button.Press(*c.Office, once, k.Amount, "lost", {}));
            EXPECT_EQ(next, (MoneyRun{Kind::Unknown, {}, k.Shows ? MoneyDecisions::ShownOnAccount : MoneyDecisions::StillChecking, {}}))
                << next.Error.toStdString();
            ClearFaults(*broker);
            if (!k.Shows)   // read whole now: the booking is there, whoever's it is
                EXPECT_EQ(Await(button.Press(*c.Office, once, k.Amount, "lost", {})), (MoneyRun{Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}}));
            EXPECT_EQ(button.Sends(*broker), 1);
            const core::ExactDecimal typed = Exact(k.Amount);
            EXPECT_EQ(button.Moved(*c.Office), before + typed);
        }
    }
}

// Two desks book the same amount and note on one account; one desk's send did nothing. That desk is never told
// COMPLETED for the other desk's booking. Signed in through its own sign-in, it reads in the audit log that the
// booking is the other desk's, so its own press did nothing, and the next press books it; without a sign-in of its
// own nothing tells the two apart, and it says so.
TEST_F(MoneySettleTest, TwoDesksBookingTheSameAmountAndNoteAreNeverToldTheOthersBooking) {
    for (const bool signedIn : {true, false}) {
        auto a = signedIn ? broker->SignedIn(QStringLiteral("admin2")) : broker->Staff(QStringLiteral("admin2"));
        auto b = signedIn ? broker->SignedIn(QStringLiteral("admin")) : broker->Staff(QStringLiteral("admin"));
        for (const MoneyButton& button : OpenMoneyButtons(*broker, signedIn ? 6300 : 6310)) {
            SCOPED_TRACE(std::string(signedIn ? "signed in, " : "session only, ") + button.Name);
            MoneyOnce deskA(0), deskB(0);
            const core::ExactDecimal before = button.Moved(*a.Office);
            ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", R"("drop":"before")"), 200);
            ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", {}), 200);
            ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", R"("status":503)"), 200);
            EXPECT_EQ(Await(button.Press(*a.Office, deskA, "7.25", "desk fee", QStringLiteral("desk-a-") + button.Account)).Outcome, Kind::Unknown);
            EXPECT_EQ(Await(button.Press(*b.Office, deskB, "7.25", "desk fee", QStringLiteral("desk-b-") + button.Account)),
                      (MoneyRun{Kind::Done, "COMPLETED", {}, {}}));
            const MoneyRun told = Await(button.Press(*a.Office, deskA, "7.25", "desk fee", QStringLiteral("desk-a-") + button.Account));
            const MoneyRun expected = signedIn ? MoneyRun{Kind::Done, "COMPLETED", {}, {}} : MoneyRun{Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}};
            EXPECT_EQ(told, expected) << told.Error.toStdString();
            EXPECT_EQ(button.Moved(*a.Office), before + Exact(signedIn ? "14.50" : "7.25"));
            ClearFaults(*broker);
        }
    }
}

// A booking whose answer was lost, found on the account, is never told done by who made it: the audit log names the
// staff member (signed in through the back office's own sign-in), not which of the staff member's sessions, and
// nothing else the server shows tells this press from another session's equal one. Where nothing tells at all (no
// sign-in of its own, the audit log unreadable) it is the same. It stays unknown and held: the next press reads and
// says what is on the account, sending nothing, and only a press after that books again, saying that the account
// now shows two such changes. Never booked twice silently.
TEST_F(MoneySettleTest, ALostBookingFoundOnTheAccountStaysUnknownAndTheBookingAfterItSaysSo) {
    const QString audit = QStringLiteral("/api/manage/audit");
    const struct {
        const char* Name;
        bool SignedIn;
        QString OnAudit;   // a fault on every read of the audit log
    } cases[] = {
        {"signed in", true, {}},
        {"signed in, audit log unreadable", true, R"("status":503,"count":9)"},
        {"signed in, audit log a page", true, R"("body":"<html>busy</html>","count":9)"},
        {"session only", false, {}},
    };
    int first = 6400;
    for (const auto& k : cases) {
        auto c = k.SignedIn ? broker->SignedIn(QStringLiteral("admin2")) : broker->Staff(QStringLiteral("admin2"));
        for (const MoneyButton& button : OpenMoneyButtons(*broker, first)) {
            SCOPED_TRACE(std::string(k.Name) + ", " + button.Name);
            MoneyOnce once(0);
            const core::ExactDecimal before = button.Moved(*c.Office);
            ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", R"("drop":"after")"), 200);
            if (!k.OnAudit.isEmpty()) {
                ASSERT_EQ(Fault(*broker, audit, "GET", k.OnAudit), 200);
            }
            broker->ClearRequests();
            const MoneyRun told = Await(button.Press(*c.Office, once, "7.25", "author", QStringLiteral("author-%1").arg(first)));
            EXPECT_EQ(button.Sends(*broker), 1);
            EXPECT_EQ(button.Moved(*c.Office), before + Exact("7.25"));
            EXPECT_EQ(told, (MoneyRun{Kind::Unknown, {}, MoneyDecisions::NotTellable, {}})) << told.Error.toStdString();
            EXPECT_TRUE(once.Unsettled(button.Account, button.GuardKind()));
            // Pressed again: read, told what is on the account, nothing sent.
            const MoneyRun again = Await(button.Press(*c.Office, once, "7.25", "author", QStringLiteral("author-%1").arg(first)));
            EXPECT_EQ(again, (MoneyRun{Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}})) << again.Error.toStdString();
            EXPECT_EQ(button.Sends(*broker), 1);
            EXPECT_EQ(button.Moved(*c.Office), before + Exact("7.25"));
            ClearFaults(*broker);
            // Only a press after that books again, and says what the account now shows.
            EXPECT_EQ(Await(button.Press(*c.Office, once, "7.25", "author", QStringLiteral("author-%1-b").arg(first))),
                      (MoneyRun{Kind::Done, "COMPLETED", MoneyDecisions::BookedAgain(2, Exact("7.25"), "author"), {}}));
            EXPECT_EQ(button.Moved(*c.Office), before + Exact("14.50"));
            EXPECT_FALSE(once.Unsettled(button.Account, button.GuardKind()));
        }
        first += 10;
    }
}

// A transfer held for a second staff member whose answer was lost is held once, however often it is pressed again:
// signed in, it is told held with its request; without a sign-in of its own it is told that nothing names whose the
// held request is, and the next press sends nothing.
TEST_F(MoneySettleTest, AHeldTransferWhoseAnswerWasLostIsHeldOnce) {
    for (const bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "session only");
        auto c = signedIn ? broker->SignedIn(QStringLiteral("admin2")) : broker->Staff(QStringLiteral("admin2"));
        const MoneyButton transfer = OpenMoneyButtons(*broker, signedIn ? 6500 : 6510)[2];
        ASSERT_EQ(broker->Control("/dev/transfers", R"({"dual":true})"), 200);
        MoneyOnce once(0);
        const auto held = [&] {
            const auto queue = Await(c.Office->FetchBalanceAdjustmentRequestsAsync(false));
            EXPECT_TRUE(queue.Ok());
            QStringList ids;
            for (const auto& r : queue.Value())
                if (r.AccountNumber == transfer.Account)
                    ids.append(r.Id);
            return ids;
        };
        ASSERT_EQ(Fault(*broker, transfer.SendPath(), "POST", R"("drop":"after")"), 200);
        broker->ClearRequests();
        MoneyRun told = Await(transfer.Press(*c.Office, once, "7.25", "held", {}));
        ASSERT_EQ(held().size(), 1);
        if (signedIn) {
            EXPECT_EQ(told, (MoneyRun{Kind::Done, "PENDING", {}, held().value(0)})) << told.Error.toStdString();
        } else {
            EXPECT_EQ(told, (MoneyRun{Kind::Unknown, {}, MoneyDecisions::NotTellable, {}})) << told.Error.toStdString();
            told = Await(transfer.Press(*c.Office, once, "7.25", "held", {}));
            EXPECT_EQ(told, (MoneyRun{Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}})) << told.Error.toStdString();
        }
        EXPECT_EQ(transfer.Sends(*broker), 1);
        EXPECT_EQ(held().size(), 1);
        ClearFaults(*broker);
    }
}

}  // namespace
}  // namespace ondel::test
