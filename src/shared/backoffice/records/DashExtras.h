#pragma once

#include "shared/backoffice/records/RecordEquality.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// New clients of a period, split into live and demo.
struct DashNewClients {
    int Total = 0;
    int Live = 0;
    int Demo = 0;

    BO_RECORD(DashNewClients)
};

// One day of a currency's money in a period.
struct DashDay {
    QString From;
    double Deposits = 0;
    double Withdrawals = 0;

    BO_RECORD(DashDay)
};

// An amount in one currency.
struct DashAmt {
    QString Currency;
    double Amount = 0;
    int Count = 0;

    BO_RECORD(DashAmt)
};

// One currency's money in the chosen period.
struct DashPeriodMoney {
    QString Currency;
    int DepositCount = 0;
    double Deposits = 0;
    int WithdrawalCount = 0;
    double Withdrawals = 0;
    double Net = 0;
    QList<DashDay> ByDay;

    BO_RECORD(DashPeriodMoney)
};

// The chosen period; the answer's own "range" wins over the period's when it is not empty.
struct DashPeriod {
    QString Range;
    QString From;
    QString To;
    std::optional<DashNewClients> NewClients;
    QList<DashPeriodMoney> Money;
    QList<DashAmt> BookPnl;

    BO_RECORD(DashPeriod)
};

// The broker's realised P/L of today and of the last 7 days, and the floating result.
struct DashBrokerPnl {
    QString TodayFrom;
    QList<DashAmt> Today;
    QString Last7From;
    QList<DashAmt> Last7;
    QList<DashAmt> Floating;
    int FloatingUnpriced = 0;

    BO_RECORD(DashBrokerPnl)
};

// Clients online now.
struct DashOnline {
    QString Status;
    int Count = 0;

    bool Ok() const { return Status.compare(u"ok", Qt::CaseInsensitive) == 0; }
    BO_RECORD(DashOnline)
};

// The price feed's health.
struct DashFeedStatus {
    QString Status;   // "LIVE", "QUIET", …
    int SymbolsTicking = 0;
    int SymbolsTotal = 0;
    std::optional<QString> LastTickAt;

    BO_RECORD(DashFeedStatus)
};

// The bridge's health.
struct DashBridgeStatus {
    QString Badge;
    QString Text;
    QString Since;
    QString LastReportAt;

    BO_RECORD(DashBridgeStatus)
};

struct DashStatus {
    std::optional<DashFeedStatus> Feed;
    std::optional<DashBridgeStatus> Bridge;

    BO_RECORD(DashStatus)
};

// One account of the top winners or losers.
struct DashTopRow {
    QString AccountId;
    QString AccountNumber;
    QString Name;
    double NetPnl = 0;
    double GrossPnl = 0;
    double Commission = 0;
    double Swap = 0;

    BO_RECORD(DashTopRow)
};

struct DashTopCurrency {
    QString Currency;
    QList<DashTopRow> Winners;
    QList<DashTopRow> Losers;

    BO_RECORD(DashTopCurrency)
};

// The top winning and losing accounts of the last 7 days.
struct DashTop {
    QString From;
    QList<DashTopCurrency> ByCurrency;

    BO_RECORD(DashTop)
};

// The net exposure of one symbol.
struct DashNetExposure {
    QString Symbol;
    double BuyLots = 0;
    double SellLots = 0;
    double NetLots = 0;
    int Positions = 0;
    std::optional<double> NotionalUsd;

    BO_RECORD(DashNetExposure)
};

// One big trade; ticket and price are texts.
struct DashBigTrade {
    QString Ticket;
    QString AccountNumber;
    QString Name;
    QString Symbol;
    QString Side;
    double Lots = 0;
    QString Price;
    QString At;

    BO_RECORD(DashBigTrade)
};

struct DashBigTrades {
    double MinLots = 0;
    QList<DashBigTrade> Rows;

    BO_RECORD(DashBigTrades)
};

// One account holding a large share of the book; lots and share are texts as written.
struct DashLargeRow {
    QString Kind;
    QString AccountId;
    QString AccountNumber;
    QString Name;
    QString Lots;
    int Positions = 0;
    QString SharePct;

    // "1.50 lot · 20% of book": the unit reads "lot" whatever the amount.
    static QString Describe(const QString& lots, const QString& share);
    QString Text() const { return Describe(Lots, SharePct); }
    BO_RECORD(DashLargeRow)
};

struct DashLargePositions {
    QString MinSharePct;
    QString MinLots;
    QString BookLots;
    int Count = 0;
    QList<DashLargeRow> Rows;

    BO_RECORD(DashLargePositions)
    // The first row matching the account id, else the first matching the number; empty keys never match.
    std::optional<DashLargeRow> For(const QString& accountId, const QString& accountNumber) const;
};

// The dashboard answer's optional blocks; a block that is missing or of another kind is absent.
struct DashExtras {
    std::optional<DashPeriod> Period;
    std::optional<DashBrokerPnl> BrokerPnl;
    std::optional<DashOnline> Online;
    std::optional<int> PendingKyc;
    std::optional<DashStatus> Status;
    std::optional<DashTop> Top;
    std::optional<QList<DashNetExposure>> NetExposure;
    std::optional<DashBigTrades> Big;
    std::optional<DashLargePositions> LargePositions;   // set by the reader

    BO_RECORD(DashExtras)
    // Never fails.
    static DashExtras FromJson(const io::JsonElement& element);
};

}  // namespace ondel::backoffice
