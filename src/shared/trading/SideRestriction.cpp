/*
 * Reads a buy-only or sell-only mode from text and words the reason when an order's side is not
 * allowed.
 */
#include "shared/trading/SideRestriction.h"

namespace ondel::trading {

SideMode SideRestriction::Parse(const QString& text) {
    QString key = text.trimmed().toUpper();
    // Hyphens and spaces become underscores, so "buy-only", "Buy Only" and "BUYONLY" all match.
    key.replace(u'-', u'_').replace(u' ', u'_');
    if (key == u"BUY_ONLY" || key == u"BUYONLY")
        return SideMode::BuyOnly;
    if (key == u"SELL_ONLY" || key == u"SELLONLY")
        return SideMode::SellOnly;
    // Empty or unknown text means no restriction.
    return SideMode::Both;
}

bool SideRestriction::Allows(SideMode mode, bool isBuy) {
    switch (mode) {
    case SideMode::BuyOnly: return isBuy;
    case SideMode::SellOnly: return !isBuy;
    case SideMode::Both: break;
    }
    return true;
}

QString SideRestriction::Reason(SideMode accountMode, SideMode symbolMode, bool isBuy, const QString& symbol) {
    // The symbol is checked before the account, so when both forbid the side the user reads the
    // symbol's reason. An empty result means the side is allowed.
    if (!Allows(symbolMode, isBuy)) {
        if (symbolMode == SideMode::BuyOnly)
            return QStringLiteral("Buy only: ") + symbol + QStringLiteral(" can be bought but not sold right now.");
        return QStringLiteral("Sell only: ") + symbol + QStringLiteral(" can be sold but not bought right now.");
    }
    if (!Allows(accountMode, isBuy)) {
        if (accountMode == SideMode::BuyOnly)
            return QStringLiteral("Buy only: your account can open buy orders only right now.");
        return QStringLiteral("Sell only: your account can open sell orders only right now.");
    }
    return QString();
}

}  // namespace ondel::trading
