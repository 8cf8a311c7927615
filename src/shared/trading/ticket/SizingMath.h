#pragma once
#include <QString>

namespace ondel::trading {

// Stop and target distances, risk and reward in the quote currency, and the margin estimate of a ticket.
class SizingMath {
public:
    struct Inputs {
        double Price = 0;
        bool HasSl = false;
        double SlPrice = 0;
        bool HasTp = false;
        double TpPrice = 0;
        double Lots = 0;
        double ContractSize = 0;
        double AccountBalance = 0;
        int Leverage = 0;
        bool operator==(const Inputs&) const = default;
    };
    struct Result {
        double SlDistance = 0;
        double TpDistance = 0;
        double RiskDollar = 0;
        double RewardDollar = 0;
        double RiskPct = 0;
        double MarginEstimate = 0;
        bool operator==(const Result&) const = default;
    };

    static double LegDistance(double price, bool hasLevel, double level);
    static double RiskPctForLots(double lots, double balance, double stopDistance, double moneyPerUnit);
    static Result Compute(const Inputs& in);
};

// The volume for a chosen risk percentage, always down to the lot grid.
class RiskSizing {
public:
    struct Result {
        double Lots = 0;
        QString Note;  // set when even the minimum lot risks more than chosen
        bool operator==(const Result&) const = default;
    };

    static Result LotsForRisk(double riskPct, double balance, double stopDistance, double moneyPerUnit, double minLot, double lotStep, double maxLot);
};

// Small rules of the ticket's risk-percentage field.
class RiskFieldRule {
public:
    static QString Shown(bool flag, const QString& text) { return flag ? text : QString(); }
    static QString Hint(bool flag, const QString& text) { return flag ? text : QString(); }
    // a × b × c × d / divisor × 100; 0 when any of them is not above 0.
    static double Percent(double a, double b, double c, double d, double divisor);
};

// A typed leverage: "500", "1:500", "1,000,000" or "1 000 000".
class LeverageInput {
public:
    static constexpr qint64 Max = 1'000'000'000;
    static inline const QString Rule = QStringLiteral(
        "Leverage: a whole number from 1 to 1,000,000,000, for example 500 or 1000000 (1:500 and 1,000,000 work too).");

    static bool TryParse(const QString& text, int& leverage);
};

}  // namespace ondel::trading
