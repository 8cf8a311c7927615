#pragma once

#include "shared/api/records/TradingState.h"
#include "shared/api/records/TradingWindow.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::api {

// A tradable symbol as the signed-in trader sees it.
struct SymbolInfo {
    QString Id;
    QString Name;
    int Digits = 5;
    double ContractSize = 0;
    QString Category;
    std::optional<int> StopLevel;          // ticks
    double MinLot = 0.01;                  // lot terms of new orders
    double MaxLot = 100;
    double LotStep = 0.01;
    std::optional<QList<TradingWindow>> Sessions;
    SideMode TradingMode = SideMode::Both;
    QString QuoteCurrency;                 // trimmed, upper case
    QString BaseCurrency;
    double HedgedMarginPct = 200;          // 0 … 200

    // The symbol's own lot terms (closing volumes), falling back to the order terms.
    double SymbolMinLot() const { return _symMin.value_or(MinLot); }
    double SymbolMaxLot() const { return _symMax.value_or(MaxLot); }
    double SymbolLotStep() const { return _symStep.value_or(LotStep); }
    // A value of 0 or less clears the symbol's own term.
    void SetSymbolMinLot(double lots) { _symMin = Positive(lots); }
    void SetSymbolMaxLot(double lots) { _symMax = Positive(lots); }
    void SetSymbolLotStep(double lots) { _symStep = Positive(lots); }

    bool operator==(const SymbolInfo&) const = default;

    static SymbolInfo FromJson(const io::JsonElement& row);
    // "tradingSessions": none unless it is an array; items of another kind give an entry of defaults.
    static std::optional<QList<TradingWindow>> ParseSessions(const io::JsonElement& row);

private:
    static std::optional<double> Positive(double v) { return v > 0 ? std::optional<double>(v) : std::nullopt; }
    std::optional<double> _symMin;
    std::optional<double> _symMax;
    std::optional<double> _symStep;
};

// Splits the prices answer into its price rows and its conversion-rate object.
class PricesResponse {
public:
    // True with the rows for a bare array, or for an object with a "prices", "rows" or "data" array (first
    // present array wins); fx is the "fx" object when there is one. False for any other shape.
    static bool TrySplit(const io::JsonElement& root, io::JsonElement& rows, io::JsonElement& fx);
};

}  // namespace ondel::api
