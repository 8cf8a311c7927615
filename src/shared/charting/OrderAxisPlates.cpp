#include "shared/charting/OrderAxisPlates.h"

#include "shared/charting/PositionGrouping.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace ondel::charting {

QList<OrderAxisPlates::Plate> OrderAxisPlates::Build(const QList<PositionOverlay>& positions,
                                                     const QList<PendingOverlay>& pendings, const QString& mode,
                                                     DragHandle dragging, const QString& draggedId,
                                                     double draggedPrice) {
    QList<Plate> plates;
    const QString m = PositionGrouping::Normalize(mode);
    if (m == PositionGrouping::Each) {
        for (const PositionOverlay& p : positions)
            plates.append({p.OpenPrice, p.IsBuy ? Kind::BuyEntry : Kind::SellEntry});
    } else if (m == PositionGrouping::Grouped) {
        for (bool buy : {true, false}) {
            double volume = 0, weighted = 0, plain = 0;
            int count = 0;
            for (const PositionOverlay& p : positions) {
                if (p.IsBuy != buy)
                    continue;
                volume += p.Volume;
                weighted += p.Volume * p.OpenPrice;
                plain += p.OpenPrice;
                ++count;
            }
            if (count > 0)
                plates.append({volume > 0 ? weighted / volume : plain / count, buy ? Kind::BuyEntry : Kind::SellEntry});
        }
    }
    for (const PositionOverlay& p : positions) {
        const bool mine = draggedId == p.PositionId;
        if (dragging == DragHandle::StopLoss && mine)
            plates.append({draggedPrice, Kind::Sl});
        else if (p.SlPrice)
            plates.append({*p.SlPrice, Kind::Sl});
        if (dragging == DragHandle::TakeProfit && mine)
            plates.append({draggedPrice, Kind::Tp});
        else if (p.TpPrice)
            plates.append({*p.TpPrice, Kind::Tp});
    }
    for (const PendingOverlay& o : pendings) {
        const bool dragged = dragging == DragHandle::PendingEntry && draggedId == o.OrderId;
        plates.append({dragged ? draggedPrice : o.EntryPrice, o.IsBuy ? Kind::BuyEntry : Kind::SellEntry});
        if (o.SlPrice)
            plates.append({*o.SlPrice, Kind::Sl});
        if (o.TpPrice)
            plates.append({*o.TpPrice, Kind::Tp});
    }
    return plates;
}

QList<float> AxisPlateLayout::Place(const QList<float>& wanted, const QList<std::pair<float, float>>& bands, float height) {
    const int n = int(wanted.size());
    QList<float> placed(n, 0.0f);
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return wanted[a] < wanted[b]; });
    const float half = height * 0.5f;
    float lowest = -std::numeric_limits<float>::infinity();
    const auto freeOfBands = [&](float c) {
        for (const auto& [low, high] : bands)
            if (!(c + half <= low + 0.01f || c - half >= high - 0.01f))
                return false;
        return true;
    };
    // Two hundred plates a frame: the candidates' room is made once.
    QVarLengthArray<float, 16> candidates;
    for (int i : std::as_const(order)) {
        const float y0 = wanted[i];
        // A plate that fits at its own row stays there: no other candidate comes nearer.
        if (y0 >= lowest && freeOfBands(y0)) {
            placed[i] = y0;
            lowest = y0 + height;
            continue;
        }
        candidates.clear();
        candidates.append(std::max(y0, lowest));
        for (const auto& [low, high] : bands) {
            candidates.append(low - half);
            candidates.append(high + half);
        }
        std::optional<float> best;
        for (float c : std::as_const(candidates)) {
            if (!(c >= lowest - 0.01f) || !freeOfBands(c))
                continue;
            if (!best || std::abs(c - y0) < std::abs(*best - y0))
                best = c;
        }
        // Finite bands always leave a candidate; the start is the fallback for anything else.
        const float y = best.value_or(candidates.first());
        placed[i] = y;
        lowest = y + height;
    }
    return placed;
}

}  // namespace ondel::charting
