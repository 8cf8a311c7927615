#pragma once
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/trading/numbers/CurrencyTotals.h"

#include <QList>

namespace ondel::backoffice {

// Totals of the back office's position rows, kept apart by currency.
class StaffTotals {
public:
    // Floating P/L per P/L currency; a row without a P/L counts as unpriced.
    static trading::CurrencyTotals OfPnl(const QList<ManagePosition>& positions);
};

}  // namespace ondel::backoffice
