/*
 * Measures a built shape in pixels: the box around its primitives, and how far a pointer position
 * lies from it. Bounds folds coordinates into one running rectangle, from which TopLeft takes its
 * corner. Distance keeps the smallest stroke or marker distance found so far and returns 0 as soon
 * as an area or a label holds the point. HitRects count in Distance alone, since nothing is
 * painted for them.
 */
#include "shared/charting/drawings/DrawingShape.h"

#include "shared/charting/drawings/DrawingGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondel::charting {

namespace {

// Starts inverted, so the first point sets all four sides. The comparisons are false for NaN,
// which therefore leaves the rectangle as it was.
struct Widen {
    float Left = std::numeric_limits<float>::max(), Top = std::numeric_limits<float>::max();
    float Right = -std::numeric_limits<float>::max(), Bottom = -std::numeric_limits<float>::max();
    void By(float x, float y) {
        if (x < Left)
            Left = x;
        if (y < Top)
            Top = y;
        if (x > Right)
            Right = x;
        if (y > Bottom)
            Bottom = y;
    }
};

// The rectangle's corners ordered, in double.
struct Box {
    double L, T, R, B;
    explicit Box(const DrawSeg& s)
        : L(std::min<double>(s.X1, s.X2)), T(std::min<double>(s.Y1, s.Y2)), R(std::max<double>(s.X1, s.X2)),
          B(std::max<double>(s.Y1, s.Y2)) {}
};

}  // namespace

DrawingShape::Rect DrawingShape::Bounds() const {
    Widen w;
    for (const auto* list : {&Main, &Thin, &Boxes})
        for (const DrawSeg& s : *list) {
            w.By(s.X1, s.Y1);
            w.By(s.X2, s.Y2);
        }
    for (const DrawFill& f : Fills)
        for (qsizetype i = 0; i + 1 < f.Xy.size(); i += 2)
            w.By(f.Xy[i], f.Xy[i + 1]);
    for (const QList<float>& p : Polylines)
        for (qsizetype i = 0; i + 1 < p.size(); i += 2)
            w.By(p[i], p[i + 1]);
    for (const DrawLabel& l : Labels) {
        if (l.Tag) {
            w.By(l.X, l.Y - 14);
            w.By(l.X, l.Y + 6);
        } else {
            w.By(l.X, l.Y - 10);
        }
    }
    for (const DrawMarker& m : Markers)
        w.By(m.X - 8, m.Y - 16);
    // Left still at its start value means no point was added; without this test an empty shape
    // would return the inverted rectangle.
    if (w.Left == std::numeric_limits<float>::max())
        return {};
    return {w.Left, w.Top, w.Right, w.Bottom};
}

std::pair<float, float> DrawingShape::TopLeft() const {
    const Rect r = Bounds();
    return {r.Left, r.Top};
}

double DrawingShape::Distance(double x, double y) const {
    double best = std::numeric_limits<double>::max();
    for (const auto* list : {&Main, &Thin})
        for (const DrawSeg& s : *list)
            best = std::min(best, DrawingGeometry::DistanceToSegment(x, y, s.X1, s.Y1, s.X2, s.Y2));
    for (const DrawSeg& s : Boxes) {
        // Box orders the corners first, so a rectangle may be stored from any corner. The whole
        // interior is a hit, with 6 pixels of margin.
        const Box b(s);
        if (b.L - 6 <= x && x <= b.R + 6 && b.T - 6 <= y && y <= b.B + 6)
            return 0;
    }
    for (const DrawSeg& s : HitRects) {
        const Box b(s);
        if (b.L <= x && x <= b.R && b.T <= y && y <= b.B)
            return 0;
    }
    for (const DrawFill& f : Fills)
        if (Inside(f.Xy, x, y))
            return 0;
    for (const QList<float>& p : Polylines)
        for (qsizetype i = 0; i + 3 < p.size(); i += 2)
            best = std::min(best, DrawingGeometry::DistanceToSegment(x, y, p[i], p[i + 1], p[i + 2], p[i + 3]));
    for (const DrawLabel& l : Labels) {
        const double s = l.Size > 0 ? l.Size : 10;
        // The width is estimated from the character count, without font metrics: 10 plain
        // characters at size 10 give 10 * 10 * 0.58 + 2 = 60, so a centred label at X 100 starts
        // at 70.
        const double pad = l.Tag ? 14 : l.Plate ? 8 : 2;
        const double w = double(l.Text.size()) * s * 0.58 + pad;
        const double left = l.Align == 1 ? l.X - w / 2 : l.Align == 2 ? l.X - w : double(l.X);
        if (l.Tag) {
            if (left <= x && x <= left + w && l.Y - 14.0 <= y && y <= l.Y + 6.0)
                return 0;
        } else if (left - 3 <= x && x <= left + w + 3 && l.Y - s * 1.25 + 2 <= y && y <= l.Y + 4.0) {
            return 0;
        }
    }
    for (const DrawMarker& m : Markers) {
        const double cy = m.Kind == DrawMarkerKind::ArrowUp     ? m.Y + 9.0
                          : m.Kind == DrawMarkerKind::ArrowDown ? m.Y - 9.0
                          : m.Kind == DrawMarkerKind::Flag      ? m.Y - 8.0
                                                                : double(m.Y);
        // A marker is hit as a disc of radius 7 around the centre chosen above: 10 pixels from it
        // measure 3, and inside it 0.
        best = std::min(best, std::max(0.0, std::hypot(x - m.X, y - cy) - 7));
    }
    return best;
}

bool DrawingShape::Inside(const QList<float>& xy, double x, double y) {
    const qsizetype n = xy.size() / 2;
    bool inside = false;
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        // The first test holds only when the edge's ends lie on different sides of y, so yj - yi
        // is never 0 in the division.
        if ((yi > y) != (yj > y) && x < xi + (xj - xi) * (y - yi) / (yj - yi))
            inside = !inside;
    }
    return inside;
}

}  // namespace ondel::charting
