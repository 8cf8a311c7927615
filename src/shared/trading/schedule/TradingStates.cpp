#include "shared/trading/schedule/TradingStates.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::trading {

// The records read the same words (with no rights text); one rule serves both.
TradingState TradingStates::Parse(const QString& text) { return api::fields::ParseTradingState(text, QString()); }

TradingState TradingStates::WithRights(TradingState state, const QString& rights) {
    const QString key = rights.toUpper();
    if (key == u"READ_ONLY")
        return TradingState::ReadOnly;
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
    return QString();
}

}  // namespace ondel::trading
