#pragma once

#include <QString>

#include <optional>

namespace ondel::charting {

// The chart's pixel mapping as the shape builder sees it. The members after TimeText have defaults, so that a
// map that knows nothing of prices, volumes or bars still builds every shape.
class IDrawingMap {
public:
    virtual ~IDrawingMap() = default;
    virtual double X(qint64 time) const = 0;
    virtual double Y(double price) const = 0;
    // Right edge of the plot (left of the price axis) and bottom of the main pane (above the time axis).
    virtual double PlotRight() const = 0;
    virtual double PlotBottom() const = 0;
    virtual int Digits() const = 0;
    virtual double Pitch() const = 0;
    virtual QString TimeText(qint64 time) const = 0;

    // Money value of one point for one lot.
    virtual std::optional<double> PointValuePerLot() const { return std::nullopt; }
    virtual std::optional<double> LastPrice() const { return std::nullopt; }
    virtual std::optional<double> DefaultLots() const { return std::nullopt; }
    // Open time of the latest bar.
    virtual std::optional<qint64> LastBarTime() const { return std::nullopt; }
    // Close of the last bar drawn at or left of pixel x.
    virtual std::optional<double> CloseAtX(double) const { return std::nullopt; }
    // Whether the market traded through the price at or after `since`; true without bars.
    virtual bool PriceReachedSince(qint64, double) const { return true; }
};

}  // namespace ondel::charting
