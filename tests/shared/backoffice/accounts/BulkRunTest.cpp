/*
 * Checks that one action on many accounts runs row by row, that each row gets an outcome, and that
 * the result is worded properly. BulkRun::RunAsync awaits one server call before it starts the
 * next, and RunGate lets a single run through and hands the outcomes to the screen if it is still
 * there. Time comes from a VirtualDispatcher, so nothing moves until a test calls Advance, and the
 * log shows which calls had begun or ended by then. StatusPlan and ConfirmImpact cover the steps
 * before a run, Line and Summary the report after it.
 */
#include "shared/async/Await.h"
#include "shared/backoffice/accounts/BulkRun.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ondel::backoffice {
namespace {

using Outcomes = QList<BulkRun::Outcome>;
using Answer = std::pair<bool, QString>;

ManageAccount BulkAccount(const char* number, const char* status, const char* group = "", const char* name = "") {
    ManageAccount a;
    a.AccountNumber = QString::fromLatin1(number);
    a.Status = QString::fromLatin1(status);
    a.GroupName = QString::fromLatin1(group);
    a.FullName = QString::fromLatin1(name);
    return a;
}

// Keeps a run's result so a test can drive virtual time while it runs.
struct HeldRun {
    // Must stay declared before Keep. A QCoro task starts at once, so a run that finishes without
    // waiting writes Result while Keep is being built, and a later initialisation would wipe it.
    std::optional<Outcomes> Result;
    QCoro::Task<void> Keep;
    explicit HeldRun(QCoro::Task<Outcomes>&& run) : Keep(Hold(std::move(run))) {}
    // The task is taken by value so that it lives in this coroutine's frame for as long as the run
    // takes.
    QCoro::Task<void> Hold(QCoro::Task<Outcomes> run) { Result = co_await run; }
};

// A server call of 100 ms on virtual time: refused for "5002", throws for "5003", else done.
QCoro::Task<Answer> SlowCall(async::Dispatcher& d, QStringList& log, QString number) {
    // Written before the first suspension, so the log tells a call that has started from one that
    // has finished.
    log.append(QStringLiteral("start ") + number);
    co_await async::DelayAsync(d, 100);
    log.append(QStringLiteral("end ") + number);
    // Thrown after the delay, so the exception reaches the run where it awaits the call, not where
    // it makes it.
    if (number == u"5003")
        throw std::runtime_error("connection reset");
    // The text of a successful answer must not show up in the outcome, and the name makes a leak
    // obvious.
    co_return number == u"5002" ? Answer{false, QStringLiteral("refused")} : Answer{true, QStringLiteral("ignored")};
}

TEST(BulkRunTest, CallsOneRowAtATimeAndGivesEveryRowAnOutcome) {
    async::VirtualDispatcher d;
    QStringList log;
    // Held by pointer so the list can really be destroyed while the run is waiting.
    auto rows = std::make_unique<QList<ManageAccount>>(
        QList<ManageAccount>{BulkAccount("5001", "ACTIVE"), BulkAccount("5002", "ACTIVE"), BulkAccount("5003", "ACTIVE"), BulkAccount("5004", "ACTIVE")});
    HeldRun run(BulkRun::RunAsync(
        *rows, [&d, &log](const ManageAccount& a) { return SlowCall(d, log, a.AccountNumber); },
        [](const ManageAccount& a) { return a.AccountNumber; }));
    // The screen's list goes away mid-run: the run has its own copy.
    rows.reset();
    // At 150 ms the first call has ended and the second is halfway. Parallel calls would have
    // logged four starts by now.
    d.Advance(150);
    EXPECT_EQ(log, (QStringList{"start 5001", "end 5001", "start 5002"}));
    d.Advance(1000);
    ASSERT_TRUE(run.Result);
    // An exception counts as a failed row with its message as the reason, and the row after it is
    // still called.
    EXPECT_EQ(*run.Result, (Outcomes{{"5001", true, {}}, {"5002", false, "refused"}, {"5003", false, "connection reset"}, {"5004", true, {}}}));
    EXPECT_EQ(log.size(), 8);

    HeldRun empty(BulkRun::RunAsync(QList<ManageAccount>{}, [&d, &log](const ManageAccount& a) { return SlowCall(d, log, a.AccountNumber); },
                                    [](const ManageAccount& a) { return a.AccountNumber; }));
    // With no rows there is nothing to wait for, so the result is there without any Advance.
    ASSERT_TRUE(empty.Result);
    EXPECT_TRUE(empty.Result->isEmpty());
}

TEST(BulkRunTest, OneRunAtATimeAndNoWordToAClosedScreen) {
    async::VirtualDispatcher d;
    QStringList log;
    const QList<ManageAccount> rows{BulkAccount("5001", "ACTIVE"), BulkAccount("5004", "ACTIVE")};
    // A function that makes the run, not a run: a task would already have started, and the gate
    // could then no longer refuse it.
    auto start = [&] {
        return BulkRun::RunAsync(rows, [&d, &log](const ManageAccount& a) { return SlowCall(d, log, a.AccountNumber); },
                                 [](const ManageAccount& a) { return a.AccountNumber; });
    };
    std::optional<Outcomes> shown;
    {
        RunGate gate;
        EXPECT_TRUE(gate.Start(start, [&shown](Outcomes o) { shown = std::move(o); }));
        EXPECT_TRUE(gate.Busy());
        EXPECT_FALSE(gate.Start(start, [&shown](Outcomes o) { shown = std::move(o); }));   // a second press sends nothing
        // Two calls take 200 ms, so 250 ms finishes the run and frees the gate.
        d.Advance(250);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->size(), 2);
        EXPECT_FALSE(gate.Busy());
        // Two rows with a start and an end each. Four entries also prove that the refused press
        // called nothing.
        EXPECT_EQ(log.size(), 4);

        shown.reset();
        EXPECT_TRUE(gate.Start(start, [&shown](Outcomes o) { shown = std::move(o); }));
        // Stops inside the first call, so the gate is destroyed with both rows unfinished.
        d.Advance(50);
    }
    // The screen closed mid-run: the run still calls every row, but reports to nobody.
    d.Advance(500);
    // Four entries from the first run and four from the one whose gate has gone.
    EXPECT_EQ(log.size(), 8);
    EXPECT_FALSE(shown);
}

