/*
 * Sums floating P/L by currency, handing CurrencyTotals one accessor for the currency and one for
 * the amount.
 */
#include "shared/backoffice/money/StaffTotals.h"

namespace ondel::backoffice {

trading::CurrencyTotals StaffTotals::OfPnl(const QList<ManagePosition>& positions) {
    return trading::CurrencyTotals::Of(
        positions, [](const ManagePosition& p) { return p.PnlCurrency(); },
        [](const ManagePosition& p) { return p.FloatingPnl; });
}

}  // namespace ondel::backoffice
