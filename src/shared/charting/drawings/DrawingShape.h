#pragma once

#include "shared/charting/drawings/DrawFill.h"
#include "shared/charting/drawings/DrawLabel.h"
#include "shared/charting/drawings/DrawMarker.h"
#include "shared/charting/drawings/DrawSeg.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace ondel::charting {

// One drawing built into pixel primitives for one chart: what the painter strokes and fills, and what pointer
// hit tests measure. Built fresh for each paint and each hit test.
class DrawingShape {
public:
    struct Rect {
        float Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool operator==(const Rect&) const = default;
    };

    std::vector<DrawSeg> Main;                       // stroked with the drawing's line
    std::vector<DrawSeg> Thin;                       // thin and dashed guides
    std::vector<DrawSeg> Boxes;                      // rectangle outlines by two corners
    std::vector<DrawFill> Fills;
    std::vector<QList<float>> Polylines;             // open, as x, y pairs
    std::vector<bool> PolylineThin;                  // one per polyline
    std::vector<DrawLabel> Labels;
    std::vector<DrawMarker> Markers;
    std::vector<DrawSeg> HitRects;                   // count as hits without being painted
    std::vector<std::pair<DrawSeg, quint32>> Colored;   // stroked in their own ARGB colour
    QString BubbleText;                              // null: no note bubble
    float BubbleX = 0;
    float BubbleY = 0;

    // The smallest rectangle around the painted primitives; all 0 without any.
    Rect Bounds() const;
    std::pair<float, float> TopLeft() const;
    // Pixels from the point to the shape; 0 on or inside it, the largest double for an empty shape.
    double Distance(double x, double y) const;
    // Even-odd rule over the x, y pairs.
    static bool Inside(const QList<float>& xy, double x, double y);
};

}  // namespace ondel::charting
