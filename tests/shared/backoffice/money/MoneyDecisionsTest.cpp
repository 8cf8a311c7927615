#include "MoneySuite.h"

#include "shared/backoffice/accounts/ClientPage.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

namespace ondel::test {
namespace {

class MoneyDecisionsTest : public MoneySuite {};

// What a fault on the send or on the read before it makes of one press of 7.25, and of a second press of the same
// change when the first told no outcome: every button books it exactly once, and says so only once it is booked. A
// lost answer whose booking the server shows without naming whose it is is told just that, never COMPLETED.
TEST_F(MoneyDecisionsTest, EachFaultOfAPressEndsWithTheChangeBookedOnceAndToldAsItHappened) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const QString page = QStringLiteral(R"("<html><body><h1>502 Bad Gateway</h1></body></html>")");
    constexpr Kind After = Kind::Overtaken;   // booked, and told that nothing shows whose booking it is
    const struct {
        const char* Name;
        QString OnSend;      // members of a fault on the send
        QString OnRead;      // members of a fault on the read before the send
        Kind First;          // what the first press tells
        bool Booked = true;  // whether the change is booked in the end
    } cases[] = {
        {"answered", {}, {}, Kind::Done},
        {"empty 200, nothing done", R"("body":"")", {}, Kind::Unknown},
        {"empty 200 after booking", R"("body":"","act":"after")", {}, After},
        {"cut short", R"("truncate":9)", {}, After},
        {"proxy page", "\"body\":" + page, {}, Kind::Unknown},
        {"proxy page after booking", "\"body\":" + page + R"(,"act":"after")", {}, After},
        {"wrong kinds", R"("body":{"status":[],"pending":"no","requestId":7})", {}, Kind::Unknown},
        {"wrong kinds after booking", R"("body":{"status":[],"pending":"no","requestId":7},"act":"after")", {}, After},
        {"bare 502", "\"status\":502,\"body\":" + page, {}, Kind::Unknown},
        {"bare 504 after booking", "\"status\":504,\"body\":" + page + R"(,"act":"after")", {}, After},
        {"lost before", R"("drop":"before")", {}, Kind::Unknown},
        {"lost after", R"("drop":"after")", {}, After},
        {"late answer", R"("delayMs":300)", {}, Kind::Done},
        {"read 503", {}, R"("status":503)", Kind::Refused},
        {"read 429", {}, R"("status":429,"retryAfter":"1")", Kind::Refused},
        {"read cut", {}, R"("truncate":1)", Kind::Refused},
        {"500 with its body after booking", R"("status":500,"body":{"error":"INTERNAL","message":"boom"},"act":"after")", {}, After},
        {"503 page after booking", R"("status":503,"body":"<html><body>503 Service Unavailable</body></html>","act":"after")", {}, After},
        {"500, nothing done", R"("status":500,"error":"INTERNAL")", {}, Kind::Unknown},
        {"503 page, nothing done", R"("status":503,"body":"<html><body>503 Service Unavailable</body></html>")", {}, Kind::Unknown},
        {"408, nothing done", R"("status":408,"error":"REQUEST_TIMEOUT")", {}, Kind::Unknown},
        {"{}, nothing done", R"("body":{})", {}, Kind::Unknown},
        {"{} after booking", R"("body":{},"act":"after")", {}, After},
        {"ok true, nothing done", R"("body":{"ok":true})", {}, Kind::Unknown},
        {"ok true after booking", R"("body":{"ok":true},"act":"after")", {}, After},
        {"read of the wrong kinds", {}, R"("body":{"rows":"y","timeline":"y"})", Kind::Refused},
        {"refused", R"("status":409,"error":"CONFLICT")", {}, Kind::Refused, false},
    };
    int first = 5200;
    for (const auto& k : cases) {
        for (const MoneyButton& button : OpenMoneyButtons(*broker, first)) {
            SCOPED_TRACE(std::string(k.Name) + ", " + button.Name);
            MoneyOnce once(0);   // pressed again once the first press is told
            const core::ExactDecimal before = button.Moved(*c.Office);
            if (!k.OnSend.isEmpty()) {
                ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", k.OnSend), 200);
            }
            if (!k.OnRead.isEmpty()) {
                ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", k.OnRead), 200);
            }
            broker->ClearRequests();
            const QString key = QStringLiteral("form-%1").arg(first);
            const MoneyRun told = Await(button.Press(*c.Office, once, "7.25", "fee refund", key));
            if (k.First == Kind::Overtaken) {
                EXPECT_EQ(told, (MoneyRun{Kind::Unknown, {}, MoneyDecisions::NotTellable, {}})) << told.Error.toStdString();
                EXPECT_EQ(button.Sends(*broker), 1);
                EXPECT_TRUE(once.Unsettled(button.Account, button.GuardKind()));   // held: the next press reads first
            } else {
                EXPECT_EQ(told.Outcome, k.First) << told.Error.toStdString();
            }
            // A failed change is never worded as a failed read.
            EXPECT_FALSE(told.Error.contains(QStringLiteral("Could not load"))) << told.Error.toStdString();
            if (k.First == Kind::Refused && !k.OnRead.isEmpty()) {
                EXPECT_EQ(told.Error, MoneyDecisions::NotRead);
                EXPECT_EQ(button.Sends(*broker), 0);
            }
            if (k.First == Kind::Done) {
                EXPECT_EQ(told.Status, QStringLiteral("COMPLETED"));
                EXPECT_EQ(button.Sends(*broker), 1);
            }
            if (k.First == Kind::Unknown || (k.First == Kind::Refused && k.Booked)) {
                EXPECT_EQ(button.Moved(*c.Office), before);   // nothing booked yet, and never told done
                const MoneyRun again = Await(button.Press(*c.Office, once, "7.25", "fee refund", key));
                EXPECT_EQ(again, (MoneyRun{Kind::Done, "COMPLETED", {}, {}})) << again.Error.toStdString();
                EXPECT_FALSE(once.Unsettled(button.Account, button.GuardKind()));
            }
            EXPECT_EQ(button.Moved(*c.Office), k.Booked ? before + Exact("7.25") : before);
            ClearFaults(*broker);
        }
        first += 10;
    }
}

// Two presses of different changes: a later press never hides an earlier one that may have gone through after all.
TEST_F(MoneyDecisionsTest, APressOfAnotherChangeWhileTheLastIsUnknownSendsOnlyOnceTheLastIsSettled) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    for (const MoneyButton& button : OpenMoneyButtons(*broker, 7800)) {
        SCOPED_TRACE(button.Name);
        MoneyOnce once(0);
        const core::ExactDecimal before = button.Moved(*c.Office);
        // Booked, but the answer is lost and so is the read after it.
        ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", R"("drop":"after")"), 200);
        ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", {}), 200);   // the read before passes
        ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", R"("status":503)"), 200);
        broker->ClearRequests();
        const MoneyRun lost = Await(button.Press(*c.Office, once, "7.25", "rent", "form-a"));
        EXPECT_EQ(lost.Outcome, Kind::Unknown);
        EXPECT_TRUE(once.Unsettled(button.Account, button.GuardKind()));
        // 7.50 typed after it: the check finds a 7.25 booked that names no desk, and 7.50 is not sent.
        const MoneyRun other = Await(button.Press(*c.Office, once, "7.50", "rent", "form-b"));
        EXPECT_EQ(other, (MoneyRun{Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}}));
        EXPECT_EQ(button.Sends(*broker), 1);
        EXPECT_EQ(button.Moved(*c.Office), before + Exact("7.25"));
        // Settled: the next press of it sends.
        EXPECT_EQ(Await(button.Press(*c.Office, once, "7.50", "rent", "form-b")).Outcome, Kind::Done);
        EXPECT_EQ(button.Moved(*c.Office), before + Exact("14.75"));
        ClearFaults(*broker);
    }
}

