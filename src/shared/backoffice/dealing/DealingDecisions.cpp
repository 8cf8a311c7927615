#include "shared/backoffice/dealing/DealingDecisions.h"

#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/core/ExactDecimal.h"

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

}  // namespace

QCoro::Task<DecisionRun> DealingDecisions::DecideAsync(BackOfficeClient& client, SendOnce& once, QString orderId, QString action,
                                                       QString price, QString reason) {
    if (!once.TryBegin(orderId))
        co_return DecisionRun{DecisionRun::Kind::Busy, {}, {}};
    const QString verb = action.toUpper();
    const api::JsonBody::Value sentPrice = verb == u"REQUOTE" ? api::JsonBody::Value(price) : api::JsonBody::Value();
    const auto sent = co_await client.DealingActionAsync(orderId, verb, sentPrice, reason, QString());
    DecisionRun run;
    if (sent.Ok()) {
        // An accept past the slippage cap may come back as a requote.
        const QString status = sent.Value().IsObject() ? sent.Value().Get(u"status").String() : QString();
        run = {DecisionRun::Kind::Done, status == u"REQUOTED" ? status : DecidedStatus(verb), {}};
    } else if (sent.OutcomeUnknown()) {
        run = {DecisionRun::Kind::Unknown, {}, sent.Error()};
        const auto queue = co_await client.FetchDealingQueueAsync();
        if (queue.Ok()) {
            const DealingOrder* waiting = DecisionQueued(queue.Value().Pending, orderId);
            const DealingOrder* offered = DecisionQueued(queue.Value().Requoted, orderId);
            const auto offeredAt = offered ? core::ExactDecimal::Parse(offered->RequotedPrice) : std::nullopt;
            const bool ourOffer = verb == u"ACCEPT" || (verb == u"REQUOTE" && offeredAt && offeredAt == core::ExactDecimal::Parse(price));
            if (offered && ourOffer)
                run = {DecisionRun::Kind::Done, QStringLiteral("REQUOTED"), {}};
            else if (!waiting && !offered && verb != u"REQUOTE")
                run = {DecisionRun::Kind::Done, DecidedStatus(verb), {}};
            else
                run.Status = waiting ? QStringLiteral("PENDING") : offered ? QStringLiteral("REQUOTED") : QString();
        }
    } else {
        run = {DecisionRun::Kind::Refused, {}, ServerRefusal::From(sent).Message};
    }
    once.End(orderId);
    co_return run;
}

}  // namespace ondel::backoffice
