/*
 * Works out what an account has earned since a given moment. Starts reads the day and week moments
 * from the account JSON, StartPrice finds a symbol's price near such a moment, and Compute adds
 * realised closes to the part of each floating result made since then. The functions share no
 * state.
 */
#include "shared/trading/schedule/PeriodPnl.h"

#include "shared/core/DisplayTime.h"

#include <cstdlib>
#include <limits>

namespace ondel::trading {

namespace {

std::optional<QDateTime> StartOf(const io::JsonElement& account, QStringView key) {
    const io::JsonElement value = account.Get(key);
    if (!value.IsString())
        return std::nullopt;
    return DisplayTime::ParseUtc(value.String());
}

}  // namespace

std::optional<std::pair<QDateTime, QDateTime>> PeriodPnl::Starts(const io::JsonElement& account) {
    if (!account.IsObject())
        return std::nullopt;
    const auto day = StartOf(account, u"tradingDayStart");
    const auto week = StartOf(account, u"tradingWeekStart");
    if (!day || !week)
        return std::nullopt;
    return std::make_pair(*day, *week);
}

std::optional<double> PeriodPnl::StartPrice(const QList<std::pair<qint64, double>>& points, const QDateTime& start) {
    const qint64 s = start.toMSecsSinceEpoch();
    std::optional<double> best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const auto& [time, price] : points) {
        const qint64 d = std::llabs(time - s);
        // Times are in milliseconds, so a point up to one hour before or after the start counts.
        // On equal distance the earlier list entry stays.
        if (d <= 3'600'000 && d < bestDistance && price > 0) {
            best = price;
            bestDistance = d;
        }
    }
    return best;
}

PeriodPnl::Result PeriodPnl::Compute(const QDateTime& start, const QList<AccountMath::Close>& closes,
                                     const QList<Position>& positions) {
    Result result{AccountMath::RealizedSince(closes, start), 0};
    for (const Position& p : positions) {
        if (!p.FloatingNow)
            continue;
        if (p.OpenedAt >= start) {
            result.Pnl += *p.FloatingNow;
        } else if (p.StartPrice && *p.StartPrice > 0 && p.Rate) {
            const double move = p.IsBuy ? *p.StartPrice - p.OpenPrice : p.OpenPrice - *p.StartPrice;
            // A buy of 1 lot of 100000 opened at 1.1000, with 1.1050 at the start and rate 1, had
            // earned 500 before the period: a floating 700 adds 200.
            result.Pnl += *p.FloatingNow - *p.Rate * (move * p.Volume * p.ContractSize);
        } else {
            // With no start price or rate the whole floating result counts, and the tally says so.
            result.Pnl += *p.FloatingNow;
            ++result.Approximate;
        }
    }
    return result;
}

}  // namespace ondel::trading
