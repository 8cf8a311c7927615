/*
 * Formats a ping and keeps a median over a ring of recent samples; an empty ring gives 0, which Of
 * turns into empty text.
 */
#include "shared/trading/market/PingText.h"

#include "shared/core/Decimal.h"

#include <algorithm>
#include <cmath>

namespace ondel::trading {

QString PingText::Of(double milliseconds) {
    // The negated test also rejects NaN.
    if (!(milliseconds > 0) || !std::isfinite(milliseconds))
        return QString();
    // A ping of 0.3 shows as 1, not 0.
    const double n = std::max(1.0, Decimal::RoundHalfEven(milliseconds, 0));
    return QStringLiteral("Ping ") + QString::number(static_cast<qint64>(n)) + QStringLiteral(" ms");
}

PingMedian::PingMedian(int window) : _ring(static_cast<size_t>(std::max(1, window)), 0.0) {}

void PingMedian::Add(double sample) {
    if (!(sample > 0))
        return;
    _ring[static_cast<size_t>(_next)] = sample;
    _next = (_next + 1) % static_cast<int>(_ring.size());
    if (_count < static_cast<int>(_ring.size()))
        ++_count;
}

double PingMedian::Value() const {
    if (_count == 0)
        return 0;
    // Slots fill from index 0, so the first _count are the valid ones; a median needs no age
    // order.
    std::vector<double> held(_ring.begin(), _ring.begin() + _count);
    std::sort(held.begin(), held.end());
    const size_t mid = held.size() / 2;
    return held.size() % 2 ? held[mid] : (held[mid - 1] + held[mid]) / 2;
}

void PingMedian::Clear() {
    // Old samples stay in the ring but are no longer counted.
    _count = 0;
    _next = 0;
}

}  // namespace ondel::trading
