#pragma once

#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/core/ExactDecimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The account holding the largest volume in one symbol, against the symbol's exposure limit. Lots are summed
// exactly: 0.7 + 0.1 lots is at a limit of 0.8.
struct LargestAccountInfo {
    QString AccountNumber;
    QString Symbol;
    core::ExactDecimal Lots;
    core::ExactDecimal Limit;   // 0: no limit

    // "NO LIMIT", "AT LIMIT", "NEAR LIMIT" (above 90 %) or "OK".
    QString State() const;

    bool operator==(const LargestAccountInfo&) const = default;
};

class LargestAccount {
public:
    static inline const QString Label = QStringLiteral("LARGEST ACCOUNT");

    // Hedge legs left out; none without a position of positive volume.
    static std::optional<LargestAccountInfo> Compute(const QList<ManagePosition>& positions, const QList<BrokerSymbol>& symbols);
    static QString Value(const std::optional<LargestAccountInfo>& info);
    static QString Note(const std::optional<LargestAccountInfo>& info);
    static QString Tip(const std::optional<LargestAccountInfo>& info);
};

}  // namespace ondel::backoffice
