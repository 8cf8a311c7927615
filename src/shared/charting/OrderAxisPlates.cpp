/*
 * Decides which order levels get a plate on the price axis, and where a column of plates can stand
 * without overlap. OrderAxisPlates::Build yields prices and kinds only, while AxisPlateLayout
 * works on pixel rows, heights and ranks, so prices have to be mapped to rows in between. Column
 * relies on its input being sorted from top to bottom, which is the sequence Order gives. No state
 * is kept between calls.
 */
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
            // A side's plate sits at its volume-weighted price: 1 lot at 10 and 3 lots at 12 give
            // (10 + 36) / 4 = 11.5. The plain mean stands in when the volumes add up to 0, which
            // would otherwise divide by zero.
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
    // This loop runs in every mode, so Off removes the positions' entry plates but keeps their
    // stop-loss and take-profit plates. The drag is tested before the stored level, so a level
    // that is not set yet still gets a plate while it is being dragged out.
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

QList<float> AxisPlateLayout::Column(const QList<Plate>& plates, float top, float bottom) {
    const qsizetype n = plates.size();
    QList<float> placed(n, std::numeric_limits<float>::infinity());
    if (n == 0)
        return placed;
    // Too tall for the room: rank 0 goes first, the farthest from the highest-ranked plates first.
    QList<bool> kept(n, true);
    double total = 0;
    int topRank = plates[0].Rank;
    for (const Plate& p : plates) {
        total += p.Height;
        topRank = std::max(topRank, p.Rank);
    }
    // The 0.01 px of slack keeps a column that fits exactly from losing a plate to rounding.
    if (total > double(bottom) - double(top) + 0.01) {
        double anchor = 0;
        int anchors = 0;
        for (const Plate& p : plates)
            if (p.Rank == topRank) {
                anchor += p.Wanted;
                ++anchors;
            }
        // The divisor is at least 1, since topRank was taken from these same plates.
        anchor /= anchors;
        QList<int> drop(n);
        std::iota(drop.begin(), drop.end(), 0);
        std::stable_sort(drop.begin(), drop.end(), [&](int a, int b) {
            if (plates[a].Rank != plates[b].Rank)
                return plates[a].Rank < plates[b].Rank;
            return std::abs(plates[a].Wanted - anchor) > std::abs(plates[b].Wanted - anchor);
        });
        // Plates go one at a time until the rest fits: three of height 16 in a room of 40 total
        // 48, and one drop leaves 32. The list spans all ranks, so higher ranks follow once rank 0
        // is used up.
        for (int i : std::as_const(drop)) {
            if (total <= double(bottom) - double(top) + 0.01)
                break;
            kept[i] = false;
            total -= plates[i].Height;
        }
    }
    // Each plate's offset from the column's top edge when all touch: a column that keeps the order is one whose
    // rows minus these offsets never fall, so the rows are the ordered fit of the wanted rows minus the offsets,
    // each run of plates that would overlap moved together to the mean of its highest-ranked members' rows.
    struct Run {
        int Rank;
        double Sum;
        int Count;
        int First;
        double Value() const { return Sum / Count; }
    };
    QList<int> idx;
    QList<double> offset;
    double edge = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!kept[i])
            continue;
        idx.append(int(i));
        // Offsets point at centres: two plates of height 16 get 8 and 24. Dropped plates take no
        // room, and idx leads back to the input position.
        offset.append(edge + plates[i].Height * 0.5);
        edge += plates[i].Height;
    }
    if (idx.isEmpty())
        return placed;
    std::vector<Run> runs;
    for (qsizetype k = 0; k < idx.size(); ++k) {
        const Plate& p = plates[idx[k]];
        Run run{p.Rank, double(p.Wanted) - offset[k], 1, int(k)};
        // A run that wants to start lower than the one after it would overlap it, so the two
        // merge, and the merged run is tested again against the one before. Plates of height 16
        // and equal rank wanting rows 50 and 54 have values 42 and 30; they merge to 36 and land
        // on 44 and 60. If the first had the higher rank, the value would stay 42 and the rows
        // would be 50 and 66.
        while (!runs.empty() && runs.back().Value() > run.Value()) {
            const Run& above = runs.back();
            if (above.Rank == run.Rank) {
                run.Sum += above.Sum;
                run.Count += above.Count;
            } else if (above.Rank > run.Rank) {
                run.Rank = above.Rank;
                run.Sum = above.Sum;
                run.Count = above.Count;
            }
            // The merged run reaches back over the earlier plates whichever rank won. `above`
            // refers into the vector, so it must be read before pop_back.
            run.First = above.First;
            runs.pop_back();
        }
        runs.push_back(run);
    }
    // The column's top edge may go from `top` down to where its last plate touches `bottom`.
    const double lo = top, hi = std::max(lo, double(bottom) - edge);
    for (qsizetype r = 0; r < qsizetype(runs.size()); ++r) {
        // Run values never fall from one run to the next, and clamping all of them to the same
        // range preserves that, so the order and the spacing survive.
        const double z = std::clamp(runs[size_t(r)].Value(), lo, hi);
        const int end = r + 1 < qsizetype(runs.size()) ? runs[size_t(r + 1)].First : int(idx.size());
        for (int k = runs[size_t(r)].First; k < end; ++k)
            placed[idx[k]] = float(z + offset[k]);
    }
    return placed;
}

}  // namespace ondel::charting