TEST(BulkRunTest, PlansAndWording) {
    // The flag true means suspend, which fits only the active account. The overload below takes a
    // target status, and ACTIVE fits both the suspended and the closed one.
    const auto [apply, skip] = BulkRun::StatusPlan({BulkAccount("1", "ACTIVE"), BulkAccount("2", "SUSPENDED"), BulkAccount("3", "CLOSED")}, true);
    EXPECT_EQ(apply.size(), 1);
    EXPECT_EQ(skip.size(), 2);
    EXPECT_EQ(BulkRun::StatusPlan({BulkAccount("2", "SUSPENDED"), BulkAccount("3", "CLOSED")}, QStringLiteral("ACTIVE")).first.size(), 2);

    QList<ManageAccount> eight;
    for (int i = 1; i <= 8; ++i)
        eight.append(BulkAccount(QByteArray::number(i).constData(), "ACTIVE"));
    // Six are named and the rest counted. With exactly six, no "more" is added.
    EXPECT_EQ(BulkRun::Numbers(eight, 6), QStringLiteral("1, 2, 3, 4, 5, 6 +2 more"));
    EXPECT_EQ(BulkRun::Numbers(eight.mid(0, 6), 6), QStringLiteral("1, 2, 3, 4, 5, 6"));

    const Outcomes outcomes{{"5001", true, {}}, {"5002", false, "Account is locked"}, {"5003", true, {}}};
    // Parts with a count of zero are left out, as the Activate case shows. Failures are grouped by
    // reason with their account numbers, and the skipped rows come last.
    EXPECT_EQ(BulkRun::Line(QStringLiteral("Suspend"), outcomes, 1),
              QStringLiteral("Suspend: 2 done \u00B7 1 failed \u00B7 1 skipped\n1 \u00D7 Account is locked (5002)\n1 \u00D7 not applicable, left alone"));
    EXPECT_EQ(BulkRun::Line(QStringLiteral("Activate"), {{"5001", true, {}}}, 0), QStringLiteral("Activate: 1 done"));
    // A failure without a message is reported as "failed", so the account number is not left
    // standing alone.
    EXPECT_EQ(BulkRun::Summary({{"5001", true, {}}, {"5002", false, {}}}, 0), QStringLiteral("1 of 2 done \u00B7 5002: failed"));
    // The total counts the rows that were called: 2 of 3, with the 2 skipped ones named apart.
    EXPECT_EQ(BulkRun::Summary(outcomes, 2), QStringLiteral("2 of 3 done \u00B7 5002: Account is locked \u00B7 2 skipped"));
}

TEST(BulkRunTest, ConfirmationRows) {
    const auto one = ConfirmImpact::Status({BulkAccount("5001", "ACTIVE")}, {}, true);
    ASSERT_EQ(one.size(), 3);
    EXPECT_EQ(one[0], (ImpactRow{"Account", "5001 \u00B7 ", {}}));
    EXPECT_EQ(one[1], (ImpactRow{"Status now", "ACTIVE", "mu"}));
    EXPECT_EQ(one[2], (ImpactRow{"Status after", "SUSPENDED", "dn"}));
    const auto many = ConfirmImpact::Status({BulkAccount("1", "SUSPENDED"), BulkAccount("2", "CLOSED")}, {BulkAccount("3", "ACTIVE")},
                                            QStringLiteral("ACTIVE"));
    EXPECT_EQ(many[0], (ImpactRow{"Accounts", "2 \u00B7 1, 2", {}}));
    // One suspended and one closed account have no single status to show.
    EXPECT_EQ(many[1].Value, QStringLiteral("mixed"));
    EXPECT_EQ(many[2].Tone, QStringLiteral("ok"));
    EXPECT_EQ(many[3], (ImpactRow{"Skipped", "1 already active \u00B7 3", "am"}));

    ManageGroup pro;
    pro.Name = QStringLiteral("Pro");
    pro.Leverage = 200;
    // Accounts 1 and 3 share group A and account 2 has none. No group counts as one of its own,
    // hence "2 groups", and alone it is shown as "default".
    const auto move = ConfirmImpact::Group({BulkAccount("1", "ACTIVE", "A"), BulkAccount("2", "ACTIVE"), BulkAccount("3", "ACTIVE", "A")}, pro,
                                           {BulkAccount("4", "ACTIVE", "Pro")});
    ASSERT_EQ(move.size(), 5);
    EXPECT_EQ(move[1], (ImpactRow{"Group now", "2 groups", "mu"}));
    EXPECT_EQ(move[2], (ImpactRow{"Group after", "Pro", "or"}));
    EXPECT_EQ(move[3], (ImpactRow{"Leverage after", "1:200 (the group's)", {}}));
    EXPECT_EQ(move[4], (ImpactRow{"Skipped", "1 already in Pro", "am"}));
    EXPECT_EQ(ConfirmImpact::Group({BulkAccount("2", "ACTIVE")}, pro, {})[1].Value, QStringLiteral("default"));
}

}  // namespace
}  // namespace ondel::backoffice
