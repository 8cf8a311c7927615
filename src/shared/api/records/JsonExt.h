#pragma once

#include "shared/io/Json.h"

#include <QString>

namespace ondel::api {

// Tolerant readers over a parsed JSON object: a missing member, or one of another kind, gives the fallback.
class JsonExt {
public:
    // A JSON string only; numbers are never turned into text.
    static QString GetStringOr(const io::JsonElement& element, QStringView name, const QString& fallback);
    // A JSON number, or text holding an invariant floating-point number. A number too large for a
    // double gives the fallback rather than failing the whole read.
    static double GetDoubleOr(const io::JsonElement& element, QStringView name, double fallback);
    // The same rule for a value met in a member walk.
    static double DoubleOr(const io::JsonValue& value, double fallback) {
        double read = fallback;
        value.NumberOrTextTo(read);
        return read;
    }
    // GetDoubleOr rounded to the nearest whole number, halves to even; clamped to the 32-bit range.
    static int GetIntOr(const io::JsonElement& element, QStringView name, int fallback);
    // The JSON literals true and false only.
    static bool GetBoolOr(const io::JsonElement& element, QStringView name, bool fallback);

    // Nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4).
    static double RoundHalfEven(double value);
    // Rounds to the given decimals, halves to even, on the shortest decimal text of the value,
    // so 0.125 is a true half and gives 0.12.
    static double RoundHalfEven(double value, int decimals);
    // Rounds to the given decimals, halves away from zero, on the shortest decimal text (for display patterns).
    static double RoundHalfAway(double value, int decimals);
    // Lots are kept to 8 decimals, halves to even, wherever a volume is read or patched: that drops binary
    // noise (0.30000000000000004) but never a real lot step, however fine the symbol's step is.
    static double Lots(double value) { return RoundHalfEven(value, 8); }
    // A whole number clamped to the 32-bit range (a value that is not a number gives 0).
    static int ToInt32(double wholeNumber);
};

}  // namespace ondel::api
