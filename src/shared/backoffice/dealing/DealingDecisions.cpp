#include "shared/backoffice/dealing/DealingDecisions.h"

#include "shared/api/Changes.h"
#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/core/ExactDecimal.h"

#include <QGuiApplication>
#include <QHash>
#include <QStyleHints>

namespace ondel::backoffice {

namespace {

QString DecidedStatus(const QString& action) {
    return action == u"ACCEPT" ? QStringLiteral("ACCEPTED") : action == u"REJECT" ? QStringLiteral("REJECTED") : QStringLiteral("REQUOTED");
}

const DealingOrder* DecisionQueued(const QList<DealingOrder>& rows, const QString& id) {
    for (const DealingOrder& o : rows)
        if (o.Id == id)
            return &o;
    return nullptr;
}

// How an order left the queue, by the desk's audit action, and the words for it when it was not this dealer's
// decision ("%1" the staff member's name); no end for an action that is none.
struct DecisionEndOf {
    QString End;
    QString Words;
};

DecisionEndOf DecisionEnd(const QString& action) {
    static const QHash<QString, DecisionEndOf> ends{
        {QStringLiteral("DEALING_ORDER_ACCEPTED"), {QStringLiteral("FILLED"), DealingDecisions::FilledBy}},
        {QStringLiteral("DEALING_ORDER_AUTO_ACCEPTED"), {QStringLiteral("FILLED"), DealingDecisions::FilledAutomatically}},
        {QStringLiteral("DEALING_ORDER_REQUOTE_ACCEPTED"), {QStringLiteral("FILLED"), DealingDecisions::OfferTaken}},
        {QStringLiteral("DEALING_ORDER_REJECTED"), {QStringLiteral("REJECTED"), DealingDecisions::RejectedBy}},
        {QStringLiteral("DEALING_ORDER_AUTO_REJECTED"), {QStringLiteral("REJECTED"), DealingDecisions::RejectedAutomatically}},
        {QStringLiteral("DEALING_ORDER_REQUOTE_REJECTED"), {QStringLiteral("CANCELLED"), DealingDecisions::OfferTurnedDown}},
        {QStringLiteral("DEALING_ORDER_REQUOTED"), {QStringLiteral("REQUOTED"), DealingDecisions::RequotedBy}},
        {QStringLiteral("ORDER_EXPIRED"), {QStringLiteral("EXPIRED"), DealingDecisions::Expired}},
        {QStringLiteral("ORDER_CANCELLED"), {QStringLiteral("CANCELLED"), DealingDecisions::Cancelled}},
    };
    return ends.value(action);
}

// The run of a press whose order the audit shows ended: ours when this staff member's own decision ended it as the
// press meant, else what ended it instead.
DecisionRun DecisionEnded(const QString& verb, const DecisionEndOf& end, const QString& actor, const QString& me) {
    const bool mine = !actor.isEmpty() && actor.compare(me, Qt::CaseInsensitive) == 0;
    const QString& e = end.End;
    // An accept past the slippage cap comes back as the desk's requote.
    const bool meant = (verb == u"ACCEPT" && (e == u"FILLED" || e == u"REQUOTED")) || (verb == u"REJECT" && e == u"REJECTED") ||
                       (verb == u"REQUOTE" && e == u"REQUOTED");
    if (mine && meant)
        return {DecisionRun::Kind::Done, e == u"FILLED" ? DecidedStatus(verb) : e, {}};
    return {DecisionRun::Kind::Overtaken, e, end.Words.contains(u"%1") ? end.Words.arg(actor) : end.Words};
}

// What became of an order no longer waiting: the newest end the desk's audit (newest first) shows for it; none
// when the audit cannot be read or shows no end, as when it was cut before the order's entries.
QCoro::Task<std::optional<DecisionRun>> DecisionLookUpAsync(BackOfficeClient& client, QString orderId, QString verb) {
    const auto audit = co_await client.FetchDealingAuditAsync();
    if (!audit.Ok())
        co_return std::nullopt;
    const QList<DealingAuditRow>& rows = audit.Value();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DealingAuditRow& e = rows[i];
        if (e.Row.EntityId != orderId)
            continue;
        const DecisionEndOf end = DecisionEnd(e.Action);
        if (end.End.isEmpty())
            continue;
        const auto me = co_await client.FetchShellInfoAsync();
        if (!me.Ok())
            co_return std::nullopt;
        // The client's answer to an offer, or its running out, ends an order only after the requote that made the
        // offer: a press that requoted it is told by that requote.
        const bool offerEnd = e.Action == u"DEALING_ORDER_REQUOTE_ACCEPTED" || e.Action == u"DEALING_ORDER_REQUOTE_REJECTED" ||
                              e.Action == u"ORDER_EXPIRED";
        if (offerEnd && (verb == u"REQUOTE" || verb == u"ACCEPT"))
            for (qsizetype j = i + 1; j < rows.size(); ++j)
                if (rows[j].Row.EntityId == orderId && rows[j].Action == u"DEALING_ORDER_REQUOTED") {
                    const DecisionRun requote = DecisionEnded(verb, DecisionEnd(rows[j].Action), rows[j].Row.ActorEmail, me.Value().AdminEmail);
                    if (requote.Outcome == DecisionRun::Kind::Done)
                        co_return requote;
                    break;
                }
        co_return DecisionEnded(verb, end, e.Row.ActorEmail, me.Value().AdminEmail);
    }
    co_return std::nullopt;
}

QCoro::Task<DecisionRun> DecisionSendAsync(BackOfficeClient& client, DecisionOnce& once, QString orderId, QString action, QString price,
                                           QString reason, bool withdraw);

}  // namespace

