#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/backoffice/records/RiskSettings.h"

#include <QList>
#include <QString>

#include <functional>

namespace ondel::backoffice {

// Confirmation rows of the risk and margin screens' actions.
class RiskImpact {
public:
    static QList<ImpactRow> ClearSlippage(const RiskSettings& settings);
    static QList<ImpactRow> RemoveLimits(const RiskSettings& settings);
    static QList<ImpactRow> CloseAll(const MarginRow& row, const QString& currency);
    // Floating P/L is summed exactly per currency, currencies in text order.
    static QList<ImpactRow> CloseMany(const QList<MarginRow>& rows, const QList<MarginRow>& skipped,
                                      const std::function<QString(const MarginRow&)>& currencyOf = {});
};

class RiskSettingsMenu {
public:
    static inline const QString NothingSetReason = QStringLiteral("nothing set");
    static EntityMenuDef Build(const RiskSettings& settings, bool readOnly, const std::function<bool(const QString&)>& allows);
};

}  // namespace ondel::backoffice
