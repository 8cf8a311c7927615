#include "MoneySuite.h"

#include "shared/backoffice/money/HeldMoney.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace ondel::test {
namespace {

using backoffice::HeldMoney;
using backoffice::MoneyLost;
using backoffice::MoneyPress;
using backoffice::MoneySeen;

class MoneyHoldsTest : public MoneySuite {
protected:
    static void SetUpTestSuite() {
        MoneySuite::SetUpTestSuite();
        for (const char* number : {"7951", "7952", "7953", "7954", "7955", "7956"}) {
            ASSERT_EQ(broker->Control("/dev/client-account",
                                      QStringLiteral(R"({"number":"%1","owner":"cli-holds","balance":100000})").arg(QLatin1String(number))),
                      200);
            ASSERT_EQ(broker->Control("/dev/kyc-state", QStringLiteral(R"({"account":"%1","approved":true})").arg(QLatin1String(number))), 200);
        }
    }
};

// The four kinds of change a staff member's press books or holds for a second staff member.
struct HeldKind {
    enum class Is { Adjustment, Credit, HeldAdjustment, HeldTransfer };
    Is Kind;
    const char* Name;
    const char* Account;
    const char* Amount;
    const char* Status;   // what the press is told once its change is on the server
    QString SendPath() const {
        if (Kind == Is::HeldTransfer)
            return QStringLiteral("/api/manage/transfers");
        return QStringLiteral("/api/manage/accounts/%1/%2").arg(QLatin1String(Account), Kind == Is::Credit ? "credit" : "adjust-balance");
    }
    QCoro::Task<MoneyRun> Press(backoffice::BackOfficeClient& office, MoneyOnce& once, const QString& note) const {
        if (Kind == Is::HeldTransfer)
            return MoneyDecisions::TransferAsync(office, once, Account, Account, QStringLiteral("7956"), Amount, "USD", note);
        return MoneyDecisions::AdjustAsync(office, once, Account, Kind == Is::Credit ? MoneyDecisions::Credit : MoneyDecisions::Adjustment, Amount,
                                           "USD", note);
    }
    // How many changes of the note the server has: ledger lines once booked, approval requests while held.
    int OnServer(backoffice::BackOfficeClient& office, const QString& note) const {
        int n = 0;
        if (Kind == Is::Adjustment || Kind == Is::Credit) {
            const auto ledger = Await(office.FetchAccountActivityAsync(QLatin1String(Account)));
            EXPECT_TRUE(ledger.Ok()) << ledger.Error().toStdString();
            for (const auto& row : ledger.Value())
                n += row.Note.trimmed() == note ? 1 : 0;
            return n;
        }
        const auto queue = Await(office.FetchBalanceAdjustmentRequestsAsync(true));
        EXPECT_TRUE(queue.Ok()) << queue.Error().toStdString();
        for (const auto& r : queue.Value())
            n += r.Note.trimmed() == note ? 1 : 0;
        return n;
    }
};

const HeldKind HeldKinds[] = {
    {HeldKind::Is::Adjustment, "adjustment", "7951", "7.25", "COMPLETED"},
    {HeldKind::Is::Credit, "credit", "7952", "5.50", "COMPLETED"},
    {HeldKind::Is::HeldAdjustment, "held adjustment", "7953", "900.00", "PENDING"},
    {HeldKind::Is::HeldTransfer, "held transfer", "7955", "20.00", "PENDING"},
};

// How the back-office client is made again at the point of a hold.
enum class MadeAgain { Restart, SignOutAndIn, SecondWindow, SecondWindowWhileOnItsWay };

// A client made again at the point of a hold (a restart, a sign-out and in, a second window, and a second window
// while the first's answer is still on its way) reads what the last one left unknown before it sends: a change that
// was booked or held is never booked again (told done, or that the booking found names no press of its own), one
// that never reached the server is sent once, for each of the four kinds of change.
TEST_F(MoneyHoldsTest, AClientMadeAgainAtAHoldBooksNothingTwice) {
    struct Way {
        MadeAgain How;
        const char* Name;
        bool Reached;   // the first press reached the server
    };
    const Way ways[] = {
        {MadeAgain::Restart, "restart, booked", true},
        {MadeAgain::Restart, "restart, never reached", false},
        {MadeAgain::SignOutAndIn, "sign-out and in, booked", true},
        {MadeAgain::SignOutAndIn, "sign-out and in, never reached", false},
        {MadeAgain::SecondWindow, "second window, booked", true},
        {MadeAgain::SecondWindow, "second window, never reached", false},
        {MadeAgain::SecondWindowWhileOnItsWay, "second window while the answer is on its way", true},
    };
    const QString queue = QStringLiteral("/api/manage/balance-adjustment-requests");
    int round = 0;
    for (const HeldKind& kind : HeldKinds) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kind.Name) + ", " + way.Name);
            ForgetHeldMoney();
            const QString note = QStringLiteral("held %1").arg(++round);
            auto first = std::make_unique<StaffBroker::Client>(broker->SignedIn(QStringLiteral("admin2")));
            auto once = std::make_unique<MoneyOnce>(0);
            std::optional<QCoro::Task<MoneyRun>> onItsWay;
            if (way.How == MadeAgain::SecondWindowWhileOnItsWay) {
                // The server books it at once; only the answer is late.
                ASSERT_EQ(Fault(*broker, kind.SendPath(), "POST", R"("delayMs":1500)"), 200);
                onItsWay.emplace(kind.Press(*first->Office, *once, note));
                EXPECT_TRUE(QTest::qWaitFor([&] { return kind.OnServer(*first->Office, note) == 1; }, 1000));
            } else {
                // The answer is lost, and so is the read after it: the outcome stays unknown.
                ASSERT_EQ(Fault(*broker, kind.SendPath(), "POST", way.Reached ? R"("drop":"after")" : R"("drop":"before")"), 200);
                ASSERT_EQ(Fault(*broker, queue, "GET", {}), 200);
                ASSERT_EQ(Fault(*broker, queue, "GET", R"("status":503)"), 200);
                EXPECT_EQ(Await(kind.Press(*first->Office, *once, note)).Outcome, Kind::Unknown);
                EXPECT_TRUE(once->Unsettled(kind.Account, kind.Kind == HeldKind::Is::HeldTransfer ? MoneyDecisions::Transfer
                                                          : kind.Kind == HeldKind::Is::Credit      ? MoneyDecisions::Credit
                                                                                                   : MoneyDecisions::Adjustment));
                ASSERT_EQ(broker->Control("/dev/reset", "{}"), 200);
            }

            std::unique_ptr<StaffBroker::Client> second;
            if (way.How == MadeAgain::Restart) {
                once.reset();
                first.reset();
            }
            if (way.How == MadeAgain::SignOutAndIn) {
                once.reset();
                StaffBroker::SignOutAndIn(*first, QStringLiteral("admin2"));
            } else {
                second = std::make_unique<StaffBroker::Client>(broker->SignedIn(QStringLiteral("admin2")));
            }
            backoffice::BackOfficeClient& office = second ? *second->Office : *first->Office;
            MoneyOnce again(0);
            // Told done, or, for a booking whose author alone is known, that it cannot be told apart: never sent again.
            const MoneyRun told = Await(kind.Press(office, again, note));
            if (told.Outcome == Kind::Done)
                EXPECT_EQ(told.Status, QLatin1String(kind.Status));
            else
                EXPECT_TRUE(way.Reached && told.Outcome == Kind::Unknown && told.Error == MoneyDecisions::ShownOnAccount) << told.Error.toStdString();
            if (onItsWay) {
                const MoneyRun late = Await(std::move(*onItsWay));
                EXPECT_EQ(late.Outcome, Kind::Done) << late.Error.toStdString();
            }
            EXPECT_EQ(kind.OnServer(office, note), 1);
            ASSERT_EQ(broker->Control("/dev/reset", "{}"), 200);
        }
    }
}

