#include "shared/backoffice/dealing/DealingCloses.h"

#include "shared/backoffice/framework/ServerRefusal.h"

#include <QSet>

namespace ondel::backoffice {

namespace {

// The open positions of these accounts as the server holds them now; none when one cannot be read.
QCoro::Task<std::optional<QList<ManagePosition>>> OpenNowAsync(BackOfficeClient& client, QStringList accountIds) {
    QList<ManagePosition> open;
    for (const QString& id : accountIds) {
        // No account: a close of every account's positions.
        auto read = id.isEmpty() ? client.FetchManagePositionsAsync() : client.FetchAccountManagePositionsAsync(id);
        const auto r = co_await std::move(read);
        // A list cut at the server's row limit would pass a position it left out for closed.
        if (!r.Ok() || r.Truncated())
            co_return std::nullopt;
        open += r.Value();
    }
    co_return open;
}

// Whether a position is one a bulk close of this scope picks.
bool InCloseScope(const ManagePosition& p, const QString& scope, const QString& symbol) {
    if (!symbol.isEmpty() && p.SymbolName.compare(symbol, Qt::CaseInsensitive) != 0)
        return false;
    if (scope == u"PROFIT")
        return p.FloatingPnl && *p.FloatingPnl > 0;
    if (scope == u"LOSS")
        return p.FloatingPnl && *p.FloatingPnl < 0;
    return true;
}

// A close told from the positions: those meant that are gone were closed, those still open were not.
BulkCloseResult CloseSeen(const QStringList& meant, const QList<ManagePosition>& openNow) {
    QSet<QString> open;
    for (const ManagePosition& p : openNow)
        open.insert(p.Id);
    BulkCloseResult r;
    r.Requested = int(meant.size());
    for (const QString& id : meant)
        if (open.contains(id))
            r.Failures.append({id, DealingCloses::StillOpen});
    r.Failed = int(r.Failures.size());
    r.Successful = r.Requested - r.Failed;
    return r;
}

}  // namespace

QCoro::Task<api::ApiResult<BulkCloseResult>> DealingCloses::BulkAsync(BackOfficeClient& client, QString accountId, QString scope,
                                                                       QString symbol) {
    // Read before the send, so that a lost answer is told from the positions meant, not from ones opened since.
    QStringList meant;
    const auto before = co_await OpenNowAsync(client, QStringList(accountId));
    if (before)
        for (const ManagePosition& p : *before)
            if (InCloseScope(p, scope, symbol))
                meant << p.Id;
    auto r = co_await client.CloseBulkDetailedAsync(scope, symbol, accountId);
    if (!r.OutcomeUnknown() || !before)
        co_return r;
    const auto after = co_await OpenNowAsync(client, QStringList(accountId));
    if (!after)
        co_return api::ApiResult<BulkCloseResult>::Fail(LostUnread, 0, QString()).WithDelivery(api::Delivery::OutcomeUnknown);
    co_return api::ApiResult<BulkCloseResult>::Success(CloseSeen(meant, *after), 200);
}

QCoro::Task<DealingCloses::Run> DealingCloses::CloseAccountAsync(BackOfficeClient& client, SendOnce& once, QString accountId,
                                                                 QString accountNumber, QString scope, QString symbol,
                                                                 BulkCloseResult::Label label) {
    if (!once.TryBegin(Key))
        co_return Run{};
    const auto r = co_await BulkAsync(client, accountId, scope, symbol);
    Run run;
    if (r.Ok()) {
        const auto [text, ok] = r.Value().ShortMessage(accountNumber, label);
        run = {true, text, ok};
    } else {
        // Not known to have failed: it may well have closed them.
        run = {true, r.OutcomeUnknown() ? LostUnread : QStringLiteral("FAILED \u00B7 ") + ServerRefusal::From(r).Message, false};
    }
    once.End(Key);
    co_return run;
}

QCoro::Task<DealingCloses::Run> DealingCloses::CloseShownAsync(BackOfficeClient& client, SendOnce& once, CloseShownPlan::Plan plan) {
    if (plan.Close.isEmpty())
        co_return Run{false, CloseShownPlan::NothingToClose(plan.HedgeLegsSkipped), false};
    if (!once.TryBegin(Key))
        co_return Run{};
    QStringList ids, accounts;
    for (const ManagePosition& p : plan.Close) {
        ids << p.Id;
        if (!accounts.contains(p.AccountId))
            accounts << p.AccountId;
    }
    const auto r = co_await client.CloseShownPositionsAsync(ids);
    const int planned = int(plan.Close.size());
    Run run;
    if (r.Ok()) {
        const BulkCloseResult result = BulkCloseResult::Parse(r.Value());
        run = {true, CloseShownPlan::Answered(plan, result), result.Successful >= planned && result.Failures.isEmpty() && result.Failed == 0};
    } else if (r.OutcomeUnknown()) {
        // The rows are named, so what the server holds now tells which of them closed.
        if (const auto after = co_await OpenNowAsync(client, accounts)) {
            const BulkCloseResult seen = CloseSeen(ids, *after);
            run = {true, CloseShownPlan::Answered(plan, seen), seen.Failed == 0};
        } else {
            run = {true, CloseShownPlan::FailedCall(plan, LostUnread), false};
        }
    } else {
        run = {true, CloseShownPlan::FailedCall(plan, ServerRefusal::From(r).Message), false};
    }
    once.End(Key);
    co_return run;
}

}  // namespace ondel::backoffice
