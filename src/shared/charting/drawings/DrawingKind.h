#pragma once

namespace ondel::charting {

// The kinds of chart drawings; the names are the JSON names and the tool icons' keys.
enum class DrawingKind {
    Unknown = 0, TrendLine, HorizontalLine, Ray, Rectangle, Fibonacci, VerticalLine, HorizontalRay, ExtendedLine,
    TrendAngle, CrossLine, ParallelChannel, FibExtension, Pitchfork, LongPosition, ShortPosition, DateRange,
    PriceRange, Measure, Brush, Path, Text, Note, PriceLabel, Flag, ArrowUp, ArrowDown,
};

}  // namespace ondel::charting
