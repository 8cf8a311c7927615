#pragma once

#include "shared/backoffice/records/ManageDeal.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <QString>

#include <utility>

namespace ondel::backoffice {

// The client page's process-wide knowledge of hedge (coverage) accounts, learned from account lists and risk
// settings as they arrive. Safe from any thread; never persisted.
class ClientPage {
public:
    // An empty number is ignored; a second add changes nothing.
    static void LearnHedgeAccount(const QString& accountNumber);
    static void ForgetHedgeAccounts();
    static bool IsHedgeAccount(const QString& accountNumber);

    // How the trade is handled: "HEDGE LEG", "A-book", "B-book" or empty; a voided deal reads "VOIDED".
    static QString Handling(const ManagePosition& position);
    static QString Handling(const ManageDeal& deal);

    // A ledger type's label and tone ("up", "dn", "t2"); a code without a label of its own reads as words.
    static std::pair<QString, QString> LedgerType(const QString& type, double amount);
};

}  // namespace ondel::backoffice
