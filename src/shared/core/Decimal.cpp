#include "shared/core/Decimal.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>
#include <cstring>

namespace ondel::core {
namespace {

// A finite decimal: Digits × 10^Exp, Digits without leading or trailing zeros (Count 0 is zero).
struct Dec {
    bool Negative = false;
    int Count = 0;
    int Exp = 0;
    char Digits[48];  // only the first Count are set
};

void StripTrailingZeros(Dec& d) {
    while (d.Count > 0 && d.Digits[d.Count - 1] == '0') {
        --d.Count;
        ++d.Exp;
    }
    if (d.Count == 0)
        d.Exp = 0;
}

// Keeps the first `keep` digits (≥ 0), rounding by mode; the dropped digits may reach past the last one.
inline void RoundAt(Dec& d, int drop, Decimal::Rounding mode) {
    if (drop <= 0 || d.Count == 0)
        return;
    const int keep = d.Count - drop;
    const int first = keep >= 0 ? d.Digits[keep] - '0' : 0;
    // Digits are stripped of trailing zeros, so any digit after the first dropped one is non-zero.
    const bool restNonZero = keep >= 0 ? drop > 1 : true;
    const bool anyDropped = first != 0 || restNonZero;
    const bool lastKeptOdd = keep > 0 && ((d.Digits[keep - 1] - '0') & 1);
    bool up = false;
    switch (mode) {
    case Decimal::Rounding::HalfAwayFromZero: up = first >= 5; break;
    case Decimal::Rounding::HalfEven: up = first > 5 || (first == 5 && (restNonZero || lastKeptOdd)); break;
    case Decimal::Rounding::Floor: up = d.Negative && anyDropped; break;
    case Decimal::Rounding::Ceiling: up = !d.Negative && anyDropped; break;
    }
    const int newExp = d.Exp + drop;
    int count = keep > 0 ? keep : 0;
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.Digits[i] == '9') {
            d.Digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.Digits[i];
        } else {
            std::memmove(d.Digits + 1, d.Digits, static_cast<size_t>(count));
            d.Digits[0] = '1';
            ++count;
        }
    }
    d.Count = count;
    d.Exp = newExp;
    StripTrailingZeros(d);
}

// The decimal of a finite double: its shortest round-trip digits, cut to 15 significant digits.
inline Dec ToDec(double value) {
    Dec d;
    if (value == 0)
        return d;
    // to_chars writes "-d.ddde-xx": the digits around the point, then the exponent.
    char buf[40];
    const char* const end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    const char* p = buf;
    if (*p == '-') {
        d.Negative = true;
        ++p;
    }
    d.Digits[d.Count++] = *p++;
    if (*p == '.')
        ++p;
    while (*p != 'e')
        d.Digits[d.Count++] = *p++;
    ++p;
    const bool negativeExp = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int exp10 = 0;
    for (; p < end; ++p)
        exp10 = exp10 * 10 + (*p - '0');
    if (negativeExp)
        exp10 = -exp10;
    d.Exp = exp10 - (d.Count - 1);
    StripTrailingZeros(d);
    if (d.Count > Decimal::Significant)
        RoundAt(d, d.Count - Decimal::Significant, Decimal::Rounding::HalfAwayFromZero);
    return d;
}

double ToDouble(const Dec& d) {
    if (d.Count == 0)
        return 0.0;
    // Up to 15 digits and 10^22 both are exact doubles, and one division or product of exact doubles rounds as
    // reading the decimal text does: most money figures take this path instead of a text round trip.
    static constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (d.Count <= 15 && d.Exp >= -22 && d.Exp <= 22) {
        double units = 0;
        for (int i = 0; i < d.Count; ++i)
            units = units * 10 + (d.Digits[i] - '0');
        const double v = d.Exp < 0 ? units / kExactPow10[-d.Exp] : units * kExactPow10[d.Exp];
        return d.Negative ? -v : v;
    }
    char buf[48];
    char* p = buf;
    if (d.Negative)
        *p++ = '-';
    std::memcpy(p, d.Digits, static_cast<size_t>(d.Count));
    p += d.Count;
    *p++ = 'e';
    p = std::to_chars(p, buf + sizeof buf, d.Exp).ptr;
    double out = 0;
    std::from_chars(buf, p, out);
    return out;
}