// A withdrawal that waits for a second staff member is told held with its entry, also when its answer is lost.
TEST_F(MoneyDecisionsTest, AHeldWithdrawalWhoseAnswerIsLostIsToldHeldWithItsEntry) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const MoneyButton withdrawal = OpenMoneyButtons(*broker, 7850)[4];
    ASSERT_TRUE(Await(c.Office->SaveSettingsAsync(std::nullopt, std::nullopt, QStringLiteral("DUAL"))).Ok());
    const core::ExactDecimal before = withdrawal.Moved(*c.Office);
    ASSERT_EQ(Fault(*broker, withdrawal.SendPath(), "POST", R"("drop":"after")"), 200);
    MoneyOnce once;
    const MoneyRun held = Await(withdrawal.Press(*c.Office, once, "40.00", "payout", "form-held"));
    EXPECT_EQ(held.Outcome, Kind::Done) << held.Error.toStdString();
    EXPECT_EQ(held.Status, QStringLiteral("PENDING"));
    const auto queue = Await(c.Office->FetchFundsRequestsAsync());
    ASSERT_TRUE(queue.Ok());
    const auto entry = std::find_if(queue.Value().Rows.cbegin(), queue.Value().Rows.cend(),
                                    [&](const backoffice::FundsRequest& r) { return r.AccountNumber == withdrawal.Account; });
    ASSERT_NE(entry, queue.Value().Rows.cend());
    EXPECT_EQ(held.RequestId, entry->Id);
    EXPECT_EQ(entry->Status, QStringLiteral("PENDING"));
    EXPECT_EQ(withdrawal.Moved(*c.Office), before);   // nothing moves before the second approval
    ASSERT_TRUE(Await(c.Office->SaveSettingsAsync(std::nullopt, std::nullopt, QStringLiteral("SINGLE"))).Ok());
}

