#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/framework/SendOnce.h"
#include "shared/backoffice/partners/IbPartner.h"
#include "shared/backoffice/partners/PayoutReport.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// Partner payouts: one payout in flight per partner and one pay-all run at a time; an answer lost on the way is
// settled by reading the links and the payout queue again, never by sending again. A 202 answer was only sent for a
// second admin's approval. The client and the guard outlive the call.
class IbPayouts {
public:
    static inline const QString AllKey = QStringLiteral("pay-all");
    static inline const QString BusyError = QStringLiteral("a payout for this partner is already on its way");

    // One referred client's pay.
    static QCoro::Task<PayoutResult> PayLinkAsync(BackOfficeClient& client, SendOnce& once, IbRelationship link);
    // Every owed link of each partner, partner after partner; none when a pay-all run is already in flight.
    static QCoro::Task<std::optional<PayoutReport::Summary>> PayAllAsync(BackOfficeClient& client, SendOnce& once, QList<IbPartner> due);
};

}  // namespace ondel::backoffice
