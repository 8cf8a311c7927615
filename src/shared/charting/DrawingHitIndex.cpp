#include "shared/charting/DrawingHitIndex.h"

#include <algorithm>
#include <cmath>

namespace ondel::charting {

void DrawingHitIndex::Reach::Add(double left, double top, double right, double bottom) {
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) {
        Everywhere = true;
        return;
    }
    Left = std::min(Left, std::min(left, right));
    Right = std::max(Right, std::max(left, right));
    Top = std::min(Top, std::min(top, bottom));
    Bottom = std::max(Bottom, std::max(top, bottom));
}

// Follows DrawingShape::Distance part by part: a segment is never nearer than its bounding box, a box counts within
// 6 px, a hit rectangle and a fill only inside (an even-odd fill never beyond its vertices), a label inside its
// text box, a marker within 7 px of its centre.
DrawingHitIndex::Reach DrawingHitIndex::ReachOf(const DrawingShape& s) {
    Reach r;
    for (const auto* list : {&s.Main, &s.Thin, &s.HitRects})
        for (const DrawSeg& g : *list)
            r.Add(g.X1, g.Y1, g.X2, g.Y2);
    for (const DrawSeg& g : s.Boxes)
        r.Add(std::min<double>(g.X1, g.X2) - 6, std::min<double>(g.Y1, g.Y2) - 6, std::max<double>(g.X1, g.X2) + 6,
              std::max<double>(g.Y1, g.Y2) + 6);
    const auto points = [&r](const QList<float>& xy) {
        for (qsizetype i = 0; i + 1 < xy.size(); i += 2)
            r.Add(xy[i], xy[i + 1], xy[i], xy[i + 1]);
    };
    for (const DrawFill& f : s.Fills)
        points(f.Xy);
    for (const QList<float>& p : s.Polylines)
        points(p);
    for (const DrawLabel& l : s.Labels) {
        const double size = l.Size > 0 ? l.Size : 10;
        const double pad = l.Tag ? 14 : l.Plate ? 8 : 2;
        const double w = double(l.Text.size()) * size * 0.58 + pad;
        const double left = l.Align == 1 ? l.X - w / 2 : l.Align == 2 ? l.X - w : double(l.X);
        if (l.Tag)
            r.Add(left, l.Y - 14.0, left + w, l.Y + 6.0);
        else
            r.Add(left - 3, l.Y - size * 1.25 + 2, left + w + 3, l.Y + 4.0);
    }
    for (const DrawMarker& m : s.Markers) {
        const double cy = m.Kind == DrawMarkerKind::ArrowUp     ? m.Y + 9.0
                          : m.Kind == DrawMarkerKind::ArrowDown ? m.Y - 9.0
                          : m.Kind == DrawMarkerKind::Flag      ? m.Y - 8.0
                                                                : double(m.Y);
        r.Add(m.X - 7.0, cy - 7, m.X + 7.0, cy + 7);
    }
    return r;
}

DrawingHitIndex::Reach DrawingHitIndex::ReachOf(const QList<DrawingGeometry::Pt>& handles) {
    Reach r;
    for (const DrawingGeometry::Pt& h : handles)
        r.Add(h.X, h.Y, h.X, h.Y);
    return r;
}

}  // namespace ondel::charting
