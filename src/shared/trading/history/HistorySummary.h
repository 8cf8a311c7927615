/*
 * Declares the figures of a period and the stateless functions that fill and word them. Numbers
 * flow one way: Of builds a Figures from the server's summary and an initial funding amount, and
 * the wording functions read it without changing it. InitialFunding works on transaction rows,
 * FundsNotice on plain texts, and neither holds state.
 */
#pragma once

#include "shared/api/records/PeriodSummary.h"
#include "shared/api/records/TransactionRow.h"
#include "shared/trading/positions/FooterPart.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ondel::trading {

// The statement summary of the history range as figures, footer parts and summary groups.
class HistorySummary {
public:
    // Amounts carry the sign they are shown with, so costs and withdrawals are normally negative
    // here although the server sends them positive. The defaulted comparison is exact, without the
    // half-cent tolerance.
    struct Figures {
        int Trades = 0;
        double Lots = 0;
        double WinRate = 0;
        double Gross = 0;
        double Commission = 0;
        double Swap = 0;
        double TradeNet = 0;
        double Deposits = 0;
        double Withdrawals = 0;
        // Net of credit granted and credit taken back, so it can be negative.
        double Credit = 0;
        double CreditUsed = 0;
        double Initial = 0;
        // Excludes the initial funding, which has its own field, and includes the amounts of
        // deleted trades.
        double Adjustments = 0;
        double Transfers = 0;
        double WriteOff = 0;
        double IbCommission = 0;
        // A count of trades, not an amount; the voided wording appears only when it is above 0.
        int Voided = 0;
        double VoidedReversal = 0;
        double VoidedNet = 0;
        double Net = 0;
        double Opening = 0;
        double Closing = 0;
        // May be false although the server reported agreement, because Of checks the figures
        // again.
        bool Reconciled = true;
        // Comes from the server, or is closing minus computed closing when only that check failed.
        double Difference = 0;
        bool operator==(const Figures&) const = default;
    };

    // One label and value line of a group, with the value already formatted as text.
    struct Item {
        QString Label;
        QString Value;
        // Groups leaves this empty for each item it builds.
        QString Tone;
        bool operator==(const Item&) const = default;
    };

    struct Group {
        // Holds one of the heading constants below, which double as the group's identifier.
        QString Code;
        QList<Item> Items;
        bool operator==(const Group&) const = default;
    };

    static inline const QString Activity = QStringLiteral("ACTIVITY");
    static inline const QString Trading = QStringLiteral("TRADING RESULT");
    static inline const QString CashFlow = QStringLiteral("CASH FLOW");
    static inline const QString NetPnl = QStringLiteral("NET P/L");
    // Put in front of a part, never after it, so a part that is left out takes its separator with
    // it.
    static inline const QString Dot = QStringLiteral(" \u00B7 ");

    static Figures Of(const api::PeriodSummary& summary, double initial);
    static QList<FooterPart> TradeParts(const Figures& figures);
    static QList<FooterPart> FundsParts(const Figures& figures, const QString& currency, const QString& openedLabel);
    static QList<Group> Groups(const Figures& figures);
    static QString Reconciliation(const Figures& figures, const QString& currency);
    static QString MoneyValue(double amount, const QString& currency);
    // Shows the trades' result; the Net field has no part in it.
    static QString TradeNetValue(const Figures& figures, const QString& currency) { return MoneyValue(figures.TradeNet, currency); }
    static QString S(double amount);
    // Forwards to the record's own parser, so summary texts are read by one rule.
    static double D(const QString& text) { return api::PeriodSummary::D(text); }
    static bool NonZero(double amount);
    // Gives no tone whatever the amount.
    static QString Tone(double) { return QString(); }
};

// The account's initial funding, told apart from ordinary balance adjustments.
class InitialFunding {
public:
    // The list is built once, on first use, and shared by reference.
    static const QStringList& Notes();
    static bool Is(const api::TransactionRow& transaction);
    static double In(const QList<api::TransactionRow>& transactions, const QDateTime& from, const QDateTime& to);
    static QString OpenedLabel(const QList<api::TransactionRow>& transactions, const QDateTime& from, const QDateTime& to);
    static QList<api::TransactionRow> CashFlow(const QList<api::TransactionRow>& transactions, const QDateTime& from,
                                               const QDateTime& to);
};

// The notice shown when a deposit or withdrawal request is decided.
class FundsNotice {
public:
    struct Notice {
        QString Text;
        // True for any status other than "rejected", even when the text is the server's own
        // message.
        bool Ok = false;
        bool operator==(const Notice&) const = default;
    };
    static Notice From(const QString& kind, const QString& status, const QString& amountText, const QString& reason,
                       const QString& message);
};

}  // namespace ondel::trading
