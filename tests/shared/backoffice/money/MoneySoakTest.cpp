#include "MoneySuite.h"

#include "support/MoneyTold.h"
#include "support/SoakTable.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

namespace ondel::test {
namespace {

class MoneySoakTest : public MoneySuite {};

// Faults set before one press: on its send, and on the read every check of the press makes.
struct SoakStep {
    QString OnSend;
    QList<QString> OnRead;   // one rule each, in order; "" lets that read through
};

struct SoakCase {
    const char* Name;
    QList<SoakStep> Steps;   // press n meets step n; later presses meet no fault
    int DoubleClickMs = 0;   // when set, the first press is a double click this far apart
    bool OtherDesk = false;  // after the first press another desk books the same amount and note on the account
    int Presses = 0, Changes = 0, BookedTwice = 0, DoneNotBooked = 0, RefusedBooked = 0, EndedUnknown = 0, SecondToldOtherwise = 0,
        MadeAgain = 0;
};

// The staff money soak, not in the default run: ONDEL_SOAK=1 (ONDEL_SOAK_PRESSES sets the count, 2000 by default;
// ONDEL_SOAK_CLOCK_MS sets the server's clock ahead of the desk's, or behind it).
// Each change (a random amount on one of the seven buttons: adjustment, credit, transfer, deposit, withdrawal, the
// approval of a client's deposit, the review of a held adjustment) is pressed as a person would: again, once told,
// while the outcome is unknown or the read before the send failed, never again once told done or refused or that a
// booking like it names no desk, at most six times. Per fault case the table counts changes booked twice, changes
// told done that were not booked (by this desk), and changes told refused or failed that were booked; all three stay
// 0. A double click is one press: its second press says it sent nothing, or, after a first that sent nothing, is a
// press of its own (column "2nd said" counts the others: 0).
// Two desks: another staff member books the same amount and note on the account after the first press.
// The back-office client is made again at random points, as a restart, a sign-out and in, or a second window (with
// a guard of its own, from the data folder): before one in three presses again, and before one change in ten
// (column "again"). ONDEL_SOAK_SEED sets the seed (2026 by default).
TEST_F(MoneySoakTest, TwoThousandStaffMoneyPressesOverEveryFaultCase) {
    if (qEnvironmentVariableIsEmpty("ONDEL_SOAK"))
        GTEST_SKIP() << "set ONDEL_SOAK=1";
    const int target = qEnvironmentVariableIntValue("ONDEL_SOAK_PRESSES") > 0 ? qEnvironmentVariableIntValue("ONDEL_SOAK_PRESSES") : 2000;
    // ONDEL_SOAK_CLOCK_MS: the server's clock this far from the desk's (behind when negative).
    const qint64 clockMs = qEnvironmentVariable("ONDEL_SOAK_CLOCK_MS").toLongLong();
    ASSERT_EQ(broker->Control("/dev/clock", QStringLiteral(R"({"offsetMs":%1})").arg(clockMs)), 200);
    auto c = std::make_unique<StaffBroker::Client>(broker->SignedIn(QStringLiteral("admin2")));
    auto other = broker->SignedIn(QStringLiteral("admin"));   // the other desk, and who asks for the held adjustments
    const std::vector<MoneyButton> buttons = OpenMoneyButtons(*broker, 7700, true);
    // Withdrawals and transfers have room for every press.
    for (const QString& account : {buttons[2].Account, buttons[4].Account})
        ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-buttons-7700","balance":10000000})").arg(account)), 200);

    const QString page = QStringLiteral(R"("<html><body><h1>502 Bad Gateway</h1></body></html>")");
    const QString pass;   // a read let through, so that the next rule meets the read after the send
    std::vector<SoakCase> cases = {
        {"answered", {}},
        {"empty 200, nothing done", {{R"("body":"")", {}}}},
        {"empty 200 after booking", {{R"("body":"","act":"after")", {}}}},
        {"cut short after booking", {{R"("truncate":9)", {}}}},
        {"proxy page, nothing done", {{"\"body\":" + page, {}}}},
        {"proxy page after booking", {{"\"body\":" + page + R"(,"act":"after")", {}}}},
        {"wrong kinds, nothing done", {{R"("body":{"status":[],"pending":"no","requestId":7})", {}}}},
        {"wrong kinds after booking", {{R"("body":{"status":[],"pending":"no","requestId":7},"act":"after")", {}}}},
        {"bare 502, nothing done", {{"\"status\":502,\"body\":" + page, {}}}},
        {"bare 504 after booking", {{"\"status\":504,\"body\":" + page + R"(,"act":"after")", {}}}},
        {"lost before", {{R"("drop":"before")", {}}}},
        {"lost after", {{R"("drop":"after")", {}}}},
        {"late answer", {{R"("delayMs":150)", {}}}},
        {"refused 409", {{R"("status":409,"error":"CONFLICT")", {}}}},
        {"refused 500", {{R"("status":500,"error":"INTERNAL")", {}}}},
        {"read before 503", {{{}, {R"("status":503)"}}}},
        {"read before 429", {{{}, {R"("status":429,"retryAfter":"1")"}}}},
        {"read before cut", {{{}, {R"("truncate":1)"}}}},
        {"read before 403", {{{}, {R"("status":403,"error":"FORBIDDEN")"}}}},
        {"lost after, read after 503", {{R"("drop":"after")", {pass, R"("status":503)"}}}},
        {"lost before, read after cut", {{R"("drop":"before")", {pass, R"("truncate":1)"}}}},
        {"read fails, then lost after with the read after", {{{}, {R"("status":503)"}}, {R"("drop":"after")", {pass, R"("status":429)"}}}},
        {"lost after, read after and check fail", {{R"("drop":"after")", {pass, R"("status":503)"}}, {{}, {R"("truncate":1)"}}}},
        {"lost before, check fails", {{R"("drop":"before")", {pass, R"("status":503)"}}, {{}, {R"("status":429)"}}}},
        {"empty after booking, read after fails", {{R"("body":"","act":"after")", {pass, R"("status":503)"}}}},
        {"page after booking, read after and check fail",
         {{"\"status\":502,\"body\":" + page + R"(,"act":"after")", {pass, R"("status":429)"}}, {{}, {R"("truncate":1)"}}}},
        {"empty, nothing done, then lost after", {{R"("body":"")", {}}, {R"("drop":"after")", {}}}},
        {"500 with its body after booking", {{R"("status":500,"body":{"error":"INTERNAL"},"act":"after")", {}}}},
        {"503 page after booking", {{R"("status":503,"body":"<html><body>503 Service Unavailable</body></html>","act":"after")", {}}}},
        {"503 page, nothing done", {{R"("status":503,"body":"<html><body>503 Service Unavailable</body></html>")", {}}}},
        {"408, nothing done", {{R"("status":408,"error":"REQUEST_TIMEOUT")", {}}}},
        {"500 after booking, read after fails", {{R"("status":500,"body":{"error":"INTERNAL"},"act":"after")", {pass, R"("status":503)"}}}},
        {"{}, nothing done", {{R"("body":{})", {}}}},
        {"{} after booking", {{R"("body":{},"act":"after")", {}}}},
        {"ok true, nothing done", {{R"("body":{"ok":true})", {}}}},
        {"ok true after booking", {{R"("body":{"ok":true},"act":"after")", {}}}},
        {"read before of the wrong kinds", {{{}, {R"("body":{"rows":"y"})"}}}},
        {"double click 40 ms", {}, 40},
        {"double click 150 ms", {}, 150},
        {"double click 40 ms, the first late", {{R"("delayMs":100)", {}}}, 40},
        {"double click 150 ms, the first lost after", {{R"("drop":"after")", {}}}, 150},
        {"double click 150 ms, the read before fails", {{{}, {R"("status":503)"}}}, 150},
        {"pending false, nothing done", {{R"("body":{"pending":false})", {}}}},
        {"status COMPLETED, nothing done", {{R"("body":{"status":"COMPLETED"})", {}}}},
        {"lost after, next read not objects", {{R"("drop":"after")", {pass, R"("status":503)"}}, {{}, {R"("body":["y"])"}}}},
        {"408 after acting", {{R"("status":408,"body":{"error":"REQUEST_TIMEOUT"},"act":"after")", {}}}},
        {"two desks: nothing done, read after fails", {{R"("drop":"before")", {pass, R"("status":503)"}}}, 0, true},
        {"two desks: lost after, read after fails", {{R"("drop":"after")", {pass, R"("status":503)"}}}, 0, true},
        {"two desks: answered", {}, 0, true},
    };

    const quint32 seed = qEnvironmentVariableIsSet("ONDEL_SOAK_SEED") ? quint32(qEnvironmentVariableIntValue("ONDEL_SOAK_SEED")) : 2026;
    std::printf("staff money soak: %d presses, seed ONDEL_SOAK_SEED=%u\n", target, seed);
    QRandomGenerator random(seed);
    // Short enough that a person's second press, once told, is a press of its own; long enough for 40-150 ms.
    auto once = std::make_unique<MoneyOnce>(200);
    MoneyOnce desk(200);
    // Windows left open when a second one took over: their clients and guards stay until the soak ends.
    std::vector<std::pair<std::unique_ptr<StaffBroker::Client>, std::unique_ptr<MoneyOnce>>> windows;
    int restarts = 0, signIns = 0, secondWindows = 0;
    const auto madeAgain = [&](SoakCase& k) {
        ++k.MadeAgain;
        switch (random.bounded(3)) {
        case 0:
            once.reset();
            c.reset();
            c = std::make_unique<StaffBroker::Client>(broker->SignedIn(QStringLiteral("admin2")));
            ++restarts;
            break;
        case 1:
            once.reset();
            StaffBroker::SignOutAndIn(*c, QStringLiteral("admin2"));
            ++signIns;
            break;
        default:
            windows.emplace_back(std::move(c), std::move(once));
            if (windows.size() > 3)
                windows.erase(windows.begin());
            c = std::make_unique<StaffBroker::Client>(broker->SignedIn(QStringLiteral("admin2")));
            ++secondWindows;
            break;
        }
        once = std::make_unique<MoneyOnce>(200);
    };
    int presses = 0;
    for (int round = 0; presses < target; ++round) {
        SoakCase& k = cases[size_t(round) % cases.size()];
        const MoneyButton& button = buttons[size_t(round / int(cases.size())) % buttons.size()];
        SCOPED_TRACE(std::string(k.Name) + ", " + button.Name);
        // A review's adjustment is large enough to wait for a second staff member.
        const int cents = button.Is == MoneyButton::Kind::Review ? random.bounded(60000, 100000) : random.bounded(1, 1000);
        const QString amount = QString::number(cents / 100.0, 'f', 2);
        const QString note = QStringLiteral("soak %1").arg(round);
        const QString item = button.OnItem() ? button.Open(*broker, *other.Office, amount, note) : QString();
        const QString key = button.OnItem() ? item : QStringLiteral("soak-%1").arg(round);
        const bool twoDesks = k.OtherDesk && !button.OnItem();
        if (random.bounded(10) == 0)
            madeAgain(k);
        const core::ExactDecimal before = button.Moved(*c->Office);
        MoneyRun told;
        for (int press = 0; press < 6; ++press) {
            if (press > 0) {
                QTest::qWait(once->DoubleClickMs + 20);   // a person reads what the press was told
                if (random.bounded(3) == 0)
                    madeAgain(k);
            }
            if (press < k.Steps.size()) {
                const SoakStep& step = k.Steps[press];
                if (!step.OnSend.isEmpty())
                    Fault(*broker, button.SendPath(item), button.SendMethod(), step.OnSend);
                for (const QString& read : step.OnRead)
                    Fault(*broker, button.CheckPath(), "GET", read);
            }
            if (press == 0 && k.DoubleClickMs > 0) {
                // A person's double click: the second press sends nothing and says so, unless the first sent
                // nothing: then the second is the press, and what it is told counts.
                QCoro::Task<MoneyRun> first = button.Press(*c->Office, *once, amount, note, key);
                QTest::qWait(k.DoubleClickMs);
                const MoneyRun second = Await(button.Press(*c->Office, *once, amount, note, key));
                told = Await(std::move(first));
                const bool justSent = second == MoneyRun{Kind::Busy, {}, MoneyDecisions::JustSent, {}};
                // The first sent nothing: its read failed, or the hold an earlier change left on the button could not
                // be read yet.
                const bool firstSentNothing = told.Error == MoneyDecisions::NotRead || told.Error == MoneyDecisions::StillChecking;
                k.SecondToldOtherwise += justSent != firstSentNothing ? 0 : 1;
                if (firstSentNothing)
                    told = second;
                ++presses;
                ++k.Presses;
            } else {
                told = Await(button.Press(*c->Office, *once, amount, note, key));
            }
            ++presses;
            ++k.Presses;
            if (press == 0 && twoDesks) {
                ClearFaults(*broker);
                const MoneyRun booked = Await(button.Press(*other.Office, desk, amount, note, key + QStringLiteral("-b")));
                EXPECT_EQ(booked.Outcome, Kind::Done) << booked.Error.toStdString();
            }
            if (!PressMoneyAgain(told))
                break;
            // A fault left over from this press (a read that never came) must not meet the next one.
            ClearFaults(*broker);
        }
        ClearFaults(*broker);
        broker->ClearRequests();
        const core::ExactDecimal typed = *core::ExactDecimal::Parse(amount);
        // What this desk booked: the other desk's booking is not this desk's.
        const core::ExactDecimal moved = button.Moved(*c->Office) - before - (twoDesks ? typed : core::ExactDecimal());
        const int times = moved == core::ExactDecimal() ? 0 : moved == typed ? 1 : 2;
        ++k.Changes;
        k.BookedTwice += times >= 2 ? 1 : 0;
        k.DoneNotBooked += told.Outcome == Kind::Done && times == 0 ? 1 : 0;
        k.RefusedBooked += told.Outcome == Kind::Refused && times > 0 ? 1 : 0;
        k.EndedUnknown += told.Outcome == Kind::Unknown ? 1 : 0;
        EXPECT_TRUE(times <= 1 && !(told.Outcome == Kind::Done && times == 0) && !(told.Outcome == Kind::Refused && times > 0))
            << "moved " << moved.ToText().toStdString() << " of " << amount.toStdString() << ", told " << int(told.Outcome) << " "
            << told.Error.toStdString();
    }

    const SoakColumn<SoakCase> columns[] = {
        {"presses", &SoakCase::Presses}, {"changes", &SoakCase::Changes}, {"twice", &SoakCase::BookedTwice},
        {"done/0", &SoakCase::DoneNotBooked}, {"refd/1", &SoakCase::RefusedBooked}, {"unknown", &SoakCase::EndedUnknown},
        {"2nd said", &SoakCase::SecondToldOtherwise}, {"again", &SoakCase::MadeAgain},
    };
    EXPECT_EQ(broker->Control("/dev/clock", R"({"offsetMs":0})"), 200);
    const SoakCase total = PrintSoakTable(cases, 50, columns);
    std::printf("staff money soak: seed %u: the client made again %d times (%d restarts, %d sign-outs and in, %d second windows)\n",
                seed, restarts + signIns + secondWindows, restarts, signIns, secondWindows);
    EXPECT_EQ(total.BookedTwice, 0);
    EXPECT_EQ(total.DoneNotBooked, 0);
    EXPECT_EQ(total.RefusedBooked, 0);
    EXPECT_EQ(total.SecondToldOtherwise, 0);
}

}  // namespace
}  // namespace ondel::test
