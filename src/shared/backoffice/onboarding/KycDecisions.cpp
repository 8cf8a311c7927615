/*
 * Sends one KYC decision to the queue the check came from and turns the answer into a DecisionRun.
 * If the outcome is unknown, it reads that queue for the current status while the check is still
 * held in the guard.
 */
#include "shared/backoffice/onboarding/KycDecisions.h"

#include "shared/backoffice/framework/ServerRefusal.h"

namespace ondel::backoffice {

namespace {

// The check's status as the queue tells it now; empty when the queue cannot be read or lacks the check.
QCoro::Task<QString> KycStatusNowAsync(BackOfficeClient& client, QString id, bool inApp) {
    if (inApp) {
        const auto list = co_await client.FetchKycRequestsAsync();
        if (list.Ok())
            for (const KycRequest& r : list.Value())
                if (r.Id == id)
                    co_return r.Status;
    } else {
        const auto list = co_await client.FetchClientKycRequestsAsync();
        if (list.Ok())
            for (const ClientKycRequest& r : list.Value())
                if (r.Id == id)
                    co_return r.Status;
    }
    // An unreadable queue and a missing check look the same to the caller, who must treat empty as
    // not settled.
    co_return QString();
}

}  // namespace

// The item and texts are taken by value, because the coroutine still needs them after it suspends.
QCoro::Task<DecisionRun> KycDecisions::DecideAsync(BackOfficeClient& client, SendOnce& once, KycItem item, QString action, QString reason) {
    // Busy leaves without calling End, since the entry belongs to the run that is already under
    // way.
    if (!once.TryBegin(item.Id))
        co_return DecisionRun{DecisionRun::Kind::Busy, {}, {}};
    api::ApiResult<io::JsonElement> sent;
    if (item.InApp)
        sent = co_await client.KycActionAsync(item.Id, action, reason);
    else
        sent = co_await client.ClientKycActionAsync(item.Id, action, reason);
    DecisionRun run;
    if (sent.Ok()) {
        run = {DecisionRun::Kind::Done, action == u"APPROVE" ? QStringLiteral("APPROVED") : QStringLiteral("REJECTED"), {}};
    } else if (sent.OutcomeUnknown()) {
        run = {DecisionRun::Kind::Unknown, {}, sent.Error()};
        const QString status = co_await KycStatusNowAsync(client, item.Id, item.InApp);
        run.Status = status;
        // Any decided status closes the run, even one that differs from the action: after a lost
        // "APPROVE", a queue that says "REJECTED" gives Done with "REJECTED". "PENDING" stays
        // Unknown and keeps the error.
        if (!status.isEmpty() && status != u"PENDING")
            run = {DecisionRun::Kind::Done, status, {}};
    } else {
        run = {DecisionRun::Kind::Refused, {}, ServerRefusal::From(sent).Message};
    }
    // Every branch above falls through to here. An early co_return added between would leave the
    // check held.
    once.End(item.Id);
    co_return run;
}

}  // namespace ondel::backoffice
