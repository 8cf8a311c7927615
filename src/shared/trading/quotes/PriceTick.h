#pragma once
#include <QtGlobal>

namespace ondel::trading {

// A symbol's latest raw quote with the parts of its spread rule, as the account math sees it.
struct PriceTick {
    double Bid = 0;
    double Ask = 0;
    bool MarketClosed = false;
    double AskMarkup = 0;
    qint64 TickAtMs = 0;
    double BidMarkup = 0;

    bool operator==(const PriceTick&) const = default;

    // The price at which a sell position closes.
    double CloseAsk() const;
    // The price at which a buy position closes.
    double CloseBid() const;
    double ClosePrice(bool isBuy) const { return isBuy ? CloseBid() : CloseAsk(); }
};

}  // namespace ondel::trading
