/*
 * Reads the default slippage cap from either of its two stored units and writes both back
 * together. Points is the single reader that Text builds on, and After keeps the pair in step when
 * the points change.
 */
#include "shared/backoffice/risk/SlippageCap.h"

#include "shared/core/ExactDecimal.h"

namespace ondel::backoffice {

using core::ExactDecimal;

namespace {
QString SlippageEight(const ExactDecimal& n) { return n.Format(u"0.########"); }
}  // namespace

std::optional<QString> SlippageCap::Norm(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const auto n = ExactDecimal::Parse(*text);
    return n ? SlippageEight(*n) : *text;
}

QString SlippageCap::Points(const RiskSettings& settings) {
    const QString points = settings.DefaultMaxSlippagePoints.trimmed();
    // Norm returns nothing only for a missing text, so the dereference holds. Any non-blank points
    // text wins over the pips, even one that does not parse.
    if (!points.isEmpty())
        return *Norm(points);
    if (const auto pips = ExactDecimal::Parse(settings.DefaultMaxSlippagePips.trimmed()))
        return SlippageEight(*pips * ExactDecimal(10));
    return {};
}

QString SlippageCap::Text(const RiskSettings& settings) {
    const QString p = Points(settings);
    return p.isEmpty() ? Unlimited : p;
}

RiskSettings SlippageCap::After(const RiskSettings& settings, const QString& points) {
    RiskSettings next = settings;
    next.DefaultMaxSlippagePoints = points;
    // Points of "25" store pips of "2.5"; blank or unreadable points clear the pips, so no old
    // value lingers there.
    const auto n = points.isEmpty() ? std::nullopt : ExactDecimal::Parse(points);
    next.DefaultMaxSlippagePips = n ? SlippageEight(*n / ExactDecimal(10)) : QString();
    return next;
}

QString SlippageCap::Saved(const QString& points) {
    return points.isEmpty() ? QStringLiteral("max slippage · unlimited") : QStringLiteral("max slippage · ") + points + QStringLiteral(" points");
}

}  // namespace ondel::backoffice
