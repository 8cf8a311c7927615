#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// One money movement of an account's funds history.
struct FundsHistoryRow {
    QString Id;
    QString Type;  // "DEPOSIT", "WITHDRAWAL", "ADJUSTMENT", "CREDIT_IN", "CREDIT_OUT", "TRANSFER_IN", "TRANSFER_OUT", …
    QString Status;
    double Amount = 0;
    double BalanceAfter = 0;
    QString Note;
    QString At;  // as sent
    bool HiddenFromClient = false;
    QString BookedBalanceAfter;

    bool operator==(const FundsHistoryRow&) const = default;
    static FundsHistoryRow FromJson(const io::JsonElement& row);
};

// The server's total of one movement type over the account's history.
struct FundsHistoryTotal {
    QString Type;
    double Amount = 0;
    int Count = 0;

    bool operator==(const FundsHistoryTotal&) const = default;
};

// Every money movement of one account, as the server lists it. Nothing is refused: wrong kinds read as defaults.
struct FundsHistory {
    QString Currency;
    QList<FundsHistoryRow> Rows;
    QList<FundsHistoryTotal> Totals;

    bool operator==(const FundsHistory&) const = default;
    static FundsHistory FromJson(const io::JsonElement& answer);
    // The filter chip of a type: credit and transfer directions fold into "CREDIT" and "TRANSFER".
    static QString Group(const QString& type);
    // "Deposit", "Credit added", …; an unknown type as sent.
    static QString TypeLabel(const QString& type);
};

}  // namespace ondel::backoffice
