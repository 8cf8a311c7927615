#pragma once

#include "shared/charting/drawings/IDrawingMap.h"
#include "shared_ui/charting/ChartFrame.h"

namespace ondel::chartui {

// The drawing map of one frame: times and prices to pixels with this frame's view, so drawings are
// mapped with the very range and bars they are painted over. Times between bar starts fall between the
// bars; times beyond the loaded bars continue at the timeframe's bar length.
class FrameDrawingMap : public charting::IDrawingMap {
public:
    explicit FrameDrawingMap(const ChartFrame& f) : _f(f) {}

    double X(qint64 time) const override;
    double Y(double price) const override { return _f.Y(price); }
    double PlotRight() const override { return _f.PlotRight(); }
    double PlotBottom() const override { return _f.PlotBottom(); }
    int Digits() const override { return _f.M.Digits; }
    double Pitch() const override { return _f.Out.CachedPitch; }
    QString TimeText(qint64 time) const override { return _f.CrossTime(time); }
    std::optional<double> PointValuePerLot() const override { return _f.In.PointValuePerLot; }
    std::optional<double> LastPrice() const override;
    std::optional<double> DefaultLots() const override { return _f.In.DefaultLots; }
    std::optional<qint64> LastBarTime() const override;
    std::optional<double> CloseAtX(double x) const override;
    bool PriceReachedSince(qint64 since, double price) const override;

private:
    const ChartFrame& _f;
};

}  // namespace ondel::chartui
