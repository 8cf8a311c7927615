#include "shared/core/NumberFormat.h"

#include "shared/core/Decimal.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>

namespace ondel::core {

namespace {

constexpr int TableSize = 16;
constexpr int MaxRoundDigits = 15;
// Below this, a value rounded to 15 digits still reads back as a double; above it the rounding
// overflows and the shown value is 0, which only the two-step path gives.
constexpr double OneRoundingLimit = 1e308;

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
    std::array<Decimal::Shape, TableSize> PlainShape;
    std::array<Decimal::Shape, TableSize> SepShape;
    Tables() {
        for (int d = 0; d < TableSize; ++d) {
            Zeros[d] = BuildZero(d);
            Plain[d] = BuildPattern(d, false);
            Sep[d] = BuildPattern(d, true);
            PlainShape[d] = Decimal::ShapeOf(Plain[d]);
            SepShape[d] = Decimal::ShapeOf(Sep[d]);
        }
    }
};

const Tables& T() {
    static const Tables tables;
    return tables;
}

// How a caller's pattern formats, read once per pattern.
struct PatternPlan {
    enum class Kind {
        TwoDecimals,  // "0.00" or the money pattern: as Unsigned
        OneRounding,  // the shape rounds where the pattern's digits do: one decimal rounding does it all
        TwoRoundings  // rounded to the pattern's digits first, then by the shape
    };
    Kind How = Kind::TwoDecimals;
    bool Grouping = false;
    int Digits = 2;
    QString ZeroText;
    Decimal::Shape Body;
    // Values of a smaller size are written by Body in one rounding; the rest take the kind's own path.
    double DirectBelow = 0;
};

PatternPlan PlanOf(const QString& pattern) {
    PatternPlan plan;
    if (pattern == QLatin1String("0.00") || pattern == NumberFormat::MoneyPattern) {
        plan.Grouping = pattern == NumberFormat::MoneyPattern;
        plan.Body = plan.Grouping ? T().SepShape[2] : T().PlainShape[2];
        plan.DirectBelow = std::numeric_limits<double>::infinity();  // as Unsigned: every finite value
        return plan;
    }
    const QString first = pattern.section(u';', 0, 0);
    const auto [digits, grouping] = NumberFormat::ParsePattern(first);
    const bool optionalDecimals = first.contains(QLatin1String(".#"));
    plan.Digits = digits;
    plan.Grouping = grouping;
    plan.ZeroText = optionalDecimals ? QStringLiteral("0") : NumberFormat::Zero(digits);
    if (optionalDecimals) {
        QStringView own = first;
        while (!own.isEmpty() && (own.front() == u'+' || own.front() == u'-'))
            own = own.mid(1);
        plan.Body = Decimal::ShapeOf(own);
    } else {
        plan.Body = Decimal::ShapeOf(NumberFormat::Pattern(digits, grouping));
    }
    // Rounding to the digits gives a decimal of at most 15 digits, which reads back from its double
    // unchanged; a shape that rounds at the same place then changes nothing.
    if (digits >= 0 && digits <= MaxRoundDigits && plan.Body.MaxDec == digits) {
        plan.How = PatternPlan::Kind::OneRounding;
        plan.Body.ZeroText = plan.ZeroText;
        plan.DirectBelow = OneRoundingLimit;
    } else {
        plan.How = PatternPlan::Kind::TwoRoundings;
    }
    return plan;
}

// Callers use a handful of patterns per thread: the last few plans are kept.
struct PlanCache {
    struct Entry {
        QString Pattern;
        PatternPlan Plan;
        bool Used = false;
    };
    std::array<Entry, 8> Entries;
    size_t Next = 0;

    // A caller's pattern is mostly one shared string: its data is compared before its text.
    const PatternPlan* Seen(const QString& pattern) const {
        for (const Entry& e : Entries) {
            if (e.Used && e.Pattern.constData() == pattern.constData() && e.Pattern.size() == pattern.size())
                return &e.Plan;
        }
        return nullptr;
    }

    // Out of line, so that a plan seen before costs no more than the look above.
    [[gnu::noinline]] const PatternPlan& Find(const QString& pattern) {
        for (const Entry& e : Entries) {
            if (e.Used && e.Pattern == pattern)
                return e.Plan;
        }
        Entry& e = Entries[Next];
        Next = (Next + 1) % Entries.size();
        e = {pattern, PlanOf(pattern), true};
        return e.Plan;
    }
};

const PatternPlan& CachedPlan(const QString& pattern) {
    thread_local PlanCache cache;
    if (const PatternPlan* seen = cache.Seen(pattern))
        return *seen;
    return cache.Find(pattern);
}

}  // namespace

double NumberFormat::Shown(double value, int digits) {
    if (!std::isfinite(value))
        return 0;
    const double v = Decimal::RoundHalfAway(value, std::clamp(digits, 0, MaxRoundDigits));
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
        return Decimal::Format(value, grouping ? T().SepShape[digits] : T().PlainShape[digits], Decimal::Minus::True);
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
    // Only a value near half a unit of the last digit needs the decimal rounding to tell zero from not zero;
    // every tick asks this of every row.
    static constexpr double HalfUnit[] = {0.5, 0.05, 0.005, 5e-4, 5e-5, 5e-6, 5e-7, 5e-8, 5e-9};
    if (std::isfinite(value) && digits >= 0 && digits < int(std::size(HalfUnit))) {
        const double a = std::fabs(value);
        if (a >= 1.2 * HalfUnit[digits])
            return value > 0;
        if (a <= 0.8 * HalfUnit[digits])
            return std::nullopt;
    }
    const double v = Shown(value, digits);
    if (v == 0)
        return std::nullopt;
    return v > 0;
}

QString NumberFormat::Csv(double value, int digits) {
    // Within the tables one decimal rounding does it all, as in Unsigned.
    if (digits >= 0 && digits < TableSize && std::fabs(value) < OneRoundingLimit)
        return Decimal::Format(value, T().PlainShape[digits], Decimal::Minus::Hyphen);
    const double v = Shown(value, digits);
    if (v == 0)
        return Zero(digits);
    return Compose(v < 0 ? QStringLiteral("-") : QString(), std::abs(v), Pattern(digits, false));
}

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
    const PatternPlan& plan = CachedPlan(pattern);
    if (std::fabs(value) < plan.DirectBelow)
        return Decimal::Format(value, plan.Body, Decimal::Minus::True);
    if (plan.How == PatternPlan::Kind::TwoDecimals)
        return Unsigned(value, 2, plan.Grouping);
    const double v = Shown(value, plan.Digits);
    if (v == 0)
        return plan.ZeroText;
    const QString body = Decimal::Format(std::abs(v), plan.Body);
    return v < 0 ? MinusText + body : body;
}

}  // namespace ondel::core
