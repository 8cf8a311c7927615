#pragma once
#include "shared/io/Json.h"
#include "shared/trading/account/AccountMath.h"

#include <QDateTime>
#include <QList>
#include <optional>
#include <utility>

namespace ondel::trading {

// The trading day and week: when they start, a symbol's price at the start, and what the account has
// earned since (realised closes plus the part of each open position's floating result made in the period).
class PeriodPnl {
public:
    struct Position {
        QDateTime OpenedAt;
        bool IsBuy = false;
        double Volume = 0;
        double ContractSize = 0;
        double OpenPrice = 0;
        std::optional<double> FloatingNow;
        std::optional<double> StartPrice;
        std::optional<double> Rate;

        bool operator==(const Position&) const = default;
    };

    struct Result {
        double Pnl = 0;
        int Approximate = 0;

        bool operator==(const Result&) const = default;
    };

    // (day start, week start) in UTC, from the account answer; none unless both read.
    static std::optional<std::pair<QDateTime, QDateTime>> Starts(const io::JsonElement& account);
    static std::optional<double> StartPrice(const QList<std::pair<qint64, double>>& points, const QDateTime& start);
    static Result Compute(const QDateTime& start, const QList<AccountMath::Close>& closes,
                          const QList<Position>& positions);
};

}  // namespace ondel::trading
