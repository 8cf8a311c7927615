/*
 * Reads single members of a JSON object with a fallback, and holds the rounding the records share.
 * GetIntOr chains GetDoubleOr, RoundHalfEven and ToInt32, while rounding to decimals is handed to
 * core::Decimal.
 */
#include "shared/api/records/JsonExt.h"

#include "shared/core/Decimal.h"

#include <cmath>
#include <limits>

namespace ondel::api {

using io::JsonElement;
using io::JsonKind;

QString JsonExt::GetStringOr(const JsonElement& element, QStringView name, const QString& fallback) {
    const JsonElement value = element.Get(name);
    return value.IsString() ? value.String() : fallback;
}

double JsonExt::GetDoubleOr(const JsonElement& element, QStringView name, double fallback) {
    const JsonElement value = element.Get(name);
    return DoubleOr(value.View(), fallback);
}

int JsonExt::GetIntOr(const JsonElement& element, QStringView name, int fallback) {
    // The fallback takes the same path, which is exact because a double holds every 32-bit
    // integer. 2.5 gives 2, and 3000000000 gives 2147483647.
    return ToInt32(RoundHalfEven(GetDoubleOr(element, name, double(fallback))));
}

bool JsonExt::GetBoolOr(const JsonElement& element, QStringView name, bool fallback) {
    return element.Get(name).Bool().value_or(fallback);
}

double JsonExt::RoundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which is round-to-nearest-even by default.
    return std::nearbyint(value);
}

// One rounding engine for records and display alike: the decimal the double stands for.
double JsonExt::RoundHalfEven(double value, int decimals) {
    // Negative decimals return the value unrounded.
    return decimals < 0 ? value : core::Decimal::RoundHalfEven(value, decimals);
}

double JsonExt::RoundHalfAway(double value, int decimals) {
    return decimals < 0 ? value : core::Decimal::RoundHalfAway(value, decimals);
}

int JsonExt::ToInt32(double wholeNumber) {
    // NaN fails both comparisons below and has no defined conversion to int, so it must be caught
    // first.
    if (std::isnan(wholeNumber))
        return 0;
    if (wholeNumber >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (wholeNumber <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(wholeNumber);
}

}  // namespace ondel::api
