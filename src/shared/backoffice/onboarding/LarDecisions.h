#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/framework/SendOnce.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// What pressing "approve" on an application did.
struct LarApprovalRun {
    enum class Kind { Created, Busy, Refused, Unknown };
    Kind Outcome = Kind::Refused;
    QString Account;   // the live account the approval created, when known
    QString Error;

    bool operator==(const LarApprovalRun&) const = default;
};

// Approval of a live-account application, which creates an account: one send per application, and an answer
// lost on the way is settled by reading the list again, never by sending again. The client and the guard
// outlive the call.
class LarDecisions {
public:
    static QCoro::Task<LarApprovalRun> ApproveAsync(BackOfficeClient& client, SendOnce& once, QString id, QString groupId,
                                                    std::optional<int> leverage, QString accountTypeId);
};

}  // namespace ondel::backoffice