// A funds decision and an approval review whose answer was lost, pressed again from a client made again, are told
// by what the item shows (done), never as someone else's decision, and are not sent again; also where the holds
// file was damaged meanwhile, as every decision then reads its item first.
TEST_F(MoneyHoldsTest, ADecisionLostBeforeARestartIsToldDoneNotSomeoneElses) {
    auto asker = broker->SignedIn(QStringLiteral("admin"));
    for (const auto& [review, damaged] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(std::string(review ? "review" : "funds decision") + (damaged ? ", the file damaged" : ""));
        ForgetHeldMoney();
        const QString item = review ? [&] {
            const auto held = Await(asker.Office->AdjustBalanceAsync(QStringLiteral("7954"), "800", "USD", "asked by admin"));
            EXPECT_TRUE(held.Ok() && held.Value().Pending) << held.Error().toStdString();
            return held.Value().RequestId;
        }()
                                    : broker->Made(QStringLiteral("/dev/funds-request"),
                                                   R"({"account":"7954","type":"DEPOSIT","amount":"7.00","note":"by client"})");
        const auto press = [&](backoffice::BackOfficeClient& office, MoneyOnce& once) {
            return review ? MoneyDecisions::ReviewAsync(office, once, item, true, "ok") : MoneyDecisions::DecideAsync(office, once, item, "APPROVE", "");
        };
        const double before = StaffBalance(*asker.Office, QStringLiteral("7954"));
        {
            auto c = broker->SignedIn(QStringLiteral("admin2"));
            MoneyOnce once(0);
            if (review)
                ASSERT_EQ(Fault(*broker, QStringLiteral("/api/manage/balance-adjustment-requests/%1/approve").arg(item), "POST", R"("drop":"after")"), 200);
            else
                ASSERT_EQ(Fault(*broker, QStringLiteral("/api/manage/funds-requests/") + item, "PATCH", R"("drop":"after")"), 200);
            ASSERT_EQ(Fault(*broker, review ? QStringLiteral("/api/manage/balance-adjustment-requests") : QStringLiteral("/api/manage/funds-requests"),
                            "GET", R"("status":503)"),
                      200);
            EXPECT_EQ(Await(press(*c.Office, once)).Outcome, Kind::Unknown);
            ASSERT_EQ(broker->Control("/dev/reset", "{}"), 200);
            if (damaged) {
                QFile file(HeldMoney::PathFor(MoneyOnce::DataFolder(), c.Office->Api().Host(), c.Office->SignedInEmail()));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("{\"readFirst\":");
            }
        }
        auto restarted = broker->SignedIn(QStringLiteral("admin2"));
        broker->ClearRequests();
        MoneyOnce again(0);
        EXPECT_EQ(Await(press(*restarted.Office, again)), (MoneyRun{Kind::Done, review ? "APPROVED" : "COMPLETED", {}, {}}));
        int sent = 0;
        for (const auto& r : broker->Requests())
            sent += r.Method != u"GET" ? 1 : 0;
        EXPECT_EQ(sent, 0);
        EXPECT_DOUBLE_EQ(StaffBalance(*asker.Office, QStringLiteral("7954")), before + (review ? 800 : 7));
    }
}

