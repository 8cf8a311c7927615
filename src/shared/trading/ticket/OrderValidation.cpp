/*
 * Finds the first problem in an order's volume or pending price and returns it as display text,
 * with nullopt meaning no problem. Volume is judged by the lot limits alone, while a pending price
 * needs both live quotes. PendingOrderEdit::Validate chains the price check with SlTpValidation,
 * which measures the stops from the order's own price and not from the market. Nothing here keeps
 * state, so calls may come in any order.
 */
#include "shared/trading/ticket/OrderValidation.h"

#include "shared/core/Decimal.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/ticket/SlTpValidation.h"

#include <algorithm>
#include <cmath>

namespace ondel::trading {

QString OrderValidation::LotLimitText(double lots) {
    return Decimal::Format(lots, u"0.########");
}

std::optional<QString> OrderValidation::ValidateVolume(double volume, double minLot, double maxLot, double lotStep) {
    // A NaN would slip through volume <= 0, because comparisons with it are false; isfinite
    // catches it, and infinity as well.
    if (!std::isfinite(volume) || volume <= 0)
        return QStringLiteral("Enter a valid lot size");
    if (minLot > 0 && volume < minLot - 1e-9)
        return QStringLiteral("Minimum lot is ") + LotLimitText(minLot);
    if (maxLot > 0 && volume > maxLot + 1e-9)
        return QStringLiteral("Maximum lot is ") + LotLimitText(maxLot);
    if (lotStep > 0) {
        // With a minimum of 0.01 and a step of 0.1, 0.11 lots gives k = 1 and passes, while 0.10
        // gives 0.9 and is refused.
        const double k = (volume - (minLot > 0 ? minLot : 0)) / lotStep;
        if (std::fabs(k - std::round(k)) > 1e-6)
            return QStringLiteral("Lot size must be a multiple of ") + LotLimitText(lotStep);
    }
    return std::nullopt;
}

std::optional<QString> OrderValidation::ValidatePendingPrice(bool isBuy, const QString& orderType, double price, double bid, double ask, int digits,
                                                             std::optional<int> stopLevel) {
    // Negated so that NaN is refused too.
    if (!(price > 0))
        return QStringLiteral("Enter a price");
    if (!(bid > 0) || !(ask > 0))
        return QStringLiteral("No live price for this symbol yet");
    const double reference = isBuy ? ask : bid;
    const bool limit = orderType.compare(u"limit", Qt::CaseInsensitive) == 0;
    const bool stop = orderType.compare(u"stop", Qt::CaseInsensitive) == 0;
    if (!limit && !stop)
        return QStringLiteral("Unknown order type ") + orderType;
    const QString head = (isBuy ? QStringLiteral("BUY ") : QStringLiteral("SELL ")) + orderType.toUpper();
    const bool mustBeBelow = isBuy == limit;  // buy limit and sell stop
    if (mustBeBelow && price >= reference)
        return head + QStringLiteral(" price must be below ") + PriceRounding::Format(reference, digits);
    if (!mustBeBelow && price <= reference)
        return head + QStringLiteral(" price must be above ") + PriceRounding::Format(reference, digits);
    if (stopLevel && *stopLevel > 0) {
        const double minimum = PriceRounding::TickSize(digits) * *stopLevel;
        // With a tick of 0.0001 and a stop level of 20 the minimum is 0.0020. The tolerance is
        // taken off so that rounding error does not refuse a price lying exactly at the minimum.
        if (minimum - PriceRounding::Tolerance(price, reference) > std::fabs(price - reference))
            return QStringLiteral("Price must be at least ") + PriceRounding::Format(minimum, digits) + QStringLiteral(" away from the current price");
    }
    return std::nullopt;
}

double OrderValidation::MovedPoints(double a, double b, int digits) {
    return std::fabs(b - a) / PriceRounding::TickSize(digits);
}

QString OrderValidation::RiskRewardText(double risk, double reward) {
    if (!(risk > 0) || !(reward > 0))
        return QString();
    return QStringLiteral("1:") + Decimal::Format(reward / risk, u"0.0");
}

std::optional<QString> PendingOrderEdit::Validate(bool isBuy, const QString& orderType, double price, double bid, double ask,
                                                  std::optional<double> sl, std::optional<double> tp, int digits, std::optional<int> stopLevel,
                                                  bool priceChanged) {
    // An untouched price is not held against the market again, so the stops remain editable when
    // the market has moved close to the order or no quote has come.
    if (priceChanged) {
        if (auto problem = OrderValidation::ValidatePendingPrice(isBuy, orderType, price, bid, ask, digits, stopLevel))
            return problem;
    }
    return SlTpValidation::Validate(isBuy, price, sl, tp, digits, stopLevel, QStringLiteral("entry"));
}

}  // namespace ondel::trading