// Faults two in a row, pressed at human speed: the read before fails, then the answer and the read after it are
// lost, then the check is cut short; the change is booked once, sent once, and never told done for a booking that
// names no desk.
TEST_F(MoneyDecisionsTest, FaultsTwoInARowAtHumanSpeedBookOnceAndTellTheTruthEachTime) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const std::vector<MoneyButton> buttons = OpenMoneyButtons(*broker, 7900);
    QRandomGenerator gaps(75);
    // A person reads what a press was told before pressing again.
    const auto pause = [&gaps] { QTest::qWait(int(gaps.bounded(450, 1001))); };
    for (int round = 0; round < 20; ++round) {
        const MoneyButton& button = buttons[size_t(round) % buttons.size()];
        SCOPED_TRACE(std::string(button.Name) + " round " + std::to_string(round));
        MoneyOnce once;
        const QString key = QStringLiteral("compound-%1").arg(round);
        const core::ExactDecimal before = button.Moved(*c.Office);
        broker->ClearRequests();

        ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", R"("status":503)"), 200);
        const MoneyRun unread = Await(button.Press(*c.Office, once, "7.25", "desk", key));
        EXPECT_EQ(unread, (MoneyRun{Kind::Refused, {}, MoneyDecisions::NotRead, {}}));
        pause();

        ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", R"("drop":"after")"), 200);
        ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", {}), 200);
        ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", R"("status":429)"), 200);
        const MoneyRun lost = Await(button.Press(*c.Office, once, "7.25", "desk", key));
        EXPECT_EQ(lost.Outcome, Kind::Unknown);
        EXPECT_EQ(lost.Error, api::ApiResult<int>::OutcomeUnknownText());
        pause();

        ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", R"("truncate":1)"), 200);
        EXPECT_EQ(Await(button.Press(*c.Office, once, "7.25", "desk", key)), (MoneyRun{Kind::Unknown, {}, MoneyDecisions::StillChecking, {}}));
        pause();

        EXPECT_EQ(Await(button.Press(*c.Office, once, "7.25", "desk", key)), (MoneyRun{Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}}));
        EXPECT_EQ(button.Sends(*broker), 1);
        EXPECT_EQ(button.Moved(*c.Office), before + Exact("7.25"));
        ClearFaults(*broker);
    }
}

// A person's double click on each money button, 40 ms and 150 ms apart: one change, sent once; the first press is
// told what it did and the second that it sent nothing, also while the first is still out. Two presses a second
// apart are two changes.
TEST_F(MoneyDecisionsTest, ADoubleClickIsOnePressAndTwoPressesASecondApartAreTwoChanges) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const struct {
        const char* Name;
        int GapMs;
        QString OnSend;   // a fault on the first send
        QString OnRead;   // a fault on the read before it
    } cases[] = {
        {"40 ms", 40, {}},
        {"150 ms", 150, {}},
        {"40 ms, the first still out", 40, R"("delayMs":200)"},
        {"150 ms, the first lost after booking", 150, R"("drop":"after")"},
        {"150 ms, the read before the first fails", 150, {}, R"("status":503)"},
    };
    int first = 5600;
    for (const auto& k : cases) {
        for (const MoneyButton& button : OpenMoneyButtons(*broker, first)) {
            SCOPED_TRACE(std::string(k.Name) + ", " + button.Name);
            MoneyOnce once;
            const core::ExactDecimal before = button.Moved(*c.Office);
            if (!k.OnSend.isEmpty()) {
                ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", k.OnSend), 200);
            }
            if (!k.OnRead.isEmpty()) {
                ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", k.OnRead), 200);
            }
            broker->ClearRequests();
            const QString key = QStringLiteral("form-%1").arg(first);
            QElapsedTimer clock;
            clock.start();
            QCoro::Task<MoneyRun> pressed = button.Press(*c.Office, once, "7.25", "fee refund", key);
            QTest::qWait(k.GapMs);
            const MoneyRun second = Await(button.Press(*c.Office, once, "7.25", "fee refund", key));
            const MoneyRun told = Await(std::move(pressed));
            const MoneyRun expected = !k.OnRead.isEmpty()                 ? MoneyRun{Kind::Refused, {}, MoneyDecisions::NotRead, {}}
                                      : k.OnSend.contains(u"drop") ? MoneyRun{Kind::Unknown, {}, MoneyDecisions::NotTellable, {}}
                                                                   : MoneyRun{Kind::Done, "COMPLETED", {}, {}};
            EXPECT_EQ(told, expected) << told.Error.toStdString();
            // After a first click that sent nothing, the second is a press of its own: it reads, and sends once.
            const MoneyRun secondTold =
                k.OnRead.isEmpty() ? MoneyRun{Kind::Busy, {}, MoneyDecisions::JustSent, {}} : MoneyRun{Kind::Done, "COMPLETED", {}, {}};
            EXPECT_EQ(second, secondTold) << second.Error.toStdString();
            EXPECT_EQ(button.Sends(*broker), 1);
            EXPECT_EQ(button.Moved(*c.Office), before + Exact("7.25"));
            ClearFaults(*broker);

            // A second later: another change of the same amount, from a new form. After a first press whose booking
            // names no desk, that press reads first, tells what is on the account and sends nothing; the next books.
            QTest::qWait(int(std::max<qint64>(0, 1000 - clock.elapsed())));
            if (k.OnSend.contains(u"drop")) {
                const MoneyRun held = Await(button.Press(*c.Office, once, "7.25", "fee refund", key + QStringLiteral("-b")));
                EXPECT_EQ(held, (MoneyRun{Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}})) << held.Error.toStdString();
                EXPECT_EQ(button.Sends(*broker), 1);
                QTest::qWait(once.DoubleClickMs + 20);   // read, then pressed again
            }
            // Booked beside a change of unknown author, it says so.
            const MoneyRun later = Await(button.Press(*c.Office, once, "7.25", "fee refund", key + QStringLiteral("-b")));
            const QString beside = k.OnSend.contains(u"drop") ? MoneyDecisions::BookedAgain(2, Exact("7.25"), "fee refund") : QString();
            EXPECT_EQ(later, (MoneyRun{Kind::Done, "COMPLETED", beside, {}})) << later.Error.toStdString();
            EXPECT_EQ(button.Sends(*broker), 2);
            EXPECT_EQ(button.Moved(*c.Office), before + Exact("14.50"));
        }
        first += 10;
    }
}

