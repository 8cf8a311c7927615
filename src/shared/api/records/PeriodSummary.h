#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::api {

// Money and volume figures of the statement records stay the server's decimal text ("0.00" when missing).

struct SummaryTrades {
    int Count = 0;
    int Wins = 0;
    int Losses = 0;
    QString WinRate = QStringLiteral("0.00");
    QString VolumeLots = QStringLiteral("0.00");
    QString GrossPnl = QStringLiteral("0.00");
    QString Commission = QStringLiteral("0.00");
    QString Swap = QStringLiteral("0.00");
    QString NetPnl = QStringLiteral("0.00");

    bool operator==(const SummaryTrades&) const = default;
    static SummaryTrades FromJson(const io::JsonElement& element);
};

struct SummaryVoided {
    int Count = 0;
    QString VolumeLots = QStringLiteral("0.00");
    QString GrossPnl = QStringLiteral("0.00");
    QString Commission = QStringLiteral("0.00");
    QString Reversal = QStringLiteral("0.00");
    QString Net = QStringLiteral("0.00");

    bool operator==(const SummaryVoided&) const = default;
    static SummaryVoided FromJson(const io::JsonElement& element);
};

struct SummaryFunds {
    QString Deposits = QStringLiteral("0.00");
    QString Withdrawals = QStringLiteral("0.00");
    QString CreditIn = QStringLiteral("0.00");
    QString CreditOut = QStringLiteral("0.00");
    QString CreditUsed = QStringLiteral("0.00");
    QString Adjustments = QStringLiteral("0.00");
    QString TransfersIn = QStringLiteral("0.00");
    QString TransfersOut = QStringLiteral("0.00");
    QString Nbp = QStringLiteral("0.00");
    QString IbCommission = QStringLiteral("0.00");
    QString DeletedTrades = QStringLiteral("0.00");

    bool operator==(const SummaryFunds&) const = default;
    static SummaryFunds FromJson(const io::JsonElement& element);
};

struct SummaryReconciliation {
    QString ComputedClosing;
    QString Difference = QStringLiteral("0.00");
    bool Ok = true;     // false only when the server says JSON false

    bool operator==(const SummaryReconciliation&) const = default;
    static SummaryReconciliation FromJson(const io::JsonElement& element);
};

// The statement summary of one account over a period.
struct PeriodSummary {
    QString AccountId;
    QString AccountNumber;
    QString Currency;
    QString From;
    QString To;
    QString OpeningBalance = QStringLiteral("0.00");
    QString ClosingBalance = QStringLiteral("0.00");
    SummaryTrades Trades;
    SummaryVoided Voided;
    SummaryFunds Funds;
    QString Net = QStringLiteral("0.00");
    SummaryReconciliation Reconciliation;

    bool operator==(const PeriodSummary&) const = default;

    static PeriodSummary FromJson(const io::JsonElement& element);
    // The member when the element is an object and the member is an object, else the empty element.
    static io::JsonElement Obj(const io::JsonElement& element, QStringView key);
    // A money text as a number; 0 when it is empty or not an invariant number ("1,000.00" included).
    static double D(const QString& text);
};

// One currency's figures added up over several accounts.
struct SummaryTotal {
    QString Currency;
    int Accounts = 0;
    QString OpeningBalance = QStringLiteral("0.00");
    QString ClosingBalance = QStringLiteral("0.00");
    SummaryTrades Trades;
    SummaryVoided Voided;
    SummaryFunds Funds;
    QString Net = QStringLiteral("0.00");
    bool Reconciled = true;

    bool operator==(const SummaryTotal&) const = default;
    static SummaryTotal FromJson(const io::JsonElement& element);
};

// The summaries and totals of one multi-account statement request.
struct StatementSet {
    QString From;
    QString To;
    QList<PeriodSummary> Accounts;
    QList<SummaryTotal> Totals;

    bool operator==(const StatementSet&) const = default;
};

// The realized profit of the current trading day and week.
struct TradePeriods {
    QString AsOf;
    QString DayStart;
    QString WeekStart;
    double DayRealizedPnl = 0;
    double WeekRealizedPnl = 0;

    bool operator==(const TradePeriods&) const = default;

    // Nothing unless the element is an object with numeric "dayRealizedPnl" and "weekRealizedPnl".
    static std::optional<TradePeriods> Parse(const io::JsonElement& element);
};

}  // namespace ondel::api
