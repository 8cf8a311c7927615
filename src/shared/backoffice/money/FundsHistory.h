#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <utility>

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

    // The filter chips as (code, label).
    static const QList<std::pair<QString, QString>>& Chips();
    // The chip of a movement type: credit and transfer directions share one; other types are their own.
    static QString Group(const QString& type);
    static QString TypeLabel(const QString& type);
    // "ALL": every row; else the rows of that chip, in order.
    QList<FundsHistoryRow> Filter(const QString& chip) const;
    // The server's totals of the chip's types (all for "ALL"), added exactly, then the currency once.
    QString TotalsText(const QString& chip) const;
};

}  // namespace ondel::backoffice
