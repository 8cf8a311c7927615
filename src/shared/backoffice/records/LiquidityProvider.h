#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// One liquidity provider.
struct LiquidityProvider {
    QString Id;
    QString Name;
    QString ContactName;
    QString ContactEmail;
    QString ContactPhone;
    QString Protocol;
    QString Status;
    QString Notes;
    int RoutingRuleCount = 0;
    QString CreatedAt;

    BO_RECORD(LiquidityProvider)
    static LiquidityProvider FromJson(const io::JsonElement& row);
};

// One routing rule: which provider takes the hedge orders of a symbol or group. Empty symbol or group
// fields cover every symbol or group.
struct LpRoutingRule {
    QString Id;
    QString LiquidityProviderId;
    QString LiquidityProviderName;
    QString LiquidityProviderStatus;
    QString SymbolName;
    int Priority = 0;
    QString Notes;
    QString CreatedAt;
    QString SymbolId;
    QString GroupId;
    QString GroupName;
    QString GroupCategory;
    QString Weight = QStringLiteral("1");  // share within its level, as sent
    bool Enabled = true;                    // display only

    BO_RECORD(LpRoutingRule)
    static LpRoutingRule FromJson(const io::JsonElement& row);
};

// One symbol mapped on a connection; sizes as sent.
struct LpConnSymbol {
    QString Id;
    QString SymbolId;
    QString SymbolName;
    QString VenueId;
    QString ContractSize;
    QString MinUnits;
    QString StepUnits;

    BO_RECORD(LpConnSymbol)
    static LpConnSymbol FromJson(const io::JsonElement& row);
};

// One connection to a liquidity provider. The record holds no password. "OFF" and "FIX44" are fallbacks
// for display: nothing may take Tls "OFF" or Enabled as a setting to act on.
struct LpConnection {
    QString Id;
    QString LiquidityProviderId;
    QString LiquidityProviderName;
    QString Role = QStringLiteral("TRADE");
    bool Enabled = true;
    QString Host;
    int Port = 0;
    QString SenderCompId;
    QString TargetCompId;
    QString SenderSubId;
    QString TargetSubId;
    QString Username;
    QString Tls = QStringLiteral("OFF");
    QString TlsServerName;
    QString Dialect = QStringLiteral("FIX44");
    int HeartbeatSecs = 30;
    bool ResetSeqOnLogon = false;
    QList<LpConnSymbol> Symbols;
    QString CreatedAt;

    BO_RECORD(LpConnection)
    static LpConnection FromJson(const io::JsonElement& row);
};

// The contract defaults of one symbol for a connection.
struct LpSymbolDefaults {
    QString SymbolId;
    QString SymbolName;
    QString ContractSize;
    QString MinUnits;
    QString StepUnits;

    BO_RECORD(LpSymbolDefaults)
    static LpSymbolDefaults FromJson(const io::JsonElement& answer);
};

}  // namespace ondel::backoffice
