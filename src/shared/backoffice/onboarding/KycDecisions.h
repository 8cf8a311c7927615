#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/framework/SendOnce.h"
#include "shared/backoffice/onboarding/KycItem.h"

#include <QCoroTask>
#include <QString>

namespace ondel::backoffice {

// A KYC approval or rejection: one send in flight per check, and an answer lost on the way is settled by reading
// the check's queue again, never by sending again. The client and the guard outlive the call.
class KycDecisions {
public:
    // action: "APPROVE" or "REJECT"; the reason travels with a rejection.
    static QCoro::Task<DecisionRun> DecideAsync(BackOfficeClient& client, SendOnce& once, KycItem item, QString action, QString reason);
};

}  // namespace ondel::backoffice
