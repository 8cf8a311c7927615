/*
 * Runs the account switcher's model against a fake service and checks its texts, signals and the
 * list of accounts it lets the service keep. OpenSwitchAccount starts the fetch itself, so each
 * switcher test prepares FakeService first, opens the card, and waits in Settled until the loading
 * text has gone. A successful answer fills the list and prunes the remembered accounts, while a
 * failure sets a status and prunes nothing. The last test covers the account details rows, which
 * are rebuilt by each Set call.
 */
#include "app/viewmodels/AccountDetailsViewModel.h"
#include "app/viewmodels/SwitchAccountViewModel.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::api::ApiResult;
using ondel::api::LinkedAccount;

namespace {

using Result = ApiResult<QList<LinkedAccount>>;

LinkedAccount Account(const QString& number, const QString& mode = "LIVE", const QString& plan = "Pro", const QString& name = "Ann Lee") {
    LinkedAccount a;
    a.AccountNumber = number;
    a.AccountMode = mode;
    a.Plan = plan;
    a.FullName = name;
    return a;
}

// The service as the switcher sees it; the answer arrives when the test releases it.
struct FakeService : AccountSwitchService {
    // Read at the moment the fetch returns, so with hold set a test can still change it before the
    // release.
    Result answer = Result::Success({}, 200);
    bool hold = false;
    bool released = false;
    // Stands for the session the service is in; a test raises it during a fetch to act out a
    // change of session.
    quint64 epoch = 1;
    QString live = "1001";
    // One entry per prune call, so a test can check both how often pruning ran and which numbers
    // were kept.
    QList<QStringList> pruned;
    int fetches = 0;

    QCoro::Task<Result> FetchLinkedAccountsAsync() override {
        ++fetches;
        // Awaiting a 5 ms timer hands control back to the event loop, so the test can close the
        // card or change the epoch while the fetch is pending. With hold false the loop is skipped
        // and the answer is returned without suspending.
        while (hold && !released) {
            QTimer t;
            t.start(5);
            co_await t;
        }
        co_return answer;
    }
    void PruneRememberedAccounts(const QStringList& keep) override { pruned.append(keep); }
    QString LiveAccount() const override { return live; }
    quint64 SessionEpoch() const override { return epoch; }
    QString Friendly(const QString& error) const override { return "Could not reach the server (" + error + ")"; }
};

// The padded name and the blank plan are deliberate: a plan of spaces must count as none and show
// as "Trading account". The true marks a demo account.
const CurrentAccountCard kCard{"1001", " Ann Lee ", "  ", true, "USD", 10250.5};

// True means that loading ended within two seconds, by success or failure alike. The wait compares
// the exact loading text, so a change of that wording makes it return at once.
bool Settled(SwitchAccountViewModel& vm) {
    return QTest::qWaitFor([&] { return vm.ListStatus() != QStringLiteral("Loading\u2026"); }, 2000);
}

}  // namespace

TEST(AccountCardText, BalanceLine) {
    EXPECT_EQ(AccountCardText::Balance(10250.5, "USD"), "Balance 10,250.50 USD");
    EXPECT_EQ(AccountCardText::Balance(1234.5, ""), "Balance 1,234.50");
    // A missing, NaN or infinite balance gives an empty line rather than a number, and an empty
    // currency leaves no trailing space.
    EXPECT_EQ(AccountCardText::Balance(std::nullopt, "USD"), "");
    EXPECT_EQ(AccountCardText::Balance(std::numeric_limits<double>::quiet_NaN(), "USD"), "");
    EXPECT_EQ(AccountCardText::Balance(std::numeric_limits<double>::infinity(), "USD"), "");
}

TEST(SwitchAccount, ListsLinkedAccountsAndKeepsOnlyThemRemembered) {
    FakeService service;
    service.answer = Result::Success({Account("2002"), Account("3003", "DEMO", "", "")}, 200);
    auto vm = OpenSwitchAccount(service, kCard, "acme", {});
    ASSERT_TRUE(Settled(*vm));
    EXPECT_EQ(vm->CurrentPlan(), "Trading account");
    EXPECT_EQ(vm->CurrentMode(), "DEMO");
    EXPECT_FALSE(vm->CurrentIsLive());
    EXPECT_EQ(vm->CurrentBalanceText(), "Balance 10,250.50 USD");
    EXPECT_EQ(vm->BrandInitial(), "A");
    ASSERT_EQ(vm->Accounts().Count(), 2);
    // The label joins plan, name and number with middle dots.
    EXPECT_EQ(vm->Accounts().At(0).Label(), "Pro \u00B7 Ann Lee \u00B7 2002");
    EXPECT_EQ(vm->ListStatus(), "");
    ASSERT_EQ(service.pruned.size(), 1);
    // The keep list is the answer's numbers in order, followed by the live account. 1001 isn't
    // among the linked accounts, so without that last entry the account in use would be forgotten.
    EXPECT_EQ(service.pruned.first(), QStringList({"2002", "3003", "1001"}));

    QSignalSpy chosen(vm.get(), &SwitchAccountViewModel::Chosen);
    // A value that matches no listed account number emits nothing, whether it is an int or a
    // string.
    vm->pick(QVariant(42));
    vm->pick(QStringLiteral("9999"));
    EXPECT_EQ(chosen.count(), 0);
    vm->pick(QStringLiteral("3003"));
    // Asking for another account emits the same signal with no account in the choice; that absence
    // is how a receiver tells it from a pick.
    vm->another();
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).value<SwitchChoice>().Account->AccountNumber, "3003");
    EXPECT_FALSE(chosen.at(1).at(0).value<SwitchChoice>().Account.has_value());
}

