#pragma once
#include "shared/trading/quotes/PriceTick.h"
#include "shared/trading/quotes/SpreadRule.h"

#include <QString>

#include <cmath>
#include <optional>

namespace ondel::trading {

// Client prices from raw bid and ask under the symbol's spread rule. Bid and ask are always raw.
class ClientQuote {
public:
    struct Split {
        double Ask = 0;  // added to the ask
        double Bid = 0;  // taken from the bid
        bool operator==(const Split&) const = default;
    };
    struct Prices {
        double Bid = 0;
        double Ask = 0;
        bool operator==(const Prices&) const = default;
    };

    static Split Parts(double bid, double ask, const SpreadRule& rule);
    // The bid less its markup, unless that would take it to zero or below.
    // Inline with CloseFor below: the account panel prices every moved symbol through them.
    static double MarkedBid(double bid, double bidMarkup) {
        if (bid > 0 && std::isfinite(bid) && bidMarkup > 0 && std::isfinite(bidMarkup) && bid - bidMarkup > 0)
            return bid - bidMarkup;
        return bid;
    }
    static double BuyPrice(double bid, double ask, const SpreadRule& rule);
    static double SellPrice(double bid, double ask, const SpreadRule& rule);
    static double ClosePrice(bool isBuy, double bid, double ask, const SpreadRule& rule);
    static PriceTick TickFor(double bid, double ask, const SpreadRule& rule, bool marketClosed, qint64 tickAtMs);
    // The prices positions close at (TickFor's CloseBid and CloseAsk) in one call, without the tick.
    static Prices CloseFor(double bid, double ask, const SpreadRule& rule);
    // A rule's parts when no quote changes them (fixed markups); none for a target spread.
    static std::optional<Split> FixedParts(const SpreadRule& rule);
    // CloseFor of a rule whose FixedParts are those given.
    static Prices CloseFor(double bid, double ask, const Split& fixedParts) {
        const bool marked = ask > 0 && std::isfinite(ask);
        return {MarkedBid(bid, marked ? fixedParts.Bid : 0), marked && std::isfinite(fixedParts.Ask) ? ask + fixedParts.Ask : ask};
    }
    static Prices Traded(double bid, double ask, double askMarkup, double bidMarkup);
    static double EffectiveAskMarkup(double bid, double ask, const SpreadRule& rule);
    static double EffectiveBidMarkup(double bid, double ask, const SpreadRule& rule);
    static QString SpreadPointsText(double bid, double ask, int digits, const SpreadRule& rule);
    static QString SpreadPointsText(double bid, double ask, int digits, double askMarkup, double bidMarkup);
};

}  // namespace ondel::trading
