#pragma once
#include <QString>

namespace ondel::trading {

// Only Open may open positions.
enum class TradingState { Open = 0, CloseOnly = 1, Halted = 2, ReadOnly = 3 };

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
