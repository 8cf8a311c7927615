#pragma once

#include "shared/backoffice/records/FundsRequest.h"
#include "shared/io/Json.h"

#include <QDateTime>

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The key figures of the funds queue in one currency. Amounts are in the currency's own units.
struct FundsKpisCcy {
    QString Currency;
    int PendingDepositCount = 0;
    double PendingDepositAmount = 0;
    int PendingWithdrawalCount = 0;
    double PendingWithdrawalAmount = 0;
    int Deposits30dCount = 0;
    double Deposits30dAmount = 0;
    int Withdrawals30dCount = 0;
    double Withdrawals30dAmount = 0;
    std::optional<double> AvgDeposit30d;

    bool operator==(const FundsKpisCcy&) const = default;
};

// The key figures above the funds queue, as the server counted them.
struct FundsKpis {
    int PendingDepositCount = 0;
    double PendingDepositAmount = 0;
    int PendingWithdrawalCount = 0;
    double PendingWithdrawalAmount = 0;
    int MarkedWithdrawals = 0;
    int Deposits30dCount = 0;
    double Deposits30dAmount = 0;
    int Withdrawals30dCount = 0;
    double Withdrawals30dAmount = 0;
    std::optional<double> AvgDeposit30d;
    int RejectedAllTime = 0;
    bool FromServer = false;
    QList<FundsKpisCcy> ByCurrency;

    bool operator==(const FundsKpis&) const = default;
    // The root's "kpis" (with its "kpisByCurrency"); none when the root has no "kpis" object, so that missing
    // figures are told from figures that are all zero.
    static std::optional<FundsKpis> FromJson(const io::JsonElement& root);
    // The same figures counted from the rows alone, for an answer without them. Amounts add exactly, as
    // absolute values; the 30-day window starts 30 days before now, inclusive.
    static FundsKpis FromRows(const QList<FundsRequest>& rows, const QDateTime& now);
    // A row's time in UTC; a text that is no time gives the earliest instant, so it never counts as recent.
    static QDateTime Ts(const QString& text);
};

}  // namespace ondel::backoffice
