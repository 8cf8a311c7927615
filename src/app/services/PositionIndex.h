#pragma once

#include "shared/api/records/PositionInfo.h"
#include "shared/trading/account/AccountValuation.h"

#include <QList>

namespace ondel::app {

// Indexes the open positions into a valuation again only when their list changed, so that a tick or an order
// re-values over symbol indices. `from` keeps a copy that shares the list: any change to it detaches and shows
// as a different buffer. True when the valuation was indexed again (its ticks are then unset).
inline bool IndexPositions(trading::AccountValuation& valuation, QList<api::PositionInfo>& from, bool& indexed,
                           const QList<api::PositionInfo>& positions) {
    if (indexed && from.constData() == positions.constData() && from.size() == positions.size())
        return false;
    QList<trading::OpenPosition> open;
    open.reserve(positions.size());
    for (const api::PositionInfo& p : positions)
        open.append({p.Symbol, p.IsBuy, p.Volume, p.OpenPrice, p.ContractSize});
    valuation = trading::AccountValuation(open);
    from = positions;
    indexed = true;
    return true;
}

}  // namespace ondel::app
