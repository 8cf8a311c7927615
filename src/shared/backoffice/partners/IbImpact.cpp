/*
 * Builds the rows shown before a partner is suspended, resumed, released or paid. The functions
 * only describe the outcome: they read the partners or the link passed in and change nothing.
 * Amounts come from the pending commission on those links, so the rows are as current as the links
 * are. Text for one currency goes through IbText, while Pay can span several currencies and joins
 * its totals through FundsText.
 */
#include "shared/backoffice/partners/IbImpact.h"

#include "shared/backoffice/money/FundsFlow.h"

#include <QMap>

namespace ondel::backoffice {

using core::ExactDecimal;

namespace {

QString IbImpactName(const IbPartner& partner) { return partner.Number + QStringLiteral(" · ") + partner.Name; }

// Shared by Pay and PayOne so both word an immediate credit alike; it is used only when dual is
// false.
const QString IbPaidNow = QStringLiteral("PAID: credited to the partner account now");

}  // namespace

QList<ImpactRow> IbImpact::Suspend(const IbPartner& partner, const QString& currency) {
    return {{QStringLiteral("Partner"), IbImpactName(partner), {}},
            {QStringLiteral("New pay"), QStringLiteral("stops: nothing accrues until the partner is resumed"), {}},
            {QStringLiteral("Owed pay"),
             IbText::OwedText(partner.Owed(), currency) + QStringLiteral(" kept, frozen: payouts are refused (an admin can release it)"), {}},
            {QStringLiteral("Referred clients"),
             QString::number(partner.Relationships.size()) + QStringLiteral(": unchanged; no new clients can be linked while suspended"), {}}};
}

QList<ImpactRow> IbImpact::Resume(const IbPartner& partner, const QString& currency) {
    return {{QStringLiteral("Partner"), IbImpactName(partner), {}},
            {QStringLiteral("New pay"), QStringLiteral("accrues again from now"), {}},
            {QStringLiteral("Owed pay"), IbText::OwedText(partner.Owed(), currency) + QStringLiteral(": payable again with Pay"), {}}};
}

// Releasing pays the frozen amount without lifting the suspension, which is why a closing row says
// that the partner stays suspended.
QList<ImpactRow> IbImpact::Release(const IbPartner& partner, const QString& currency) {
    return {{QStringLiteral("Partner"), IbImpactName(partner), {}},
            {QStringLiteral("Paid now"), IbText::OwedText(partner.Owed(), currency) + QStringLiteral(", credited to the partner account"),
             QStringLiteral("am")},
            {QStringLiteral("Partner"), QStringLiteral("stays suspended: no new pay accrues"), {}}};
}

// The skipped count is only reported and never enters the totals; it has the same meaning as the
// second value of IbMenu::PayPlan.
QList<ImpactRow> IbImpact::Pay(const QList<IbPartner>& partners, const CurrencyOf& currencyOf, bool dual, int skipped) {
    int clients = 0;
    QMap<QString, ExactDecimal> totals;
    for (const IbPartner& p : partners) {
        // Counts the links with pay pending, not all referred clients: pending amounts of 5, 0 and
        // 2 add two.
        for (const IbRelationship& l : p.Relationships)
            if (l.PendingCommission > 0)
                ++clients;
        // Keyed by currency so that unlike amounts are never added: USD 10, USD 5 and EUR 7 become
        // USD 15 and EUR 7. Without a callback all partners share the empty key, because calling
        // an empty std::function would throw.
        totals[currencyOf ? currencyOf(p) : QString()] += p.Owed();
    }
    // A lone partner is named, any other number is shown as a count; front() is reached only when
    // the list holds one element.
    QList<ImpactRow> rows{
        {QStringLiteral("Partners"), partners.size() == 1 ? IbImpactName(partners.front()) : QString::number(partners.size()), {}},
        {QStringLiteral("Referred clients"), QString::number(clients), {}},
        {QStringLiteral("Amount"), FundsText::JoinTotals(totals), QStringLiteral("am")},
        dual ? ImpactRow{QStringLiteral("After"),
                         QStringLiteral("WAITING: a second admin approves each payout (Approvals); nothing is credited yet"),
                         QStringLiteral("am")}
             : ImpactRow{QStringLiteral("After"), IbPaidNow, QStringLiteral("ok")}};
    if (skipped > 0)
        rows.append({QStringLiteral("Skipped"), QString::number(skipped) + QStringLiteral(" with nothing owed"), QStringLiteral("mu")});
    return rows;
}

QList<ImpactRow> IbImpact::PayOne(const IbRelationship& link, const QString& currency, bool dual) {
    const ExactDecimal owed = FundsText::Exact(link.PendingCommission);
    return {{QStringLiteral("Partner"), link.IbAccountNumber + QStringLiteral(" · ") + link.IbAccountFullName, {}},
            {QStringLiteral("For client"), link.ClientAccountNumber + QStringLiteral(" · ") + link.ClientAccountFullName, {}},
            {QStringLiteral("Amount"), IbText::OwedText(owed, currency), QStringLiteral("am")},
            dual ? ImpactRow{QStringLiteral("After"), QStringLiteral("WAITING: a second admin approves the payout (Approvals)"),
                             QStringLiteral("am")}
                 : ImpactRow{QStringLiteral("After"), IbPaidNow, QStringLiteral("ok")}};
}

}  // namespace ondel::backoffice
