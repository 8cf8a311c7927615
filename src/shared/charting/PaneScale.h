#pragma once

#include <cmath>
#include <utility>

namespace ondel::charting {

// A pane's pixels against its prices and bars: the one mapping the control's hit tests and drags and every painter
// read, so what is hit is what is drawn. Bar i's centre lies at (i − LeftIndex) × Pitch + LeftInsetPx; High sits
// TopInsetPx below the pane's top and Low BottomInsetPx above its bottom. Every step is written in one order, so a
// value maps to the same bits wherever it is mapped.
struct PaneScale {
    static constexpr double LeftInsetPx = 4;
    static constexpr double TopInsetPx = 12;
    static constexpr double BottomInsetPx = 28;
    static constexpr double InsetsPx = TopInsetPx + BottomInsetPx;

    double High = 1;
    double Low = 0;
    double PaneHeight = 0;
    double LeftIndex = 0;
    double Pitch = 0;

    double X(double index) const { return (index - LeftIndex) * Pitch + LeftInsetPx; }
    // The fractional bar index at x.
    double IndexAt(double x) const { return (x - LeftInsetPx) / Pitch + LeftIndex; }
    // The bar whose centre lies nearest to x; a point halfway between two bars takes the even one.
    double NearestIndex(double x) const { return std::nearbyint(IndexAt(x)); }

    double Y(double price) const { return (High - price) / (High - Low) * (PaneHeight - InsetsPx) + TopInsetPx; }
    double PriceAt(double y) const { return High - (High - Low) * (y - TopInsetPx) / (PaneHeight - InsetsPx); }
};

}  // namespace ondel::charting
