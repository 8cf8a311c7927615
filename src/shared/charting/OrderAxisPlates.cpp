#include "shared/charting/OrderAxisPlates.h"

#include "shared/charting/PositionGrouping.h"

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

QList<int> AxisPlateLayout::Order(const QList<float>& wanted) {
    QList<int> order(wanted.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return wanted[a] < wanted[b]; });
    return order;
}

QList<float> AxisPlateLayout::Place(const QList<float>& wanted, const QList<std::pair<float, float>>& bands, float height) {
    return Place(wanted, Order(wanted), bands, height);
}

QList<float> AxisPlateLayout::Place(const QList<float>& wanted, const QList<int>& order,
                                    const QList<std::pair<float, float>>& bands, float height, float top,
                                    float bottom) {
    QList<float> placed = wanted;
    const float half = height * 0.5f;
    const float lo = top + half, hi = bottom - half;
    const auto shown = [&](float y) { return y >= lo && y <= hi; };
    const auto inside = [&](float c) { return c >= lo - 0.01f && c <= hi + 0.01f; };
    const auto freeOfBands = [&](float c) {
        for (const auto& [low, high] : bands)
            if (!(c + half <= low + 0.01f || c - half >= high - 0.01f))
                return false;
        return true;
    };
    // Downwards, from the highest wanted row: a plate that finds no row inside is past the bottom (infinity).
    float lowest = -std::numeric_limits<float>::infinity();
    for (int i : std::as_const(order)) {
        const float y0 = wanted[i];
        if (!shown(y0))
            continue;
        // The start, then each band's edges: the nearest that clears every band wins, the first of equals. The
        // cheap tests come first; a band test is made only for a candidate that would win.
        const float start = std::max(y0, lowest);
        std::optional<float> best;
        float bestOff = 0;
        const auto consider = [&](float c) {
            if (!(c >= lowest - 0.01f) || !inside(c))
                return;
            const float off = std::abs(c - y0);
            if (best && !(off < bestOff))
                return;
            if (!freeOfBands(c))
                return;
            best = c;
            bestOff = off;
        };
        consider(start);
        for (const auto& [low, high] : bands) {
            consider(low - half);
            consider(high + half);
        }
        if (best) {
            placed[i] = *best;
            lowest = *best + height;
        } else {
            placed[i] = std::numeric_limits<float>::infinity();
        }
    }
    // Upwards, from the lowest: a plate below the room left under the next one moves up to the lowest free row
    // there, which makes the plates above it move up in turn.
    float highest = std::numeric_limits<float>::infinity();
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        const int i = *it;
        if (!shown(wanted[i]))
            continue;
        const float cap = std::min(hi, highest);
        if (placed[i] <= cap + 0.01f) {
            highest = placed[i] - height;
            continue;
        }
        std::optional<float> best;
        const auto consider = [&](float c) {
            if (c <= cap + 0.01f && c >= lo - 0.01f && (!best || c > *best) && freeOfBands(c))
                best = c;
        };
        consider(cap);
        for (const auto& [low, high] : bands)
            consider(low - half);
        if (best) {
            placed[i] = *best;
            highest = *best - height;
        } else {
            placed[i] = std::numeric_limits<float>::infinity();
        }
    }
    return placed;
}

float AxisPlateLayout::FreeRow(float wanted, const QList<std::pair<float, float>>& bands, float height, float gap,
                              float top, float bottom) {
    const float half = height * 0.5f;
    const float lo = top + half, hi = std::max(lo, bottom - half);
    const auto fits = [&](float c) {
        if (!(c >= lo - 0.01f && c <= hi + 0.01f))
            return false;
        for (const auto& [low, high] : bands)
            if (!(c + half <= low + 0.01f || c - half >= high - 0.01f))
                return false;
        return true;
    };
    const float start = std::clamp(wanted, lo, hi);
    if (fits(start))
        return start;
    std::optional<float> best;
    for (const auto& [low, high] : bands)
        for (const float c : {low - gap - half, high + gap + half})
            if ((!best || std::abs(c - wanted) < std::abs(*best - wanted)) && fits(c))
                best = c;
    return best.value_or(start);
}

}  // namespace ondel::charting
