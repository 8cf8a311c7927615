#pragma once
#include "shared/trading/quotes/SpreadRule.h"

#include <QString>
#include <optional>

namespace ondel::backoffice {

// Back-office records as the money and routing helpers read them: only the fields those use.
// Rows are values; a changed row is a copy.
struct ManagePosition {
    QString Id;
    QString AccountId;
    QString SymbolName;
    QString Side;  // "BUY" or "SELL", any case
    qint64 Ticket = 0;
    QString OpenedAt;
    double Volume = 0;
    double OpenPrice = 0;
    double ContractSize = 0;
    std::optional<double> CurrentPrice;
    std::optional<double> FloatingPnl;
    QString QuoteCurrency;
    QString AccountCurrency;
    std::optional<double> FxRate;
    bool HasFx = false;
    std::optional<trading::SpreadRule> AskRule;

    QString PnlCurrency() const { return AccountCurrency.isEmpty() ? QStringLiteral("USD") : AccountCurrency; }
    bool operator==(const ManagePosition&) const = default;
};

struct MarginRow {
    QString AccountId;
    double Equity = 0;
    double UsedMargin = 0;
    double FloatingPnl = 0;
    int PositionCount = 0;
    std::optional<double> MarginLevel;

    bool operator==(const MarginRow&) const = default;
};

struct ManageGroup {
    QString Category;
    bool ForceDealingMode = false;
    bool HasMirrorRule = false;
    bool IsClientSelectable = false;
    std::optional<bool> AcceptsAccountsReported;

    bool AcceptsAccounts() const {
        return AcceptsAccountsReported.value_or(IsClientSelectable && Category != QStringLiteral("COVERAGE"));
    }
    bool operator==(const ManageGroup&) const = default;
};

}  // namespace ondel::backoffice
