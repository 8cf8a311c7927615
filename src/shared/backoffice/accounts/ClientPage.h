#pragma once

#include <QString>

namespace ondel::backoffice {

// The client page's process-wide knowledge of hedge (coverage) accounts, learned from account lists and risk
// settings as they arrive. Safe from any thread; never persisted.
class ClientPage {
public:
    // An empty number is ignored; a second add changes nothing.
    static void LearnHedgeAccount(const QString& accountNumber);
    static void ForgetHedgeAccounts();
    static bool IsHedgeAccount(const QString& accountNumber);
};

}  // namespace ondel::backoffice
