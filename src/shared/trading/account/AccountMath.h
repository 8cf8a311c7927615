#pragma once
#include "shared/trading/quotes/PriceTick.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <utility>

namespace ondel::trading {

// An open position as the account math takes it.
struct OpenPosition {
    QString Symbol;
    bool IsBuy = false;
    double Volume = 0;
    double OpenPrice = 0;
    double ContractSize = 0;

    bool operator==(const OpenPosition&) const = default;
};

struct AccountSummary {
    double Balance = 0;
    double Equity = 0;
    double UsedMargin = 0;
    double FreeMargin = 0;
    double MarginLevel = 0;  // percent; 0 without used margin
    bool HasMarginLevel = false;
    double FloatingPnl = 0;
    int UnpricedPositions = 0;

    bool operator==(const AccountSummary&) const = default;
};

// Equity, margin and profit of an account from its open positions at live ticks.
class AccountMath {
public:
    using Quotes = QHash<QString, PriceTick>;
    using PctFor = std::function<double(const QString& symbol)>;
    using RateFor = std::function<std::optional<double>(const QString& symbol)>;

    struct Close {
        double Amount1 = 0;
        double Amount2 = 0;
        double Amount3 = 0;  // always a cost
        QDateTime At;
    };
    struct PositionPnl {
        bool Ok = false;
        double CurrentPrice = 0;
        double Pnl = 0;
    };

    // An open position already matched with its quote and rate. Legs of one symbol (in any letter case) carry one
    // Symbol number and one percentage.
    struct PricedLeg {
        int Symbol = 0;
        bool IsBuy = false;
        double Volume = 0;
        double OpenPrice = 0;
        double ContractSize = 0;
        const PriceTick* Tick = nullptr;  // none: unpriced
        std::optional<double> Rate;
        double HedgedPct = 200;
    };

    // Without hedgedPctFor every leg uses 200 (no netting); without rateFor every rate is 1.
    static AccountSummary ComputeAccountSummary(double balance, int leverage, const QList<OpenPosition>& positions, const Quotes& quotes,
                                                double credit = 0, const PctFor& hedgedPctFor = {}, const RateFor& rateFor = {});
    // The same figures from legs matched beforehand, for books that value many accounts in one pass.
    static AccountSummary ComputeAccountSummary(double balance, int leverage, std::span<const PricedLeg> legs, double credit);
    // The account's figures from its sums: free margin and margin level follow from equity and used margin.
    static AccountSummary FromSums(double balance, double equity, double used, double floating, int unpriced);
    // Midnight UTC of now's UTC date, and the Monday 00:00 UTC that starts its week.
    static std::pair<QDateTime, QDateTime> PnlWindows(const QDateTime& now);
    static double RealizedSince(const QList<Close>& closes, const QDateTime& since);
    static PositionPnl TryComputePositionPnl(const OpenPosition& position, const Quotes& quotes, std::optional<double> rate = 1.0);

    static double PriceDistanceToPoints(double distance, int digits);
    static double SpreadPoints(double ask, double bid, int digits);
    // Points with one decimal, a trailing ".0" dropped (15, 15.2).
    static QString SpreadPointsText(double ask, double bid, int digits);
};

}  // namespace ondel::trading
