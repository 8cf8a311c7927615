#pragma once

#include "shared/charting/PositionOverlay.h"

#include <QList>
#include <QString>

#include <limits>
#include <utility>

namespace ondel::charting {

// The chart control's current drag handle.
enum class DragHandle { None = 0, StopLoss = 1, TakeProfit = 2, Entry = 3, PendingEntry = 4, PendingSl = 5, PendingTp = 6 };

// The plates of entry, stop-loss and take-profit levels on the price axis.
class OrderAxisPlates {
public:
    enum class Kind { BuyEntry = 0, SellEntry = 1, Sl = 2, Tp = 3 };
    struct Plate {
        double Price = 0;
        OrderAxisPlates::Kind Kind = Kind::BuyEntry;
        bool operator==(const Plate&) const = default;
    };

    static QList<Plate> Build(const QList<PositionOverlay>& positions, const QList<PendingOverlay>& pendings,
                              const QString& mode, DragHandle dragging, const QString& draggedId, double draggedPrice);
};

// Moves plates vertically so they neither overlap nor cover the plates the renderer keeps for itself.
class AxisPlateLayout {
public:
    // The placed centre y of each plate, in input order.
    static QList<float> Place(const QList<float>& wanted, const QList<std::pair<float, float>>& bands, float height);
    // The plates' indices from the highest wanted row down (ties in input order): the order Place places them in.
    static QList<int> Order(const QList<float>& wanted);
    // Place with that order made once (`order` is Order(wanted)), the plates kept inside [top, bottom]: a plate whose
    // wanted row leaves it no room there is not shown and keeps that row; one pushed past the bottom moves up with
    // the plates above it; one that finds no free row inside at all gets infinity.
    static QList<float> Place(const QList<float>& wanted, const QList<int>& order,
                              const QList<std::pair<float, float>>& bands, float height,
                              float top = -std::numeric_limits<float>::infinity(),
                              float bottom = std::numeric_limits<float>::infinity());
    // The centre of one plate `height` tall kept inside [top, bottom]: `wanted` where the plate covers no band
    // there, else the row nearest it that sits `gap` clear of a band and covers none (`wanted`, kept inside,
    // when there is no such row).
    static float FreeRow(float wanted, const QList<std::pair<float, float>>& bands, float height, float gap, float top,
                         float bottom);
};

}  // namespace ondel::charting
