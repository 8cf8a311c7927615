/*
 * Works out the prices a client trades at by adding a spread rule's markups to a raw bid and ask.
 * Parts is the centre: it splits the widening between the two sides, and the buy, sell, tick and
 * close functions apply its result. The ask moves up by its part, while the bid goes through
 * MarkedBid. Fixed markups hold for any quote, but target parts must be worked out again for each
 * one.
 */
#include "shared/trading/quotes/ClientQuote.h"

#include "shared/trading/account/AccountMath.h"
#include "shared/core/Decimal.h"

#include <algorithm>
#include <cmath>

namespace ondel::trading {

double PriceTick::CloseAsk() const {
    // A missing ask or a markup that is not finite leaves the ask as it came.
    return Ask > 0 && std::isfinite(AskMarkup) ? Ask + AskMarkup : Ask;
}

double PriceTick::CloseBid() const {
    return ClientQuote::MarkedBid(Bid, BidMarkup);
}

namespace {

// A target spread widens the quote to it; any other rule adds its markups, whatever the quote.
bool TargetApplies(const SpreadRule& rule) {
    return rule.Kind == SpreadRuleKind::Target && std::isfinite(rule.TargetSpread) && rule.TargetSpread >= 0;
}

ClientQuote::Split MarkupParts(const SpreadRule& rule) {
    // Negative and non-finite markups count as 0, so a rule cannot narrow the quote.
    return {std::isfinite(rule.AskMarkup) && rule.AskMarkup > 0 ? rule.AskMarkup : 0,
            std::isfinite(rule.BidMarkup) && rule.BidMarkup > 0 ? rule.BidMarkup : 0};
}

// PriceTick::CloseBid and PriceTick::CloseAsk of a tick with these parts, TickFor's for a quote with an ask.
ClientQuote::Prices CloseWith(double bid, double ask, const ClientQuote::Split& parts) {
    return {ClientQuote::MarkedBid(bid, parts.Bid), ask > 0 && std::isfinite(parts.Ask) ? ask + parts.Ask : ask};
}

}  // namespace

ClientQuote::Split ClientQuote::Parts(double bid, double ask, const SpreadRule& rule) {
    if (TargetApplies(rule) && bid > 0 && ask > 0 && std::isfinite(ask)) {
        const double missing = std::max(rule.TargetSpread - (ask - bid), 0.0);
        if (rule.Digits < 0)
            return {missing, 0};
        const double tick = std::pow(10.0, -rule.Digits);
        // Rounding to 6 decimals first stops noise such as 15.0000000001 from being lifted to 16
        // ticks.
        const double n = std::ceil(Decimal::RoundHalfEven(missing / tick, 6));
        // The ask takes the odd tick. Bid 1.10000, ask 1.10010, target 0.00025 and 5 digits miss
        // 15 ticks: 8 go to the ask and 7 to the bid.
        const double askTicks = std::ceil(n * 0.5);
        return {askTicks * tick, tick * (n - askTicks)};
    }
    // A target rule also ends here, with its own markups, when the quote lacks a usable side.
    return MarkupParts(rule);
}

double ClientQuote::BuyPrice(double bid, double ask, const SpreadRule& rule) {
    if (!(ask > 0) || !std::isfinite(ask))
        return ask;
    return ask + Parts(bid, ask, rule).Ask;
}

double ClientQuote::SellPrice(double bid, double ask, const SpreadRule& rule) {
    return MarkedBid(bid, Parts(bid, ask, rule).Bid);
}

double ClientQuote::ClosePrice(bool isBuy, double bid, double ask, const SpreadRule& rule) {
    // A buy is closed by selling and a sell by buying, hence the opposite price.
    return isBuy ? SellPrice(bid, ask, rule) : BuyPrice(bid, ask, rule);
}

PriceTick ClientQuote::TickFor(double bid, double ask, const SpreadRule& rule, bool marketClosed, qint64 tickAtMs) {
    Split parts;
    // CloseFor makes the same test on the ask; the two must stay alike so that their close prices
    // agree.
    if (ask > 0 && std::isfinite(ask))
        parts = Parts(bid, ask, rule);
    return {bid, ask, marketClosed, parts.Ask, tickAtMs, parts.Bid};
}

ClientQuote::Prices ClientQuote::CloseFor(double bid, double ask, const SpreadRule& rule) {
    return CloseWith(bid, ask, ask > 0 && std::isfinite(ask) ? Parts(bid, ask, rule) : Split{});
}

std::optional<ClientQuote::Split> ClientQuote::FixedParts(const SpreadRule& rule) {
    // Target parts depend on the quote, so there is no fixed pair that could be reused.
    if (TargetApplies(rule))
        return std::nullopt;
    return MarkupParts(rule);
}

ClientQuote::Prices ClientQuote::Traded(double bid, double ask, double askMarkup, double bidMarkup) {
    return {MarkedBid(bid, bidMarkup), ask > 0 ? ask + (std::isfinite(askMarkup) ? askMarkup : 0) : ask};
}

double ClientQuote::EffectiveAskMarkup(double bid, double ask, const SpreadRule& rule) {
    // Taken as a difference of prices, so it shows the markup really applied to this quote.
    return ask > 0 && std::isfinite(ask) ? BuyPrice(bid, ask, rule) - ask : 0;
}

double ClientQuote::EffectiveBidMarkup(double bid, double ask, const SpreadRule& rule) {
    return bid > 0 && std::isfinite(bid) ? bid - SellPrice(bid, ask, rule) : 0;
}

QString ClientQuote::SpreadPointsText(double bid, double ask, int digits, const SpreadRule& rule) {
    return AccountMath::SpreadPointsText(BuyPrice(bid, ask, rule), SellPrice(bid, ask, rule), digits);
}

QString ClientQuote::SpreadPointsText(double bid, double ask, int digits, double askMarkup, double bidMarkup) {
    const Prices traded = Traded(bid, ask, askMarkup, bidMarkup);
    return AccountMath::SpreadPointsText(traded.Ask, traded.Bid, digits);
}

}  // namespace ondel::trading
