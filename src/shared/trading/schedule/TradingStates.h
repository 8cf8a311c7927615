#pragma once
#include "shared/api/records/TradingState.h"

#include <QString>

namespace ondel::trading {

// The records read the state, so the enumeration lives with them. Only Open may open positions.
using TradingState = api::TradingState;

// The account's trading state from the server's words, and its notice.
class TradingStates {
public:
    static TradingState Parse(const QString& text);
    // "READ_ONLY" rights win over any state; "CLOSE_ONLY" only narrows Open. The rights text is not trimmed.
    static TradingState WithRights(TradingState state, const QString& rights);
    static bool CanOpen(TradingState state) { return state == TradingState::Open; }
    static QString Notice(TradingState state);
};

}  // namespace ondel::trading
