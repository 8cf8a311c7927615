#pragma once

#include "shared/charting/drawings/ChartDrawing.h"
#include "shared/charting/drawings/DrawingGeometry.h"
#include "shared/charting/drawings/DrawingShape.h"

#include <QList>

#include <limits>
#include <vector>

namespace ondel::charting {

// The pointer's hit tests over a chart's drawings, kept from one pointer move to the next: each drawing's hit shape
// and handle pixels under one pixel mapping, with the rectangles outside which the pointer can be neither near the
// drawing nor on one of its handles. The owner clears it when the mapping changes; an entry is built again when
// its drawing changes.
class DrawingHitIndex {
public:
    // Wherever a shape (or a handle) lies closer to a point than a margin, the point lies in this rectangle grown
    // by that margin. A coordinate that is not finite makes every point a candidate.
    struct Reach {
        double Left = std::numeric_limits<double>::infinity(), Top = std::numeric_limits<double>::infinity();
        double Right = -std::numeric_limits<double>::infinity(), Bottom = -std::numeric_limits<double>::infinity();
        bool Everywhere = false;
        void Add(double left, double top, double right, double bottom);
        bool Within(double x, double y, double margin) const {
            return Everywhere || (Left - margin <= x && x <= Right + margin && Top - margin <= y && y <= Bottom + margin);
        }
    };
    struct Entry {
        bool Built = false;
        ChartDrawing Drawing;
        // The shape follows the last bars and prices (a position tool's live shade and profit): built on every test.
        bool Live = false;
        DrawingShape Shape;
        Reach Near;
        QList<DrawingGeometry::Pt> Handles;
        Reach Grab;
    };

    // Where DrawingShape::Distance can answer less than any margin, and where a handle lies within it.
    static Reach ReachOf(const DrawingShape& shape);
    static Reach ReachOf(const QList<DrawingGeometry::Pt>& handles);

    std::vector<Entry> Entries;
};

}  // namespace ondel::charting
