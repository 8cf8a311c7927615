#pragma once

#include "shared/charting/drawings/ChartDrawing.h"

#include <QString>

#include <optional>

namespace ondel::charting {

// The order ticket's values of a position tool: side, order type, entry, stop, target and lots.
struct PositionTicketValues {
    bool IsBuy = false;
    QString OrderType;   // "MARKET", "LIMIT" or "STOP"
    double Entry = 0;
    double Sl = 0;
    double Tp = 0;
    std::optional<double> Lots;

    bool operator==(const PositionTicketValues&) const = default;

    // Within this price distance of the market a pending order would be too close: the stop level in points
    // when there is one, else the spread.
    static double NearDistance(std::optional<int> stopLevel, double bid, double ask, int digits);
    // None for other kinds, without a target, or when the stop or target is on the wrong side of the entry.
    static std::optional<PositionTicketValues> From(const ChartDrawing& d, double bid, double ask, int digits,
                                                    std::optional<int> stopLevel);
};

}  // namespace ondel::charting
