/*
 * Finds a conversion factor from the mid price of the joined pair name, then from the reversed
 * pair inverted, then from two legs through USD. A quote that is missing or too old counts as
 * absent at each step, so the search moves on or ends without a result. Quote currencies read from
 * symbol names are cached for the whole process behind a shared lock.
 */
#include "shared/trading/quotes/FxRates.h"

#include <QHash>

#include <algorithm>

#include <mutex>
#include <shared_mutex>

namespace ondel::trading {
namespace {

std::optional<double> Mid(const QString& symbol, const FxRates::Lookup& lookup, qint64 nowMs) {
    const std::optional<FxQuote> q = lookup(symbol);
    if (!q || nowMs - q->TickAtMs >= FxRates::MaxAgeMs)
        return std::nullopt;
    const double mid = (q->Bid + q->Ask) * 0.5;
    // A mid that isn't positive is refused, which also keeps Direct from dividing by zero when it
    // inverts.
    if (!(mid > 0))
        return std::nullopt;
    return mid;
}

std::optional<double> Direct(const QString& x, const QString& y, const FxRates::Lookup& lookup, qint64 nowMs) {
    if (const auto m = Mid(x + y, lookup, nowMs))
        return m;
    if (const auto m = Mid(y + x, lookup, nowMs))
        return 1.0 / *m;
    return std::nullopt;
}

struct NameCache {
    std::shared_mutex Gate;
    QHash<QString, QString> Map;
};

NameCache& Names() {
    static NameCache cache;
    return cache;
}

}  // namespace

std::optional<double> FxRates::ConversionRate(const QString& from, const QString& to, const Lookup& lookup, qint64 nowMs) {
    const QString f = Code(from);
    const QString t = Code(to);
    if (!f.isEmpty() && f == t)
        return 1.0;
    if (f.isEmpty() || t.isEmpty())
        return std::nullopt;
    if (const auto d = Direct(f, t, lookup, nowMs))
        return d;
    static const QString usd = QStringLiteral("USD");
    // EUR to JPY with EURUSD at 1.10 and USDJPY at 150 gives 1.10 * 150 = 165. When one side is
    // USD, Direct has already tried the pair.
    if (f != usd && t != usd) {
        const auto a = Direct(f, usd, lookup, nowMs);
        const auto b = Direct(usd, t, lookup, nowMs);
        if (a && b)
            return *a * *b;
    }
    return std::nullopt;
}

QString FxRates::QuoteCurrencyFromName(const QString& symbol) {
    NameCache& cache = Names();
    {
        std::shared_lock lock(cache.Gate);
        const auto it = cache.Map.constFind(symbol);
        if (it != cache.Map.constEnd())
            return *it;
    }
    const QString name = Code(symbol);
    QString answer;
    if (name.size() == 6 && std::all_of(name.begin(), name.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; }))
        answer = name.right(3);
    std::unique_lock lock(cache.Gate);
    // Once 4096 names are held, further ones are worked out on each call, which bounds the memory.
    // Empty answers are cached as well.
    if (cache.Map.size() < 4096)
        cache.Map.insert(symbol, answer);
    return answer;
}

}  // namespace ondel::trading
