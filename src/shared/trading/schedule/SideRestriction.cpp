/*
 * Decides whether a buy or a sell may be opened and words the refusal. Reason puts the symbol's
 * mode and then the account's through Allows, so both follow one rule.
 */
#include "shared/trading/schedule/SideRestriction.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::trading {

// The records read the same words; one rule serves both.
SideMode SideRestriction::Parse(const QString& text) { return api::fields::ParseSideMode(text); }

bool SideRestriction::Allows(SideMode mode, bool isBuy) {
    switch (mode) {
    case SideMode::BuyOnly: return isBuy;
    case SideMode::SellOnly: return !isBuy;
    case SideMode::Both: break;
    }
    // Both ends up here, so no restriction is the default.
    return true;
}

QString SideRestriction::Reason(SideMode accountMode, SideMode symbolMode, bool isBuy, const QString& symbol) {
    if (!Allows(symbolMode, isBuy)) {
        // A refusing mode is one of two, so what is not BuyOnly is SellOnly. If both modes refuse,
        // only the symbol's text is shown.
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