// A press of the same account and kind while the last one is still on its way sends nothing and says why, whether it
// is another change or the same one pressed again after the double-click interval; once the first is answered, a
// press sends.
TEST_F(MoneyDecisionsTest, APressWhileTheLastIsOnItsWaySaysWhyItWasNotSent) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const struct {
        const char* Name;
        int GapMs;
        const char* Amount;   // of the second press
    } cases[] = {
        {"another change 200 ms after", 200, "8.50"},
        {"the same change 500 ms after", 500, "7.25"},
    };
    int first = 5900;
    for (const auto& k : cases) {
        for (const MoneyButton& button : OpenMoneyButtons(*broker, first)) {
            SCOPED_TRACE(std::string(k.Name) + ", " + button.Name);
            MoneyOnce once(400);
            const core::ExactDecimal before = button.Moved(*c.Office);
            ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", R"("delayMs":900)"), 200);
            broker->ClearRequests();
            const QString key = QStringLiteral("way-%1").arg(first);
            QCoro::Task<MoneyRun> pressed = button.Press(*c.Office, once, "7.25", "on its way", key);
            QTest::qWait(k.GapMs);
            const MoneyRun second = Await(button.Press(*c.Office, once, k.Amount, "on its way", key + QStringLiteral("-b")));
            EXPECT_EQ(second, (MoneyRun{Kind::Busy, {}, MoneyDecisions::StillSending, {}}));
            EXPECT_EQ(Await(std::move(pressed)), (MoneyRun{Kind::Done, "COMPLETED", {}, {}}));
            EXPECT_EQ(button.Sends(*broker), 1);
            ClearFaults(*broker);
            const MoneyRun again = Await(button.Press(*c.Office, once, k.Amount, "on its way", key + QStringLiteral("-c")));
            EXPECT_EQ(again, (MoneyRun{Kind::Done, "COMPLETED", {}, {}})) << again.Error.toStdString();
            EXPECT_EQ(button.Sends(*broker), 2);
            EXPECT_EQ(button.Moved(*c.Office), before + Exact("7.25") + Exact(k.Amount));
        }
        first += 10;
    }
}

