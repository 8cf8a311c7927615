#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace ondel::trading {

// One FX quote as the rate book keeps it.
struct FxQuote {
    double Bid = 0;
    double Ask = 0;
    qint64 TickAtMs = 0;  // 0 when unknown

    bool operator==(const FxQuote&) const = default;
};

// Conversion rates from the mid prices of FX quotes: direct, inverse or through USD, never at 1 by default.
class FxRates {
public:
    static constexpr qint64 MaxAgeMs = 259'200'000;  // 72 hours

    using Lookup = std::function<std::optional<FxQuote>(const QString& symbol)>;

    // The factor that turns an amount in `from` into `to`; none without a fresh quote on a direct, inverse or USD path.
    static std::optional<double> ConversionRate(const QString& from, const QString& to, const Lookup& lookup, qint64 nowMs);
    // The last three letters of a six-letter FX symbol name (xauusd → USD), else empty; remembered per name.
    static QString QuoteCurrencyFromName(const QString& symbol);
    // A currency code as compared: trimmed, upper case.
    static QString Code(const QString& currency) { return currency.trimmed().toUpper(); }
};

}  // namespace ondel::trading
