#pragma once

#include "BackOfficeSupport.h"

#include "shared/backoffice/money/MoneyDecisions.h"
#include "shared/core/ExactDecimal.h"

#include <QCoroTask>
#include <QString>

#include <ostream>
#include <vector>

namespace ondel::backoffice {
// What a press was told, readable in a failure.
inline void PrintTo(const DecisionRun& run, std::ostream* os) {
    *os << "{" << int(run.Outcome) << ", \"" << run.Status.toStdString() << "\", \"" << run.Error.toStdString() << "\", \""
        << run.RequestId.toStdString() << "\"}";
}
}  // namespace ondel::backoffice

namespace ondel::test {

// One of the staff money buttons on accounts of its own (USD, balance 10,000, KYC approved), pressed through the
// product's own calls. Decision approves a client's deposit in the funds queue, Review a held balance adjustment;
// each works on an item made for it (Open), whose id is the press's key.
struct MoneyButton {
    enum class Kind { Adjustment, Credit, Transfer, Deposit, Withdrawal, Decision, Review };
    Kind Is = Kind::Adjustment;
    const char* Name = "";
    QString Account;   // the account changed; a transfer's from account
    QString To;        // a transfer's other account

    // The kind the guard keeps the button's sends under.
    QString GuardKind() const;
    bool OnItem() const { return Is == Kind::Decision || Is == Kind::Review; }
    // The item a Decision or Review press works on, of the typed amount: a client's deposit, or an adjustment that
    // requester asks for and that waits for a second staff member. Its id.
    QString Open(StaffBroker& broker, backoffice::BackOfficeClient& requester, const QString& amount, const QString& note) const;
    // The route a press sends to (the item's, for a decision or review) and its method.
    QString SendPath(const QString& item = {}) const;
    const char* SendMethod() const { return Is == Kind::Decision ? "PATCH" : "POST"; }
    // A route every read of the press (before the send, after a lost answer, when settling) asks exactly once.
    QString CheckPath() const;
    QCoro::Task<backoffice::MoneyRun> Press(backoffice::BackOfficeClient& office, backoffice::MoneyOnce& once, QString amount, QString note,
                                            QString key) const;
    // What a press moves, as the staff account list shows it: the balance (less it, for a withdrawal), the credit,
    // or the receiving account's balance.
    core::ExactDecimal Moved(backoffice::BackOfficeClient& office) const;
    // The sends to SendPath in the broker's request log.
    int Sends(StaffBroker& broker, const QString& item = {}) const;
};

// The five buttons, their accounts numbered from first on (up to first + 5), made on the broker. Transfers are
// booked at once (until the next /dev/reset). With items, the decision and review buttons too (up to first + 7).
std::vector<MoneyButton> OpenMoneyButtons(StaffBroker& broker, int first, bool items = false);

// A partner's payout of the amount that requester asks for, waiting for a second staff member: its id. The partner's
// account is ib, its client's client (both made when missing).
QString OpenIbPayout(StaffBroker& broker, backoffice::BackOfficeClient& requester, const QString& ib, const QString& client,
                     const QString& amount);

// Clears the broker's faults; transfers stay booked at once.
void ClearFaults(StaffBroker& broker);

// A fault rule of the broker's /dev/fault on a path and method; more holds further members ("\"drop\":\"after\"").
int Fault(StaffBroker& broker, const QString& path, const char* method, const QString& more);

}  // namespace ondel::test
