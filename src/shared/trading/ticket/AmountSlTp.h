#pragma once
#include "shared/api/records/SlTpChange.h"
#include "shared/io/Json.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace ondel::trading {

// Stop-loss and take-profit given as money: checks, conversion into a price level and texts.
// DisplayCurrency and Lookup follow the signed-in account: set on the UI thread, read from any.
class AmountSlTp {
public:
    // Contract size and the optional conversion rate into the account currency of a symbol.
    using LookupFn = std::function<std::pair<double, std::optional<double>>(const QString& symbol)>;

    static inline const QString NotAvailableCode = QStringLiteral("AMOUNT_SLTP_NOT_AVAILABLE");
    static inline const QStringList Codes = {QStringLiteral("AMOUNT_SLTP_NOT_AVAILABLE"), QStringLiteral("AMOUNT_INVALID"),
                                             QStringLiteral("AMOUNT_BOTH_UNITS"), QStringLiteral("AMOUNT_ALREADY_REACHED"),
                                             QStringLiteral("AMOUNT_INSIDE_SPREAD"), QStringLiteral("NO_CONVERSION_RATE")};
    static constexpr double Max = 1'000'000'000;

    static QString DisplayCurrency();
    static void SetDisplayCurrency(const QString& currency);
    static void SetLookup(LookupFn lookup);  // an empty function unsets it

    // The price level at which the amount is lost (SL) or won (TP); none without a rate or a positive size.
    static std::optional<double> LevelOf(const QString& symbol, bool isBuy, bool isSl, double entryPrice, double volume, const QString& amount,
                                         int digits, double contractSizeOverride = 0);
    struct Priced {
        std::optional<QString> Error;
        api::SlTpChange Change;
        bool operator==(const Priced&) const = default;
    };
    // A touched amount leg turned into a price leg; unchanged with an error when its level is not known yet.
    static Priced AsPrice(const api::SlTpChange& leg, const QString& symbol, bool isBuy, bool isSl, double entryPrice, double volume, int digits,
                          double contractSizeOverride = 0);
    struct Normalized {
        std::optional<QString> Amount;  // "0.00"
        std::optional<QString> Error;
        bool operator==(const Normalized&) const = default;
    };
    static Normalized Normalize(const QString& text, const QString& legName);
    // "#,##0.00", empty when the text is not a number.
    static QString Format(const QString& amount);
    static QString LegTip(bool isSl, const QString& amount, const std::optional<QString>& currency);
    static QString Cell(const QString& amount, const std::optional<QString>& currency);
    // The user text of an amount refusal of the server, cut to 300 characters; none for any other answer.
    static std::optional<QString> RefusalText(const QString& answer);
    static std::optional<QString> RefusalText(const io::JsonElement& answer);
    static QString CodeOf(const QString& answer);
};

}  // namespace ondel::trading
