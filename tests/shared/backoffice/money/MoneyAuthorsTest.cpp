#include "MoneySuite.h"

#include <QTemporaryDir>
#include <QTest>

namespace ondel::test {
namespace {

// Whose a booking found after a lost answer is, as the server's own records tell it: its order (the newest ledger
// line and audit entry the read before the send saw), its audit log read back to that mark, and the staff member,
// whose sessions the server does not tell apart. Every desk signs in through the back office's own sign-in.
class MoneyAuthorsTest : public MoneySuite {
protected:
    // The press's answer lost ("before": the server never got it; "after": it booked), and the read after it failed,
    // so that the next press settles it.
    static void LoseAnswer(const MoneyButton& button, const char* drop) {
        ASSERT_EQ(Fault(*broker, button.SendPath(), "POST", QStringLiteral(R"("drop":"%1")").arg(QLatin1String(drop))), 200);
        ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", {}), 200);
        ASSERT_EQ(Fault(*broker, button.CheckPath(), "GET", R"("status":503)"), 200);
    }
    // The server's clock this far from the machine's (the desk's) until the end of the scope.
    struct ServerClock {
        explicit ServerClock(qint64 offsetMs) { EXPECT_EQ(broker->Control("/dev/clock", QStringLiteral(R"({"offsetMs":%1})").arg(offsetMs)), 200); }
        ~ServerClock() { EXPECT_EQ(broker->Control("/dev/clock", R"({"offsetMs":0})"), 200); }
    };
};

// The server's clock behind or ahead of the desk's changes nothing: a lost booking is read in the server's order.
// Own lost booking: this desk's press booked and its answer was lost; the next press finds it (this staff member's
// in the audit log) and sends nothing. Another desk's like booking: this desk booked a like change just before
// (answered), then its press never reached the server while another desk booked the same; the next press reads that
// nothing since its own read before the send is this staff member's, and books once.
TEST_F(MoneyAuthorsTest, ALostBookingIsSettledInTheServersOrderWhateverItsClock) {
    auto desk = broker->SignedIn(QStringLiteral("admin2"));
    auto other = broker->SignedIn(QStringLiteral("admin"));
    int first = 6600;
    for (const qint64 offset : {-30000LL, -200LL, 0LL, 200LL, 30000LL}) {
        const ServerClock clock(offset);
        for (const bool own : {true, false}) {
            for (const MoneyButton& button : OpenMoneyButtons(*broker, first)) {
                SCOPED_TRACE(std::to_string(offset) + " ms, " + (own ? "own lost booking, " : "another desk's like booking, ") + button.Name);
                MoneyOnce once(0), theirs(0);
                const QString key = QStringLiteral("clock-%1").arg(first);
                const core::ExactDecimal before = button.Moved(*desk.Office);
                if (!own) {
                    ASSERT_EQ(Await(button.Press(*desk.Office, once, "7.25", "clock", key + QStringLiteral("-a"))).Outcome, Kind::Done);
                    QTest::qWait(once.DoubleClickMs + 20);
                }
                LoseAnswer(button, own ? "after" : "before");
                EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "clock", key)).Outcome, Kind::Unknown);
                if (own) {
                    EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "clock", key)),
                              (MoneyRun{Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}}));
                    EXPECT_EQ(button.Moved(*desk.Office), before + Exact("7.25"));
                } else {
                    ClearFaults(*broker);
                    ASSERT_EQ(Await(button.Press(*other.Office, theirs, "7.25", "clock", key + QStringLiteral("-b"))).Outcome, Kind::Done);
                    EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "clock", key)), (MoneyRun{Kind::Done, "COMPLETED", {}, {}}));
                    EXPECT_EQ(button.Moved(*desk.Office), before + Exact("21.75"));
                }
                ClearFaults(*broker);
            }
            first += 10;
        }
    }
}

