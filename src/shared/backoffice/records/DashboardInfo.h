#pragma once

#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/records/DashExtras.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// Deposits and withdrawals of one day.
struct DailyFlow {
    QString Date;
    double Deposits = 0;
    double Withdrawals = 0;

    BO_RECORD(DailyFlow)
};

// One entry of the recent activity.
struct ActivityRow {
    QString Id;
    QString ActionLabel;
    QString ActorEmail;
    QString EntityId;
    QString EntityType;
    QString CreatedAtLabel;
    QString EntityLabel;
    // Set by the reader.
    QString ActorKind;
    QString Source;

    BO_RECORD(ActivityRow)
};

// A count and an amount.
struct DashMoney {
    int Count = 0;
    double Amount = 0;

    BO_RECORD(DashMoney)
    // The child object under the key, or zeros when it is no object; refuses a parent that is no object.
    static ReadResult<DashMoney> FromJson(const io::JsonElement& parent, QStringView key);
};

// The money totals of one currency.
struct DashCurrencyTotals {
    QString Currency;
    DashMoney Deposits30d;
    DashMoney Net7d;
    DashMoney NetPrior7d;
    DashMoney PendingWithdrawals;
    DashMoney BrokerBookClosedToday;

    BO_RECORD(DashCurrencyTotals)
    // Refuses anything but an object.
    static ReadResult<DashCurrencyTotals> FromJson(const io::JsonElement& value);
};

// Client and money totals.
struct DashClientTotals {
    int Total = 0;
    int New7d = 0;
    int ActiveAccounts = 0;
    int OpenPositions = 0;
    QString Excludes;
    QList<DashCurrencyTotals> ByCurrency;

    BO_RECORD(DashClientTotals)
    // Refuses anything but an object, and a currency entry that is no object.
    static ReadResult<DashClientTotals> FromJson(const io::JsonElement& value);
};

// One dashboard answer.
struct DashboardInfo {
    int TotalClients = 0;
    int NewClients7d = 0;
    double DepositsSum30d = 0;
    int ActiveTrades = 0;
    int ActiveTradeAccountCount = 0;
    int PendingKyc = 0;
    int PendingWithdrawalCount = 0;
    double PendingWithdrawalSum = 0;
    double NetDeposits7d = 0;
    double NetDepositsPrior7d = 0;
    QList<DailyFlow> ByDay;
    QList<ActivityRow> Activity;
    double BrokerBookClosedToday = 0;
    QString TradingDayStart;
    // Set by the reader.
    QString Scope;   // upper case: "LIVE", "DEMO", "ALL"
    std::optional<DashNewClients> NewClients;
    std::optional<DashExtras> Extras;
    std::optional<DashClientTotals> Clients;

    BO_RECORD(DashboardInfo)
    // Refuses anything but an object, and a "clients" block whose currency entries are not all objects.
    static ReadResult<DashboardInfo> FromJson(const io::JsonElement& value);
};

}  // namespace ondel::backoffice
