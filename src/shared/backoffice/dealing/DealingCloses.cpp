#include "shared/backoffice/dealing/DealingCloses.h"

#include "shared/backoffice/framework/ServerRefusal.h"

namespace ondel::backoffice {

QCoro::Task<DealingCloses::Run> DealingCloses::CloseAccountAsync(BackOfficeClient& client, SendOnce& once, QString accountId,
                                                                 QString accountNumber, QString scope, QString symbol,
                                                                 BulkCloseResult::Label label) {
    if (!once.TryBegin(Key))
        co_return Run{};
    const auto r = co_await client.CloseBulkDetailedAsync(scope, symbol, accountId);
    once.End(Key);
    if (!r.Ok())
        co_return Run{true, QStringLiteral("FAILED \u00B7 ") + ServerRefusal::From(r).Message, false};
    const auto [text, ok] = r.Value().ShortMessage(accountNumber, label);
    co_return Run{true, text, ok};
}

QCoro::Task<DealingCloses::Run> DealingCloses::CloseShownAsync(BackOfficeClient& client, SendOnce& once, CloseShownPlan::Plan plan) {
    if (plan.Close.isEmpty())
        co_return Run{false, CloseShownPlan::NothingToClose(plan.HedgeLegsSkipped), false};
    if (!once.TryBegin(Key))
        co_return Run{};
    QStringList ids;
    for (const ManagePosition& p : plan.Close)
        ids << p.Id;
    const auto r = co_await client.CloseShownPositionsAsync(ids);
    once.End(Key);
    if (!r.Ok())
        co_return Run{true, CloseShownPlan::FailedCall(plan, ServerRefusal::From(r).Message), false};
    const BulkCloseResult result = BulkCloseResult::Parse(r.Value());
    const int planned = int(plan.Close.size());
    co_return Run{true, CloseShownPlan::Answered(plan, result),
                  result.Successful >= planned && result.Failures.isEmpty() && result.Failed == 0};
}

}  // namespace ondel::backoffice
