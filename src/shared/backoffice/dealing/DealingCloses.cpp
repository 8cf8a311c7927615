#include "shared/backoffice/dealing/DealingCloses.h"

#include "shared/api/Changes.h"
#include "shared/backoffice/framework/ServerRefusal.h"

#include <QSet>

#include <algorithm>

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
// press is told, nothing sent: the kept close told from the positions as the earlier close's, with the positions this
// press would close that are open now, or unread when they still cannot be read.
QCoro::Task<std::optional<DealingCloseRun>> CloseSettledAsync(BackOfficeClient& client, CloseOnce& once, QString press,
                                                              std::function<QString(const BulkCloseResult&)> told, QString unread,
                                                              std::function<bool(const ManagePosition&)> closes) {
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
    int openNow = 0;
    for (const ManagePosition& p : *after)
        openNow += closes(p) ? 1 : 0;
    if (!lost.MeantKnown)
        co_return DealingCloseRun{true, DealingCloses::EarlierUnknown.arg(openNow), false};
    const BulkCloseResult seen = CloseSeen(lost.Meant, *after);
    QString text = told(seen) + DealingCloses::EarlierClose;
    if (openNow > 0)
        text += DealingCloses::PressAgainToClose.arg(openNow);
    co_return DealingCloseRun{true, text, seen.Failed == 0 && openNow == 0};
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
    const auto closes = [accountId, scope, symbol](const ManagePosition& p) {
        return (accountId.isEmpty() || p.AccountId == accountId) && InCloseScope(p, scope, symbol);
    };
    // A press that only read sent nothing: a click right after it is a press of its own.
    if (const auto settled = co_await CloseSettledAsync(client, once, press, told, LostUnread, closes)) {
        CloseEnded(once, press, false, std::nullopt);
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
        // Kept also when the positions could not be read before it was sent: the next close reads them first.
        unknown = DealingCloseLost{press, meant, QStringList(accountId), bool(before), {}};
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
    const QSet<QString> shown(ids.cbegin(), ids.cend());
    const auto closes = [shown](const ManagePosition& p) { return shown.contains(p.Id); };
    if (const auto settled = co_await CloseSettledAsync(client, once, press, answered, unread, closes)) {
        CloseEnded(once, press, false, std::nullopt);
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

namespace {

// Whether a close-by of the two positions was carried out, as the positions read now show: one of them gone, or
// lower than it was before the send.
bool CloseByCarried(const QString& positionId, const QString& oppositeId, const QHash<QString, double>& before,
                    const QList<ManagePosition>& openNow) {
    for (const QString& id : {positionId, oppositeId}) {
        const auto p = std::find_if(openNow.cbegin(), openNow.cend(), [&id](const ManagePosition& x) { return x.Id == id; });
        if (p == openNow.cend())
            return true;
        if (before.contains(id) && p->Volume < before.value(id) - 1e-9)
            return true;
    }
    return false;
}

}  // namespace

QCoro::Task<DealingCloses::Run> DealingCloses::CloseByAsync(BackOfficeClient& client, CloseOnce& once, QString accountId, QString positionId,
                                                            QString oppositeId) {
    const QString press = QStringLiteral("by\n%1\n%2").arg(positionId, oppositeId);
    if (once.Repeated(Key, press))
        co_return Run{false, JustSentText, false};
    if (!once.Sends.TryBegin(Key))
        co_return Run{};
    if (const auto kept = once.Kept.constFind(Key); kept != once.Kept.constEnd()) {
        const DealingCloseLost lost = *kept;
        const auto now = co_await OpenNowAsync(client, lost.Accounts);
        if (!now) {
            CloseEnded(once, press, false, std::nullopt);
            co_return Run{true, LostUnread, false};
        }
        once.Kept.remove(Key);
        if (lost.Press == press && CloseByCarried(positionId, oppositeId, lost.Volumes, *now)) {
            CloseEnded(once, press, false, std::nullopt);
            co_return Run{true, CloseByDone + EarlierClose, true};
        }
        // Not carried out, or another close that the read settled: this press may send.
    }
    const auto before = co_await OpenNowAsync(client, QStringList(accountId));
    QHash<QString, double> volumes;
    if (before)
        for (const ManagePosition& p : *before)
            if (p.Id == positionId || p.Id == oppositeId)
                volumes.insert(p.Id, p.Volume);
    const auto r = co_await client.AdminCloseByAsync(positionId, oppositeId);
    std::optional<QList<ManagePosition>> after;
    if (!r.Ok() && r.OutcomeUnknown())
        after = co_await OpenNowAsync(client, QStringList(accountId));
    Run run;
    std::optional<DealingCloseLost> unknown;
    if (r.Ok()) {
        run = {true, CloseByDone, true};
    } else if (!r.OutcomeUnknown()) {
        run = {true, QStringLiteral("Close by: FAILED \u00B7 ") + ServerRefusal::From(r).Message, false};
    } else if (after) {
        const bool carried = CloseByCarried(positionId, oppositeId, volumes, *after);
        run = {true, carried ? CloseByDone : CloseByNotDone, carried};
    } else {
        run = {true, LostUnread, false};
        unknown = DealingCloseLost{press, {positionId, oppositeId}, QStringList(accountId), true, volumes};
    }
    CloseEnded(once, press, r.Ok() || (r.OutcomeUnknown() && !unknown), unknown);
    co_return run;
}

}  // namespace ondel::backoffice
