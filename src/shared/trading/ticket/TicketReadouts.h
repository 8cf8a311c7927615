#pragma once

#include "shared/trading/schedule/TradingStates.h"
#include "shared/trading/ticket/SlTpValidation.h"

#include <QString>
#include <optional>

namespace ondel::trading {

// What the order ticket derives from its texts: the number reader, the reference price, the stop
// distance that sizes a position, the money readouts and the notices built from the side blocks.
class TicketReadouts {
public:
    // Trimmed, invariant culture, sign and exponent allowed, no grouping; none when it does not read.
    static std::optional<double> Parse(const QString& text);
    // The typed price of a pending or manual ticket when above 0, else the mid price, else 0.
    static double Reference(bool isMarket, std::optional<double> typedPrice, bool hasPrice, double bid, double buyPrice);
    // The stop distance a stop-loss gives for sizing; 0 for a money leg or a missing one.
    static double RiskSlDistance(SlTpUnit unit, std::optional<double> sl, double reference, int digits);
    // "0.0000" below 0.01, else "0.00"; empty for none or not above 0.
    static QString PointValueText(std::optional<double> value);
    // "−500.00" / "1000.00"; empty without a rate or a positive amount.
    static QString RiskText(std::optional<double> rate, double riskQuote);
    static QString RewardText(std::optional<double> rate, double rewardQuote);
    // Sell block first; both only when they differ.
    static QString JoinBlocks(const QString& sell, const QString& buy);
    static QString GateNotice(TradingState state, const QString& staleNotice, const QString& sellBlock, const QString& buyBlock);
    static QString OneClickNotice(TradingState state, const QString& staleNotice, const QString& oneClickSell, const QString& oneClickBuy);
};

}  // namespace ondel::trading
