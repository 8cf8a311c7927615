/*
 * Rounds numbers to the precision shown and writes them by digit count or by pattern text. Sign,
 * tone and direction follow the rounded value, so an amount that shows as zero gets no minus and
 * no colour. Patterns for the usual digit counts come from tables built once; other counts are
 * built on each call.
 */
#include "shared/trading/NumberFormat.h"

#include "shared/trading/Decimal.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace ondel::trading {

namespace {

constexpr int TableSize = 16;
// Rounding stops at 15 digits even when more decimals are asked for; the text then still has the
// requested length.
constexpr int MaxRoundDigits = 15;

QString BuildPattern(int digits, bool grouping) {
    QString p = grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (digits > 0)
        p += u'.' + QString(digits, u'0');
    return p;
}

QString BuildZero(int digits) {
    return digits < 1 ? QStringLiteral("0") : QStringLiteral("0.") + QString(digits, u'0');
}

struct Tables {
    std::array<QString, TableSize> Zeros;
    std::array<QString, TableSize> Plain;
    std::array<QString, TableSize> Sep;
    Tables() {
        for (int d = 0; d < TableSize; ++d) {
            Zeros[d] = BuildZero(d);
            Plain[d] = BuildPattern(d, false);
            Sep[d] = BuildPattern(d, true);
        }
    }
};

const Tables& T() {
    // Built on the first call, with initialisation that C++ guarantees to run once even across
    // threads.
    static const Tables tables;
    return tables;
}

}  // namespace

double NumberFormat::Shown(double value, int digits) {
    // NaN and infinity count as 0.
    if (!std::isfinite(value))
        return 0;
    const double v = Decimal::RoundHalfAway(value, std::clamp(digits, 0, MaxRoundDigits));
    // Negative zero equals 0, so this swaps it for a plain zero and drops the sign bit.
    return v == 0 ? 0.0 : v;
}

QString NumberFormat::Zero(int digits) {
    if (digits < 1)
        return QStringLiteral("0");
    if (digits < TableSize)
        return T().Zeros[digits];
    return BuildZero(digits);
}

QString NumberFormat::Pattern(int digits, bool grouping) {
    if (digits >= 0 && digits < TableSize)
        return grouping ? T().Sep[digits] : T().Plain[digits];
    return BuildPattern(digits, grouping);
}

QString NumberFormat::Compose(const QString& prefix, double value, const QString& pattern) {
    return prefix + Decimal::Format(value, pattern);
}

QString NumberFormat::Unsigned(double value, int digits, bool grouping) {
    // Within the tables one decimal rounding does it all: half away from zero, sign first, zero unsigned.
    if (digits >= 0 && digits < TableSize && std::isfinite(value))
        return Decimal::Format(value, grouping ? T().Sep[digits] : T().Plain[digits], Decimal::Minus::True);
    // Reached for digit counts outside the tables and for values that are not finite. The sign is
    // split off so that MinusText can go in front of the magnitude.
    const double v = Shown(value, digits);
    if (v == 0)
        return Zero(digits);
    return Compose(v < 0 ? MinusText : QString(), std::abs(v), Pattern(digits, grouping));
}

QString NumberFormat::Price(double value, int digits) {
    return Unsigned(value, std::clamp(digits, 0, 10), false);
}

QString NumberFormat::Tone(double value, int digits) {
    const double v = Shown(value, digits);
    return v > 0 ? QStringLiteral("up") : v < 0 ? QStringLiteral("dn") : QString();
}

std::optional<bool> NumberFormat::Direction(double value, int digits) {
    const double v = Shown(value, digits);
    // At two digits 0.004 shows as zero and has no direction, while 0.006 shows as 0.01 and gives
    // true.
    if (v == 0)
        return std::nullopt;
    return v > 0;
}

QString NumberFormat::Csv(double value, int digits) {
    const double v = Shown(value, digits);
    if (v == 0)
        return Zero(digits);
    // Uses a plain hyphen and no grouping, so the number stays machine-readable and brings no
    // comma into the field.
    return Compose(v < 0 ? QStringLiteral("-") : QString(), std::abs(v), Pattern(digits, false));
}

// Returns the decimals and whether thousands are grouped: "N3" gives 3 and true, "F1" gives 1 and
// false, "#,##0.00" gives 2 and true. Only the part before the first semicolon counts, and an
// empty pattern means 2 and true.
std::pair<int, bool> NumberFormat::ParsePattern(const QString& pattern) {
    if (pattern.isEmpty())
        return {2, true};
    const QString first = pattern.section(u';', 0, 0);
    if (first.isEmpty())
        return {2, true};
    const QChar c = first.front();
    if (c == u'F' || c == u'f' || c == u'N' || c == u'n') {
        bool ok = false;
        const int n = first.mid(1).trimmed().toInt(&ok);
        if (ok)
            return {n, c == u'N' || c == u'n'};
    }
    const qsizetype dot = first.indexOf(u'.');
    const int digits = dot < 0 ? 0 : static_cast<int>(first.size() - dot - 1);
    return {digits, first.contains(u',')};
}

QString NumberFormat::Pattern(double value, const QString& pattern) {
    // These two patterns skip the parsing and go straight to the table-backed path.
    if (pattern == QLatin1String("0.00") || pattern == MoneyPattern)
        return Unsigned(value, 2, pattern == MoneyPattern);
    const QString first = pattern.section(u';', 0, 0);
    const auto [digits, grouping] = ParsePattern(first);
    const bool optionalDecimals = first.contains(QLatin1String(".#"));
    const double v = Shown(value, digits);
    if (v == 0)
        return optionalDecimals ? QStringLiteral("0") : Zero(digits);
    QString body;
    if (optionalDecimals) {
        // The caller's pattern is used itself, since a rebuilt one would turn optional decimals
        // into fixed zeros. Leading signs are removed because the minus is added at the end.
        QString own = first;
        while (!own.isEmpty() && (own.front() == u'+' || own.front() == u'-'))
            own.remove(0, 1);
        body = Decimal::Format(std::abs(v), own);
    } else {
        body = Decimal::Format(std::abs(v), Pattern(digits, grouping));
    }
    return v < 0 ? MinusText + body : body;
}

}  // namespace ondel::trading
