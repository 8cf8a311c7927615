#pragma once

#include "shared/charting/drawings/ChartDrawing.h"
#include "shared/charting/drawings/DrawingShape.h"
#include "shared/charting/drawings/IDrawingMap.h"

#include <QString>

#include <optional>

namespace ondel::charting {

// Turns one drawing into its pixel primitives for one chart: segments, fills, labels with their texts,
// markers and hit rectangles, by kind. Numbers in labels use the invariant notation ("." and "-"). Shapes stay
// bounded whatever a file or the server holds, since a hit test builds every shape on each pointer move: a
// free-hand line keeps one vertex per pixel step, a Fibonacci tool at most MaxLevels levels, a label at most
// MaxLabelChars characters.
class DrawingShapes {
public:
    static constexpr float DefaultSpanPx = 120;
    static inline const QString AddTextLabel = QStringLiteral("+ Add text");
    static constexpr int MaxLevels = 64;
    static constexpr int MaxLabelChars = 1000;

    struct Shade {
        DrawSeg Rect;
        int Role = 3;
    };

    // `detail`: built for a hit test, or painted while placed, selected or hovered.
    static DrawingShape Build(const ChartDrawing& d, const IDrawingMap& map, bool detail);
    // Exactly `digits` decimals (none for 0 or less).
    static QString Price(double price, int digits);
    // The change from Y1 to Y2: "-0.00120 (-0.11%)  120 pts".
    static QString RangeText(const ChartDrawing& d, int digits);
    // "45m", "2h 5m", "1d 2h".
    static QString Span(qint64 ms);
    static bool IsLineTool(DrawingKind kind);
    // The live profit or loss shade of a position tool, once the market traded at its entry.
    static std::optional<Shade> LivePnlShade(bool isLong, double entry, double stop, double target, float xLeft,
                                             float xRight, const IDrawingMap& map, qint64 since);
    static void AddGeneric(DrawingShape& shape, const ChartDrawing& d, const IDrawingMap& map, float x1, float y1,
                           float x2, float y2, bool detail);
    // |a - b| without overflow.
    static qint64 TimeSpan(qint64 a, qint64 b);
};

}  // namespace ondel::charting