qint64 ToInt(const Dec& d) {
    qint64 v = 0;
    for (int i = 0; i < d.Count; ++i)
        v = v * 10 + (d.Digits[i] - '0');
    return v;
}

Dec FromInt(__int128 v, int exp, bool negative) {
    Dec d;
    char tmp[48];
    int n = 0;
    while (v > 0) {
        tmp[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    for (int i = 0; i < n; ++i)
        d.Digits[i] = tmp[n - 1 - i];
    d.Count = n;
    d.Exp = exp;
    d.Negative = negative;
    StripTrailingZeros(d);
    if (d.Count > Decimal::Significant)
        RoundAt(d, d.Count - Decimal::Significant, Decimal::Rounding::HalfAwayFromZero);
    return d;
}

constexpr __int128 Pow10(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// value / step as whole steps rounded by mode, when both align on one exponent within 128 bits.
std::optional<__int128> StepQuotient(const Dec& v, const Dec& s, Decimal::Rounding mode) {
    if (v.Count == 0)
        return __int128(0);
    const int e = std::min(v.Exp, s.Exp);
    const int shiftV = v.Exp - e;
    const int shiftS = s.Exp - e;
    // 15 digits shifted by at most 22 places stay below 10^37.
    if (shiftV > 22 || shiftS > 22)
        return std::nullopt;
    const __int128 vm = __int128(ToInt(v)) * Pow10(shiftV);
    const __int128 sm = __int128(ToInt(s)) * Pow10(shiftS);
    __int128 q = vm / sm;
    const __int128 r = vm % sm;
    bool up = false;
    switch (mode) {
    case Decimal::Rounding::HalfAwayFromZero: up = 2 * r >= sm; break;
    case Decimal::Rounding::HalfEven: up = 2 * r > sm || (2 * r == sm && (q & 1)); break;
    case Decimal::Rounding::Floor: up = v.Negative && r != 0; break;
    case Decimal::Rounding::Ceiling: up = !v.Negative && r != 0; break;
    }
    if (up)
        ++q;
    return q;
}

QString SpecialText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

using Shape = Decimal::Shape;

Shape ParseShape(QStringView pattern) {
    Shape s;
    const qsizetype cut = pattern.indexOf(u';');
    if (cut >= 0)
        pattern = pattern.left(cut);
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'0' || pattern[i] == u'#') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        s.HasDigits = false;
        s.Prefix = pattern.toString();
        return s;
    }
    // A point right after the last digit ("#,##0.") belongs to the number, not to the suffix.
    qsizetype end = last + 1;
    if (end < pattern.size() && pattern[end] == u'.' && !pattern.mid(first, end - first).contains(u'.'))
        ++end;
    s.Prefix = pattern.left(first).toString();
    s.Suffix = pattern.mid(end).toString();
    const QStringView body = pattern.mid(first, end - first);
    const qsizetype point = body.indexOf(u'.');
    const QStringView intPart = point >= 0 ? body.left(point) : body;
    const QStringView decPart = point >= 0 ? body.mid(point + 1) : QStringView();
    int minInt = 0;
    bool seenZero = false;
    bool seenDigit = false;
    for (const QChar c : intPart) {
        if (c == u'0')
            seenZero = true;
        if (c == u'0' || c == u'#') {
            seenDigit = true;
            if (seenZero)
                ++minInt;
        } else if (c == u',' && seenDigit) {
            s.Grouping = true;
        }
    }
    // A trailing "," groups nothing.
    if (s.Grouping && !intPart.isEmpty() && intPart.back() == u',') {
        s.Grouping = intPart.chopped(1).contains(u',');
    }
    s.MinInt = minInt;
    int pos = 0;
    for (const QChar c : decPart) {
        if (c == u'0' || c == u'#') {
            ++pos;
            if (c == u'0')
                s.MinDec = pos;
        }
    }
    s.MaxDec = std::min(pos, Decimal::MaxDigits);
    s.MinDec = std::min(s.MinDec, Decimal::MaxDigits);
    return s;
}

// The value rounded half away from zero at `decimals` places, as ToDec and RoundAt give it, when the value
// times 10^decimals lies clearly inside one rounding step: false near a tie, where only the digits tell. The
// shortest digits, their cut to 15 and the product differ from the scaled value by less than 6e-15 of it, so
// outside a band of 1e-14 of it around each half both round to the same integer.
inline bool RoundedDirectly(double value, int decimals, quint64& units) {
    static constexpr double kScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals < 0 || decimals >= int(std::size(kScales)))
        return false;
    const double scaled = std::fabs(value) * kScales[decimals];
    if (!(scaled < 1e13))
        return false;
    // Below 1e13 the cut towards zero is the floor, and cheaper than one.
    const auto whole = static_cast<quint64>(scaled);
    const double part = scaled - static_cast<double>(whole);
    if (std::fabs(part - 0.5) <= scaled * 1e-14)
        return false;
    units = whole + (part > 0.5 ? 1 : 0);
    return true;
}

