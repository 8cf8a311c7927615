/*
 * Presses the staff money buttons through MoneyDecisions and gives tests what they need around a
 * press: accounts on the broker, the routes to put faults on, and a measure of what changed. A
 * test makes the buttons with OpenMoneyButtons, reads Moved, presses, and reads Moved again. For a
 * decision or review, Open comes first, and the id it returns serves both as the key for Press and
 * as the item for SendPath and Sends. The broker holds the accounts and fault rules, so they
 * outlast a single button.
 */
#include "MoneyButtons.h"

#include <QHash>

namespace ondel::test {

using backoffice::MoneyDecisions;
using backoffice::MoneyRun;

// The item matters to a decision or a review; the other kinds ignore it. A review of "r1" ends in
// /r1/approve, so a rejection, which uses another route, is not matched by this path.
QString MoneyButton::SendPath(const QString& item) const {
    const QString account = QStringLiteral("/api/manage/accounts/") + Account;
    switch (Is) {
    case Kind::Decision: return QStringLiteral("/api/manage/funds-requests/") + item;
    case Kind::Review: return QStringLiteral("/api/manage/balance-adjustment-requests/") + item + (item.isEmpty() ? QString() : QStringLiteral("/approve"));
    case Kind::Adjustment: return account + QStringLiteral("/adjust-balance");
    case Kind::Credit: return account + QStringLiteral("/credit");
    case Kind::Transfer: return QStringLiteral("/api/manage/transfers");
    // Both share one route per account, and the request's type tells them apart. Sends can count
    // them separately because each button has its own account.
    case Kind::Deposit:
    case Kind::Withdrawal: return account + QStringLiteral("/funds");
    }
    return {};
}

QString MoneyButton::GuardKind() const {
    switch (Is) {
    case Kind::Adjustment: return MoneyDecisions::Adjustment;
    case Kind::Credit: return MoneyDecisions::Credit;
    case Kind::Transfer: return MoneyDecisions::Transfer;
    case Kind::Deposit: return QStringLiteral("DEPOSIT");
    case Kind::Withdrawal: return QStringLiteral("WITHDRAWAL");
    case Kind::Decision: return QStringLiteral("DECISION");
    case Kind::Review: return QStringLiteral("REVIEW");
    }
    return {};
}

QString MoneyButton::Open(StaffBroker& broker, backoffice::BackOfficeClient& requester, const QString& amount, const QString& note) const {
    // Every kind but Decision goes on to ask for a balance adjustment, so call this for kinds
    // where OnItem is true.
    if (Is == Kind::Decision)
        return broker.Made(QStringLiteral("/dev/funds-request"),
                           QStringLiteral(R"({"account":"%1","type":"DEPOSIT","amount":"%2","note":"%3"})").arg(Account, amount, note));
    const auto held = Await(requester.AdjustBalanceAsync(Account, amount, "USD", note));
    // The amount must be large enough to be held for a second staff member. One booked at once
    // leaves no request to review, and fails here.
    EXPECT_TRUE(held.Ok() && held.Value().Pending) << held.Error().toStdString();
    return held.Value().RequestId;
}

// Tests queue fault rules on this route in the order of the press's reads: an empty rule lets the
// read before the send pass, and the next rule hits the look-up after it.
QString MoneyButton::CheckPath() const {
    return Is == Kind::Deposit || Is == Kind::Withdrawal || Is == Kind::Decision ? QStringLiteral("/api/manage/funds-requests")
                                                                                 : QStringLiteral("/api/manage/balance-adjustment-requests");
}

// The key's meaning depends on the kind. Deposits and withdrawals send it with the request, a
// decision or review takes it as the item's id and ignores the amount, and the other kinds do not
// use it.
QCoro::Task<MoneyRun> MoneyButton::Press(backoffice::BackOfficeClient& office, backoffice::MoneyOnce& once, QString amount, QString note,
                                         QString key) const {
    switch (Is) {
    case Kind::Adjustment: return MoneyDecisions::AdjustAsync(office, once, Account, MoneyDecisions::Adjustment, amount, "USD", note);
    case Kind::Credit: return MoneyDecisions::AdjustAsync(office, once, Account, MoneyDecisions::Credit, amount, "USD", note);
    case Kind::Transfer: return MoneyDecisions::TransferAsync(office, once, Account, Account, To, amount, "USD", note);
    case Kind::Deposit:
    case Kind::Withdrawal: {
        // Text that does not parse becomes a default ExactDecimal in the request instead of
        // failing here.
        const auto value = core::ExactDecimal::Parse(amount);
        const backoffice::StaffFundsRequest request{Is == Kind::Deposit ? QStringLiteral("DEPOSIT") : QStringLiteral("WITHDRAWAL"),
                                                    value.value_or(core::ExactDecimal()), QStringLiteral("MANUAL"), QString(), note, key,
                                                    QStringLiteral("USD")};
        return MoneyDecisions::RecordFundsAsync(office, once, Account, Account, request);
    }
    case Kind::Decision: return MoneyDecisions::DecideAsync(office, once, key, "APPROVE", note);
    case Kind::Review: return MoneyDecisions::ReviewAsync(office, once, key, true, note);
    }
    return MoneyDecisions::AdjustAsync(office, once, Account, MoneyDecisions::Adjustment, amount, "USD", note);
}

core::ExactDecimal MoneyButton::Moved(backoffice::BackOfficeClient& office) const {
    // A transfer is measured where the money arrives; the sending account is not looked at.
    const QString number = Is == Kind::Transfer ? To : Account;
    const auto accounts = Await(office.FetchManageAccountsAsync());
    EXPECT_TRUE(accounts.Ok()) << accounts.Error().toStdString();
    for (const auto& a : accounts.Value()) {
        if (a.AccountNumber != number)
            continue;
        // A withdrawal's balance is negated so that a booked press raises the measure for every
        // kind: 10000 falling to 9992.75 reads as -10000 rising to -9992.75, a gain of 7.25.
        const double value = Is == Kind::Credit ? a.Credit : Is == Kind::Withdrawal ? -a.Balance : a.Balance;
        return core::ExactDecimal::FromDouble(value).value_or(core::ExactDecimal());
    }
    ADD_FAILURE() << "no account " << number.toStdString();
    return {};
}

int MoneyButton::Sends(StaffBroker& broker, const QString& item) const {
    int n = 0;
    // The method must match too, so reads of the same route are not counted, and the target must
    // equal the path exactly.
    for (const auto& r : broker.Requests())
        n += r.Method == QLatin1String(SendMethod()) && r.Target == SendPath(item) ? 1 : 0;
    return n;
}

std::vector<MoneyButton> OpenMoneyButtons(StaffBroker& broker, int first, bool items) {
    using Kind = MoneyButton::Kind;
    const QString owner = QStringLiteral("cli-buttons-%1").arg(first);
    // The end is included: 7400 makes 7400 to 7405, or to 7407 with items. Five buttons need six
    // accounts because a transfer takes two. Callers space their first numbers so that ranges do
    // not overlap.
    for (int n = first; n <= first + (items ? 7 : 5); ++n) {
        const QString account = QString::number(n);
        EXPECT_EQ(broker.Control("/dev/client-account",
                                 QStringLiteral(R"({"number":"%1","owner":"%2","balance":10000})").arg(account, owner)), 200);
        EXPECT_EQ(broker.Control("/dev/kyc-state", QStringLiteral(R"({"account":"%1","approved":true})").arg(account)), 200);
    }
    EXPECT_EQ(broker.Control("/dev/transfers", R"({"dual":false})"), 200);
    const auto at = [first](int i) { return QString::number(first + i); };
    // Tests pick buttons by position, so keep this order and add new ones at the end.
    std::vector<MoneyButton> buttons{{Kind::Adjustment, "adjustment", at(0), {}},
                                     {Kind::Credit, "credit", at(1), {}},
                                     {Kind::Transfer, "transfer", at(2), at(3)},
                                     {Kind::Deposit, "deposit", at(4), {}},
                                     {Kind::Withdrawal, "withdrawal", at(5), {}}};
    if (items) {
        buttons.push_back({Kind::Decision, "funds decision", at(6), {}});
        buttons.push_back({Kind::Review, "approval review", at(7), {}});
    }
    return buttons;
}

QString OpenIbPayout(StaffBroker& broker, backoffice::BackOfficeClient& requester, const QString& ib, const QString& client,
                     const QString& amount) {
    static QHash<QString, QString> links;   // one relationship per pair, for the whole run
    // The separator keeps pairs apart that would join to the same digits, such as 12 with 3 and 1
    // with 23.
    const QString pair = ib + u'|' + client;
    if (!links.contains(pair)) {
        EXPECT_EQ(broker.Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-pay-%1","balance":0})").arg(client)), 200);
        EXPECT_EQ(broker.Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-pay-ib-%1","balance":0})").arg(ib)), 200);
        const auto link = Await(requester.CreateIbRelationshipAsync(ib, client, QStringLiteral("PERCENTAGE"), 10));
        EXPECT_TRUE(link.Ok()) << link.Error().toStdString();
        links.insert(pair, link.Value().Get(u"id").String());
    }
    const QString id = links.value(pair);
    // This runs on every call, also for a pair already linked, so each payout has a fresh
    // commission of its own amount.
    EXPECT_EQ(broker.Control("/dev/ib-commission", QStringLiteral(R"({"relationshipId":"%1","amount":"%2"})").arg(id, amount)), 200);
    const auto paid = Await(requester.PayIbCommissionAsync(id));
    // Status 202 means the payout was accepted but waits for review; one paid at once would leave
    // no request to return.
    EXPECT_EQ(paid.Status(), 202) << paid.Error().toStdString();
    return paid.Value().Get(u"requestId").String();
}

void ClearFaults(StaffBroker& broker) {
    EXPECT_EQ(broker.Control("/dev/reset", "{}"), 200);
    // This has to follow the reset, which also undoes the setting that books transfers at once.
    EXPECT_EQ(broker.Control("/dev/transfers", R"({"dual":false})"), 200);
}

int Fault(StaffBroker& broker, const QString& path, const char* method, const QString& more) {
    // The object is left open so that further members can be added before the closing brace:
    // "status":503 gives {"path":"/x","method":"GET","status":503}. With nothing added, the rule
    // only names a path and method, which tests use to let one request through. The result is the
    // control call's HTTP status, for the caller to check.
    QString json = QStringLiteral(R"({"path":"%1","method":"%2")").arg(path, QLatin1String(method));
    if (!more.isEmpty())
        json += u',' + more;
    return broker.Control(QStringLiteral("/dev/fault"), json + u'}');
}

}  // namespace ondel::test
