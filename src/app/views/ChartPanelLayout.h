#pragma once

#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/drawings/DrawingKind.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace ondel::app {

// The chart panel's arithmetic, kept apart from its view so it can be checked without a window: how far the
// header's OHLC legend is compacted, where the drawing style bar goes, which one-click side may be pressed and
// what a menu row's tag asks for.
class ChartPanelLayout {
public:
    // Widest tier first: 0 shows the change text, 1 drops it, 2 shrinks the legend's font and spacing, 3 also
    // tightens the timeframe chips.
    static constexpr int TightestLegendTier = 3;

    // The tier at which the legend fits the room left to it, starting at `start` (0 after the bar resized).
    // need(tier) is the legend's width at that tier.
    static int LegendTier(double available, const std::function<double(int)>& need, int start);

    struct StyleBarRoom {
        double PlotW = 0, PlotH = 0;   // the chart's plot area
        double BarW = 0, BarH = 0;     // the bar's measured size
        charting::ToolbarPlacement::Offset Saved;  // the user's place relative to the top centre
        std::optional<charting::ToolbarPlacement::Rect> Box;  // the selected drawing's pixel box
        bool Dragging = false;
        std::optional<QPointF> At;     // where the bar was last placed for this drawing
        double Inset = 0;              // room the one-click strip takes at the top left
    };
    // Where the style bar's top-left corner goes: where it was for this drawing, else the user's place, the top
    // centre, the bottom centre or the bottom left, whichever keeps the drawing clear, and then clear of the
    // one-click strip.
    static QPointF PlaceStyleBar(const StyleBarRoom& room);

    // A one-click side may be pressed when it can trade, or when only the margin check refuses it (the press
    // then explains itself).
    static bool StripSideEnabled(bool canSide, bool canOpen, bool quoteStale, const QString& notice);
    // A press on a side that only a margin refusal blocks is refused on the strip.
    static bool RefusedOnStrip(bool canSide, const QString& notice);

    // The drawing kind a DRAW menu row's tag names: a member name (exact case) or its number.
    static std::optional<charting::DrawingKind> ToolOfTag(const QString& tag);
    // "CANDLES ▾", "BARS ▾", "LINE ▾"; an unknown style reads as candles.
    static QString ChartStyleCaption(const QString& style);
};

}  // namespace ondel::app