// A fresh text of `size` units to fill in place, allocated as QString(size, Qt::Uninitialized) allocates it, but
// without that call and without the detach check that data() makes on a text nobody else holds yet.
inline QString SizedText(qsizetype size, char16_t*& at) {
    if (size <= 0) {
        at = nullptr;
        return QString(size, Qt::Uninitialized);
    }
    const auto [header, data] = QTypedArrayData<char16_t>::allocate(size);
    Q_CHECK_PTR(data);
    data[size] = u'\0';
    at = data;
    return QString(QStringPrivate(header, data, size));
}

// Two digits as two UTF-16 units, stored as one 32-bit word.
struct DigitPairs {
    char16_t At[100][2] = {};
    constexpr DigitPairs() {
        for (int i = 0; i < 100; ++i) {
            At[i][0] = static_cast<char16_t>(u'0' + i / 10);
            At[i][1] = static_cast<char16_t>(u'0' + i % 10);
        }
    }
};
constexpr DigitPairs kPairs;

inline void PutPair(char16_t* at, unsigned pair) {
    std::memcpy(at, kPairs.At[pair], sizeof kPairs.At[pair]);
}

// The text of a whole count of units of the last decimal place, written from the right straight into the sized
// text: the common case of Render, with no digit string in between.
QString RenderUnits(quint64 units, bool negative, int decimals, const Shape& shape, Decimal::Minus minus) {
    if (units == 0 && !shape.ZeroText.isNull())
        return shape.ZeroText;
    // Decimals down to the last non-zero one, at least MinDec of them.
    int dec = decimals;
    if (units == 0)
        dec = shape.MinDec;
    while (dec > shape.MinDec && units % 10 == 0) {
        units /= 10;
        --dec;
    }
    // Digits of the count: log10 from the bit width, then one comparison.
    static constexpr quint64 kPow10[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                                         100000000ull, 1000000000ull, 10000000000ull, 100000000000ull,
                                         1000000000000ull, 10000000000000ull, 100000000000000ull};
    const int log = (std::bit_width(units | 1) * 1233) >> 12;
    const int count = units == 0 ? 0 : log - int(units < kPow10[log]) + 1;
    const bool sign = units != 0 && negative;
    const int shownInt = std::max(std::max(0, count - dec), shape.MinInt);
    const int groups = shape.Grouping && shownInt > 0 ? (shownInt - 1) / 3 : 0;
    const qsizetype body = shownInt + groups + (dec > 0 ? 1 + dec : 0);
    const qsizetype size = qsizetype(sign) + shape.Prefix.size() + body + shape.Suffix.size();

    char16_t* w = nullptr;
    QString out = SizedText(size, w);
    if (sign)
        *w++ = minus == Decimal::Minus::True ? Decimal::TrueMinus : u'-';
    if (!shape.Prefix.isEmpty()) {
        std::memcpy(w, shape.Prefix.constData(), sizeof(char16_t) * static_cast<size_t>(shape.Prefix.size()));
        w += shape.Prefix.size();
    }
    if (!shape.Suffix.isEmpty())
        std::memcpy(w + body, shape.Suffix.constData(), sizeof(char16_t) * static_cast<size_t>(shape.Suffix.size()));
    char16_t* r = w + body;
    int left = dec;
    for (; left >= 2; left -= 2) {
        r -= 2;
        PutPair(r, static_cast<unsigned>(units % 100));
        units /= 100;
    }
    if (left > 0) {
        *--r = static_cast<char16_t>('0' + units % 10);
        units /= 10;
    }
    if (dec > 0)
        *--r = u'.';
    if (!shape.Grouping) {
        int k = 0;
        for (; k + 2 <= shownInt; k += 2) {
            r -= 2;
            PutPair(r, static_cast<unsigned>(units % 100));
            units /= 100;
        }
        if (k < shownInt)
            *--r = static_cast<char16_t>('0' + units % 10);
        return out;
    }
    // A group of three at a time, the separator before it; the leftmost group may be shorter.
    left = shownInt;
    for (; left > 3; left -= 3) {
        const auto group = static_cast<unsigned>(units % 1000);
        units /= 1000;
        r -= 2;
        PutPair(r, group % 100);
        *--r = static_cast<char16_t>('0' + group / 100);
        *--r = u',';
    }
    for (; left > 0; --left) {
        *--r = static_cast<char16_t>('0' + units % 10);
        units /= 10;
    }
    return out;
}

