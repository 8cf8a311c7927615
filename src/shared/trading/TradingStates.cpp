/*
 * Turns the server's trading state and the account's rights into one state and gives the notice
 * for it.
 */
#include "shared/trading/TradingStates.h"

namespace ondel::trading {

TradingState TradingStates::Parse(const QString& text) {
    const QString key = text.trimmed().toLower().replace(u'-', u'_');
    if (key == u"halted")
        return TradingState::Halted;
    if (key == u"close_only" || key == u"closeonly")
        return TradingState::CloseOnly;
    // Unknown or empty text counts as open.
    return TradingState::Open;
}

TradingState TradingStates::WithRights(TradingState state, const QString& rights) {
    const QString key = rights.toUpper();
    // Read-only rights override whatever state was passed in.
    if (key == u"READ_ONLY")
        return TradingState::ReadOnly;
    // Close-only rights tighten only an open state, so a halt stays a halt.
    if (key == u"CLOSE_ONLY" && state == TradingState::Open)
        return TradingState::CloseOnly;
    return state;
}

QString TradingStates::Notice(TradingState state) {
    switch (state) {
    case TradingState::CloseOnly: return QStringLiteral("Close-only: you can close positions but not open new ones.");
    case TradingState::Halted: return QStringLiteral("Trading halted: the broker has stopped new trades.");
    case TradingState::ReadOnly: return QStringLiteral("Read-only: trading is disabled on your account.");
    case TradingState::Open: break;
    }
    // An open state has no notice, so the text is empty.
    return QString();
}

}  // namespace ondel::trading
