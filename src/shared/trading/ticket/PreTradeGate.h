#pragma once
#include "shared/trading/account/AccountMath.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace ondel::trading {

class AccountValuation;

// The terminal's own margin check of a new order: equity and hedged used margin projected with the
// order added; blocked when the margin level after it would not stay above the margin-call level.
class PreTradeGate {
public:
    static inline const QString LivePrefix = QStringLiteral("Margin (live)");
    static inline const QString Prefix = QStringLiteral("No margin");

    struct AccountTerms {
        double Balance = 0;
        double Credit = 0;
        int Leverage = 0;          // 0 or less counts as 1
        double MarginCallLevel = 0;  // 0 or less means 100
        QString Currency;

        bool operator==(const AccountTerms&) const = default;
    };

    struct NewOrder {
        QString Symbol;
        bool IsBuy = false;
        double Volume = 0;
        double ContractSize = 0;
        double FillPrice = 0;
        std::optional<double> Rate;
        double HedgedMarginPct = 0;

        bool operator==(const NewOrder&) const = default;
    };

    struct Result {
        bool Blocked = false;
        bool Priced = false;  // false: no verdict
        double Equity = 0;
        double UsedMargin = 0;
        double UsedMarginAfter = 0;
        double Required = 0;
        double Available = 0;
        double LevelAfter = 0;
        QString Message;

        bool operator==(const Result&) const = default;
        static const Result NotPriced;
    };

    // Remembers refusal texts let through, so a repeat within two minutes stays out of the journal. UI thread only.
    class RefusalLog {
    public:
        static constexpr qint64 RepeatWindowMs = 120'000;
        bool ShouldLog(const QString& text, const QDateTime& now);

    private:
        QHash<QString, qint64> _lastLogged;
    };

    // Over the open positions as valued now (their latest ticks set): one walk of them per order. Without
    // hedgedPctFor every open leg uses 200; without rateFor every open position's rate is 1.
    static Result Evaluate(const AccountTerms& terms, AccountValuation& open, const AccountMath::PctFor& hedgedPctFor,
                           const AccountMath::RateFor& rateFor, const NewOrder& order);

    // "Margin (live): need 1,250.00 · free −40.10 USD"
    static QString Message(double required, double freeMargin, const QString& currency);
    // Two decimals, halves away from zero, "#,0.00", the true minus sign; a zero never signed.
    static QString Money(double amount);
    static QString Cur(const QString& currency);
    // Also true for a notice joining both sides' texts ("SELL · …\nBUY · …") when each side's is one.
    static bool IsMarginRefusal(const QString& text);
    // How a notice of both sides tags each side's text.
    static inline const QString SellTag = QStringLiteral("SELL \u00B7 ");
    static inline const QString BuyTag = QStringLiteral("\nBUY \u00B7 ");
    static QString StripNotice(const QString& text);
    static QString WithoutCurrency(const QString& text);
    static QString RefusedLine(const QString& side, double lots, const QString& symbol, const QString& reason);
};

}  // namespace ondel::trading
