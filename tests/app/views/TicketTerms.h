#pragma once

#include "app/viewmodels/OrderTicketViewModel.h"

namespace ondel::app::test {

// EURUSD as the ticket tests trade it: 5 digits, 100,000 a lot, 0.01 to 100 lots in steps of 0.01, a balance
// of 10,000 on 1:100 (in currency when one is given), quoted at bid and ask (the ask marked up by askMarkup) on an
// open market.
inline void Eurusd(OrderTicketViewModel& t, double bid, double ask, double askMarkup = 0, const QString& currency = {}) {
    t.SetSymbol("EURUSD");
    t.SetDigits(5);
    t.SetContractSize(100000);
    t.SetLotTerms(0.01, 100, 0.01);
    t.SetBalance(10000);
    t.SetLeverage(100);
    if (!currency.isEmpty())
        t.SetCurrency(currency);
    t.SetPrices(bid, ask, askMarkup, false, std::nullopt);
}

}  // namespace ondel::app::test
