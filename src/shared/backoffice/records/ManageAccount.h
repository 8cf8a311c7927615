#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The client-portal login linked to a trading account (the account answer's "client").
struct PortalClientRef {
    QString Id;
    QString Email;
    bool EmailVerified = false;

    BO_RECORD(PortalClientRef)

    // Whether the row reports "client" at all, whatever it holds.
    static bool Has(const io::JsonElement& row);
    // The login when "client" is an object with a non-empty "id".
    static std::optional<PortalClientRef> From(const io::JsonElement& row);
    // JSON true or false under the key; nothing otherwise.
    static std::optional<bool> Bool(const io::JsonElement& row, QStringView key);
};

// One trading account as the back office sees it. "FULL" rights and "USD" are display fallbacks only:
// nothing may read them as a right to act.
struct ManageAccount {
    QString Id;
    QString AccountNumber;
    QString FullName;
    QString Email;
    QString AccountMode;
    QString AccountTypeName;
    QString Currency = QStringLiteral("USD");
    int Leverage = 0;
    double Balance = 0;
    double Credit = 0;
    QString Status;
    QString GroupId;
    QString GroupName;
    QString GroupCategory;
    bool HasIbLink = false;
    QString Country;
    QString KycStatus;
    bool SwapFree = false;
    bool HasCustomPricing = false;
    std::optional<bool> SwapFreeSetting;
    QString MaxDailyLoss;
    bool IsCoverage = false;
    QString CreatedAt;
    QString TradingRights = QStringLiteral("FULL");
    std::optional<bool> TwoFactorEnabled;
    std::optional<bool> WithdrawalKycApproved;
    std::optional<PortalClientRef> PortalClient;
    bool PortalClientKnown = false;
    std::optional<bool> IsInternal;

    BO_RECORD(ManageAccount)

    // Never refuses: anything but an object gives the record of fallbacks.
    static ManageAccount FromJson(const io::JsonElement& row);
    static std::optional<bool> NullableBool(const io::JsonElement& row, QStringView key) {
        return PortalClientRef::Bool(row, key);
    }
};

// One sign-in of the account holder.
struct LoginRow {
    QString Ip;
    QString UserAgent;
    QString At;

    BO_RECORD(LoginRow)
};

// The sign-in history of an account.
struct AccountSecurity {
    QString LastIp;
    QString LastLoginAt;
    QList<LoginRow> Logins;

    BO_RECORD(AccountSecurity)
    static ReadResult<AccountSecurity> FromJson(const io::JsonElement& answer);
};

// One point of an account's balance curve; the balance comes as text.
struct EquityPoint {
    QString At;
    double Balance = 0;

    BO_RECORD(EquityPoint)
    static EquityPoint FromJson(const io::JsonElement& row);
};

// Trading-style figures of an account over thirty days.
struct AccountRisk {
    int Trades30d = 0;
    std::optional<double> WinRatePct;
    std::optional<double> AvgHoldMinutes;
    std::optional<double> AvgLot;
    bool ScalpFlag = false;
    bool MartingaleFlag = false;
    bool LatencyArbFlag = false;
    int SameIpAccounts = 0;

    BO_RECORD(AccountRisk)
    static ReadResult<AccountRisk> FromJson(const io::JsonElement& answer);
};

// One entry of an account's activity timeline; filled by the back-office client.
struct AccountTimelineRow {
    QString Time;
    QString Kind;
    QString Summary;
    QString Tone;
    QString EntityId;
    QString TxType;
    QString Amount;
    QString Note;
    QString Status;
    QString BookedBalanceAfter;

    BO_RECORD(AccountTimelineRow)
};

// One open position as the account page lists it; filled by the back-office client.
struct AccountOpenPosition {
    QString Id;
    QString Symbol;
    QString Side;
    double Volume = 0;
    double OpenPrice = 0;
    QString OpenedAt;
    qint64 Ticket = 0;

    BO_RECORD(AccountOpenPosition)
};

}  // namespace ondel::backoffice
