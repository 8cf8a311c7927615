#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// One money movement of an account: a deposit, withdrawal, adjustment, credit or transfer.
struct FundsHistoryRow {
    QString Id;
    QString Type;
    QString Status;
    double Amount = 0;
    double BalanceAfter = 0;
    QString Note;
    QString At;
    bool HiddenFromClient = false;
    QString BookedBalanceAfter;   // as sent: a string as is, a number as written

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

// An account's funds history. Rows are never dropped; an item that is no object reads as defaults.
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
