#pragma once

#include "shared/charting/drawings/IDrawingMap.h"

#include <optional>

namespace ondel::charting::test {

// A fixed linear chart: bar i (one a minute from 0) at x = 10 + 10 i, price p at y = 100 + (1.1 - p) * 100000
// (one pixel per point of a 5-digit symbol), plot 800 by 500 pixels.
struct LinearMap : IDrawingMap {
    static constexpr qint64 Minute = 60'000;
    static qint64 Bar(int i) { return i * Minute; }

    double X(qint64 time) const override { return 10 + double(time) / Minute * 10; }
    double Y(double price) const override { return 100 + (1.1 - price) * 100000; }
    double PlotRight() const override { return 800; }
    double PlotBottom() const override { return Bottom; }
    int Digits() const override { return 5; }
    double Pitch() const override { return 10; }
    QString TimeText(qint64 time) const override { return QStringLiteral("t%1").arg(time / Minute); }
    std::optional<double> PointValuePerLot() const override { return PointValue; }
    std::optional<double> LastPrice() const override { return Last; }
    std::optional<double> DefaultLots() const override { return Lots; }
    std::optional<qint64> LastBarTime() const override { return LastBar; }
    std::optional<double> CloseAtX(double) const override { return Last; }
    bool PriceReachedSince(qint64, double) const override { return Reached; }

    double Bottom = 500;
    std::optional<double> PointValue, Last, Lots;
    std::optional<qint64> LastBar;
    bool Reached = true;
};

}  // namespace ondel::charting::test
