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

// Lays the plates of the price axis out as one column that follows their prices top to bottom.
class AxisPlateLayout {
public:
    // One plate: the row its price wants, its height (with any room it keeps clear around it) and its rank. A plate
    // moves only where plates of a higher rank cannot make room, so the last price's plate keeps its row first,
    // then the ask's and the countdown, then the orders'.
    struct Plate {
        float Wanted = 0;
        float Height = 16;
        int Rank = 0;
    };
    // The orders' indices from the highest wanted row down (ties in input order).
    static QList<int> Order(const QList<float>& wanted);
    // The centre of each plate, given top to bottom: the order is kept, none overlaps another, all stay inside
    // [top, bottom], and each is as near its wanted row as that allows. Where they cannot all fit, plates of rank 0
    // farthest from the highest-ranked ones are left out first (infinity).
    static QList<float> Column(const QList<Plate>& plates, float top, float bottom);
};

}  // namespace ondel::charting
