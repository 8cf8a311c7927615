#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/framework/SendOnce.h"

#include <QCoroTask>
#include <QString>

namespace ondel::backoffice {

// The dealer's answers to a queued order: accept, reject, requote, and withdraw (an offer withdrawn rejects the
// order). One send in flight per order; an answer lost on the way is settled by reading the queue again, never by
// sending again. The client and the guard outlive the call.
class DealingDecisions {
public:
    // action "ACCEPT", "REJECT" or "REQUOTE"; price only for a requote. Done with the order's status: "ACCEPTED" (it
    // left the queue filled), "REJECTED" or "REQUOTED"; Unknown with "PENDING" when the re-read still shows it waiting.
    static QCoro::Task<DecisionRun> DecideAsync(BackOfficeClient& client, SendOnce& once, QString orderId, QString action, QString price,
                                                QString reason);
    static QCoro::Task<DecisionRun> WithdrawAsync(BackOfficeClient& client, SendOnce& once, QString orderId, QString reason) {
        return DecideAsync(client, once, orderId, QStringLiteral("REJECT"), QString(), reason);
    }
};

}  // namespace ondel::backoffice
