#pragma once

#include "shared/io/Json.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// A symbol's stop level in points, typed on the symbols screen or read with the symbol.
class StopLevelInput {
public:
    static constexpr int Max = 100000;
    static inline const QString Rule =
        QStringLiteral("Stop level: a whole number of points from 0 to 100,000 (0 = no minimum SL / TP distance).");
    // Grouping removed first ("100,000", "100 000"); empty means 0; no sign, blanks or decimals.
    static std::optional<int> TryParse(const QString& text);
    // The whole-number "stopLevel" of a symbol's JSON object; none for anything else.
    static std::optional<int> Of(const io::JsonElement& symbol);
    static QString Cell(std::optional<int> level);
};

}  // namespace ondel::backoffice
