#pragma once
#include <QString>

namespace ondel::trading {

// Readable descriptions of trading symbols: "Euro vs US Dollar", "S&P 500", or the category.
class SymbolNames {
public:
    static QString Describe(const QString& symbol, const QString& category);

private:
    static QString CurrencyName(const QString& code);  // empty when unlisted
    static QString KnownName(const QString& symbol);    // empty when unlisted
};

}  // namespace ondel::trading