// The text sized exactly before it is written, so that it is allocated once and filled in place.
QString Render(double value, const Shape& shape, Decimal::Minus minus) {
    if (!std::isfinite(value)) {
        QString special = SpecialText(value);
        if (minus == Decimal::Minus::True && special.startsWith(u'-'))
            special[0] = QChar(Decimal::TrueMinus);
        return special;
    }
    quint64 units = 0;
    if (shape.HasDigits && RoundedDirectly(value, shape.MaxDec, units))
        return RenderUnits(units, std::signbit(value), shape.MaxDec, shape, minus);
    Dec d = ToDec(value);
    RoundAt(d, -shape.MaxDec - d.Exp, Decimal::Rounding::HalfAwayFromZero);
    if (d.Count == 0 && !shape.ZeroText.isNull())
        return shape.ZeroText;

    const bool sign = d.Count > 0 && d.Negative;
    // Integer digits: those of the decimal at places ≥ 0, at least MinInt of them; decimals down to
    // the last non-zero one, at least MinDec of them.
    const int intDigits = d.Count == 0 ? 0 : std::max(0, d.Count + d.Exp);
    const int shownInt = shape.HasDigits ? std::max(intDigits, shape.MinInt) : 0;
    const int groups = shape.Grouping && shownInt > 0 ? (shownInt - 1) / 3 : 0;
    const int lastPlace = d.Count == 0 ? 0 : std::max(0, -d.Exp);
    const int shownDec = shape.HasDigits ? std::max(std::min(lastPlace, shape.MaxDec), shape.MinDec) : 0;
    const qsizetype size = qsizetype(sign) + shape.Prefix.size() + shownInt + groups + (shownDec > 0 ? 1 + shownDec : 0) + shape.Suffix.size();

    char16_t* w = nullptr;
    QString out = SizedText(size, w);
    if (sign)
        *w++ = minus == Decimal::Minus::True ? Decimal::TrueMinus : u'-';
    if (!shape.Prefix.isEmpty()) {
        std::memcpy(w, shape.Prefix.constData(), sizeof(char16_t) * static_cast<size_t>(shape.Prefix.size()));
        w += shape.Prefix.size();
    }
    // The digit at place 10^k is Digits[top - k]; a zero outside the digits.
    const int top = d.Count - 1 + d.Exp;
    for (int k = shownInt - 1; k >= 0; --k) {
        const int idx = top - k;
        *w++ = static_cast<char16_t>(idx >= 0 && idx < d.Count ? d.Digits[idx] : '0');
        if (shape.Grouping && k > 0 && k % 3 == 0)
            *w++ = u',';
    }
    if (shownDec > 0) {
        // Zeros before the first digit, the digits, zeros after the last: three runs, no test per place.
        *w++ = u'.';
        const int lead = std::clamp(-top - 1, 0, shownDec);
        const int from = top + lead + 1;
        const int digits = std::clamp(d.Count - from, 0, shownDec - lead);
        for (int j = 0; j < lead; ++j)
            *w++ = u'0';
        for (int j = 0; j < digits; ++j)
            *w++ = static_cast<char16_t>(d.Digits[from + j]);
        for (int j = lead + digits; j < shownDec; ++j)
            *w++ = u'0';
    }
    if (!shape.Suffix.isEmpty())
        std::memcpy(w, shape.Suffix.constData(), sizeof(char16_t) * static_cast<size_t>(shape.Suffix.size()));
    return out;
}

}  // namespace