// A change above the auto-approval limit waits for a second staff member. Answered with an object that says
// nothing after the server held it, it is told held with its request, never COMPLETED; the money does not move.
TEST_F(MoneyDecisionsTest, AHeldChangeAnsweredWithNothingIsToldHeldWithItsRequest) {
    auto c = broker->SignedIn(QStringLiteral("admin2"));
    const QString bodies[] = {R"("body":{},"act":"after")", R"("body":{"ok":true},"act":"after")",
                              R"("body":{"pending":"yes","requestId":7},"act":"after")", R"("body":{"pending":true},"act":"after")"};
    int first = 5700;
    for (const QString& body : bodies) {
        const std::vector<MoneyButton> buttons = OpenMoneyButtons(*broker, first);
        ASSERT_EQ(broker->Control("/dev/transfers", R"({"dual":true})"), 200);
        for (const MoneyButton& button : {buttons[0], buttons[1], buttons[2]}) {
            SCOPED_TRACE(body.toStdString() + ", " + button.Name);
            MoneyOnce once;
            const core::ExactDecimal before = button.Moved(*c.Office);
            ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", body), 200);
            broker->ClearRequests();
            const MoneyRun held = Await(button.Press(*c.Office, once, "600", "correction", {}));
            EXPECT_EQ(held.Outcome, Kind::Done) << held.Error.toStdString();
            EXPECT_EQ(held.Status, QStringLiteral("PENDING"));
            const auto queue = Await(c.Office->FetchBalanceAdjustmentRequestsAsync(false));
            ASSERT_TRUE(queue.Ok());
            const auto request = std::find_if(queue.Value().cbegin(), queue.Value().cend(), [&](const backoffice::BalanceAdjustmentRequest& r) {
                return r.AccountNumber == button.Account;
            });
            ASSERT_NE(request, queue.Value().cend());
            EXPECT_EQ(held.RequestId, request->Id);
            EXPECT_EQ(button.Sends(*broker), 1);
            EXPECT_EQ(button.Moved(*c.Office), before);
        }
        ClearFaults(*broker);
        first += 10;
    }
}

// A held change whose answer was lost, and the read after it too, is reviewed by another admin before the next press:
// that press sends nothing and tells the review, approved and booked or rejected.
TEST_F(MoneyDecisionsTest, AHeldChangeReviewedMeanwhileIsToldItsReview) {
    auto c = broker->SignedIn(QStringLiteral("admin2"));
    auto reviewer = broker->Staff(QStringLiteral("admin"));
    int first = 5760;
    for (const bool approve : {true, false}) {
        const std::vector<MoneyButton> buttons = OpenMoneyButtons(*broker, first);
        ASSERT_EQ(broker->Control("/dev/transfers", R"({"dual":true})"), 200);
        for (const MoneyButton& button : {buttons[0], buttons[1], buttons[2]}) {
            SCOPED_TRACE(std::string(approve ? "approved, " : "rejected, ") + button.Name);
            MoneyOnce once(0);
            const core::ExactDecimal before = button.Moved(*c.Office);
            ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", R"("drop":"after")"), 200);
            ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", {}), 200);   // the read before passes
            ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", R"("status":503)"), 200);
            broker->ClearRequests();
            EXPECT_EQ(Await(button.Press(*c.Office, once, "600", "correction", {})).Outcome, Kind::Unknown);
            const auto queue = Await(reviewer.Office->FetchBalanceAdjustmentRequestsAsync(false));
            ASSERT_TRUE(queue.Ok());
            const auto request = std::find_if(queue.Value().cbegin(), queue.Value().cend(), [&](const backoffice::BalanceAdjustmentRequest& r) {
                return r.AccountNumber == button.Account;
            });
            ASSERT_NE(request, queue.Value().cend());
            ASSERT_TRUE(Await(reviewer.Office->ReviewBalanceAdjustmentAsync(request->Id, approve, "checked")).Ok());

            const MoneyRun told = Await(button.Press(*c.Office, once, "600", "correction", {}));
            if (approve) {
                EXPECT_EQ(told, (MoneyRun{Kind::Done, "APPROVED", {}, request->Id})) << told.Error.toStdString();
                EXPECT_EQ(button.Moved(*c.Office), before + Exact("600"));
            } else {
                EXPECT_EQ(told, (MoneyRun{Kind::Overtaken, "REJECTED", MoneyDecisions::RejectedMeanwhile, request->Id}));
                EXPECT_EQ(button.Moved(*c.Office), before);
            }
            EXPECT_EQ(button.Sends(*broker), 1);
            EXPECT_FALSE(once.Unsettled(button.Account, button.GuardKind()));
        }
        ClearFaults(*broker);
        first += 10;
    }
}