// A holds file that cannot be read in full (damaged, or read from its backup, which is a save behind) makes the next
// change pressed by a client made again read the server and send nothing; the press after it sends.
TEST_F(MoneyHoldsTest, AHoldsFileNotReadInFullMakesTheNextPressReadAndSendNothing) {
    const HeldKind& kind = HeldKinds[0];
    for (const bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup ? "read from its backup" : "damaged, no backup");
        const QString note = withBackup ? QStringLiteral("unread, backup") : QStringLiteral("unread, damaged");
        QString file;
        {
            auto c = broker->SignedIn(QStringLiteral("admin2"));
            MoneyOnce once(0);
            if (withBackup)   // a save before the hold's: the backup holds what the file held then
                EXPECT_EQ(Await(kind.Press(*c.Office, once, note + QStringLiteral(" earlier"))).Outcome, Kind::Done);
            ASSERT_EQ(Fault(*broker, kind.SendPath(), "POST", R"("drop":"after")"), 200);
            ASSERT_EQ(Fault(*broker, QStringLiteral("/api/manage/balance-adjustment-requests"), "GET", {}), 200);
            ASSERT_EQ(Fault(*broker, QStringLiteral("/api/manage/balance-adjustment-requests"), "GET", R"("status":503)"), 200);
            EXPECT_EQ(Await(kind.Press(*c.Office, once, note)).Outcome, Kind::Unknown);
            ASSERT_EQ(broker->Control("/dev/reset", "{}"), 200);
            file = HeldMoney::PathFor(MoneyOnce::DataFolder(), c.Office->Api().Host(), c.Office->SignedInEmail());
        }
        ASSERT_FALSE(file.isEmpty());
        ASSERT_EQ(QFileInfo::exists(file + QStringLiteral(".bak")), withBackup);
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(R"({"readFirst":false,"changes":[{"key":)");
        damaged.close();

        auto restarted = broker->SignedIn(QStringLiteral("admin2"));
        broker->ClearRequests();
        MoneyOnce again(0);
        EXPECT_EQ(Await(kind.Press(*restarted.Office, again, note)), (MoneyRun{Kind::Refused, {}, MoneyDecisions::HoldsUnread, {}}));
        EXPECT_EQ(kind.OnServer(*restarted.Office, note), 1);
        int sent = 0;
        for (const auto& r : broker->Requests())
            sent += r.Method != u"GET" ? 1 : 0;
        EXPECT_EQ(sent, 0);
        // Told to check the ledger and press again: that press is a change of its own.
        EXPECT_EQ(Await(kind.Press(*restarted.Office, again, note)).Outcome, Kind::Done);
        EXPECT_EQ(kind.OnServer(*restarted.Office, note), 2);
        // The file is whole again for the next client.
        EXPECT_TRUE(HeldMoney::Load(file).Value.has_value());
        EXPECT_FALSE(HeldMoney::Load(file).Value->ReadFirst);
    }
}

