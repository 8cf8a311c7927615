#pragma once

#include "shared/api/records/JsonExt.h"
#include "shared/io/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The reading rules that the server records share, so each record states only which rule a member follows.
namespace ondel::api::fields {

// A JSON string, else empty.
inline QString Text(const io::JsonElement& row, QStringView key) { return JsonExt::GetStringOr(row, key, QString()); }

// A JSON number or numeric text, else the fallback.
inline double Number(const io::JsonElement& row, QStringView key, double fallback = 0) {
    return JsonExt::GetDoubleOr(row, key, fallback);
}

// None when the key is missing or null; any other value reads as a number with fallback 0.
std::optional<double> OptionalNumber(const io::JsonElement& row, QStringView key);

// A number or numeric text rounded to a whole number, halves to even.
inline int Whole(const io::JsonElement& row, QStringView key, int fallback) { return JsonExt::GetIntOr(row, key, fallback); }

inline double Lots(double value) { return JsonExt::Lots(value); }

// The member when it is an object, else the empty element (whose reads all give defaults).
inline io::JsonElement Obj(const io::JsonElement& row, QStringView key) {
    const io::JsonElement value = row.Get(key);
    return value.IsObject() ? value : io::JsonElement();
}

// A JSON string parsed as an invariant floating-point number; nothing for any other kind.
std::optional<double> NumberFromTextOnly(const io::JsonElement& row, QStringView key);

// A JSON number written as a whole number within 64 bits, else 0 (text, fractions and exponents read as 0).
qint64 WholeJsonNumber(const io::JsonElement& row, QStringView key);

// A number cut toward zero to 64 bits; 0 when it does not fit.
qint64 TruncateToInt64(double value);

// The member's text whatever its kind: a string's value, a number as written, "True"/"False", other JSON as text;
// empty for a missing member or null.
QString AnyText(const io::JsonElement& row, QStringView key);

// The same rules for a value met in a member walk (see io::JsonValue), so that a record reads a row in one
// pass over its members and gives exactly what the look-ups by name above give.
QString Text(const io::JsonValue& value);
// Text, with repeated short texts (symbols, currencies, states) shared rather than made again.
QString SharedText(const io::JsonValue& value);
// UTF-8 bytes as a shared text.
QString SharedUtf8(std::string_view bytes);
// A member's name as a shared text, exactly as io::JsonElement::Members() gives it.
QString SharedName(const io::JsonValue& member);
// A JSON string holding exactly the given ASCII text.
bool TextIs(const io::JsonValue& value, std::string_view ascii);
// A non-empty JSON string.
bool HasText(const io::JsonValue& value);
// ASCII bytes that read as the lower-case word without case.
inline bool AsciiIsWithoutCase(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != lowerWord[i])
            return false;
    }
    return true;
}
inline double Number(const io::JsonValue& value, double fallback = 0) { return JsonExt::DoubleOr(value, fallback); }
inline std::optional<double> OptionalNumber(const io::JsonValue& value) {
    if (value.IsUndefined() || value.IsNull())
        return std::nullopt;
    return Number(value, 0);
}
inline int Whole(const io::JsonValue& value, int fallback) {
    return JsonExt::ToInt32(JsonExt::RoundHalfEven(JsonExt::DoubleOr(value, double(fallback))));
}
inline qint64 WholeJsonNumber(const io::JsonValue& value) { return value.Int64().value_or(0); }
QString AnyText(const io::JsonValue& value);

// A date and time text; one without an offset is UTC. The result is in UTC.
std::optional<QDateTime> ParseUtc(const QString& text);

}  // namespace ondel::api::fields

#include "shared/api/records/TradingState.h"

namespace ondel::api::fields {

// "buy-only", "SELL ONLY", "sellonly" …: trimmed, upper-cased, "-" and blanks read as "_".
SideMode ParseSideMode(const QString& text);

// A state refined by the rights word: "READ_ONLY" always, "CLOSE_ONLY" only an open state (upper-cased, not trimmed).
TradingState RefinedByRights(TradingState state, const QString& rights);
// The state word ("halted", "close-only") refined by the rights word.
TradingState ParseTradingState(const QString& state, const QString& rights);

}  // namespace ondel::api::fields
