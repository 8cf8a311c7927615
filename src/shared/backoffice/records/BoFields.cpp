/*
 * Turns single JSON values into the texts, numbers, tickets and counts a back-office record holds.
 * A value of the wrong kind gives a fallback, nothing or 0 instead of an error. The JsonElement
 * forms pass their View() on, so both forms of a reader give the same result. Only the strict
 * count readers report a problem: they write a sentence into the caller's refusal text and never
 * clear it, so the caller has to start with an empty one and look at it afterwards.
 */
#include "shared/backoffice/records/BoFields.h"

#include "shared/api/records/JsonExt.h"
#include "shared/api/records/RecordFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondel::backoffice::bo {

namespace {

// The whole part of a decimal number text (sign, digits, point, exponent), cut toward zero and read
// exactly: nothing when the text is no such number, 0 when the whole part does not fit 64 bits.
std::optional<qint64> ExactWholePart(std::string_view text) {
    // One pass from left to right: sign, digits, point and digits, exponent. "-12.5e1" leaves the
    // integer digits "12", the fraction "5" and exponent 1, so three digits lie before the point
    // and the result is -125.
    size_t i = 0;
    const size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const size_t intStart = i;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        ++i;
    const size_t intEnd = i;
    size_t fracStart = i;
    size_t fracEnd = i;
    if (i < n && text[i] == '.') {
        fracStart = ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i;
        fracEnd = i;
    }
    // "5." and ".5" both pass; a lone sign or point has no digit and is no number.
    if (intEnd == intStart && fracEnd == fracStart)
        return std::nullopt;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '-' || text[i] == '+'))
            expNegative = text[i++] == '-';
        const size_t expStart = i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            // The exponent stops growing at six digits so that it cannot overflow, while the loop
            // still consumes the remaining digits for the end-of-text test below.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == expStart)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    // Anything left over, such as a blank or a second point, makes the whole text no number.
    if (i != n)
        return std::nullopt;
    // The digits, integer part then fraction, and how many of them lie before the point once the exponent moved it.
    const long long intCount = static_cast<long long>(intEnd - intStart);
    const long long total = intCount + static_cast<long long>(fracEnd - fracStart);
    // Can be zero or negative: "5e-3" gives 1 - 3 = -2, the loop below does not run and the whole
    // part is 0.
    const long long wholeCount = intCount + exponent;
    __int128 value = 0;
    // One more than the largest qint64, because the sign is applied last and the smallest qint64
    // has this magnitude. Leaving the loop beyond it also keeps the 128-bit value from
    // overflowing.
    const __int128 limit = static_cast<__int128>(std::numeric_limits<qint64>::max()) + 1;
    for (long long k = 0; k < wholeCount; ++k) {
        int digit = 0;
        // Places past the last written digit count as zeros: "1.5e3" has two digits and four
        // places, so it reads 1, 5, 0, 0.
        if (k < total)
            digit = k < intCount ? text[intStart + size_t(k)] - '0' : text[fracStart + size_t(k - intCount)] - '0';
        value = value * 10 + digit;
        if (value > limit)
            return qint64(0);
    }
    if (negative)
        value = -value;
    // The loop lets the limit itself through; it fits only with a minus sign.
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        return qint64(0);
    return static_cast<qint64>(value);
}

// Quotes the number as it was written. Both texts go in with one arg call, so a "%2" inside a
// member name is not taken for a placeholder.
QString NotWhole(const QString& name, const io::JsonValue& v) {
    return QStringLiteral("%1 %2 is not a whole 32-bit number").arg(name, v.RawNumber());
}

// Both a value of another kind and a refused number return nothing; only the refusal text tells
// them apart.
std::optional<int> StrictInt32Named(const io::JsonValue& v, const QString& name, QString& refusal) {
    if (!v.IsNumber())
        return std::nullopt;
    if (const auto whole = WholeInt32(v))
        return whole;
    refusal = NotWhole(name, v);
    return std::nullopt;
}