// A credit is settled by its own line in the account's ledger, never by comparing totals: a look-up of the wrong
// kinds sends nothing, and another credit change booked meanwhile does not make a booked one look unbooked.
TEST_F(MoneyDecisionsTest, ACreditIsSettledByItsOwnBookingNotByTheTotal) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const MoneyButton credit = OpenMoneyButtons(*broker, 5800)[1];
    const QString ledger = QStringLiteral("/api/manage/accounts/") + credit.Account + QStringLiteral("/activity");
    MoneyOnce once(0);
    ASSERT_EQ(Await(credit.Press(*c.Office, once, "109", "opening credit", {})).Outcome, Kind::Done);
    const core::ExactDecimal before = credit.Moved(*c.Office);

    for (const QString& body : {QStringLiteral(R"({"timeline":"y"})"), QStringLiteral(R"({"accounts":"y"})"), QStringLiteral("[1]")}) {
        SCOPED_TRACE(body.toStdString());
        ASSERT_EQ(Fault(*broker, ledger, "GET", "\"body\":" + body), 200);
        broker->ClearRequests();
        EXPECT_EQ(Await(credit.Press(*c.Office, once, "36.50", "bonus", {})), (MoneyRun{Kind::Refused, {}, MoneyDecisions::NotRead, {}}));
        EXPECT_EQ(credit.Sends(*broker), 0);
        ClearFaults(*broker);
    }

    // Booked, answer and read after lost; 10 more credit is booked by another press before this one's next press.
    ASSERT_EQ(Fault(*broker, credit.SendPath(), "POST", R"("drop":"after")"), 200);
    ASSERT_EQ(Fault(*broker, ledger, "GET", {}), 200);
    ASSERT_EQ(Fault(*broker, ledger, "GET", R"("body":{"timeline":"y"})"), 200);
    broker->ClearRequests();
    EXPECT_EQ(Await(credit.Press(*c.Office, once, "36.50", "bonus", {})).Outcome, Kind::Unknown);
    ASSERT_TRUE(Await(c.Office->AdjustCreditAsync(credit.Account, "10", "USD", "desk")).Ok());
    EXPECT_EQ(Await(credit.Press(*c.Office, once, "36.50", "bonus", {})), (MoneyRun{Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}}));
    EXPECT_EQ(credit.Sends(*broker), 2);   // the press and the other change
    EXPECT_EQ(credit.Moved(*c.Office), before + Exact("46.50"));
}

// Credit given and taken back through the credit button, at once or after a second staff member's approval, reads
// in the staff ledger as "Credit added" and "Credit removed", and in the funds history as its own kind: never as
// credit the account used.
TEST_F(MoneyDecisionsTest, CreditGivenAndTakenBackReadsAsSuchInTheLedger) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    auto reviewer = broker->Staff(QStringLiteral("admin"));
    const struct {
        const char* Amount;
        bool Held;   // above the auto-approval limit: approved by the reviewer
        const char* Type;
        const char* Label;
        const char* Tone;
    } cases[] = {
        {"40", false, "CREDIT_IN", "Credit added", "up"},
        {"-15", false, "CREDIT_OUT", "Credit removed", "dn"},
        {"900", true, "CREDIT_IN", "Credit added", "up"},
        {"-600", true, "CREDIT_OUT", "Credit removed", "dn"},
    };
    const MoneyButton credit = OpenMoneyButtons(*broker, 5850)[1];
    MoneyOnce once(0), reviews(0);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Amount);
        const QString note = QStringLiteral("credit %1").arg(QString::fromLatin1(k.Amount));
        const MoneyRun told = Await(credit.Press(*c.Office, once, k.Amount, note, {}));
        ASSERT_EQ(told.Outcome, Kind::Done) << told.Error.toStdString();
        if (k.Held) {
            ASSERT_EQ(told.Status, "PENDING");
            ASSERT_EQ(Await(MoneyDecisions::ReviewAsync(*reviewer.Office, reviews, told.RequestId, true, "ok")).Outcome, Kind::Done);
        }
        const auto ledger = Await(c.Office->FetchAccountActivityAsync(credit.Account));
        ASSERT_TRUE(ledger.Ok()) << ledger.Error().toStdString();
        const auto line = std::find_if(ledger.Value().cbegin(), ledger.Value().cend(),
                                       [&](const backoffice::AccountTimelineRow& r) { return r.Note == note; });
        ASSERT_NE(line, ledger.Value().cend());
        EXPECT_EQ(line->TxType, k.Type);
        EXPECT_EQ(backoffice::ClientPage::LedgerType(line->TxType, line->Amount.toDouble()),
                  std::make_pair(QString::fromLatin1(k.Label), QString::fromLatin1(k.Tone)));
        const auto history = Await(c.Office->FetchFundsHistoryAsync(credit.Account));
        ASSERT_TRUE(history.Ok()) << history.Error().toStdString();
        ASSERT_FALSE(history.Value().Rows.isEmpty());
        EXPECT_EQ(history.Value().Rows.constLast().Type, k.Type);
    }
}

