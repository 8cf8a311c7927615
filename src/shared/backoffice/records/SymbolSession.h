#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// One window of a symbol's week: day 0 is Sunday, times are "HH:MM" ("24:00" ends the day), as sent.
struct SymbolSession {
    QString Kind = QStringLiteral("TRADE");  // "TRADE" or "QUOTE"
    int DayOfWeek = 0;
    QString OpenTime;
    QString CloseTime;

    BO_RECORD(SymbolSession)
    // Never refuses.
    static SymbolSession FromJson(const io::JsonElement& row);
};

// One window as the session editor lists it; filled by the back-office client or by staff.
struct TradingSession {
    QString Id;
    int DayOfWeek = 0;
    QString OpenTime;
    QString CloseTime;

    BO_RECORD(TradingSession)
};

// A named set of windows staff can apply to a symbol.
struct SymbolHoursPreset {
    QString Id;
    QString Name;
    QList<SymbolSession> Sessions;

    BO_RECORD(SymbolHoursPreset)
    static ReadResult<SymbolHoursPreset> FromJson(const io::JsonElement& row);
};

// A liquidity-provider routing rule that applies to a symbol.
struct SymbolLpRouting {
    QString RuleId;
    QString ProviderName;
    bool Enabled = false;
    int Priority = 0;
    QString ProviderId;

    BO_RECORD(SymbolLpRouting)
    // Never refuses; read by the symbol's extended specification.
    static SymbolLpRouting FromJson(const io::JsonElement& row);
};

// A liquidity-provider connection that serves a symbol.
struct SymbolLpConnection {
    QString ConnectionId;
    QString ProviderName;
    QString Role;
    bool Enabled = false;

    BO_RECORD(SymbolLpConnection)
    // Never refuses; read by the symbol's extended specification.
    static SymbolLpConnection FromJson(const io::JsonElement& row);
};

}  // namespace ondel::backoffice
