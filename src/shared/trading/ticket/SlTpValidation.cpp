/*
 * Checks stop-loss and take-profit levels against a reference price, rewords the server's refusals
 * to match, and turns typed prices or pips into levels. Resolve yields a level on the tick grid
 * without judging a typed price's side or distance; that is left to Validate. Both Validate and
 * MapServerError name the reference through ReferenceText, so local and server problems read
 * alike.
 */
#include "shared/trading/ticket/SlTpValidation.h"

#include "shared/core/PriceRounding.h"
#include "shared/trading/quotes/PricingMath.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ondel::trading {
namespace {

QString ReferenceText(bool isBuy, double reference, int digits, const std::optional<QString>& name) {
    return (name ? *name : SlTpValidation::CloseSideName(isBuy)) + u' ' + PriceRounding::Format(reference, digits);
}

}  // namespace

std::optional<QString> SlTpValidation::Validate(bool isBuy, double reference, std::optional<double> sl, std::optional<double> tp, int digits,
                                                 std::optional<int> stopLevel, const std::optional<QString>& referenceName) {
    // No value means no distance rule, which leaves just the side checks. A stop level of 25 at 5
    // digits gives 0.00025.
    const std::optional<double> minimum =
        stopLevel && *stopLevel > 0 ? std::optional<double>(*stopLevel * std::pow(10.0, -digits)) : std::nullopt;
    const QString side = isBuy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    const QString ref = ReferenceText(isBuy, reference, digits, referenceName);
    // The tolerance lets a level exactly at the minimum pass despite floating-point error.
    const auto tooClose = [&](double level, const char* leg) -> std::optional<QString> {
        if (minimum && *minimum - PriceRounding::Tolerance(reference, level) > std::fabs(reference - level))
            return side + u' ' + QLatin1String(leg) + QStringLiteral(" must be at least ") + PriceRounding::Format(*minimum, digits)
                + QStringLiteral(" away from ") + ref;
        return std::nullopt;
    };
    // The stop-loss is finished before the take-profit is looked at, so when both are wrong the
    // stop-loss is reported. A level equal to the reference counts as the wrong side.
    if (sl) {
        if (isBuy && *sl >= reference)
            return side + QStringLiteral(" SL must be below ") + ref;
        if (!isBuy && *sl <= reference)
            return side + QStringLiteral(" SL must be above ") + ref;
        if (auto problem = tooClose(*sl, "SL"))
            return problem;
    }
    if (tp) {
        if (isBuy && *tp <= reference)
            return side + QStringLiteral(" TP must be above ") + ref;
        if (!isBuy && *tp >= reference)
            return side + QStringLiteral(" TP must be below ") + ref;
        if (auto problem = tooClose(*tp, "TP"))
            return problem;
    }
    return std::nullopt;
}

QString SlTpValidation::MapServerError(const QString& text, bool isBuy, double reference, int digits, const std::optional<QString>& referenceName) {
    // Anchored at both ends: a refusal with extra words around it does not match and is passed on
    // trimmed.
    static const QRegularExpression serverSide(QStringLiteral("^(SL|TP) must be (below|above) the reference price for a (BUY|SELL)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression serverDistance(QStringLiteral("^(SL|TP) must be at least ([0-9.]+) away from the current price$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    const QString ref = ReferenceText(isBuy, reference, digits, referenceName);
    // The side comes from the server's text here, while isBuy still chooses the default name of
    // the reference.
    if (const auto m = serverSide.match(trimmed); m.hasMatch())
        return m.captured(3).toUpper() + u' ' + m.captured(1).toUpper() + QStringLiteral(" must be ") + m.captured(2).toLower() + u' ' + ref;
    if (const auto m = serverDistance.match(trimmed); m.hasMatch()) {
        // The pattern also admits text such as "1.2.3"; when the number cannot be parsed, the
        // server's wording is kept. This refusal names no side, so isBuy supplies it.
        if (const auto distance = PricingMath::ParseFloat(m.captured(2)))
            return (isBuy ? QStringLiteral("BUY ") : QStringLiteral("SELL ")) + m.captured(1).toUpper() + QStringLiteral(" must be at least ")
                + PriceRounding::Format(*distance, digits) + QStringLiteral(" away from ") + ref;
    }
    return trimmed;
}

SlTpUnits::Resolved SlTpUnits::Resolve(const QString& text, SlTpUnit unit, bool isSl, bool isBuy, double reference, int digits) {
    const QString leg = isSl ? QStringLiteral("SL") : QStringLiteral("TP");
    const QString trimmed = text.trimmed();
    // An empty box gives neither an error nor Ok, which lets the caller tell a leg left out from a
    // mistyped one.
    if (trimmed.isEmpty())
        return {};
    const auto value = PricingMath::ParseFloat(trimmed);
    if (!value)
        return {leg + QStringLiteral(": enter a number"), false, 0};
    if (*value <= 0)
        return {leg + (unit == SlTpUnit::Pips ? QStringLiteral(": pips must be above 0") : QStringLiteral(": price must be above 0")), false, 0};
    switch (unit) {
    case SlTpUnit::Amount: return {leg + QStringLiteral(": an amount is never turned into a price"), false, 0};
    case SlTpUnit::Price: return {std::nullopt, true, PriceRounding::RoundToTick(*value, digits)};
    case SlTpUnit::Pips: break;
    }
    // The distance is rounded to the tick first, so a tiny pip count can become 0, and the level
    // would then fall on the reference itself.
    const double distance = PipsToDistance(*value, digits);
    if (distance <= 0)
        return {leg + QStringLiteral(": ") + trimmed + QStringLiteral(" pips is under one tick"), false, 0};
    const bool below = isBuy == isSl;  // a buy's SL and a sell's TP lie below the reference
    // With a pip of 0.0001, 20 pips on a sell at 1.1000 put the take-profit at 1.0980 and the
    // stop-loss at 1.1020.
    return {std::nullopt, true, PriceRounding::RoundToTick(below ? reference - distance : reference + distance, digits)};
}

double SlTpUnits::PipSize(int digits) {
    // A pip is ten points for any symbol with decimals and one point for a symbol without: a point
    // of 0.01 makes a pip of 0.1.
    return PricingMath::PointSize(digits) * (digits > 0 ? 10 : 1);
}

double SlTpUnits::PipsToDistance(double pips, int digits) {
    return PriceRounding::RoundToTick(PipSize(digits) * pips, digits);
}

}  // namespace ondel::trading
