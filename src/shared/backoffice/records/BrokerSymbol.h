#pragma once

#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/records/SymbolSession.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// One tradable symbol as one broker offers it. Lot terms, markups and rates are texts as sent. The record
// remembers what the server reported: the slippage cap (SlippageCapPresent) and the extended specification
// (Bo1101), so that a save never writes back settings the server does not know.
struct BrokerSymbol {
    QString SymbolId;
    QString BrokerSymbolId;
    QString SymbolName;
    QString Category;
    int Digits = 5;
    QString SpreadMarkup;
    QString MinLot;
    QString MaxLot;
    QString LotStep;
    QString SwapLong;
    QString SwapShort;
    bool Enabled = false;  // display only: nothing allows an action on it
    QString CommissionPerLot;
    QString MaxExposure;
    QString TradingMode;
    std::optional<int> SessionCount;
    bool Added = true;
    std::optional<QString> MaxSlippagePoints;
    bool SlippageCapPresent = false;
    QString EffectiveMaxSlippagePoints;
    QString SlippageCapSource;
    bool Supported = true;
    QList<QString> Missing;
    std::optional<int> StopLevel;
    QString HedgedMarginPct = QStringLiteral("200");
    bool ConfirmBelowFloor = false;
    bool Bo1101 = false;
    std::optional<QString> TickSize;
    std::optional<QString> TickValue;
    std::optional<QString> MarginCurrency;
    std::optional<QString> ProfitCurrency;
    std::optional<QString> ExecutionMode;
    std::optional<QString> FillPolicy;
    std::optional<QString> SwapType;
    std::optional<int> TripleSwapDay;
    std::optional<int> FreezeLevel;
    std::optional<QString> MarginInitial;
    std::optional<QString> MarginMaintenance;
    std::optional<QString> Description;
    std::optional<int> DisplayOrder;
    std::optional<QString> ContractSize;
    std::optional<QString> BaseCurrency;
    std::optional<QString> QuoteCurrency;
    QString DefaultBookType;
    QList<SymbolSession> Sessions;
    QString HoursSummary;
    std::optional<QString> TimeZone;
    QList<SymbolLpRouting> LpRouting;
    QList<SymbolLpConnection> LpConnections;

    BO_RECORD(BrokerSymbol)

    // Refuses anything but an object, and a "sessionCount" that is no whole 32-bit number.
    static ReadResult<BrokerSymbol> FromJson(const io::JsonElement& row);
    // This record with the extended specification of the row, when the row has "hoursSummary",
    // "displayOrder" or "tickSize"; else this record unchanged.
    BrokerSymbol WithBo1101(const io::JsonElement& row) const;
};

}  // namespace ondel::backoffice
