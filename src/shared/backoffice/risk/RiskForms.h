#pragma once

#include "shared/api/records/JsonBody.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// A request body, or the first problem found in the user's words; exactly one of the two.
struct RiskBody {
    std::optional<api::JsonBody::Object> Body;
    QString Error;

    bool Ok() const { return Body.has_value(); }
    static RiskBody Of(api::JsonBody::Object body) { return {std::move(body), {}}; }
    static RiskBody Refused(const QString& error) { return {std::nullopt, error}; }
};

// The risk screen's two dialogs: slippage rules and limits. A key sent as null means "not set" or "no limit".
class RiskForms {
public:
    static RiskBody Slippage(const QString& accept, const QString& reject);
    static QString SlippagePreview(const QString& accept, const QString& reject);
    static RiskBody Limits(const QString& lots, const QString& positions);

    // Invariant reading: blanks around, a sign, a decimal point and an exponent; no grouping, no infinities.
    static std::optional<double> NonNegative(const QString& text);
    // A 32-bit whole number, blanks and a sign allowed, 0 or more.
    static std::optional<int> WholeNonNegative(const QString& text);
};

// The one-line limits field: the lots, then optionally the positions, separated by blanks.
class RiskLimitsInput {
public:
    static RiskBody Parse(const QString& text);
};

// The default maximum slippage field.
class SlippageInput {
public:
    static inline const QString Rule = QStringLiteral("max slippage must be a positive number of points, or blank for unlimited");
    // The rule's text when the field is neither blank nor a positive number.
    static std::optional<QString> Validate(const QString& text);
};

}  // namespace ondel::backoffice
