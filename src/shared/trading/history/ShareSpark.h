#pragma once

#include "shared/api/records/CandleRow.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::trading {

// The small price line drawn on a trade's share card.
class ShareSpark {
public:
    static constexpr int MinPoints = 5;
    static constexpr int MaxPoints = 120;
    static const QList<std::pair<QString, qint64>>& Frames();

    static std::pair<QString, qint64> PickTimeframe(qint64 spanMs);
    // Points relative to the entry, in the trade's favour; none when too few to draw.
    static std::optional<QList<double>> Build(const QList<api::CandleRow>& candles, qint64 openMs, qint64 endMs, qint64 barMs,
                                              double entry, double exit, bool isBuy);
};

}  // namespace ondel::trading
