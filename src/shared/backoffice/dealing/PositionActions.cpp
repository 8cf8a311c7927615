#include "shared/backoffice/dealing/PositionActions.h"

#include "shared/api/Changes.h"
#include "shared/backoffice/framework/ServerRefusal.h"

#include <functional>

namespace ondel::backoffice {

namespace {

// What the server shows of an action on a position.
struct ActionSeen {
    bool Done = false;
    QString RequestId;   // the request of this staff member that holds it, when one does
};

// Made outside the coroutines: GCC 12 mis-builds some braced lists inside one.
ActionSeen Seen(bool done, const QString& requestId = QString()) {
    ActionSeen s;
    s.Done = done;
    s.RequestId = requestId;
    return s;
}

PositionActionRun MakeRun(bool sent, const QString& text, bool done = false, const QString& requestId = QString()) {
    PositionActionRun r;
    r.Sent = sent;
    r.Text = text;
    r.Done = done;
    r.RequestId = requestId;
    return r;
}

// A list read for a look-up, each row read by `read` while the answer holds it: none when the list is not there, is
// cut at the server's row limit or holds a row `read` refuses.
template <typename T, typename Reader>
QCoro::Task<std::optional<QList<T>>> LookupRowsAsync(BackOfficeClient& client, QString path, Reader read) {
    const auto r = co_await client.Get(path, {});
    const auto rows = api::ReadLookupRows(r, u"rows");
    if (!rows || r.Truncated())
        co_return std::nullopt;
    QList<T> out;
    for (const io::JsonElement& row : *rows) {
        std::optional<T> one = read(row);
        if (!one)
            co_return std::nullopt;
        out.append(std::move(*one));
    }
    co_return out;
}

std::optional<PositionActionRequest> RequestRow(const io::JsonElement& row) {
    auto r = PositionActionRequest::FromJson(row);
    if (!r)
        return std::nullopt;
    return r.Take();
}

std::optional<ManageDeal> DealRow(const io::JsonElement& row) { return ManageDeal::FromJson(row); }

std::optional<QString> IdRow(const io::JsonElement& row) { return row.Get(u"id").String(); }

// The position read back: a request of this staff member for the action holds it (or carried it out, approved);
// else the position itself tells whether it was carried out. None when it cannot be told.
QCoro::Task<std::optional<ActionSeen>> ActionSeenAsync(BackOfficeClient& client, QString positionId, QString type) {
    // Without the staff member's name a held request cannot be told ours, so nothing can be told.
    const QString me = client.SignedInEmail();
    if (me.isEmpty())
        co_return std::nullopt;
    const auto requests = co_await LookupRowsAsync<PositionActionRequest>(
        client, QStringLiteral("/api/manage/position-action-requests?status=ALL"), &RequestRow);
    if (!requests)
        co_return std::nullopt;
    for (const PositionActionRequest& q : *requests) {
        if (q.PositionId != positionId || q.ActionType != type || q.RequestedBy.compare(me, Qt::CaseInsensitive) != 0)
            continue;
        if (q.Status == u"PENDING")
            co_return Seen(true, q.Id);
        if (q.Status == u"APPROVED")
            co_return Seen(true);
    }
    if (type == u"REVERSE") {
        // A reverse closes the position: one still open was not reversed.
        const auto open = co_await LookupRowsAsync<QString>(client, QStringLiteral("/api/manage/positions"), &IdRow);
        if (!open)
            co_return std::nullopt;
        co_return Seen(!open->contains(positionId));
    }
    const auto deals = co_await LookupRowsAsync<ManageDeal>(client, QStringLiteral("/api/manage/deals?deleted=1"), &DealRow);
    if (!deals)
        co_return std::nullopt;
    for (const ManageDeal& d : *deals)
        if (d.Id == positionId)
            co_return Seen(type == u"DELETE" ? d.Deleted : d.Status == u"VOIDED");
    // Not in the list: it tells nothing of this deal.
    co_return std::nullopt;
}

PositionActionRun SeenRun(const QString& type, const ActionSeen& seen) {
    if (!seen.Done)
        return MakeRun(true, PositionActions::Told(type, PositionActions::NotDone));
    if (!seen.RequestId.isEmpty())
        return MakeRun(true, PositionActions::Told(type, QStringLiteral("held for review, request ") + seen.RequestId), true, seen.RequestId);
    return MakeRun(true, PositionActions::Told(type, QStringLiteral("done")), true);
}

// What the write answered, as one result: done, held (with its request when the answer names it), or failed.
struct ActionAnswer {
    bool Ok = false;
    bool Unknown = false;
    bool Pending = false;
    QString RequestId;
    QString Refusal;
};

template <typename T>
ActionAnswer Answered(const api::ApiResult<T>& r) {
    ActionAnswer a;
    a.Ok = r.Ok();
    a.Unknown = !r.Ok() && r.OutcomeUnknown();
    if (!r.Ok() && !a.Unknown)
        a.Refusal = ServerRefusal::From(r).Message;
    return a;
}

using ActionWrite = std::function<QCoro::Task<ActionAnswer>()>;

// Ends a press: an unknown outcome is kept for the next press to read, one that acted is remembered for a double click.
void ActionEnded(ActionOnce& once, const QString& key, const QString& press, bool acted, const std::optional<PositionActionLost>& unknown) {
    once.Sends.End(key);
    if (unknown)
        once.Kept.insert(key, *unknown);
    once.Acted(key, press, acted);
}

// The writes, made outside the coroutines (GCC 12 cannot build some lambdas inside one).
ActionWrite DeleteWrite(BackOfficeClient& client, const QString& positionId, const QString& reason) {
    return [&client, positionId, reason]() -> QCoro::Task<ActionAnswer> {
        const auto r = co_await client.DeleteDealAsync(positionId, reason);
        ActionAnswer a = Answered(r);
        if (r.Ok()) {
            a.Pending = r.Value().Pending;
            a.RequestId = r.Value().RequestId;
        }
        co_return a;
    };
}

ActionWrite VoidWrite(BackOfficeClient& client, const QString& positionId) {
    return [&client, positionId]() -> QCoro::Task<ActionAnswer> {
        const auto r = co_await client.VoidDealAsync(positionId);
        ActionAnswer a = Answered(r);
        if (r.Ok()) {
            a.Pending = r.Value().Pending;
            a.RequestId = r.Value().RequestId;
        }
        co_return a;
    };
}

ActionWrite ReverseWrite(BackOfficeClient& client, const QString& positionId, const QString& mode, const std::optional<QString>& reason) {
    return [&client, positionId, mode, reason]() -> QCoro::Task<ActionAnswer> {
        const auto r = co_await client.ReversePositionAsync(positionId, mode, reason, {});
        ActionAnswer a = Answered(r);
        // The answer to a reverse names no request: a held one is told without its id.
        a.Pending = r.Ok() && r.Value();
        co_return a;
    };
}

// One press: a kept press of the position is read first (the same press is told from it and sends nothing; a read
// that shows it not carried out lets this press send); then the write, its lost answer read back.
QCoro::Task<PositionActionRun> ActionPressAsync(BackOfficeClient& client, ActionOnce& once, QString positionId, QString type,
                                                QString press, ActionWrite write) {
    const QString key = PositionActions::Key + positionId;
    if (once.Repeated(key, press))
        co_return MakeRun(false, JustSentText);
    if (!once.Sends.TryBegin(key))
        co_return PositionActionRun();
    if (const auto kept = once.Kept.constFind(key); kept != once.Kept.constEnd()) {
        const PositionActionLost lost = *kept;
        const auto seen = co_await ActionSeenAsync(client, lost.PositionId, lost.Type);
        if (!seen) {
            ActionEnded(once, key, press, false, std::nullopt);
            co_return MakeRun(true, PositionActions::LostUnread);
        }
        once.Kept.remove(key);
        if (lost.Press == press && seen->Done) {
            PositionActionRun run = SeenRun(type, *seen);
            run.Text += PositionActions::EarlierPress;
            ActionEnded(once, key, press, false, std::nullopt);
            co_return run;
        }
        // Not carried out, or another action that the read settled: this press may send.
    }
    const ActionAnswer a = co_await write();
    std::optional<ActionSeen> seen;
    if (a.Unknown)
        seen = co_await ActionSeenAsync(client, positionId, type);
    PositionActionRun run;
    std::optional<PositionActionLost> unknown;
    if (a.Ok) {
        run = SeenRun(type, Seen(true, a.Pending ? a.RequestId : QString()));
        if (a.Pending && a.RequestId.isEmpty())
            run.Text = PositionActions::Told(type, QStringLiteral("held for review"));
    } else if (!a.Unknown) {
        run = MakeRun(true, PositionActions::Told(type, QStringLiteral("FAILED \u00B7 ") + a.Refusal));
    } else if (seen) {
        run = SeenRun(type, *seen);
    } else {
        run = MakeRun(true, PositionActions::LostUnread);
        unknown = PositionActionLost{press, positionId, type};
    }
    ActionEnded(once, key, press, a.Ok || (a.Unknown && !unknown), unknown);
    co_return run;
}

}  // namespace

QString PositionActions::Told(const QString& type, const QString& what) { return type + QStringLiteral(": ") + what; }

QCoro::Task<PositionActionRun> PositionActions::DeleteAsync(BackOfficeClient& client, ActionOnce& once, QString positionId, QString reason) {
    co_return co_await ActionPressAsync(client, once, positionId, QStringLiteral("DELETE"), QStringLiteral("DELETE\n") + reason,
                                        DeleteWrite(client, positionId, reason));
}

QCoro::Task<PositionActionRun> PositionActions::VoidAsync(BackOfficeClient& client, ActionOnce& once, QString positionId) {
    co_return co_await ActionPressAsync(client, once, positionId, QStringLiteral("VOID"), QStringLiteral("VOID"), VoidWrite(client, positionId));
}

QCoro::Task<PositionActionRun> PositionActions::ReverseAsync(BackOfficeClient& client, ActionOnce& once, QString positionId, QString mode,
                                                             std::optional<QString> reason) {
    const QString press = QStringLiteral("REVERSE\n") + mode + u'\n' + reason.value_or(QString()).trimmed();
    co_return co_await ActionPressAsync(client, once, positionId, QStringLiteral("REVERSE"), press, ReverseWrite(client, positionId, mode, reason));
}

}  // namespace ondel::backoffice
