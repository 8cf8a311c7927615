#include "shared/backoffice/dealing/DealingCloses.h"

#include "shared/api/Changes.h"
#include "shared/backoffice/framework/ServerRefusal.h"

#include <QSet>

#include <functional>

namespace ondel::backoffice {

namespace {

// The open positions of these accounts as the server holds them now; none when one cannot be read. A list that is
// not there ({}, a page, rows of the wrong kinds) settles nothing: it is never read as "none open".
QCoro::Task<std::optional<QList<ManagePosition>>> OpenNowAsync(BackOfficeClient& client, QStringList accountIds) {
    QList<ManagePosition> open;
    for (const QString& id : accountIds) {
        // No account: a close of every account's positions.
        const QString path = id.isEmpty() ? QStringLiteral("/api/manage/positions")
                                          : QStringLiteral("/api/manage/positions?accountId=") + api::ApiClient::Escape(id);
        const auto r = co_await client.Get(path, {});
        // A list cut at the server's row limit would pass a position it left out for closed.
        const auto rows = api::ReadLookupRows(r, u"rows");
        if (!rows || r.Truncated())
            co_return std::nullopt;
        for (const io::JsonElement& row : *rows) {
            auto p = ManagePosition::FromJson(row);
            if (!p)
                co_return std::nullopt;
            if (id.isEmpty() || p.Value().AccountId == id)
                open.append(p.Take());
        }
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

namespace {

// A press that reads first: a close kept unknown is settled by reading its positions before anything is sent. None
// when nothing was kept, or the kept one was settled and this press is another close (it may send); else what this
// press is told, nothing sent: the kept close told from the positions, or unread when they still cannot be read.
QCoro::Task<std::optional<DealingCloseRun>> CloseSettledAsync(BackOfficeClient& client, CloseOnce& once, QString press,
                                                              std::function<QString(const BulkCloseResult&)> told, QString unread) {
    const auto kept = once.Kept.constFind(DealingCloses::Key);
    if (kept == once.Kept.constEnd())
        co_return std::nullopt;
    const DealingCloseLost lost = *kept;
    const auto after = co_await OpenNowAsync(client, lost.Accounts);
    if (!after)
        co_return DealingCloseRun{true, unread, false};
    once.Kept.remove(DealingCloses::Key);
    if (lost.Press != press)
        co_return std::nullopt;
    const BulkCloseResult seen = CloseSeen(lost.Meant, *after);
    co_return DealingCloseRun{true, told(seen), seen.Failed == 0};
}

// Ends a press: an unknown outcome is kept for the next press to read, one that acted is remembered for a double click.
void CloseEnded(CloseOnce& once, const QString& press, bool acted, const std::optional<DealingCloseLost>& unknown) {
    once.Sends.End(DealingCloses::Key);
    if (unknown)
        once.Kept.insert(DealingCloses::Key, *unknown);
    once.Acted(DealingCloses::Key, press, acted);
}

}  // namespace

QCoro::Task<DealingCloses::Run> DealingCloses::CloseAccountAsync(BackOfficeClient& client, CloseOnce& once, QString accountId,
                                                                 QString accountNumber, QString scope, QString symbol,
                                                                 BulkCloseResult::Label label) {
    const QString press = QStringLiteral("account\n%1\n%2\n%3").arg(accountId, scope, symbol);
    // The second click of a double click sends nothing, and says so.
    if (once.Repeated(Key, press))
        co_return Run{false, JustSentText, false};
    if (!once.Sends.TryBegin(Key))
        co_return Run{};
    const auto told = [accountNumber, label](const BulkCloseResult& r) { return r.ShortMessage(accountNumber, label).first; };
    if (const auto settled = co_await CloseSettledAsync(client, once, press, told, LostUnread)) {
        CloseEnded(once, press, settled->Text != LostUnread, std::nullopt);
        co_return *settled;
    }
    Run run;
    std::optional<DealingCloseLost> unknown;
    // Read before the send, so that a lost answer is told from the positions meant, not from ones opened since.
    const auto before = co_await OpenNowAsync(client, QStringList(accountId));
    QStringList meant;
    if (before)
        for (const ManagePosition& p : *before)
            if (InCloseScope(p, scope, symbol))
                meant << p.Id;
    const auto r = co_await client.CloseBulkDetailedAsync(scope, symbol, accountId);
    // Awaited on its own: GCC 12 mis-builds a co_await inside a conditional expression.
    std::optional<QList<ManagePosition>> after;
    if (!r.Ok() && r.OutcomeUnknown() && before)
        after = co_await OpenNowAsync(client, QStringList(accountId));
    if (r.Ok()) {
        const auto [text, ok] = r.Value().ShortMessage(accountNumber, label);
        run = {true, text, ok};
    } else if (!r.OutcomeUnknown()) {
        run = {true, QStringLiteral("FAILED \u00B7 ") + ServerRefusal::From(r).Message, false};
    } else if (after) {
        const BulkCloseResult seen = CloseSeen(meant, *after);
        run = {true, seen.ShortMessage(accountNumber, label).first, seen.Failed == 0};
    } else {
        // Not known to have failed: it may well have closed them.
        run = {true, LostUnread, false};
        if (before)
            unknown = DealingCloseLost{press, meant, QStringList(accountId)};
    }
    CloseEnded(once, press, r.Ok() || (r.OutcomeUnknown() && run.Text != LostUnread), unknown);
    co_return run;
}

QCoro::Task<DealingCloses::Run> DealingCloses::CloseShownAsync(BackOfficeClient& client, CloseOnce& once, CloseShownPlan::Plan plan) {
    if (plan.Close.isEmpty())
        co_return Run{false, CloseShownPlan::NothingToClose(plan.HedgeLegsSkipped), false};
    QStringList ids, accounts;
    for (const ManagePosition& p : plan.Close) {
        ids << p.Id;
        if (!accounts.contains(p.AccountId))
            accounts << p.AccountId;
    }
    QStringList sorted = ids;
    sorted.sort();
    const QString press = QStringLiteral("shown\n") + sorted.join(u'\n');
    // The second click of a double click sends nothing, and says so.
    if (once.Repeated(Key, press))
        co_return Run{false, JustSentText, false};
    if (!once.Sends.TryBegin(Key))
        co_return Run{};
    const auto answered = [plan](const BulkCloseResult& r) { return CloseShownPlan::Answered(plan, r); };
    const QString unread = CloseShownPlan::FailedCall(plan, LostUnread);
    if (const auto settled = co_await CloseSettledAsync(client, once, press, answered, unread)) {
        CloseEnded(once, press, settled->Text != unread, std::nullopt);
        co_return *settled;
    }
    const auto r = co_await client.CloseShownPositionsAsync(ids);
    const int planned = int(plan.Close.size());
    Run run;
    std::optional<DealingCloseLost> unknown;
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
            unknown = DealingCloseLost{press, ids, accounts};
        }
    } else {
        run = {true, CloseShownPlan::FailedCall(plan, ServerRefusal::From(r).Message), false};
    }
    CloseEnded(once, press, r.Ok() || (r.OutcomeUnknown() && !unknown), unknown);
    co_return run;
}

}  // namespace ondel::backoffice
