#pragma once

#include <QString>
#include <optional>

namespace ondel::trading {

// An order the ticket has checked and the terminal service may send as it is. A leg is either a level
// (Sl/Tp) or a money amount (SlAmount/TpAmount), never both.
struct PreparedOrder {
    QString Symbol;
    QString Side;  // "BUY" or "SELL"
    QString Type;  // "MARKET", "LIMIT", "STOP" or "MANUAL"
    double Volume = 0;
    double Price = 0;  // rounded to the tick
    std::optional<double> Sl;
    std::optional<double> Tp;
    double Reference = 0;  // the side's market price when prepared, unrounded; the open price of a manual position
    int Digits = 0;
    QString Summary;
    std::optional<QString> Source;
    std::optional<QString> SlAmount;  // "0.00"
    std::optional<QString> TpAmount;

    bool operator==(const PreparedOrder&) const = default;
    bool IsBuy() const { return Side == u"BUY"; }
    bool IsMarket() const { return Type == u"MARKET"; }
    // The record's text form: its type name and every field with its value.
    QString ToString() const;

    enum class Kind { AtMarket, Market, Pending, Manual };
    // The one-line description on confirmation cards and in logs.
    static QString SummaryOf(Kind kind, const QString& side, const QString& orderType, double volume, const QString& symbol, double price,
                             int digits, std::optional<double> sl, std::optional<double> tp, const std::optional<QString>& slAmount,
                             const std::optional<QString>& tpAmount, const QString& currency);
};

}  // namespace ondel::trading
