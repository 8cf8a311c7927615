#include "shared/backoffice/dealing/DealingDecisions.h"

#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/core/ExactDecimal.h"

#include <QHash>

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
    for (const DealingAuditRow& e : audit.Value()) {
        if (e.Row.EntityId != orderId)
            continue;
        const DecisionEndOf end = DecisionEnd(e.Action);
        if (end.End.isEmpty())
            continue;
        const auto me = co_await client.FetchShellInfoAsync();
        if (!me.Ok())
            co_return std::nullopt;
        co_return DecisionEnded(verb, end, e.Row.ActorEmail, me.Value().AdminEmail);
    }
    co_return std::nullopt;
}

QCoro::Task<DecisionRun> DecisionSendAsync(BackOfficeClient& client, SendOnce& once, QString orderId, QString action, QString price,
                                           QString reason, bool withdraw);

}  // namespace

QCoro::Task<DecisionRun> DealingDecisions::DecideAsync(BackOfficeClient& client, SendOnce& once, QString orderId, QString action,
                                                       QString price, QString reason) {
    co_return co_await DecisionSendAsync(client, once, std::move(orderId), std::move(action), std::move(price), std::move(reason), false);
}

QCoro::Task<DecisionRun> DealingDecisions::WithdrawAsync(BackOfficeClient& client, SendOnce& once, QString orderId, QString reason) {
    co_return co_await DecisionSendAsync(client, once, std::move(orderId), QStringLiteral("REJECT"), QString(), std::move(reason), true);
}

namespace {

QCoro::Task<DecisionRun> DecisionSendAsync(BackOfficeClient& client, SendOnce& once, QString orderId, QString action, QString price,
                                           QString reason, bool withdraw) {
    if (!once.TryBegin(orderId))
        co_return DecisionRun{DecisionRun::Kind::Busy, {}, {}};
    const QString verb = action.toUpper();
    const api::JsonBody::Value sentPrice = verb == u"REQUOTE" ? api::JsonBody::Value(price) : api::JsonBody::Value();
    const auto sent = co_await client.DealingActionAsync(orderId, verb, sentPrice, reason, QString());
    DecisionRun run;
    if (sent.Ok()) {
        // An accept past the slippage cap may come back as a requote.
        const QString status = sent.Value().Get(u"status").String();
        run = {DecisionRun::Kind::Done, status == u"REQUOTED" ? status : DecidedStatus(verb), {}};
    } else if (sent.OutcomeUnknown()) {
        run = {DecisionRun::Kind::Unknown, {}, sent.Error()};
        const auto queue = co_await client.FetchDealingQueueAsync();
        if (queue.Ok()) {
            const DealingOrder* waiting = DecisionQueued(queue.Value().Pending, orderId);
            const DealingOrder* offered = DecisionQueued(queue.Value().Requoted, orderId);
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
        }
    } else {
        run = {DecisionRun::Kind::Refused, {}, ServerRefusal::From(sent).Message};
    }
    once.End(orderId);
    co_return run;
}

}  // namespace

}  // namespace ondel::backoffice
