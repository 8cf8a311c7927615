/*
 * Converts between lots, stop distance, money and percentage of balance, and reads a typed
 * leverage. Compute and RiskPctForLots go from lots to risk, while LotsForRisk goes the other way
 * and settles on the lot grid. Unusable inputs give zeros instead of errors, so a half-filled
 * ticket can still be computed.
 */
#include "shared/trading/ticket/SizingMath.h"

#include "shared/core/Decimal.h"
#include "shared/trading/numbers/NumberText.h"
#include "shared/trading/ticket/OrderValidation.h"

#include <cmath>

namespace ondel::trading {

double SizingMath::LegDistance(double price, bool hasLevel, double level) {
    if (!(price > 0) || !hasLevel)
        return 0;
    // The side is not checked: a level above the price gives the same distance as one equally far
    // below.
    return std::fabs(price - level);
}

double SizingMath::RiskPctForLots(double lots, double balance, double stopDistance, double moneyPerUnit) {
    // The 1 is a neutral fourth factor. 0.1 lots × 0.005 × 100,000 on a balance of 1,000 is 5
    // percent.
    return RiskFieldRule::Percent(lots, stopDistance, moneyPerUnit, 1, balance);
}

SizingMath::Result SizingMath::Compute(const Inputs& in) {
    Result r;
    r.SlDistance = LegDistance(in.Price, in.HasSl, in.SlPrice);
    r.TpDistance = LegDistance(in.Price, in.HasTp, in.TpPrice);
    const bool sized = in.Lots > 0 && in.ContractSize > 0;
    r.RiskDollar = sized && r.SlDistance > 0 ? r.SlDistance * in.Lots * in.ContractSize : 0;
    r.RewardDollar = sized && r.TpDistance > 0 ? r.TpDistance * in.Lots * in.ContractSize : 0;
    r.RiskPct = r.RiskDollar > 0 && in.AccountBalance > 0 ? r.RiskDollar / in.AccountBalance * 100 : 0;
    r.MarginEstimate = sized && in.Price > 0 && in.Leverage >= 1 ? in.Price * in.Lots * in.ContractSize / in.Leverage : 0;
    return r;
}

RiskSizing::Result RiskSizing::LotsForRisk(double riskPct, double balance, double stopDistance, double moneyPerUnit, double minLot, double lotStep,
                                           double maxLot) {
    if (!(riskPct > 0) || !(balance > 0) || !(stopDistance > 0) || !(moneyPerUnit > 0))
        return {};
    const double minimum = minLot > 0 ? minLot : 0.01;
    const double step = lotStep > 0 ? lotStep : 0.01;
    // Risking 1% of 1,000 over a stop of 0.003 at 100,000 per unit gives 0.0333 lots, which a
    // minimum and step of 0.01 bring down to 0.03.
    const double raw = balance * riskPct / 100 / (stopDistance * moneyPerUnit);
    // The small addend keeps a volume that lies on the grid from dropping a whole step through
    // rounding error.
    const double k = std::floor((raw - minimum) / step + 1e-9);
    double lots = k < 0 ? minimum : minimum + k * step;
    // The cap is brought down to the grid as well: minimum 0.1, step 0.1 and maximum 0.25 give
    // 0.2.
    if (maxLot > 0 && maxLot < lots)
        lots = minimum + std::floor((maxLot - minimum) / step + 1e-9) * step;
    Result r;
    r.Lots = Decimal::RoundHalfEven(lots, 8);
    // The lots are not zeroed here, so the note is what tells the user that the chosen risk is
    // exceeded.
    if (raw < minimum - 1e-12) {
        const double minimumRisk = minimum * stopDistance * moneyPerUnit / balance * 100;
        r.Note = QStringLiteral("Even the minimum lot (") + OrderValidation::LotLimitText(minimum) + QStringLiteral(") risks ")
            + Decimal::Format(minimumRisk, u"0.00") + QStringLiteral("% with this stop loss, more than the ") + Decimal::Format(riskPct, u"0.##")
            + QStringLiteral("% chosen");
    }
    return r;
}

double RiskFieldRule::Percent(double a, double b, double c, double d, double divisor) {
    if (!(a > 0) || !(b > 0) || !(c > 0) || !(d > 0) || !(divisor > 0))
        return 0;
    return a * b * c * d / divisor * 100;
}

bool LeverageInput::TryParse(const QString& text, int& leverage) {
    QString cleaned = NumberText::NormalizeGrouping(text);
    if (cleaned.startsWith(QStringLiteral("1:")))
        cleaned = NumberText::NormalizeGrouping(cleaned.mid(2));
    // Eighteen digits fit in a qint64, so the loop below cannot overflow before the range check.
    if (cleaned.isEmpty() || cleaned.size() > 18)
        return false;
    qint64 value = 0;
    for (const QChar c : cleaned) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1 || value > Max)
        return false;
    leverage = static_cast<int>(value);
    return true;
}

}  // namespace ondel::trading