QString Decimal::ToText(double value) {
    if (!std::isfinite(value))
        return SpecialText(value);
    Shape shape;
    shape.MaxDec = MaxDigits;
    return Render(value, shape, Minus::Hyphen);
}

int Decimal::DecimalsOf(double value) {
    if (!std::isfinite(value))
        return 0;
    const Dec d = ToDec(value);
    return d.Count == 0 ? 0 : std::max(0, -d.Exp);
}

double Decimal::Round(double value, int digits, Rounding mode) {
    if (!std::isfinite(value))
        return value;
    // A value that some decimal with at most `digits` decimals reads back to has a shortest decimal that ends
    // there too, so no mode changes it: most prices and volumes as read. Scales up to 1e15 are exact doubles.
    static constexpr double kScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (value != 0 && digits >= 0 && digits < int(std::size(kScales))) {
        const double scale = kScales[digits];
        if (std::nearbyint(value * scale) / scale == value)
            return value;
    }
    Dec d = ToDec(value);
    RoundAt(d, -std::clamp(digits, 0, MaxDigits) - d.Exp, mode);
    return ToDouble(d);
}

std::optional<qint64> Decimal::Steps(double value, double step, Rounding mode) {
    if (!std::isfinite(value) || !std::isfinite(step) || step <= 0)
        return std::nullopt;
    const Dec v = ToDec(value);
    const Dec s = ToDec(step);
    const auto q = StepQuotient(v, s, mode);
    if (!q) {
        // Too far apart to align: fall back to the quotient of the doubles.
        const double ratio = value / step;
        double r = 0;
        switch (mode) {
        case Rounding::HalfAwayFromZero: r = std::round(ratio); break;
        case Rounding::HalfEven: r = std::nearbyint(ratio); break;
        case Rounding::Floor: r = std::floor(ratio); break;
        case Rounding::Ceiling: r = std::ceil(ratio); break;
        }
        if (std::fabs(r) > 9007199254740992.0)
            return std::nullopt;
        return static_cast<qint64>(r);
    }
    if (*q > (__int128(1) << 53))
        return std::nullopt;
    return static_cast<qint64>(v.Negative ? -*q : *q);
}

double Decimal::RoundToStep(double value, double step, Rounding mode) {
    if (!std::isfinite(value) || !std::isfinite(step) || step <= 0)
        return value;
    const Dec v = ToDec(value);
    const Dec s = ToDec(step);
    const auto q = StepQuotient(v, s, mode);
    if (!q || *q > (__int128(1) << 63)) {
        const auto n = Steps(value, step, mode);
        return n ? static_cast<double>(*n) * step : value;
    }
    return ToDouble(FromInt(*q * ToInt(s), s.Exp, v.Negative));
}

QString Decimal::Format(double value, int digits, Minus minus) {
    Shape shape;
    shape.MinDec = shape.MaxDec = std::clamp(digits, 0, MaxDigits);
    return Render(value, shape, minus);
}

QString Decimal::Format(double value, QStringView pattern, Minus minus) {
    return Render(value, ParseShape(pattern), minus);
}

Decimal::Shape Decimal::ShapeOf(QStringView pattern) {
    return ParseShape(pattern);
}

QString Decimal::Format(double value, const Shape& shape, Minus minus) {
    return Render(value, shape, minus);
}

}  // namespace ondel::core
