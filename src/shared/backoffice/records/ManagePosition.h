#pragma once

#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/trading/quotes/SpreadRule.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// One open position of any client account as the back office sees it. The money helpers re-price copies.
struct ManagePosition {
    QString Id;
    QString AccountId;
    QString AccountNumber;
    QString SymbolName;
    int Digits = 5;
    QString Side;  // "BUY" or "SELL", any case
    double Volume = 0;
    double OpenPrice = 0;
    std::optional<double> CurrentPrice;
    std::optional<double> FloatingPnl;
    QString BookType;
    std::optional<double> SlPrice;
    std::optional<double> TpPrice;
    QString AccountFullName;
    QString GroupId;
    QString GroupName;
    QString OpenedAt;
    double Swap = 0;
    double Commission = 0;
    double ContractSize = 0;
    qint64 Ticket = 0;
    bool Covered = false;
    QString CoveragePositionId;
    bool IsCoverageLeg = false;
    QString AccountMode;
    QString QuoteCurrency;
    QString AccountCurrency;
    std::optional<double> FxRate;
    bool HasFx = false;
    std::optional<trading::SpreadRule> AskRule;
    std::optional<QString> SlAmount;
    std::optional<QString> TpAmount;
    bool IsInternal = false;

    // The server names the account currency but gives no rate: the P/L cannot be converted.
    bool Unpriced() const { return HasFx && !FxRate; }
    QString PnlCurrency() const { return AccountCurrency.isEmpty() ? QStringLiteral("USD") : AccountCurrency; }
    QString TicketText() const { return bo::TicketText(Ticket); }

    BO_RECORD(ManagePosition)

    // Notes amount support with the shared tracker when the row carries "slAmount" or "tpAmount".
    static ReadResult<ManagePosition> FromJson(const io::JsonElement& row);
    // FromJson of an object into a fresh record in place (a list's new last item).
    static void ReadInto(const io::JsonElement& object, ManagePosition& into);
};

// The margin state of one account.
struct MarginRow {
    QString AccountId;
    QString AccountNumber;
    QString AccountFullName;
    double Equity = 0;
    double UsedMargin = 0;
    int PositionCount = 0;
    double Exposure = 0;
    double FloatingPnl = 0;
    std::optional<double> MarginLevel;
    double MarginCallLevel = 0;
    double StopOutLevel = 0;

    BO_RECORD(MarginRow)
    static ReadResult<MarginRow> FromJson(const io::JsonElement& row);
};

// One account with its positions and its margin row, for the account page; built by the back-office client.
struct AccountSlice {
    QString AccountId;
    std::optional<ManageAccount> Account;
    QList<ManagePosition> Positions;
    std::optional<MarginRow> Margin;

    BO_RECORD(AccountSlice)
};

}  // namespace ondel::backoffice
