#pragma once
#include "shared/api/records/TradingState.h"

#include <QString>

namespace ondel::trading {

using SideMode = api::SideMode;

// Which side an account or a symbol may open.
class SideRestriction {
public:
    static SideMode Parse(const QString& text);
    static bool Allows(SideMode mode, bool isBuy);
    // The symbol's restriction first, then the account's; empty when the side is allowed.
    static QString Reason(SideMode accountMode, SideMode symbolMode, bool isBuy, const QString& symbol);
};

}  // namespace ondel::trading
