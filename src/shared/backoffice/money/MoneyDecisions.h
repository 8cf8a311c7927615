#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/framework/SendOnce.h"

#include <QCoroTask>
#include <QString>

namespace ondel::backoffice {

// What pressing a money button did.
using MoneyRun = DecisionRun;

// Funds decisions, approval reviews and transfers: one send in flight per item, and an answer lost on the way
// is settled by reading the list again, never by sending again. The client and the guard outlive the call.
class MoneyDecisions {
public:
    static QCoro::Task<MoneyRun> DecideAsync(BackOfficeClient& client, SendOnce& once, QString requestId, QString action, QString note);
    static QCoro::Task<MoneyRun> ReviewAsync(BackOfficeClient& client, SendOnce& once, QString requestId, bool approve, QString note);
    // Guarded by the from account; the typed amount leaves as plain decimal text.
    static QCoro::Task<MoneyRun> TransferAsync(BackOfficeClient& client, SendOnce& once, QString fromAccountId, QString fromAccountNumber,
                                               QString toAccountId, QString amount, QString note);
};

}  // namespace ondel::backoffice
