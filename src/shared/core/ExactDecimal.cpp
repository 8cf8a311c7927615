#include "shared/core/ExactDecimal.h"

#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <cmath>

namespace ondel::core {

namespace {

using WideUnits = __int128;

// 2^96 - 1: the largest whole number of units, as in the decimals money systems use.
constexpr WideUnits UnitLimit = (WideUnits(1) << 96) - 1;

WideUnits ExactPow10(int n) {
    WideUnits p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

WideUnits ExactAbs(WideUnits v) { return v < 0 ? -v : v; }

// units / 10^drop rounded by mode.
WideUnits ExactDropDigits(WideUnits units, int drop, ExactDecimal::Rounding mode) {
    if (drop <= 0)
        return units;
    if (drop > 38)
        return 0;
    const WideUnits div = ExactPow10(drop);
    const bool negative = units < 0;
    const WideUnits a = ExactAbs(units);
    WideUnits q = 0;
    WideUnits r = 0;
    if (a <= WideUnits(UINT64_MAX) && drop <= 19) {  // a 128-bit division is several times slower
        q = quint64(a) / quint64(div);
        r = quint64(a) % quint64(div);
    } else {
        q = a / div;
        r = a % div;
    }
    const WideUnits twice = r * 2;   // r < 10^38, twice fits
    if (twice > div || (twice == div && (mode == ExactDecimal::Rounding::HalfAwayFromZero || (q % 2) == 1)))
        ++q;
    return negative ? -q : q;
}

// The decimal digits of a whole number of units, most significant first, read as a value of some scale.
class DigitsOf {
public:
    explicit DigitsOf(WideUnits units) {
        WideUnits a = ExactAbs(units);
        char16_t* at = std::end(_buf);
        while (a > WideUnits(UINT64_MAX)) {
            *--at = char16_t(u'0' + int(a % 10));
            a /= 10;
        }
        quint64 low = quint64(a);  // the rest in 64 bits: a 128-bit division is several times slower
        do {
            *--at = char16_t(u'0' + int(low % 10));
            low /= 10;
        } while (low != 0);
        _first = at;
        Count = int(std::end(_buf) - at);
    }
    int Count = 0;
    // The i-th digit counted from the first whole digit at this scale; zeros before the first digit.
    char16_t At(int scale, int i) const {
        const int at = Count - std::max(Count, scale + 1) + i;
        return at < 0 ? u'0' : _first[at];
    }
    // Whole digits at this scale: "0" counts as one when the value is below 1.
    int WholeCount(int scale) const { return std::max(Count - scale, 1); }

private:
    char16_t _buf[48];  // 2^127 has 39 digits
    const char16_t* _first = nullptr;
};

// A text built in one buffer and copied out once: money texts are written thousands of times per update.
using TextBuffer = QVarLengthArray<char16_t, 64>;

void AppendText(TextBuffer& out, QStringView text) { out.append(text.utf16(), text.size()); }

QString TextOf(const TextBuffer& out) { return QString(reinterpret_cast<const QChar*>(out.constData()), out.size()); }

}  // namespace

ExactDecimal::ExactDecimal(qint64 whole) : _units(whole) {}

ExactDecimal ExactDecimal::Fit(Wide units, int scale) {
    while (scale > MaxScale || ExactAbs(units) > UnitLimit) {
        if (scale == 0)
            return Invalid();
        units = ExactDropDigits(units, 1, Rounding::HalfEven);
        --scale;
    }
    return ExactDecimal(units, scale, true);
}

std::optional<ExactDecimal> ExactDecimal::Parse(QStringView text) { return ParseText(text, false); }

std::optional<ExactDecimal> ExactDecimal::ParseExact(QStringView text) { return ParseText(text, true); }

std::optional<ExactDecimal> ExactDecimal::ParseText(QStringView text, bool exact) {
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    Wide units = 0;
    int scale = 0;
    int digits = 0;
    int dropped = 0;   // integer digits beyond what the units can hold: out of range
    bool point = false;
    bool any = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        any = true;
        if (units == 0 && c == u'0' && !point)
            continue;
        if (digits >= 36) {
            if (!point || (exact && c != u'0'))
                ++dropped;
            continue;   // decimals beyond 36 significant digits cannot survive the fit anyway
        }
        units = units * 10 + (c.unicode() - u'0');
        ++digits;
        if (point)
            ++scale;
    }
    if (!any || dropped > 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        int exp = 0;
        bool expAny = false;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            expAny = true;
            if (exp < 1000)
                exp = exp * 10 + (text[i].unicode() - u'0');
        }
        if (!expAny)
            return std::nullopt;
        if (expNegative) {
            scale += exp;
        } else {
            while (exp > 0 && scale > 0) {
                --scale;
                --exp;
            }
            for (; exp > 0; --exp) {
                if (ExactAbs(units) > UnitLimit)
                    return std::nullopt;
                units *= 10;
            }
        }
    }
    if (i != text.size())
        return std::nullopt;
    if (exact) {
        // Only zeros may go: a digit that counts is never rounded away.
        while (scale > MaxScale || ExactAbs(units) > UnitLimit) {
            if (scale == 0 || units % 10 != 0)
                return std::nullopt;
            units /= 10;
            --scale;
        }
    }
    const ExactDecimal d = Fit(negative ? -units : units, scale);
    return d.IsValid() ? std::optional<ExactDecimal>(d) : std::nullopt;
}

