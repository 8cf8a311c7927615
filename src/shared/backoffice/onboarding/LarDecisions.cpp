/*
 * Claims the application's id in the guard, sends the approval, and sorts the answer into created,
 * refused or unknown before releasing the id.
 */
#include "shared/backoffice/onboarding/LarDecisions.h"

#include "shared/backoffice/onboarding/LarApproval.h"

namespace ondel::backoffice {

// The strings are taken by value because the coroutine uses them after it suspends, when a
// caller's temporaries may be gone.
QCoro::Task<LarApprovalRun> LarDecisions::ApproveAsync(BackOfficeClient& client, SendOnce& once, QString id, QString groupId,
                                                       std::optional<int> leverage, QString accountTypeId) {
    if (!once.TryBegin(id))
        co_return LarApprovalRun{LarApprovalRun::Kind::Busy, {}, {}};
    const auto sent = co_await client.ApproveLiveAccountRequestAsync(id, groupId, leverage, accountTypeId);
    LarApprovalRun run;
    if (sent.Ok()) {
        run = {LarApprovalRun::Kind::Created, LarApproval::CreatedAccountNumber(sent.Value()), {}};
    } else if (sent.OutcomeUnknown()) {
        run = {LarApprovalRun::Kind::Unknown, {}, sent.Error()};
        // Only an APPROVED entry with this id upgrades the result; a failed read leaves Unknown
        // with the first error.
        const auto list = co_await client.FetchLiveAccountRequestsAsync();
        if (list.Ok())
            for (const LiveAccountRequest& a : list.Value())
                if (a.Id == id && a.Status == u"APPROVED")
                    run = {LarApprovalRun::Kind::Created, a.CreatedAccountNumber, {}};
    } else {
        run = {LarApprovalRun::Kind::Refused, {}, sent.Error()};
    }
    // Released after the list is read, so a second press meanwhile gets Busy.
    once.End(id);
    co_return run;
}

}  // namespace ondel::backoffice
