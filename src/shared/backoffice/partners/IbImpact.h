#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/partners/IbPartner.h"

#include <QList>
#include <QString>

#include <functional>

namespace ondel::backoffice {

// The rows of the partner confirmations: suspend, resume, release and pay. With dual approval a payout only waits
// for a second admin, so the wording never says "paid" then.
class IbImpact {
public:
    using CurrencyOf = std::function<QString(const IbPartner&)>;

    static QList<ImpactRow> Suspend(const IbPartner& partner, const QString& currency);
    static QList<ImpactRow> Resume(const IbPartner& partner, const QString& currency);
    static QList<ImpactRow> Release(const IbPartner& partner, const QString& currency);
    // The amount is summed exactly per currency.
    static QList<ImpactRow> Pay(const QList<IbPartner>& partners, const CurrencyOf& currencyOf, bool dual, int skipped);
    static QList<ImpactRow> PayOne(const IbRelationship& link, const QString& currency, bool dual);
};

}  // namespace ondel::backoffice
