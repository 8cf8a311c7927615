/*
 * Sends partner payouts link by link and reduces the answers to results for display. PayLinkAsync
 * and PayAllAsync both hold the SendOnce key of the partner's id around IbPayHeldAsync, so they
 * exclude each other for one partner but not for different ones. PayAllAsync also holds AllKey for
 * its whole run.
 */
#include "shared/backoffice/partners/IbPayouts.h"

#include "shared/backoffice/framework/ServerRefusal.h"

namespace ondel::backoffice {

namespace {

QString IbPayLabel(const QString& number, const QString& name) { return number + QStringLiteral(" · ") + name; }

// Pays one link, the partner's guard already held.
QCoro::Task<PayoutResult> IbPayHeldAsync(BackOfficeClient& client, IbRelationship link) {
    const auto sent = co_await client.PayIbCommissionAsync(link.Id);
    PayoutResult r{IbPayLabel(link.IbAccountNumber, link.IbAccountFullName), {}, sent.Status(), sent.Ok()};
    if (sent.Ok())
        co_return r;
    // A definite refusal ends here; only an unknown outcome goes on to the reads below.
    if (!sent.OutcomeUnknown()) {
        r.Error = ServerRefusal::From(sent).Message;
        co_return r;
    }
    r.Error = sent.Error();
    r.Unknown = true;
    // Paid when the link owes nothing now; sent for approval when the queue holds a request for it.
    const auto links = co_await client.FetchIbRelationshipsAsync();
    // A failed read, or a link missing from the list, proves nothing and falls through to the
    // queue.
    if (links.Ok())
        for (const IbRelationship& l : links.Value())
            if (l.Id == link.Id && l.PendingCommission <= 0)
                co_return PayoutResult{r.Label, {}, 200, true};
    const auto queue = co_await client.FetchCrmIbPayoutsAsync();
    if (queue.Ok())
        for (const CrmIbPayoutRow& p : queue.Value().Rows)
            if (p.IbAccount == link.IbAccountNumber && p.Client == link.ClientAccountNumber)
                co_return PayoutResult{r.Label, {}, 202, true};
    co_return r;
}

}  // namespace

// The link is taken by value so that the coroutine keeps its own copy across the awaits.
QCoro::Task<PayoutResult> IbPayouts::PayLinkAsync(BackOfficeClient& client, SendOnce& once, IbRelationship link) {
    if (!once.TryBegin(link.IbAccountId))
        co_return PayoutResult{IbPayLabel(link.IbAccountNumber, link.IbAccountFullName), BusyError, 0, false};
    const PayoutResult r = co_await IbPayHeldAsync(client, link);
    once.End(link.IbAccountId);
    co_return r;
}

QCoro::Task<std::optional<PayoutReport::Summary>> IbPayouts::PayAllAsync(BackOfficeClient& client, SendOnce& once, QList<IbPartner> due) {
    if (!once.TryBegin(AllKey))
        co_return std::nullopt;
    QList<PayoutResult> results;
    for (const IbPartner& partner : due) {
        PayoutResult total{IbPayLabel(partner.Number, partner.Name), {}, 200, true};
        // A busy partner is reported as failed and the run moves on to the next.
        if (!once.TryBegin(partner.Id)) {
            results.append({total.Label, BusyError, 0, false});
            continue;
        }
        for (const IbRelationship& link : partner.Relationships) {
            if (link.PendingCommission <= 0)
                continue;
            const PayoutResult one = co_await IbPayHeldAsync(client, link);
            // The first failure ends this partner's links, but later partners still get their
            // turn.
            if (!one.Ok) {
                total = {total.Label, one.Error, one.Status, false};
                break;
            }
            // One link awaiting approval marks the whole partner: answers of 200, 202 and 200 give
            // 202.
            if (one.Status == 202)
                total.Status = 202;
        }
        once.End(partner.Id);
        results.append(total);
    }
    once.End(AllKey);
    co_return PayoutReport::Summarize(results);
}

}  // namespace ondel::backoffice