// A desk's booking of the same kind on another account is not this account's: one desk books on two accounts, the
// answer on one lost before the server got it, while another desk books the same there. The other account's number
// begins with this one's, so the narrowed audit log shows its entries too.
TEST_F(MoneyAuthorsTest, ADesksBookingOnAnotherAccountIsNotThisAccounts) {
    auto desk = broker->SignedIn(QStringLiteral("admin2"));
    auto other = broker->SignedIn(QStringLiteral("admin"));
    for (const MoneyButton& button : OpenMoneyButtons(*broker, 6700)) {
        SCOPED_TRACE(button.Name);
        MoneyButton beside = button;
        beside.Account = button.Account + u'0';
        beside.To = button.To.isEmpty() ? QString() : button.To + u'0';
        for (const QString& account : {beside.Account, beside.To}) {
            if (account.isEmpty())
                continue;
            ASSERT_EQ(broker->Control("/dev/client-account",
                                      QStringLiteral(R"({"number":"%1","owner":"cli-buttons-6700","balance":10000})").arg(account)), 200);
            ASSERT_EQ(broker->Control("/dev/kyc-state", QStringLiteral(R"({"account":"%1","approved":true})").arg(account)), 200);
        }
        MoneyOnce once(0), theirs(0);
        const core::ExactDecimal before = button.Moved(*desk.Office), besideBefore = beside.Moved(*desk.Office);
        LoseAnswer(button, "before");
        EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "two accounts", QStringLiteral("two-") + button.Account)).Outcome, Kind::Unknown);
        ClearFaults(*broker);
        ASSERT_EQ(Await(beside.Press(*desk.Office, once, "7.25", "two accounts", QStringLiteral("two-") + beside.Account)).Outcome, Kind::Done);
        ASSERT_EQ(Await(button.Press(*other.Office, theirs, "7.25", "two accounts", QStringLiteral("two-b-") + button.Account)).Outcome, Kind::Done);
        EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "two accounts", QStringLiteral("two-") + button.Account)),
                  (MoneyRun{Kind::Done, "COMPLETED", {}, {}}));
        EXPECT_EQ(button.Moved(*desk.Office), before + Exact("14.50"));
        EXPECT_EQ(beside.Moved(*desk.Office), besideBefore + Exact("7.25"));
    }
}

// Each booking found is matched by an entry of the audit log: a log that shows none (a search that does not reach
// the account's entries, an answer of nothing) tells nothing, so this desk's own lost booking is never booked again.
TEST_F(MoneyAuthorsTest, AnAuditLogThatShowsNoEntryForABookingFoundTellsNothing) {
    auto desk = broker->SignedIn(QStringLiteral("admin2"));
    for (const MoneyButton& button : OpenMoneyButtons(*broker, 6750)) {
        SCOPED_TRACE(button.Name);
        MoneyOnce once(0);
        const core::ExactDecimal before = button.Moved(*desk.Office);
        ASSERT_EQ(Fault(*broker, QStringLiteral("/api/manage/audit"), "GET", R"("body":[],"count":9)"), 200);
        LoseAnswer(button, "after");
        EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "no entry", QStringLiteral("none-") + button.Account)).Outcome, Kind::Unknown);
        EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "no entry", QStringLiteral("none-") + button.Account)),
                  (MoneyRun{Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}}));
        EXPECT_EQ(button.Moved(*desk.Office), before + Exact("7.25"));
        ClearFaults(*broker);
    }
}

