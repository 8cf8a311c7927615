#include "shared/backoffice/records/BoFields.h"

#include "shared/api/records/JsonExt.h"
#include "shared/api/records/RecordFields.h"

#include <cmath>
#include <limits>

namespace ondel::backoffice::bo {

namespace {

// The whole part of a decimal number text (sign, digits, point, exponent), cut toward zero and read
// exactly: nothing when the text is no such number, 0 when the whole part does not fit 64 bits.
std::optional<qint64> ExactWholePart(std::string_view text) {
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
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == expStart)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    // The digits, integer part then fraction, and how many of them lie before the point once the exponent moved it.
    const long long intCount = static_cast<long long>(intEnd - intStart);
    const long long total = intCount + static_cast<long long>(fracEnd - fracStart);
    const long long wholeCount = intCount + exponent;
    __int128 value = 0;
    const __int128 limit = static_cast<__int128>(std::numeric_limits<qint64>::max()) + 1;
    for (long long k = 0; k < wholeCount; ++k) {
        int digit = 0;
        if (k < total)
            digit = k < intCount ? text[intStart + size_t(k)] - '0' : text[fracStart + size_t(k - intCount)] - '0';
        value = value * 10 + digit;
        if (value > limit)
            return qint64(0);
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        return qint64(0);
    return static_cast<qint64>(value);
}

QString NotWhole(QStringView name, const JsonElement& v) {
    return QStringLiteral("%1 %2 is not a whole 32-bit number").arg(name.toString(), v.RawNumber());
}

}  // namespace

double Num(const JsonElement& v, double fallback) {
    if (v.IsNumber())
        return v.Double().value_or(fallback);
    if (v.IsString())
        return io::ParseInvariantDouble(v.String()).value_or(fallback);
    return fallback;
}

int Int(const JsonElement& v, int fallback) {
    return api::JsonExt::ToInt32(api::JsonExt::RoundHalfEven(Num(v, double(fallback))));
}

std::optional<double> OptNum(const JsonElement& v) {
    if (v.IsNull() || v.IsUndefined())
        return std::nullopt;
    return Num(v, 0);
}

std::optional<double> NumOrText(const JsonElement& v) {
    if (v.IsNumber())
        return v.Double();
    if (v.IsString())
        return io::ParseInvariantDouble(v.String());
    return std::nullopt;
}

std::optional<double> TextNumber(const QString& text) { return io::ParseInvariantDouble(text); }

QString Raw(const JsonElement& v, const QString& fallback) {
    if (v.IsString())
        return v.String();
    if (v.IsNumber())
        return v.RawNumber();
    return fallback;
}

std::optional<QString> OptRaw(const JsonElement& v) {
    if (v.IsString())
        return v.String();
    if (v.IsNumber())
        return v.RawNumber();
    return std::nullopt;
}

qint64 Ticket(const JsonElement& v) {
    if (v.IsNumber()) {
        if (const auto exact = v.Int64())
            return *exact;
        const QByteArray raw = v.RawNumber().toLatin1();
        return ExactWholePart(std::string_view(raw.constData(), size_t(raw.size()))).value_or(0);
    }
    if (v.IsString()) {
        const QByteArray text = v.String().trimmed().toLatin1();
        if (const auto whole = ExactWholePart(std::string_view(text.constData(), size_t(text.size()))))
            return *whole;
        // Other invariant forms the number reader takes ("Infinity" and the like) are no ticket.
        if (const auto number = io::ParseInvariantDouble(v.String()))
            return api::fields::TruncateToInt64(*number);
    }
    return 0;
}

QString TicketText(qint64 ticket) { return ticket > 0 ? u'#' + QString::number(ticket) : QString(); }

std::optional<int> WholeInt32(const JsonElement& v) {
    if (!v.IsNumber())
        return std::nullopt;
    if (const auto exact = v.Int64()) {
        if (*exact >= std::numeric_limits<int>::min() && *exact <= std::numeric_limits<int>::max())
            return static_cast<int>(*exact);
        return std::nullopt;
    }
    const auto d = v.Double();
    if (!d || std::trunc(*d) != *d || *d < double(std::numeric_limits<int>::min()) ||
        *d > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(*d);
}

std::optional<int> StrictInt32(const JsonElement& v, QStringView name, QString& refusal) {
    if (!v.IsNumber())
        return std::nullopt;
    if (const auto whole = WholeInt32(v))
        return whole;
    refusal = NotWhole(name, v);
    return std::nullopt;
}

std::optional<int> StrictInt32Literal(const JsonElement& v, QStringView name, QString& refusal) {
    if (!v.IsNumber())
        return std::nullopt;
    const auto exact = v.Int64();
    if (exact && *exact >= std::numeric_limits<int>::min() && *exact <= std::numeric_limits<int>::max())
        return static_cast<int>(*exact);
    refusal = NotWhole(name, v);
    return std::nullopt;
}

QString KindName(const JsonElement& v) {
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

QString NotAnObject(const JsonElement& v) {
    return v.IsObject() ? QString() : QStringLiteral("expected an object, got ") + KindName(v);
}

}  // namespace ondel::backoffice::bo
