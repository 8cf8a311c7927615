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
// product's own calls.
struct MoneyButton {
    enum class Kind { Adjustment, Credit, Transfer, Deposit, Withdrawal };
    Kind Is = Kind::Adjustment;
    const char* Name = "";
    QString Account;   // the account changed; a transfer's from account
    QString To;        // a transfer's other account

    // The kind the guard keeps the button's sends under.
    QString GuardKind() const;
    // The route a press sends to.
    QString SendPath() const;
    // A route every read of the press (before the send, after a lost answer, when settling) asks exactly once.
    QString CheckPath() const;
    QCoro::Task<backoffice::MoneyRun> Press(backoffice::BackOfficeClient& office, backoffice::MoneyOnce& once, QString amount, QString note,
                                            QString key) const;
    // What a press moves, as the staff account list shows it: the balance (less it, for a withdrawal), the credit,
    // or the receiving account's balance.
    core::ExactDecimal Moved(backoffice::BackOfficeClient& office) const;
    // The sends to SendPath in the broker's request log.
    int Sends(StaffBroker& broker) const;
};

// The five buttons, their accounts numbered from first on (up to first + 5), made on the broker. Transfers are
// booked at once (until the next /dev/reset).
std::vector<MoneyButton> OpenMoneyButtons(StaffBroker& broker, int first);

// Clears the broker's faults; transfers stay booked at once.
void ClearFaults(StaffBroker& broker);

// A fault rule of the broker's /dev/fault on a path and method; more holds further members ("\"drop\":\"after\"").
int Fault(StaffBroker& broker, const QString& path, const char* method, const QString& more);

}  // namespace ondel::test
