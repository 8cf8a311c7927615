/*
 * Copies the style fields between a drawing and a tool's saved defaults.
 */
#include "shared/charting/drawings/DrawingDefaults.h"

namespace ondel::charting {

DrawingDefaults DrawingDefaults::From(const ChartDrawing& d) {
    // Filled by position, so the order must match the struct's fields; swapping the two extend
    // flags would still compile.
    return {d.Color(), d.Width(), d.Style(), d.Opacity(), d.Fill(), d.ExtendLeft(), d.ExtendRight(), d.FontSize()};
}

ChartDrawing DrawingDefaults::Apply(const ChartDrawing& d) const {
    return d.WithColor(Color)
        .WithWidth(Width)
        .WithStyle(Style)
        .WithOpacity(Opacity)
        .WithFill(Fill)
        .WithExtendLeft(ExtendLeft)
        .WithExtendRight(ExtendRight)
        .WithFontSize(FontSize);
}

}  // namespace ondel::charting
