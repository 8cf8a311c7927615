/*
 * Turns one partner into the label, value and tone rows of its detail view. Most figures are
 * worked out from the partner's links, while currency and last payout time arrive as ready text
 * from the caller.
 */
#include "shared/backoffice/partners/IbFigures.h"

namespace ondel::backoffice {

QList<Figure> IbFigures::For(const IbPartner& partner, const QString& currency, const QString& lastPaid) {
    const QString status = partner.AccountStatus();
    // An empty status means no link carried one, and that doesn't count as a refusal.
    const bool accountRefuses = !status.isEmpty() && status != u"ACTIVE";
    QString state = QStringLiteral("Active");
    // Suspension is tested first, so it hides an account refusal; a status of "CLOSED" alone gives
    // "Account closed · payouts refused".
    if (partner.Suspended())
        state = QStringLiteral("Suspended · pay is frozen");
    else if (accountRefuses)
        state = QStringLiteral("Account ") + status.toLower() + QStringLiteral(" · payouts refused");
    const core::ExactDecimal owed = partner.Owed();
    return {{QStringLiteral("Owner"), partner.Name, {}, {}},
            {QStringLiteral("Status"), state, partner.Suspended() || accountRefuses ? QStringLiteral("dn") : QStringLiteral("ok"), {}},
            {QStringLiteral("Pay plan"), partner.Plans().join(QStringLiteral(" · ")), {}, {}},
            {QStringLiteral("Referred clients"), QString::number(partner.Relationships.size()), {}, {}},
            {QStringLiteral("Currency"), currency, currency.isEmpty() ? QStringLiteral("mu") : QString(), {}},
            {QStringLiteral("Partner pay owed"), IbText::Money(owed), owed > core::ExactDecimal() ? QStringLiteral("am") : QStringLiteral("mu"), {}},
            {QStringLiteral("Last paid (UTC)"), lastPaid.isEmpty() ? QStringLiteral("never") : lastPaid, QStringLiteral("t2"), {}}};
}

}  // namespace ondel::backoffice