QCoro::Task<DecisionRun> DealingDecisions::DecideAsync(BackOfficeClient& client, DecisionOnce& once, QString orderId, QString action,
                                                       QString price, QString reason) {
    co_return co_await DecisionSendAsync(client, once, std::move(orderId), std::move(action), std::move(price), std::move(reason), false);
}

QCoro::Task<DecisionRun> DealingDecisions::WithdrawAsync(BackOfficeClient& client, DecisionOnce& once, QString orderId, QString reason) {
    co_return co_await DecisionSendAsync(client, once, std::move(orderId), QStringLiteral("REJECT"), QString(), std::move(reason), true);
}

namespace {

// What became of the order of a press: Done or Overtaken when the queue and the audit tell it; Unknown with "PENDING"
// (or "REQUOTED" for an offer still standing) when it still waits as before; Unknown without a status when it cannot
// be read.
QCoro::Task<DecisionRun> DecisionSeenAsync(BackOfficeClient& client, QString orderId, QString verb, QString price, bool withdraw,
                                           QString unknown) {
    DecisionRun run{DecisionRun::Kind::Unknown, {}, unknown};
    // Both lists must be there to tell where the order is; a queue that says nothing settles nothing.
    const auto queue = co_await client.Get(QStringLiteral("/api/manage/dealing-queue"), {});
    const auto pending = api::ReadLookupRows(queue, u"rows");
    const auto requoted = api::ReadLookupRows(queue, u"requotedRows");
    if (!pending || !requoted)
        co_return run;
    QList<DealingOrder> waitingRows, offeredRows;
    for (const io::JsonElement& row : *pending)
        waitingRows.append(DealingOrder::FromJson(row));
    for (const io::JsonElement& row : *requoted)
        offeredRows.append(DealingOrder::FromJson(row));
    const DealingOrder* waiting = DecisionQueued(waitingRows, orderId);
    const DealingOrder* offered = DecisionQueued(offeredRows, orderId);
    const auto offeredAt = offered ? core::ExactDecimal::Parse(offered->RequotedPrice) : std::nullopt;
    if (waiting) {
        run.Status = QStringLiteral("PENDING");
    } else if (withdraw && offered) {
        // The offer still stands: the requote that made it is older than this press, so nothing overtook it.
        run.Status = QStringLiteral("REQUOTED");
    } else if (const auto ended = co_await DecisionLookUpAsync(client, orderId, verb)) {
        // Gone from the queue, or offered, tells only that it was decided, not by whom nor how.
        run = *ended;
    } else if (offered && verb == u"REQUOTE" && offeredAt && offeredAt == core::ExactDecimal::Parse(price)) {
        run = {DecisionRun::Kind::Done, QStringLiteral("REQUOTED"), {}};
    } else if (offered) {
        run.Status = QStringLiteral("REQUOTED");
    }
    co_return run;
}

QCoro::Task<DecisionRun> DecisionPressAsync(BackOfficeClient& client, DecisionOnce& once, QString orderId, QString verb, QString price,
                                            QString reason, bool withdraw) {
    // The last answer to this order is unknown: read first, and send only when the order still waits as it did.
    if (once.Unsettled(orderId)) {
        const DecisionRun seen = co_await DecisionSeenAsync(client, orderId, verb, price, withdraw, DealingDecisions::StillChecking);
        if (seen.Outcome != DecisionRun::Kind::Unknown)
            co_return seen;
        if (seen.Status.isEmpty())
            co_return seen;
        once.Kept.remove(orderId);
    }
    const api::JsonBody::Value sentPrice = verb == u"REQUOTE" ? api::JsonBody::Value(price) : api::JsonBody::Value();
    const auto sent = co_await client.DealingActionAsync(orderId, verb, sentPrice, reason, QString());
    if (sent.Ok()) {
        // An accept past the slippage cap may come back as a requote.
        const QString status = sent.Value().Get(u"status").String();
        co_return DecisionRun{DecisionRun::Kind::Done, status == u"REQUOTED" ? status : DecidedStatus(verb), {}};
    }
    if (sent.OutcomeUnknown())
        co_return co_await DecisionSeenAsync(client, orderId, verb, price, withdraw, sent.Error());
    co_return DecisionRun{DecisionRun::Kind::Refused, {}, ServerRefusal::From(sent).Message};
}

QCoro::Task<DecisionRun> DecisionSendAsync(BackOfficeClient& client, DecisionOnce& once, QString orderId, QString action, QString price,
                                           QString reason, bool withdraw) {
    const QString verb = action.toUpper();
    const QString press = verb + u'\n' + price + (withdraw ? QStringLiteral("\nwithdraw") : QString());
    // The second click of a double click sends nothing, and says so.
    if (once.Repeated(orderId, press))
        co_return DecisionRun{DecisionRun::Kind::Busy, {}, JustSentText};
    if (!once.Sends.TryBegin(orderId))
        co_return DecisionRun{DecisionRun::Kind::Busy, {}, {}};
    const DecisionRun run = co_await DecisionPressAsync(client, once, orderId, verb, price, reason, withdraw);
    once.Sends.End(orderId);
    const bool unknown = run.Outcome == DecisionRun::Kind::Unknown;
    if (unknown)
        once.Kept.insert(orderId, verb);
    else
        once.Kept.remove(orderId);
    once.Acted(orderId, press, !unknown && run.Outcome != DecisionRun::Kind::Refused);
    co_return run;
}

}  // namespace

int DealingDoubleClickMs() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return 400;
}

}  // namespace ondel::backoffice