std::optional<ExactDecimal> ExactDecimal::FromDouble(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    return Parse(Decimal::ToText(value));
}

ExactDecimal ExactDecimal::operator-() const { return _valid ? ExactDecimal(-_units, _scale, true) : Invalid(); }

bool ExactDecimal::Align(const ExactDecimal& a, const ExactDecimal& b, Wide& ua, Wide& ub, int& scale) {
    // The common scale is the larger one unless raising the other value to it would overflow; then the finer
    // value gives up decimals (half to even).
    const auto at = [](const ExactDecimal& d, int target, Wide& out) {
        if (d._scale >= target) {
            out = ExactDropDigits(d._units, d._scale - target, Rounding::HalfEven);
            return true;
        }
        return !__builtin_mul_overflow(d._units, ExactPow10(target - d._scale), &out);
    };
    for (scale = std::max(a._scale, b._scale); scale >= 0; --scale)
        if (at(a, scale, ua) && at(b, scale, ub))
            return true;
    return false;
}

ExactDecimal operator+(const ExactDecimal& a, const ExactDecimal& b) {
    if (!a._valid || !b._valid)
        return ExactDecimal::Invalid();
    ExactDecimal::Wide ua = 0, ub = 0;
    int scale = 0;
    if (!ExactDecimal::Align(a, b, ua, ub, scale))
        return ExactDecimal::Invalid();
    return ExactDecimal::Fit(ua + ub, scale);
}

ExactDecimal operator-(const ExactDecimal& a, const ExactDecimal& b) { return a + (-b); }

ExactDecimal operator*(const ExactDecimal& a, const ExactDecimal& b) {
    if (!a._valid || !b._valid)
        return ExactDecimal::Invalid();
    ExactDecimal::Wide product = 0;
    ExactDecimal::Wide ua = a._units;
    int scale = a._scale + b._scale;
    // Both factors hold 96 bits at most; drop decimals of the first until the product fits 127 bits.
    while (__builtin_mul_overflow(ua, b._units, &product)) {
        if (scale == 0)
            return ExactDecimal::Invalid();
        ua = ExactDropDigits(ua, 1, ExactDecimal::Rounding::HalfEven);
        --scale;
    }
    return ExactDecimal::Fit(product, scale);
}

ExactDecimal operator/(const ExactDecimal& a, const ExactDecimal& b) {
    if (!a._valid || !b._valid || b._units == 0)
        return ExactDecimal::Invalid();
    const bool negative = (a._units < 0) != (b._units < 0);
    ExactDecimal::Wide n = ExactAbs(a._units);
    const ExactDecimal::Wide d = ExactAbs(b._units);
    int scale = a._scale - b._scale;
    ExactDecimal::Wide q = n / d;
    ExactDecimal::Wide r = n % d;
    // A negative scale first: whole digits, exactly.
    while (scale < 0) {
        r *= 10;
        q = q * 10 + r / d;
        r %= d;
        ++scale;
        if (q > UnitLimit)
            return ExactDecimal::Invalid();
    }
    while (r != 0 && scale < ExactDecimal::MaxScale) {
        const ExactDecimal::Wide next = q * 10 + (r * 10) / d;
        if (next > UnitLimit)
            break;
        r = (r * 10) % d;
        q = next;
        ++scale;
    }
    if (r != 0) {
        const ExactDecimal::Wide twice = r * 2;
        if (twice > d || (twice == d && q % 2 == 1))
            ++q;
    }
    // The fewest decimals that hold the result.
    const int least = std::max(0, a._scale - b._scale);
    while (scale > least && q % 10 == 0) {
        q /= 10;
        --scale;
    }
    return ExactDecimal::Fit(negative ? -q : q, scale);
}

