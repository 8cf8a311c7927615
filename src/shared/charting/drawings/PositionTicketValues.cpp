#include "shared/charting/drawings/PositionTicketValues.h"

#include "shared/charting/drawings/DrawingGeometry.h"
#include "shared/charting/drawings/PositionMoney.h"

#include <algorithm>
#include <cmath>

namespace ondel::charting {

double PositionTicketValues::NearDistance(std::optional<int> stopLevel, double bid, double ask, int digits) {
    if (stopLevel && *stopLevel > 0)
        return *stopLevel * PositionMoney::PointSize(digits);
    return std::max(ask - bid, 0.0);
}

std::optional<PositionTicketValues> PositionTicketValues::From(const ChartDrawing& d, double bid, double ask,
                                                               int digits, std::optional<int> stopLevel) {
    const auto third = d.Third();
    if (!DrawingGeometry::IsPositionTool(d.Kind()) || !third)
        return std::nullopt;
    const bool isLong = d.Kind() == DrawingKind::LongPosition;
    const double target = third->Y;
    if (!DrawingGeometry::PositionOf(isLong, d.Y1(), d.Y2(), target, digits).Valid)
        return std::nullopt;
    const double near = NearDistance(stopLevel, bid, ask, digits);
    const double market = isLong ? ask : bid;
    QString type;
    if (market <= 0 || near + 1e-9 >= std::abs(d.Y1() - market))
        type = QStringLiteral("MARKET");
    else if (isLong)
        type = market > d.Y1() ? QStringLiteral("LIMIT") : QStringLiteral("STOP");
    else
        type = market < d.Y1() ? QStringLiteral("LIMIT") : QStringLiteral("STOP");
    return PositionTicketValues{isLong, type, d.Y1(), d.Y2(), target, d.Lots()};
}

}  // namespace ondel::charting
