#pragma once

#include "shared/charting/drawings/DrawingKind.h"
#include "shared/charting/drawings/DrawingLineStyle.h"
#include "shared/io/Json.h"

#include <QString>

#include <optional>

namespace ondel::charting {

// Enumeration names read the forgiving way: a name in any letter case or the decimal number of a defined
// member, given as a JSON string; anything else gives the fallback.
struct DrawingEnums {
    static constexpr DrawingKind KindFallback = DrawingKind::Unknown;
    static constexpr DrawingLineStyle StyleFallback = DrawingLineStyle::Solid;

    static QString KindName(DrawingKind kind);   // the decimal number for a value without a name
    static QString StyleName(DrawingLineStyle style);
    static DrawingKind ReadKind(const io::JsonElement& value);
    static DrawingLineStyle ReadStyle(const io::JsonElement& value);
    // A "$defaults" member name: a kind name in any case or any decimal number; none when it reads as neither.
    static std::optional<int> ParseKindKey(const QString& name);
};

}  // namespace ondel::charting