// The file keeps every member of a hold and reads back equal; one that is cut or holds an entry it cannot read is
// not read at all, never in part. It is its owner's only, and each staff member has their own, whatever the case of
// the address and however alike two addresses read in a file name.
TEST(HeldMoneyFile, KeepsEveryHoldWholeOrReadsNone) {
    MoneyPress funds;
    funds.Kind = QStringLiteral("WITHDRAWAL");
    funds.AccountId = QStringLiteral("acc/1 é");
    funds.AccountNumber = QStringLiteral("7001");
    funds.Amount = *core::ExactDecimal::Parse(u"12.50");
    funds.Text = QStringLiteral("12.5");
    funds.Currency = QStringLiteral("USD");
    funds.Note = QStringLiteral("  \"quoted\" note\n");
    funds.Funds = {QStringLiteral("WITHDRAWAL"), *core::ExactDecimal::Parse(u"12.50"), QStringLiteral("MANUAL"), QStringLiteral("BT-1"),
                   funds.Note, QStringLiteral("key-1"), QStringLiteral("USD")};
    MoneyPress transfer;
    transfer.Kind = MoneyDecisions::Transfer;
    transfer.AccountId = transfer.AccountNumber = QStringLiteral("7002");
    transfer.ToAccountId = QStringLiteral("7003");
    transfer.Amount = *core::ExactDecimal::Parse(u"-0.001");
    MoneySeen seen;
    seen.Booked = 3;
    seen.Rows.insert(QStringLiteral("r-1"), {QStringLiteral("PENDING"), true});
    seen.Rows.insert(QStringLiteral("r-2"), {QStringLiteral("APPROVED"), false});
    seen.Line = QStringLiteral("led-41");
    seen.Audit = QStringLiteral("aud-7");
    MoneySeen unmarked;
    unmarked.Audit = QString();
    HeldMoney held;
    held.Changes.insert(MoneyOnce::Key(funds.AccountId, funds.Kind), MoneyLost{funds, seen, true});
    held.Changes.insert(MoneyOnce::Key(transfer.AccountId, transfer.Kind), MoneyLost{transfer, unmarked, false});
    held.Changes.insert(QStringLiteral("CREDIT\n7004"), MoneyLost{transfer, {}, false});
    held.Decisions.insert(QStringLiteral("DECISION\nfr-9"), QStringLiteral("APPROVE"));
    held.ReadFirst = true;
    const QByteArray text = HeldMoney::ToJson(held);
    EXPECT_EQ(HeldMoney::Parse(text), held);
    EXPECT_EQ(HeldMoney::ToJson(*HeldMoney::Parse(text)), text);

    const QByteArray unreadable[] = {
        text.left(text.size() / 2),
        "{}",
        R"({"readFirst":false,"changes":[],"decisions":{}})",
        R"({"readFirst":false,"changes":[{"key":"k"}],"decisions":[]})",
        R"({"readFirst":false,"changes":[],"decisions":[{"key":"k","action":""}]})",
        R"({"readFirst":false,"changes":[],"decisions":[{"key":"k","action":"APPROVE"},{"key":"k","action":"REJECT"}]})",
        QByteArray(text).replace("\"12.50\"", "\"12.5x\""),
        QByteArray(text).replace("\"booked\": 3", "\"booked\": -3"),
        QByteArray(text).replace("\"mine\": true", "\"mine\": 1"),
        QByteArray(text).replace("\"told\": true", "\"told\": \"yes\""),
        QByteArray(text).replace("\"aud-7\"", "7"),
    };
    for (const QByteArray& bad : unreadable) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(HeldMoney::Parse(bad).has_value());
    }
    EXPECT_EQ(HeldMoney::Parse(R"({"readFirst":false,"changes":[],"decisions":[]})"), HeldMoney{});

    QTemporaryDir dir;
    const QString path = HeldMoney::PathFor(dir.path(), QStringLiteral("trade.ondel.localhost:443"), QStringLiteral("Admin@Ondel.localhost"));
    EXPECT_EQ(path, HeldMoney::PathFor(dir.path(), QStringLiteral("trade.ondel.localhost:443"), QStringLiteral("admin@ondel.localhost")));
    EXPECT_NE(HeldMoney::PathFor(dir.path(), QStringLiteral("s"), QStringLiteral("a+b@x")), HeldMoney::PathFor(dir.path(), QStringLiteral("s"), QStringLiteral("a_b@x")));
    EXPECT_NE(path, HeldMoney::PathFor(dir.path(), QStringLiteral("trade.ondel.localhost:444"), QStringLiteral("admin@ondel.localhost")));
    EXPECT_FALSE(HeldMoney::Load(path).Problem.size());
    EXPECT_EQ(*HeldMoney::Load(path).Value, HeldMoney{});
    ASSERT_TRUE(HeldMoney::Save(path, held).Ok);
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    EXPECT_EQ(*HeldMoney::Load(path).Value, held);
}

}  // namespace
}  // namespace ondel::test
