/*
 * Builds a trader's quote rows from the raw bid and the client buy price, so the spread shown is
 * the client's, and screens texts for pricing terms.
 */
#include "shared/trading/quotes/VurizeQuoteRows.h"

#include "shared/trading/account/AccountMath.h"
#include "shared/trading/quotes/ClientQuote.h"
#include "shared/core/PriceRounding.h"

namespace ondel::trading {

QList<std::pair<QString, QString>> VurizeQuoteRows::Rows(double bid, double ask, int digits, const SpreadRule& rule) {
    const double buy = ClientQuote::BuyPrice(bid, ask, rule);
    const bool quoted = bid > 0 && buy > 0;
    return {
        {BidAskLabel, quoted ? PriceRounding::Format(bid, digits) + QStringLiteral(" / ") + PriceRounding::Format(buy, digits)
                             : QStringLiteral("no quote yet")},
        {SpreadLabel, quoted ? AccountMath::SpreadPointsText(buy, bid, digits) : QString()},
    };
}

bool VurizeQuoteRows::IsVurizeSafe(const QString& text) {
    const QString lower = text.toLower();
    // Matches parts of words in lower-cased text, so the list entries must be lower case, and
    // "drawdown" is refused for its "raw".
    for (const QString& word : ForbiddenWords) {
        if (lower.contains(word))
            return false;
    }
    return true;
}

}  // namespace ondel::trading
