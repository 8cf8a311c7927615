#pragma once

#include "shared/backoffice/records/RecordEquality.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ondel::backoffice {

// What a reader gives that may refuse its input (not an object, a count that is no whole 32-bit number):
// the record, or the reason in words. Readers never throw; the operations turn a refusal into a failed result.
template <class T>
class ReadResult {
public:
    ReadResult(T value) : _value(std::move(value)) {}
    static ReadResult Refused(QString reason) {
        ReadResult r;
        r._reason = std::move(reason);
        return r;
    }

    bool Ok() const { return _value.has_value(); }
    // Only when Ok: moves the record out, for lists that gather records without copying them.
    T Take() { return std::move(*_value); }
    explicit operator bool() const { return Ok(); }
    // Only when Ok.
    const T& Value() const { return *_value; }
    const T& operator*() const { return *_value; }
    const T* operator->() const { return &*_value; }
    // Empty when Ok.
    const QString& Refusal() const { return _reason; }

    bool operator==(const ReadResult&) const = default;

private:
    ReadResult() = default;
    std::optional<T> _value;
    QString _reason;
};

// Field readers of the back-office records. They work on one member's value, so that a reader walks an
// object's members once (ForEachMember) and switches on the name with BO_CASE; a member that is missing
// is never visited and keeps the record's default. A repeated name: the last one wins.
namespace bo {

using io::JsonElement;

// A member name's key for switching on names: its length and at most 16 of its bytes (the first and last
// eight, or all of a shorter name), mixed once, so a name costs the same few steps however long it is.
// Two case labels with one key do not compile, and BO_CASE compares the name itself.
[[gnu::always_inline]] constexpr std::uint64_t Key(std::string_view name) {
    static_assert(std::endian::native == std::endian::little, "keys are read as little-endian words");
    const size_t n = name.size();
    const char* p = name.data();
    const auto load = [&](size_t at, size_t width) {
        std::uint64_t word = 0;
        if (std::is_constant_evaluated()) {
            for (size_t i = 0; i < width; ++i)
                word |= std::uint64_t(static_cast<unsigned char>(p[at + i])) << (8 * i);
        } else if (width == 8) {
            std::memcpy(&word, p + at, 8);
        } else {
            std::uint32_t half = 0;
            std::memcpy(&half, p + at, 4);
            word = half;
        }
        return word;
    };
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (n >= 8) {
        head = load(0, 8);
        tail = load(n - 8, 8);
    } else if (n >= 4) {
        head = load(0, 4);
        tail = load(n - 4, 4);
    } else if (n > 0) {
        head = std::uint64_t(static_cast<unsigned char>(p[0])) | std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
               std::uint64_t(static_cast<unsigned char>(p[n - 1])) << 16;
    }
    std::uint64_t h = (head ^ (n * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
    h ^= (tail + (h >> 29)) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 32);
}

// Whether a member name is the given literal: a compare of known length, done in a few loads rather than a call.
template <size_t N>
[[gnu::always_inline]] inline bool NameIs(std::string_view name, const char (&text)[N]) {
    constexpr size_t n = N - 1;
    return name.size() == n && std::memcmp(name.data(), text, n) == 0;
}

// Visits an object's members once, in document order, with each name and value; anything but an object
// has none. A repeated name is visited each time, so the last one wins as it does on look-up.
// A visitor of (std::string_view, const io::JsonValue&) gets the name as UTF-8 and the value as a view,
// without a copy of either: valid during the visit, and for as long as the object's element lives.
template <class Visit>
void ForEachMember(const JsonElement& object, Visit&& visit) {
    if (!object.IsObject())
        return;
    if constexpr (std::is_invocable_v<Visit&, std::string_view, const io::JsonValue&>) {
        object.View().ForEachMember(visit);
    } else {
        for (const auto& [name, value] : object.Members())
            visit(QStringView(name), value);
    }
}

// The same readers for a value met in a member walk; the JsonElement forms below read the same way.
QString Str(const io::JsonValue& v, const QString& fallback = QString());
// Str with repeated short texts (symbols, currencies, codes) shared rather than made again.
QString SharedStr(const io::JsonValue& v);
// Upper(Str(v)), shared the same way.
QString SharedUpper(const io::JsonValue& v);
// Inline, as the number readers below: an optional handed back from a call costs a stall on every number.
inline double Num(const io::JsonValue& v, double fallback = 0) {
    double read = fallback;
    v.NumberOrTextTo(read);
    return read;
}
int Int(const io::JsonValue& v, int fallback = 0);
inline bool Flag(const io::JsonValue& v, bool fallback = false) { return v.Bool().value_or(fallback); }
inline std::optional<bool> OptFlag(const io::JsonValue& v) { return v.Bool(); }
inline std::optional<double> OptNum(const io::JsonValue& v) {
    if (v.IsNull() || v.IsUndefined())
        return std::nullopt;
    return Num(v, 0);
}
inline std::optional<double> JsonNum(const io::JsonValue& v) { return v.IsNumber() ? v.Double() : std::nullopt; }
inline std::optional<double> NumOrText(const io::JsonValue& v) {
    double read = 0;
    return v.NumberOrTextTo(read) ? std::optional<double>(read) : std::nullopt;
}
QString Raw(const io::JsonValue& v, const QString& fallback = QString());
std::optional<QString> OptRaw(const io::JsonValue& v);
qint64 Ticket(const io::JsonValue& v);
std::optional<int> WholeInt32(const io::JsonValue& v);
std::optional<int> StrictInt32(const io::JsonValue& v, std::string_view name, QString& refusal);
std::optional<int> StrictInt32Literal(const io::JsonValue& v, std::string_view name, QString& refusal);
QString KindName(const io::JsonValue& v);
QString NotAnObject(const io::JsonValue& v);

// A JSON string, else the fallback (numbers are never text here).
inline QString Str(const JsonElement& v, const QString& fallback = QString()) { return v.IsString() ? v.String() : fallback; }
// A JSON number, or a string holding an invariant floating-point number ("1,5" is none), else the fallback.
double Num(const JsonElement& v, double fallback = 0);
// Num rounded to the nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), clamped to 32 bits.
int Int(const JsonElement& v, int fallback = 0);
// JSON true or false only.
inline bool Flag(const JsonElement& v, bool fallback = false) { return v.Bool().value_or(fallback); }
inline std::optional<bool> OptFlag(const JsonElement& v) { return v.Bool(); }
// None for null; any other value reads as Num with fallback 0.
std::optional<double> OptNum(const JsonElement& v);
// A value only for a JSON number.
inline std::optional<double> JsonNum(const JsonElement& v) { return v.IsNumber() ? v.Double() : std::nullopt; }
// A JSON number, or a string holding an invariant number; nothing otherwise.
std::optional<double> NumOrText(const JsonElement& v);
// A number parsed from text the way Num parses a string; nothing when it does not parse.
std::optional<double> TextNumber(const QString& text);

// Decimal texts: a string as sent, a number exactly as written (1.50 and 1.50E+2 unchanged), else the fallback.
QString Raw(const JsonElement& v, const QString& fallback = QString());
// The same, with nothing instead of a fallback.
std::optional<QString> OptRaw(const JsonElement& v);

// 64-bit integers (tickets): a whole number read exactly (9007199254740993 stays itself); fractions and
// numeric texts cut toward zero (-7.9 -> -7, "42" -> 42); a value beyond 64 bits, or no number, reads 0.
qint64 Ticket(const JsonElement& v);
// Tickets of a text: "" for 0 or less, else "#" and the digits.
QString TicketText(qint64 ticket);

// A JSON number that is a whole number within 32 bits (12 and 12.0 alike); nothing for anything else.
std::optional<int> WholeInt32(const JsonElement& v);
// A typed text of plain digits (no sign, blank or grouping) within 32 bits; nothing for anything else.
std::optional<int> DigitsInt32(const QString& text);
// Strict counts: as WholeInt32, but any other JSON number refuses, naming the member:
// "enabledSymbolCount 12.5 is not a whole 32-bit number". Other kinds give nothing.
std::optional<int> StrictInt32(const JsonElement& v, QStringView name, QString& refusal);
// Strict integer literals: only digits with an optional minus sign count (95); 95.0, 1e3 and numbers beyond
// 32 bits refuse like StrictInt32. Other kinds give nothing.
std::optional<int> StrictInt32Literal(const JsonElement& v, QStringView name, QString& refusal);

// "Number", "String", "Array", "Object", "Null", "Boolean" or "Undefined".
QString KindName(const JsonElement& v);
// "expected an object, got Number"; empty when the value is an object.
QString NotAnObject(const JsonElement& v);

// Upper case by invariant rules.
inline QString Upper(const QString& text) { return text.toUpper(); }

// Every item of an array read by a reader that may refuse; the first refusal refuses the whole list.
// Anything but an array gives an empty list.
template <class T, class Reader>
ReadResult<QList<T>> ListOf(const JsonElement& array, Reader read) {
    QList<T> out;
    out.reserve(array.IsArray() ? array.Size() : 0);
    for (const JsonElement& item : array.Items()) {
        ReadResult<T> one = read(item);
        if (!one)
            return ReadResult<QList<T>>::Refused(one.Refusal());
        out.append(one.Take());
    }
    return out;
}

template <class T, class Reader>
ReadResult<QList<T>> ListOf(const io::JsonValue& array, Reader read) {
    return ListOf<T>(array.Element(), read);
}

// Every item of an array read by a reader that never refuses; anything but an array gives an empty list.
template <class T, class Reader>
QList<T> ItemsOf(const JsonElement& array, Reader read) {
    QList<T> out;
    if (!array.IsArray())
        return out;
    out.reserve(array.Size());
    for (const JsonElement& item : array.Items())
        out.append(read(item));
    return out;
}

template <class T, class Reader>
QList<T> ItemsOf(const io::JsonValue& array, Reader read) {
    if constexpr (std::is_invocable_v<Reader&, const io::JsonValue&>) {
        QList<T> out;
        if (!array.IsArray())
            return out;
        out.reserve(array.Size());
        array.ForEachItem([&](const io::JsonValue& item) { out.append(read(item)); });
        return out;
    } else {
        return ItemsOf<T>(array.Element(), read);
    }
}

}  // namespace bo

}  // namespace ondel::backoffice

// One case of a switch on bo::Key(name) inside a ForEachMember visitor whose name parameter is the
// std::string_view `name`:
// the case holds only when the name is the very text (no other name with the same key).
#define BO_CASE(text)                                        \
    case ::ondel::backoffice::bo::Key(std::string_view(text)): \
        if (!::ondel::backoffice::bo::NameIs(name, text))     \
            break;
