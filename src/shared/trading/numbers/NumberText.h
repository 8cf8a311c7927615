#pragma once

#include <QRegularExpression>
#include <QString>

#include "shared/core/ExactDecimal.h"

#include <optional>

namespace ondel::trading {

// Clean-up of numbers typed by the user before they are read with the invariant culture.
class NumberText {
public:
    static const QRegularExpression& Western();
    static const QRegularExpression& Indian();
    // Removes blanks and "_" between digits, and "," when the text is grouped in Western or Indian style.
    static QString NormalizeGrouping(const QString& text);
    // A typed number read in the invariant form: "." decimals, "," only inside a well-formed grouping
    // ("1,234.5"); any other comma ("0,5") does not read. Exact, keeping the typed scale.
    static std::optional<core::ExactDecimal> ReadDecimal(const QString& text);
    static std::optional<double> ReadNumber(const QString& text);
};

}  // namespace ondel::trading
