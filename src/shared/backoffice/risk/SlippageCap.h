#pragma once

#include "shared/backoffice/records/RiskSettings.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// The default maximum slippage, which the server keeps both in points and in pips (10 points to the pip).
class SlippageCap {
public:
    static inline const QString Label = QStringLiteral("Max slippage (points)");
    static inline const QString Unlimited = QStringLiteral("unlimited");

    // A decimal text rewritten "0.########"; any other text unchanged.
    static std::optional<QString> Norm(const std::optional<QString>& text);
    // The points, else the pips times ten; empty when neither reads.
    static QString Points(const RiskSettings& settings);
    static QString Text(const RiskSettings& settings);
    static RiskSettings After(const RiskSettings& settings, const QString& points);
    static QString Saved(const QString& points);
};

}  // namespace ondel::backoffice
