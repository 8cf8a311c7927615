/*
 * Converts drawing kinds and line styles to names and back. Both directions use tables indexed by
 * the enumeration's number, and reading goes through ParseEnumMember, which ignores letter case
 * and outer spaces.
 */
#include "shared/charting/drawings/DrawingEnums.h"

#include <array>

namespace ondel::charting {

namespace {

// The position is the enumeration's number, so entries must follow its order and a new kind needs
// one here.
constexpr std::array<const char*, 27> KindNames = {
    "Unknown",      "TrendLine",  "HorizontalLine", "Ray",          "Rectangle",   "Fibonacci",   "VerticalLine",
    "HorizontalRay", "ExtendedLine", "TrendAngle",  "CrossLine",    "ParallelChannel", "FibExtension", "Pitchfork",
    "LongPosition", "ShortPosition", "DateRange",   "PriceRange",   "Measure",     "Brush",       "Path",
    "Text",         "Note",       "PriceLabel",     "Flag",         "ArrowUp",     "ArrowDown",
};
constexpr std::array<const char*, 3> StyleNames = {"Solid", "Dashed", "Dotted"};

// A name or decimal number of a member of an enumeration numbered from 0; -1 when it is neither.
template <size_t N>
int ParseEnumMember(const QString& text, const std::array<const char*, N>& names) {
    // Names are tried before numbers: " fibonacci " and "5" both give 5, while "27" is past the
    // last kind and gives -1.
    const QString t = text.trimmed();
    for (size_t i = 0; i < N; ++i)
        if (t.compare(QLatin1StringView(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n >= 0 && n < int(N) ? n : -1;
}

}  // namespace

QString DrawingEnums::KindName(DrawingKind kind) {
    const int i = int(kind);
    return i >= 0 && i < int(KindNames.size()) ? QString::fromLatin1(KindNames[size_t(i)]) : QString::number(i);
}

QString DrawingEnums::StyleName(DrawingLineStyle style) {
    const int i = int(style);
    return i >= 0 && i < int(StyleNames.size()) ? QString::fromLatin1(StyleNames[size_t(i)]) : QString::number(i);
}

DrawingKind DrawingEnums::ReadKind(const io::JsonElement& value) {
    // A JSON number is not accepted, even a valid one; only text is parsed.
    if (!value.IsString())
        return KindFallback;
    const int n = ParseEnumMember(value.String(), KindNames);
    return n < 0 ? KindFallback : DrawingKind(n);
}

DrawingLineStyle DrawingEnums::ReadStyle(const io::JsonElement& value) {
    if (!value.IsString())
        return StyleFallback;
    const int n = ParseEnumMember(value.String(), StyleNames);
    return n < 0 ? StyleFallback : DrawingLineStyle(n);
}

std::optional<int> DrawingEnums::ParseKindKey(const QString& name) {
    const int n = ParseEnumMember(name, KindNames);
    if (n >= 0)
        return n;
    // Unlike ReadKind, this keeps integers that name no kind: "40" gives 40, and only text that is
    // neither name nor integer gives nothing. Hence the int result.
    bool ok = false;
    const int any = name.trimmed().toInt(&ok);
    return ok ? std::optional<int>(any) : std::nullopt;
}

}  // namespace ondel::charting