ExactDecimal operator%(const ExactDecimal& a, const ExactDecimal& b) {
    if (!a._valid || !b._valid || b._units == 0)
        return ExactDecimal::Invalid();
    ExactDecimal::Wide ua = 0, ub = 0;
    int scale = 0;
    if (!ExactDecimal::Align(a, b, ua, ub, scale) || ub == 0)
        return ExactDecimal::Invalid();
    return ExactDecimal::Fit(ua % ub, scale);
}

int ExactDecimal::Compare(const ExactDecimal& a, const ExactDecimal& b) {
    if (!a._valid || !b._valid)
        return a._valid == b._valid ? 0 : (a._valid ? 1 : -1);
    Wide ua = 0, ub = 0;
    int scale = 0;
    if (!Align(a, b, ua, ub, scale))
        return a._scale < b._scale ? (a._units < 0 ? -1 : 1) : (b._units < 0 ? 1 : -1);   // the coarser one is the larger magnitude
    return ua < ub ? -1 : ua > ub ? 1 : 0;
}

ExactDecimal ExactDecimal::Round(int digits, Rounding mode) const {
    if (!_valid)
        return *this;
    digits = std::clamp(digits, 0, MaxScale);
    if (digits >= _scale)
        return *this;
    return ExactDecimal(ExactDropDigits(_units, _scale - digits, mode), digits, true);
}

double ExactDecimal::ToDouble() const {
    if (!_valid)
        return std::nan("");
    return ToText().toDouble();
}

QString ExactDecimal::ToText() const {
    if (!_valid)
        return {};
    const DigitsOf d(_units);
    const int whole = d.WholeCount(_scale);
    TextBuffer out;
    if (_units < 0)
        out.append(u'-');
    for (int i = 0; i < whole; ++i)
        out.append(d.At(_scale, i));
    if (_scale > 0) {
        out.append(u'.');
        for (int i = 0; i < _scale; ++i)
            out.append(d.At(_scale, whole + i));
    }
    return TextOf(out);
}

QString ExactDecimal::Format(QStringView pattern, Decimal::Minus minus) const { return Format(Decimal::ShapeOf(pattern), minus); }

QString ExactDecimal::Format(const Decimal::Shape& shape, Decimal::Minus minus) const {
    if (!_valid)
        return {};
    const ExactDecimal r = Round(shape.MaxDec, Rounding::HalfAwayFromZero);
    if (r._units == 0 && !shape.ZeroText.isNull())
        return shape.ZeroText;
    const DigitsOf d(r._units);
    // A whole part of "0" is left out, then padded with zeros to the pattern's minimum.
    const int whole = d.WholeCount(r._scale);
    const int wholeShown = d.Count > r._scale && r._units != 0 ? whole : 0;
    const int wholeLen = std::max(wholeShown, shape.MinInt);
    // Trailing zero decimals beyond the pattern's minimum are dropped; missing ones up to it are added.
    int decimals = r._scale;
    while (decimals > shape.MinDec && d.At(r._scale, whole + decimals - 1) == u'0')
        --decimals;
    TextBuffer out;
    if (r._units < 0)
        out.append(minus == Decimal::Minus::True ? Decimal::TrueMinus : u'-');
    AppendText(out, shape.Prefix);
    if (shape.HasDigits) {
        for (int i = 0; i < wholeLen; ++i) {
            if (shape.Grouping && i > 0 && (wholeLen - i) % 3 == 0)
                out.append(u',');
            const int at = i - (wholeLen - wholeShown);
            out.append(at < 0 ? u'0' : d.At(r._scale, at));
        }
        const int shown = std::max(decimals, shape.MinDec);
        if (shown > 0) {
            out.append(u'.');
            for (int i = 0; i < shown; ++i)
                out.append(i < decimals ? d.At(r._scale, whole + i) : u'0');
        }
    }
    AppendText(out, shape.Suffix);
    return TextOf(out);
}

}  // namespace ondel::core