TEST(SwitchAccount, FailuresSessionEndAndEmptyAnswers) {
    struct Case {
        const char* name;
        Result answer;
        QString status;
        // validated marks the answers that reach the prune call. An empty success is one of them,
        // because it does state which accounts are linked; a failure states nothing and must leave
        // the remembered accounts alone.
        bool canRetry, expired, validated;
    };
    // Status 401 ends the session: it offers no retry, and the reason in the body picks the text,
    // with a general text when the body is empty. The status 0 failure offers a retry and wraps
    // the service's friendly text.
    const Case cases[] = {
        {"no other accounts", Result::Success({}, 200), "No other accounts yet.", false, false, true},
        {"server error", Result::Fail("timeout", 0, ""), "Could not load your accounts: Could not reach the server (timeout)", true, false, false},
        {"session ended keeps the server's reason", Result::Fail("unauthorized", 401, R"({"reason":"SIGNED_IN_ELSEWHERE"})"),
         "You signed in on another device. Sign in again.", false, true, false},
        {"session ended without a reason", Result::Fail("unauthorized", 401, ""), "Your session has expired. Sign in again.", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService service;
        service.answer = c.answer;
        auto vm = OpenSwitchAccount(service, kCard, "acme", {});
        ASSERT_TRUE(Settled(*vm));
        EXPECT_EQ(vm->ListStatus(), c.status);
        EXPECT_EQ(vm->CanRetry(), c.canRetry);
        EXPECT_EQ(vm->Expired(), c.expired);
        EXPECT_FALSE(vm->HasAccounts());
        EXPECT_EQ(service.pruned.size(), c.validated ? 1 : 0);
    }
}

TEST(SwitchAccount, RetryRepeatsTheLoaderAndSignInAgainNamesTheCurrentAccount) {
    FakeService service;
    service.answer = Result::Fail("down", 503, "");
    auto vm = OpenSwitchAccount(service, kCard, "", {});
    ASSERT_TRUE(Settled(*vm));
    // The initial comes from the brand code, so an empty code gives an empty initial rather than a
    // placeholder.
    EXPECT_EQ(vm->BrandInitial(), "");
    // The new answer has to be in place before retry, which calls the service a second time.
    service.answer = Result::Success({Account("2002")}, 200);
    vm->retry();
    ASSERT_TRUE(Settled(*vm));
    EXPECT_EQ(service.fetches, 2);
    EXPECT_TRUE(vm->HasAccounts());

    QSignalSpy chosen(vm.get(), &SwitchAccountViewModel::Chosen);
    // Signing in again names the account on the card, with the mode derived from its demo flag, so
    // the receiver gets an account here where another() gives none.
    vm->signInAgain();
    const auto account = chosen.at(0).at(0).value<SwitchChoice>().Account;
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->AccountNumber, "1001");
    EXPECT_EQ(account->AccountMode, "DEMO");
    EXPECT_EQ(account->Currency, "USD");
}

TEST(SwitchAccount, ALateAnswerAfterCloseOrASessionChangePrunesNothing) {
    for (const bool closeCard : {true, false}) {
        SCOPED_TRACE(closeCard ? "card closed" : "session changed");
        // Declared before the model so that it is destroyed after it.
        FakeService service;
        service.hold = true;
        service.answer = Result::Success({Account("2002")}, 200);
        auto vm = OpenSwitchAccount(service, kCard, "acme", {});
        if (closeCard)
            vm.reset();   // the card's panel owns its model and takes it along
        else
            service.epoch = 2;
        // The release comes after the close or the epoch change, so the answer is late in both
        // passes.
        service.released = true;
        // Leaves time for several 5 ms polls, so the fetch can finish while the service it reads
        // still exists.
        QTest::qWait(60);
        EXPECT_TRUE(service.pruned.isEmpty());
        // After the close there is no model left to ask; the session pass must also show that the
        // late list was not taken in.
        if (vm) {
            EXPECT_FALSE(vm->HasAccounts());
        }
    }
}

TEST(AccountDetails, RowsFollowTheLatestAnswer) {
    AccountDetailsViewModel vm;
    // The blank name, the plan without a code, the zero stop-out level and the empty account
    // number each yield no row, which leaves four.
    const auto doc = ondel::io::JsonDocument::Parse(QByteArray(
        R"({"fullName":"  ","accountPlan":{"title":"x"},"leverage":"200","currency":"EUR","marginCallLevel":37.5,"stopOutLevel":0})"));
    vm.Set(doc.Root(), "", "Demo-1");
    QStringList labels;
    for (const auto& row : vm.Rows().Items())
        labels << row.Label + "=" + row.Value;
    EXPECT_EQ(labels, QStringList({"Leverage=1:200", "Currency=EUR", "Margin call=37.5%", "Server=Demo-1"}));
    // An empty document drops the rows of the earlier answer; just the account number passed
    // beside it remains.
    vm.Set({}, "77", "");
    ASSERT_EQ(vm.Rows().Count(), 1);
    EXPECT_EQ(vm.Rows().At(0).Value, "77");
}
