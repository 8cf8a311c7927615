#include "shared/trading/ticket/TicketReadouts.h"

#include "shared/core/Decimal.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/quotes/PricingMath.h"
#include "shared/trading/ticket/PreTradeGate.h"

#include <cmath>

namespace ondel::trading {

std::optional<double> TicketReadouts::Parse(const QString& text) {
    return PricingMath::ParseFloat(text.trimmed());
}

double TicketReadouts::Reference(bool isMarket, std::optional<double> typedPrice, bool hasPrice, double bid, double buyPrice) {
    if (!isMarket && typedPrice && *typedPrice > 0)
        return *typedPrice;
    return hasPrice ? (bid + buyPrice) / 2 : 0;
}

double TicketReadouts::RiskSlDistance(SlTpUnit unit, std::optional<double> sl, double reference, int digits) {
    if (!sl || *sl <= 0)
        return 0;
    if (unit == SlTpUnit::Pips) {
        const double m = digits >= 1 ? 10 : 1;
        return core::PriceRounding::RoundToTick(*sl * m * PricingMath::PointSize(digits), digits);
    }
    if (unit == SlTpUnit::Price && reference > 0)
        return std::abs(reference - *sl);
    return 0;
}

QString TicketReadouts::PointValueText(std::optional<double> value) {
    if (!value || !(*value > 0))
        return {};
    return core::Decimal::Format(*value, *value < 0.01 ? u"0.0000" : u"0.00");
}

QString TicketReadouts::RiskText(std::optional<double> rate, double riskQuote) {
    if (!rate || !(*rate * riskQuote > 0))
        return {};
    return QString(QChar(core::Decimal::TrueMinus)) + core::Decimal::Format(*rate * riskQuote, u"0.00");
}

QString TicketReadouts::RewardText(std::optional<double> rate, double rewardQuote) {
    if (!rate || !(*rate * rewardQuote > 0))
        return {};
    return core::Decimal::Format(*rate * rewardQuote, u"0.00");
}

QString TicketReadouts::JoinBlocks(const QString& sell, const QString& buy) {
    if (sell.isEmpty())
        return buy;
    if (buy.isEmpty() || buy == sell)
        return sell;
    return PreTradeGate::SellTag + sell + PreTradeGate::BuyTag + buy;
}

QString TicketReadouts::GateNotice(TradingState state, const QString& staleNotice, const QString& sellBlock, const QString& buyBlock) {
    if (state != TradingState::Open)
        return {};
    if (!staleNotice.isEmpty())
        return staleNotice;
    const auto shown = [](const QString& block) { return block.startsWith(QStringLiteral("Invalid price for ")) ? QString() : block; };
    return JoinBlocks(shown(sellBlock), shown(buyBlock));
}

QString TicketReadouts::OneClickNotice(TradingState state, const QString& staleNotice, const QString& oneClickSell, const QString& oneClickBuy) {
    if (state != TradingState::Open)
        return TradingStates::Notice(state);
    if (!staleNotice.isEmpty())
        return staleNotice;
    return JoinBlocks(PreTradeGate::WithoutCurrency(oneClickSell), PreTradeGate::WithoutCurrency(oneClickBuy));
}

}  // namespace ondel::trading
