/*
 * Turns the server's state and rights texts into a TradingState and gives the notice to show for
 * it, with the word matching left to api::fields.
 */
#include "shared/trading/schedule/TradingStates.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::trading {

// The records read the same words and rights; one rule serves both.
TradingState TradingStates::Parse(const QString& text) { return api::fields::ParseTradingState(text, QString()); }

// Parse passes an empty rights text, so an account's rights take effect only once this is called
// with them.
TradingState TradingStates::WithRights(TradingState state, const QString& rights) {
    return api::fields::RefinedByRights(state, rights);
}

QString TradingStates::Notice(TradingState state) {
    switch (state) {
    case TradingState::CloseOnly: return QStringLiteral("Close-only: you can close positions but not open new ones.");
    case TradingState::Halted: return QStringLiteral("Trading halted: the broker has stopped new trades.");
    case TradingState::ReadOnly: return QStringLiteral("Read-only: trading is disabled on your account.");
    case TradingState::Open: break;
    }
    // Open has no notice.
    return QString();
}

}  // namespace ondel::trading