// The longest of the lists a press of the button must read whole to settle it (the held requests, the funds
// entries), as the server holds them now. A ledger or the transfer legs it reads back to the newest row it saw.
int LongestMoneyList(backoffice::BackOfficeClient& office, const MoneyButton& button) {
    using K = MoneyButton::Kind;
    if (button.Is == K::Deposit || button.Is == K::Withdrawal) {
        const auto funds = Await(office.FetchFundsRequestsAsync());
        EXPECT_TRUE(funds.Ok());
        return int(funds.Value().Rows.size());
    }
    const auto held = Await(office.FetchBalanceAdjustmentRequestsAsync(true));
    EXPECT_TRUE(held.Ok());
    return int(held.Value().size());
}

// A list is cut only when the server says so. The held requests and funds lists cover the whole broker: one that
// fills the row limit and is whole settles a press and lets it send; one the server says is cut sends nothing. A
// ledger or the transfer legs, cut at the same limit, are read back to the newest row the read before the send saw.
TEST_F(MoneyDecisionsTest, AListIsCutOnlyWhenTheServerSaysSo) {
    // Signed in through the back office's own sign-in: the audit log tells a booking that cut the list as its own.
    auto c = broker->SignedIn(QStringLiteral("admin2"));
    for (const MoneyButton& button : OpenMoneyButtons(*broker, 5820)) {
        SCOPED_TRACE(button.Name);
        MoneyOnce once(0);
        for (const char* note : {"first", "second"})
            ASSERT_EQ(Await(button.Press(*c.Office, once, "5", note, QStringLiteral("limit-") + note + button.Account)).Outcome, Kind::Done);
        if (button.Is != MoneyButton::Kind::Deposit && button.Is != MoneyButton::Kind::Withdrawal)
            for (int held = 0; held < 2; ++held)   // held requests of other amounts fill the queue
                ASSERT_TRUE(Await(c.Office->AdjustBalanceAsync(button.Account, "900", "USD", "held")).Value().Pending);
        const int longest = LongestMoneyList(*c.Office, button);
        ASSERT_GE(longest, 2);
        const core::ExactDecimal before = button.Moved(*c.Office);

        ASSERT_EQ(broker->Control("/dev/row-limit", QStringLiteral(R"({"limit":%1})").arg(longest - 1)), 200);
        broker->ClearRequests();
        EXPECT_EQ(Await(button.Press(*c.Office, once, "7.25", "third", QStringLiteral("limit-c-") + button.Account)),
                  (MoneyRun{Kind::Refused, {}, MoneyDecisions::NotRead, {}}));
        EXPECT_EQ(button.Sends(*broker), 0);

        // Room for the newest rows the read before the send saw, and the two legs of a transfer.
        ASSERT_EQ(broker->Control("/dev/row-limit", QStringLiteral(R"({"limit":%1})").arg(std::max(longest, 3))), 200);
        EXPECT_EQ(Await(button.Press(*c.Office, once, "7.25", "third", QStringLiteral("limit-c-") + button.Account)),
                  (MoneyRun{Kind::Done, "COMPLETED", {}, {}}));
        EXPECT_EQ(button.Sends(*broker), 1);
        ClearFaults(*broker);
        EXPECT_EQ(button.Moved(*c.Office), before + Exact("7.25"));
    }
}

// A booking's done answer names nothing of its press, so one handed back by a proxy for another booking (the route's
// last answer; nothing reached the server) reads like this press's: it is not told done and nothing is booked, and
// the next press books once. Booked at once and held for a second staff member alike.
TEST_F(MoneyDecisionsTest, AnotherBookingsAnswerHandedBackIsNotThisPress) {
    auto c = broker->SignedIn(QStringLiteral("admin2"));
    const std::vector<MoneyButton> buttons = OpenMoneyButtons(*broker, 5870);
    for (const char* amount : {"7.25", "650.25"}) {
        for (const MoneyButton& button : buttons) {
            SCOPED_TRACE(std::string(button.Name) + " " + amount);
            MoneyOnce once(200);
            const QString typed = QString::fromLatin1(amount);
            const MoneyRun earlier = Await(button.Press(*c.Office, once, typed, "earlier", QStringLiteral("earlier-") + typed));
            ASSERT_EQ(earlier.Outcome, Kind::Done) << earlier.Error.toStdString();
            const core::ExactDecimal before = button.Moved(*c.Office);
            broker->ClearRequests();
            ASSERT_EQ(Fault(*broker, button.SendPath(), button.SendMethod(), QStringLiteral(R"("previous":true)")), 200);
            QTest::qWait(once.DoubleClickMs + 20);
            const QString key = QStringLiteral("copy-") + typed;
            const MoneyRun copied = Await(button.Press(*c.Office, once, QStringLiteral("3.50"), "this", key));
            EXPECT_EQ(copied.Outcome, Kind::Unknown) << copied.Status.toStdString();
            ClearFaults(*broker);
            EXPECT_EQ(button.Moved(*c.Office), before);

            QTest::qWait(once.DoubleClickMs + 20);
            const MoneyRun again = Await(button.Press(*c.Office, once, QStringLiteral("3.50"), "this", key));
            EXPECT_EQ(again.Outcome, Kind::Done) << again.Error.toStdString();
            EXPECT_EQ(button.Sends(*broker), 2);
            EXPECT_EQ(button.Moved(*c.Office), before + Exact("3.50"));
        }
    }
}

