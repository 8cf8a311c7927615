#pragma once

#include "shared/api/records/PeriodSummary.h"
#include "shared/core/ExactDecimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The summary bar over an account's period: what was traded, what trading earned, how money moved, the net
// result and the balance, and a warning when the period does not add up.
class SummaryBar {
public:
    struct Item {
        QString Label;
        QString Value;
        QString Tone;  // "up", "dn" or ""
        bool operator==(const Item&) const = default;
    };
    struct Group {
        QString Code;
        QList<Item> Items;
        bool operator==(const Group&) const = default;
    };
    struct Model {
        QList<Group> Groups;
        QString NetPnl;
        QString NetTone;
        QString Opening;
        QString Closing;
        QString Currency;
        std::optional<QString> Warning;  // absent when the period reconciles
        bool InitialSplit = false;
        bool operator==(const Model&) const = default;
    };
    struct Cell {
        QString Label;
        QString Value;
        QString Tone;
        bool Strong = false;
        QString Tip;
        bool operator==(const Cell&) const = default;
    };
    struct CellGroup {
        QString Title;
        QList<Cell> Cells;
        bool operator==(const CellGroup&) const = default;
    };

    static inline const QString Activity = QStringLiteral("ACTIVITY");
    static inline const QString Trading = QStringLiteral("TRADING RESULT");
    static inline const QString CashFlow = QStringLiteral("CASH FLOW");
    static inline const QString TradesTitle = QStringLiteral("TRADES");
    static inline const QString ResultTitle = QStringLiteral("RESULT");
    static inline const QString FundsTitle = QStringLiteral("FUNDS");
    static inline const QString NetTitle = QStringLiteral("NET");
    static inline const QString NetPnlLabel = QStringLiteral("NET P/L");
    static inline const QString BalanceLabel = QStringLiteral("BALANCE");

    // The initial balance is the starting-balance amount found in the period (InitialBalance::In), shown apart
    // from the adjustments; the opened label is the account's opening day when it falls in the period.
    static Model Build(const api::PeriodSummary& summary, double initialBalance, const QString& openedLabel);
    static QList<CellGroup> Cells(const Model& model);
    // "#,##0.00;−#,##0.00": a value that rounds to zero shows "0.00".
    static QString M(double value);
    static QString M(const QString& amount);
    static QString Tone(double value);
    // The amount is at least half a cent either way.
    static bool NonZero(const QString& amount);
    // "d MMM" of the opening when it lies in the period, else "".
    static QString OpenedLabel(const QString& opened, const QString& from, const QString& to);
};

}  // namespace ondel::backoffice