// Has no second try through Double(), unlike WholeInt32: what Int64() does not give is refused,
// even when its value is whole.
std::optional<int> StrictInt32LiteralNamed(const io::JsonValue& v, const QString& name, QString& refusal) {
    if (!v.IsNumber())
        return std::nullopt;
    const auto exact = v.Int64();
    if (exact && *exact >= std::numeric_limits<int>::min() && *exact <= std::numeric_limits<int>::max())
        return static_cast<int>(*exact);
    refusal = NotWhole(name, v);
    return std::nullopt;
}

}  // namespace

QString Str(const io::JsonValue& v, const QString& fallback) { return v.IsString() ? v.String() : fallback; }

QString SharedStr(const io::JsonValue& v) { return v.IsString() ? api::fields::SharedText(v) : QString(); }

QString SharedUpper(const io::JsonValue& v) {
    const auto plain = v.PlainString();
    // 16 is also the size of the buffer below, so the two must change together. The longer way
    // round gives an empty text for a value that is no string.
    if (!plain || plain->size() > 16)
        return Upper(Str(v));
    // ASCII letters upper-case alone; any other byte takes the full Unicode rules.
    char upper[16];
    for (size_t i = 0; i < plain->size(); ++i) {
        const char c = (*plain)[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            return Upper(Str(v));
        upper[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return api::fields::SharedUtf8(std::string_view(upper, plain->size()));
}

double Num(const JsonElement& v, double fallback) { return Num(v.View(), fallback); }

// The fallback goes through the same rounding and comes back unchanged, since a double holds every
// 32-bit integer exactly.
int Int(const io::JsonValue& v, int fallback) {
    return api::JsonExt::ToInt32(api::JsonExt::RoundHalfEven(Num(v, double(fallback))));
}
int Int(const JsonElement& v, int fallback) { return Int(v.View(), fallback); }

std::optional<double> OptNum(const JsonElement& v) { return OptNum(v.View()); }

std::optional<double> NumOrText(const JsonElement& v) { return NumOrText(v.View()); }

std::optional<double> TextNumber(const QString& text) { return io::ParseInvariantDouble(text); }

QString Raw(const io::JsonValue& v, const QString& fallback) {
    if (v.IsString())
        return v.String();
    if (v.IsNumber())
        return v.RawNumber();
    return fallback;
}
QString Raw(const JsonElement& v, const QString& fallback) { return Raw(v.View(), fallback); }

// An empty string is still a value here, so a caller can tell a blank text from null or a missing
// one.
std::optional<QString> OptRaw(const io::JsonValue& v) {
    if (v.IsString())
        return v.String();
    if (v.IsNumber())
        return v.RawNumber();
    return std::nullopt;
}
std::optional<QString> OptRaw(const JsonElement& v) { return OptRaw(v.View()); }

qint64 Ticket(const io::JsonValue& v) {
    if (v.IsNumber()) {
        // Tickets avoid double where they can, as it holds whole numbers exactly only up to 2^53.
        // A number Int64() does not give, such as -7.9, is cut from its own digits.
        if (const auto exact = v.Int64())
            return *exact;
        return ExactWholePart(v.NumberText()).value_or(0);
    }
    if (v.IsString()) {
        // Trimmed first because ExactWholePart accepts no blanks: " 42 " reads 42.
        const QByteArray text = v.String().trimmed().toLatin1();
        // A whole part beyond 64 bits comes back as 0, which is still a value, so such a text ends
        // here and never reaches the floating-point reading.
        if (const auto whole = ExactWholePart(std::string_view(text.constData(), size_t(text.size()))))
            return *whole;
        // Other invariant forms the number reader takes ("Infinity" and the like) are no ticket.
        if (const auto number = io::ParseInvariantDouble(v.String()))
            return api::fields::TruncateToInt64(*number);
    }
    return 0;
}
qint64 Ticket(const JsonElement& v) { return Ticket(v.View()); }

// Ticket gives 0 for what it cannot read, so an unreadable ticket shows as an empty text.
QString TicketText(qint64 ticket) { return ticket > 0 ? u'#' + QString::number(ticket) : QString(); }

std::optional<int> WholeInt32(const io::JsonValue& v) {
    if (!v.IsNumber())
        return std::nullopt;
    // An integer outside 32 bits ends here with nothing; only numbers Int64() does not give go on
    // to the double.
    if (const auto exact = v.Int64()) {
        if (*exact >= std::numeric_limits<int>::min() && *exact <= std::numeric_limits<int>::max())
            return static_cast<int>(*exact);
        return std::nullopt;
    }
    // 12.0 equals its truncation and passes, 12.5 does not. The range test has to come before the
    // cast, because casting a double outside the int range is undefined; it also stops infinity,
    // which equals its own truncation.
    const auto d = v.Double();
    if (!d || std::trunc(*d) != *d || *d < double(std::numeric_limits<int>::min()) ||
        *d > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(*d);
}
std::optional<int> WholeInt32(const JsonElement& v) { return WholeInt32(v.View()); }

std::optional<int> DigitsInt32(const QString& text) {
    // toInt alone would accept a sign and surrounding blanks, so the characters are tested first.
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    // "2147483648" is all digits but one too large for an int; toInt then reports failure.
    return ok ? std::optional(v) : std::nullopt;
}

namespace {
// A member met in a walk knows its name exactly, escapes decoded as on look-up; the UTF-8 form is the fallback.
QString MemberName(const io::JsonValue& v, std::string_view name) {
    const QString exact = v.Name();
    return exact.isEmpty() ? QString::fromUtf8(name.data(), qsizetype(name.size())) : exact;
}
}  // namespace

std::optional<int> StrictInt32(const io::JsonValue& v, std::string_view name, QString& refusal) {
    if (!v.IsNumber())
        return std::nullopt;
    // Good numbers return before MemberName builds a text that only a refusal needs. The call
    // below repeats the test, fails it again and writes the reason.
    if (const auto whole = WholeInt32(v))
        return whole;
    return StrictInt32Named(v, MemberName(v, name), refusal);
}
std::optional<int> StrictInt32(const JsonElement& v, QStringView name, QString& refusal) {
    return StrictInt32Named(v.View(), name.toString(), refusal);
}

std::optional<int> StrictInt32Literal(const io::JsonValue& v, std::string_view name, QString& refusal) {
    if (!v.IsNumber())
        return std::nullopt;
    // The same shortcut as in StrictInt32: the name is built only once the number is known to be
    // refused.
    const auto exact = v.Int64();
    if (exact && *exact >= std::numeric_limits<int>::min() && *exact <= std::numeric_limits<int>::max())
        return static_cast<int>(*exact);
    return StrictInt32LiteralNamed(v, MemberName(v, name), refusal);
}
std::optional<int> StrictInt32Literal(const JsonElement& v, QStringView name, QString& refusal) {
    return StrictInt32LiteralNamed(v.View(), name.toString(), refusal);
}

QString KindName(const io::JsonValue& v) {
    switch (v.Kind()) {
    case io::JsonKind::Undefined: return QStringLiteral("Undefined");
    case io::JsonKind::Null: return QStringLiteral("Null");
    case io::JsonKind::False:
    case io::JsonKind::True: return QStringLiteral("Boolean");
    case io::JsonKind::Number: return QStringLiteral("Number");
    case io::JsonKind::String: return QStringLiteral("String");
    case io::JsonKind::Array: return QStringLiteral("Array");
    case io::JsonKind::Object: return QStringLiteral("Object");
    }
    return QString();
}
QString KindName(const JsonElement& v) { return KindName(v.View()); }

QString NotAnObject(const io::JsonValue& v) {
    return v.IsObject() ? QString() : QStringLiteral("expected an object, got ") + KindName(v);
}
QString NotAnObject(const JsonElement& v) { return NotAnObject(v.View()); }

}  // namespace ondel::backoffice::bo
