#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/onboarding/KycItem.h"

#include <QList>

namespace ondel::backoffice {

// Confirmation rows of a KYC decision.
class KycImpact {
public:
    static QList<ImpactRow> Decide(const KycItem& item, bool approve);
    static QList<ImpactRow> RejectMany(const QList<KycItem>& items, int skipped);
};

// The KYC list as CSV; every cell of server text is guarded (the queue word and level are our own words).
class KycCsv {
public:
    static QString Build(const QList<KycItem>& items);
};

}  // namespace ondel::backoffice
