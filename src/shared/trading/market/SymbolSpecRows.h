#pragma once

#include "shared/api/records/SymbolInfo.h"
#include "shared/trading/quotes/SpreadRule.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace ondel::trading {

// The label and value rows of the symbol details card, computed once from the symbol's record and
// what the terminal knows when the card opens.
class SymbolSpecRows {
public:
    struct Inputs {
        QString Symbol;
        std::optional<api::SymbolInfo> Record;  // none for an unlisted symbol
        double Bid = 0;
        double Ask = 0;
        std::optional<double> Rate;
        QString AccountCurrency;
        QString QuoteCurrency;
        SpreadRule Spread;
        bool MarketClosed = false;
        std::optional<int> AccountLeverage;  // none without a signed-in account
    };

    static inline const QString Note = QStringLiteral("Swap, commission and trading hours depend on your account group");

    static QString Title(const Inputs& in);
    static QList<std::pair<QString, QString>> Rows(const Inputs& in);
};

}  // namespace ondel::trading
