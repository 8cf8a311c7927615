#include "shared/api/JsonExt.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace ondel::api {

using io::JsonElement;
using io::JsonKind;

QString JsonExt::GetStringOr(const JsonElement& element, QStringView name, const QString& fallback) {
    const JsonElement value = element.Get(name);
    return value.IsString() ? value.String() : fallback;
}

double JsonExt::GetDoubleOr(const JsonElement& element, QStringView name, double fallback) {
    const JsonElement value = element.Get(name);
    if (value.IsNumber())
        return value.Double().value_or(fallback);
    if (value.IsString())
        return io::ParseInvariantDouble(value.String()).value_or(fallback);
    return fallback;
}

int JsonExt::GetIntOr(const JsonElement& element, QStringView name, int fallback) {
    return ToInt32(RoundHalfEven(GetDoubleOr(element, name, double(fallback))));
}

bool JsonExt::GetBoolOr(const JsonElement& element, QStringView name, bool fallback) {
    return element.Get(name).Bool().value_or(fallback);
}

double JsonExt::RoundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which is round-to-nearest-even by default.
    return std::nearbyint(value);
}

namespace {

double RoundDecimal(double value, int decimals, bool halfEven) {
    if (!std::isfinite(value) || decimals < 0)
        return value;
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc())
        return value;
    std::string text(buf, res.ptr);
    const auto point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 <= size_t(decimals))
        return value;
    const size_t cut = point + 1 + size_t(decimals);  // first dropped digit
    const char first = text[cut];
    bool restNonZero = false;
    for (size_t i = cut + 1; i < text.size(); ++i)
        restNonZero = restNonZero || text[i] != '0';
    std::string kept = text.substr(0, decimals == 0 ? point : cut);
    const char lastKept = decimals == 0 ? text[point - 1] : text[cut - 1];
    const bool roundUp = first > '5' || (first == '5' && (restNonZero || !halfEven || (lastKept - '0') % 2 == 1));
    if (roundUp) {
        // Add one unit in the last kept place, carrying through the digits.
        int i = int(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[size_t(i)] == '.' || kept[size_t(i)] == '-')
                continue;
            if (kept[size_t(i)] == '9') {
                kept[size_t(i)] = '0';
            } else {
                ++kept[size_t(i)];
                break;
            }
        }
        if (i < 0)
            kept.insert(kept[0] == '-' ? 1 : 0, 1, '1');
    }
    double out = 0;
    const char* b = kept.data();
    const char* e = b + kept.size();
    const bool negative = *b == '-';
    if (negative)
        ++b;
    if (std::from_chars(b, e, out).ec != std::errc())
        return value;
    return negative ? -out : out;
}

}  // namespace

double JsonExt::RoundHalfEven(double value, int decimals) { return RoundDecimal(value, decimals, true); }

double JsonExt::RoundHalfAway(double value, int decimals) { return RoundDecimal(value, decimals, false); }

int JsonExt::ToInt32(double wholeNumber) {
    if (std::isnan(wholeNumber))
        return 0;
    if (wholeNumber >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (wholeNumber <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(wholeNumber);
}

}  // namespace ondel::api