// A funds decision or an approval review answered 5xx or 408: carried out or not, only the item's status tells, so
// it is never told refused. Settled by that read; a decision that was not carried out is pressed again and decided
// once.
TEST_F(MoneyDecisionsTest, ADecisionOrReviewAnswered5xxIsSettledByTheItemsStatus) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    auto reviewer = broker->Staff(QStringLiteral("admin"));
    const QString page = QStringLiteral(R"("<html><body>503 Service Unavailable</body></html>")");
    const struct {
        const char* Name;
        QString Fault;
        Kind First;
        bool Acted;
    } cases[] = {
        {"500 with its body after acting", R"("status":500,"body":{"error":"INTERNAL","message":"boom"},"act":"after")", Kind::Done, true},
        {"503 page after acting", "\"status\":503,\"body\":" + page + R"(,"act":"after")", Kind::Done, true},
        {"500, nothing done", R"("status":500,"error":"INTERNAL")", Kind::Unknown, false},
        {"503 page, nothing done", "\"status\":503,\"body\":" + page, Kind::Unknown, false},
        {"408, nothing done", R"("status":408,"error":"REQUEST_TIMEOUT")", Kind::Unknown, false},
        {"refused", R"("status":409,"error":"CONFLICT")", Kind::Refused, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        MoneyOnce once(0);
        // A client's deposit approved by a staff member.
        const QString deposit = broker->Made(QStringLiteral("/dev/funds-request"),
                                             QStringLiteral(R"({"account":"5001","type":"DEPOSIT","amount":"7.00","note":"by client"})"));
        double before = StaffBalance(*c.Office, QStringLiteral("5001"));
        ASSERT_EQ(Fault(*broker, QStringLiteral("/api/manage/funds-requests/"), "PATCH", k.Fault), 200);
        const MoneyRun decided = Await(MoneyDecisions::DecideAsync(*c.Office, once, deposit, "APPROVE", ""));
        EXPECT_EQ(decided.Outcome, k.First) << decided.Error.toStdString();
        EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, QStringLiteral("5001")), before + (k.Acted ? 7 : 0));
        if (k.First == Kind::Done)
            EXPECT_EQ(decided.Status, QStringLiteral("COMPLETED"));
        if (k.First == Kind::Unknown) {
            EXPECT_EQ(decided.Status, QStringLiteral("PENDING"));   // the read shows it still waiting
            EXPECT_TRUE(decided.Error.contains(QStringLiteral("may have gone through"))) << decided.Error.toStdString();
            EXPECT_EQ(Await(MoneyDecisions::DecideAsync(*c.Office, once, deposit, "APPROVE", "")), (MoneyRun{Kind::Done, "COMPLETED", {}}));
            EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, QStringLiteral("5001")), before + 7);
        }
        ClearFaults(*broker);

        // A held balance adjustment approved by a second staff member.
        const auto held = Await(c.Office->AdjustBalanceAsync(QStringLiteral("5001"), "900", "USD", QString::fromLatin1(k.Name)));
        ASSERT_TRUE(held.Ok() && held.Value().Pending) << held.Error().toStdString();
        before = StaffBalance(*c.Office, QStringLiteral("5001"));
        ASSERT_EQ(Fault(*broker, QStringLiteral("/api/manage/balance-adjustment-requests/"), "POST", k.Fault), 200);
        const MoneyRun reviewed = Await(MoneyDecisions::ReviewAsync(*reviewer.Office, once, held.Value().RequestId, true, "ok"));
        EXPECT_EQ(reviewed.Outcome, k.First) << reviewed.Error.toStdString();
        EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, QStringLiteral("5001")), before + (k.Acted ? 900 : 0));
        if (k.First == Kind::Done)
            EXPECT_EQ(reviewed.Status, QStringLiteral("APPROVED"));
        if (k.First == Kind::Unknown) {
            EXPECT_EQ(reviewed.Status, QStringLiteral("PENDING"));
            EXPECT_EQ(Await(MoneyDecisions::ReviewAsync(*reviewer.Office, once, held.Value().RequestId, true, "ok")),
                      (MoneyRun{Kind::Done, "APPROVED", {}}));
            EXPECT_DOUBLE_EQ(StaffBalance(*c.Office, QStringLiteral("5001")), before + 900);
        }
        ClearFaults(*broker);
    }
}

}  // namespace
}  // namespace ondel::test
