#pragma once

#include "shared/trading/positions/FooterPart.h"

#include <QList>
#include <QString>

#include <cmath>

namespace ondel::trading {

// Totals of the history tab's deals and their footer wording.
class HistoryTotals {
public:
    struct Deal {
        double Volume = 0;
        double RealizedPnl = 0;
        double Swap = 0;
        double Commission = 0;
        bool operator==(const Deal&) const = default;
    };

    struct Totals {
        int Trades = 0;
        double Lots = 0;
        double Pnl = 0;
        double Commission = 0;   // sum of magnitudes
        double Swap = 0;
        double CommissionCost() const { return -std::abs(Commission); }
        double Net() const { return Pnl + Swap - std::abs(Commission); }
        bool operator==(const Totals&) const = default;
    };

    // The commission as the client bears it: never positive, and exactly 0 for 0.
    static double ClientCommission(double commission);
    static double ClientSwap(double swap) { return swap; }
    static double DealNet(double pnl, double swap, double commission) { return pnl + swap - std::abs(commission); }
    static Totals Sum(const QList<Deal>& deals);
    static QString S(double value);
    static QList<FooterPart> Parts(const Totals& totals);
    static QString Line(const Totals& totals);
    static QString NetValue(const Totals& totals, const QString& currency);
    static QString NetText(const Totals& totals, const QString& currency);
};

}  // namespace ondel::trading