// The audit log read back to its mark, page by page: with pages of three rows, another desk's booking and its
// changes to the account fill several pages above this desk's older booking, and the look-up reads on to the mark,
// never past it. (The funds list covers the whole broker, so deposits and withdrawals are left out here.)
TEST_F(MoneyAuthorsTest, TheAuditLogIsReadEveryPageBackToItsMark) {
    auto desk = broker->SignedIn(QStringLiteral("admin2"));
    auto other = broker->SignedIn(QStringLiteral("admin"));
    const std::vector<MoneyButton> buttons = OpenMoneyButtons(*broker, 6800);
    for (const MoneyButton& button : {buttons[0], buttons[1], buttons[2]}) {
        SCOPED_TRACE(button.Name);
        MoneyOnce once(0), theirs(0);
        const core::ExactDecimal before = button.Moved(*desk.Office);
        ASSERT_EQ(Await(button.Press(*desk.Office, once, "1.50", "older", QStringLiteral("page-a-") + button.Account)).Outcome, Kind::Done);
        LoseAnswer(button, "before");
        EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "paged", QStringLiteral("page-") + button.Account)).Outcome, Kind::Unknown);
        ClearFaults(*broker);
        ASSERT_EQ(Await(button.Press(*other.Office, theirs, "7.25", "paged", QStringLiteral("page-b-") + button.Account)).Outcome, Kind::Done);
        for (int n = 0; n < 4; ++n) {
            api::JsonBody::Object body{{"phone", QStringLiteral("+4930123%1").arg(n)}};
            ASSERT_TRUE(Await(other.Office->PatchAccountAsync(button.Account, std::move(body))).Ok());
        }
        ASSERT_EQ(broker->Control("/dev/row-limit", R"({"limit":3})"), 200);
        EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "paged", QStringLiteral("page-") + button.Account)),
                  (MoneyRun{Kind::Done, "COMPLETED", {}, {}}));
        ASSERT_EQ(broker->Control("/dev/row-limit", R"({"limit":0})"), 200);
        EXPECT_EQ(button.Moved(*desk.Office), before + Exact("16.00"));
    }
}

// Two sessions of one staff member (one e-mail, two clients) are one author: the server does not tell them apart,
// nor an equal booking of one from the other's. The desk's press, whether or not it reached the server, is never
// told done for the other session's booking: the next press tells what is on the account and sends nothing, and
// only the press after that books again, saying how many such changes the account now shows.
TEST_F(MoneyAuthorsTest, TwoSessionsOfOneStaffMemberAreOneAuthor) {
    auto desk = broker->SignedIn(QStringLiteral("admin2"));
    auto second = broker->SignedIn(QStringLiteral("admin2"));
    int first = 6900;
    for (const char* drop : {"before", "after"}) {
        for (const MoneyButton& button : OpenMoneyButtons(*broker, first)) {
            SCOPED_TRACE(std::string("lost ") + drop + ", " + button.Name);
            const bool booked = drop[0] == 'a';
            // The second session is another machine's: its holds are in a data folder of its own.
            QTemporaryDir elsewhere;
            MoneyOnce once(0), theirs(0, elsewhere.path());
            const QString key = QStringLiteral("session-%1").arg(first);
            const core::ExactDecimal before = button.Moved(*desk.Office);
            LoseAnswer(button, drop);
            EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "one author", key)).Outcome, Kind::Unknown);
            ClearFaults(*broker);
            ASSERT_EQ(Await(button.Press(*second.Office, theirs, "7.25", "one author", key + QStringLiteral("-b"))).Outcome, Kind::Done);
            const MoneyRun untold{Kind::Unknown, {}, MoneyDecisions::ShownOnAccount, {}};
            EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "one author", key)), untold);
            EXPECT_EQ(button.Moved(*desk.Office), before + Exact(booked ? "14.50" : "7.25"));
            // From a new form: a deposit or withdrawal sent again with the same form's key is the same entry.
            EXPECT_EQ(Await(button.Press(*desk.Office, once, "7.25", "one author", key + QStringLiteral("-c"))),
                      (MoneyRun{Kind::Done, "COMPLETED", MoneyDecisions::BookedAgain(booked ? 3 : 2, Exact("7.25"), "one author"), {}}));
            EXPECT_EQ(button.Moved(*desk.Office), before + Exact(booked ? "21.75" : "14.50"));
        }
        first += 10;
    }
}

}  // namespace
}  // namespace ondel::test
