/*
 * Paints chart drawings from the primitives that DrawingShapes builds for them: fills, strokes,
 * boxes, markers, labels, note bubbles and drag handles. The work is split into two passes.
 * PaintLayer covers the stored drawings that stay still between ticks, and Signature hashes the
 * state that layer depends on. PaintPreview covers position tools, the drawing being edited, the
 * measure and the preview. Both set the plot clip and then call PaintDrawing, which cuts geometry
 * to a slightly larger area before it reaches the canvas. Axis plates and the hover note have
 * their own entry points.
 */
#include "shared_ui/charting/DrawingsPainter.h"

#include "shared/charting/CrispStroke.h"
#include "shared/charting/drawings/DrawingGeometry.h"
#include "shared/charting/drawings/DrawingInk.h"
#include "shared/charting/drawings/DrawingShapes.h"
#include "shared/charting/drawings/PositionTag.h"
#include "shared_ui/charting/CrosshairPainter.h"
#include "shared_ui/charting/FrameDrawingMap.h"

#include <QHash>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace ondel::chartui {

namespace {

using charting::ChartDrawing;
using charting::DrawingKind;
using charting::DrawingLineStyle;

// Decides which pass paints a drawing: PaintLayer skips these kinds and PaintPreview paints them.
// Both must use this same test, or a drawing would appear twice or not at all.
bool IsPositionTool(const ChartDrawing& d) {
    return d.Kind() == DrawingKind::LongPosition || d.Kind() == DrawingKind::ShortPosition;
}

// Scales the alpha already in the colour and truncates: 255 * 0.12 = 30.6 gives 30. k is not
// clamped, so it has to lie in 0 to 1.
quint32 MulAlpha(quint32 c, double k) { return ChartPaints::A(c, int((c >> 24) * k)); }

// The segment's part inside r (Liang–Barsky); none when it misses r. Keeps huge coordinates out of QPainter.
std::optional<QLineF> ClipSegment(QLineF s, const QRectF& r) {
    const double x0 = s.x1(), y0 = s.y1(), dx = s.dx(), dy = s.dy();
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;
    double t0 = 0, t1 = 1;
    // Each p and q pair describes one edge in the order left, right, top, bottom. For a segment
    // from (-10, 5) to (10, 5) and a rect spanning x 0 to 8 and y 0 to 10, left gives t0 = -10 /
    // -20 = 0.5 and right gives t1 = 18 / 20 = 0.9, so the result runs from x = 0 to x = 8.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.left(), r.right() - x0, y0 - r.top(), r.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so dividing is impossible: it is either wholly
        // outside the edge or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // The entry point lies past the exit point, so the segment misses the rect.
        if (t0 > t1)
            return std::nullopt;
    }
    return QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
}

// The polygon's part inside r (Sutherland–Hodgman).
QList<QPointF> ClipPolygon(const QList<float>& xy, const QRectF& r) {
    QList<QPointF> poly;
    // xy is a flat list of x, y pairs. One non-finite coordinate discards the whole polygon, since
    // leaving out just that point would change its shape.
    for (qsizetype i = 0; i + 1 < xy.size(); i += 2) {
        if (!std::isfinite(xy[i]) || !std::isfinite(xy[i + 1]))
            return {};
        poly.append(QPointF(xy[i], xy[i + 1]));
    }
    // Cuts poly against one edge and stores the result back, so the four calls below each work on
    // what the previous one left. An empty poly passes through untouched.
    const auto clip = [&](auto inside, auto cross) {
        QList<QPointF> out;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            // The modulo joins the last point to the first, which closes the outline.
            const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia)
                out.append(a);
            // The crossing is computed only when a and b lie on opposite sides of the edge, so
            // their coordinates differ and the divisor in atX or atY is not zero.
            if (ia != ib)
                out.append(cross(a, b));
        }
        poly = out;
    };
    const auto atX = [](QPointF a, QPointF b, double x) { return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())); };
    const auto atY = [](QPointF a, QPointF b, double y) { return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y); };
    clip([&](QPointF p) { return p.x() >= r.left(); }, [&](QPointF a, QPointF b) { return atX(a, b, r.left()); });
    clip([&](QPointF p) { return p.x() <= r.right(); }, [&](QPointF a, QPointF b) { return atX(a, b, r.right()); });
    clip([&](QPointF p) { return p.y() >= r.top(); }, [&](QPointF a, QPointF b) { return atY(a, b, r.top()); });
    clip([&](QPointF p) { return p.y() <= r.bottom(); }, [&](QPointF a, QPointF b) { return atY(a, b, r.bottom()); });
    return poly;
}

// Keeps NaN and infinite anchors away from the canvas, as well as those outside r.
bool DrawingNear(float x, float y, const QRectF& r) {
    return std::isfinite(x) && std::isfinite(y) && r.contains(QPointF(x, y));
}

// One drawing painted on one canvas: the shape's primitives in its colours, bounded to the plot and a margin.
class DrawingPaint {
public:
    // The area is the plot clip grown by ClipMargin on each side, so the cut ends of long lines
    // fall outside the visible plot. The frame, canvas and drawing are held by reference and must
    // outlive this object.
    DrawingPaint(const ChartFrame& f, ChartCanvas& c, const ChartDrawing& d)
        : _f(f), _c(c), _d(d),
          _area(CrosshairPainter::PlotClip(f).adjusted(-DrawingsPainter::ClipMargin, -DrawingsPainter::ClipMargin,
                                                        DrawingsPainter::ClipMargin, DrawingsPainter::ClipMargin)) {}

    // u is the stroke width handed to CrispStroke and should match the width in paint. Clipping
    // comes after that adjustment, and a segment that misses the area draws nothing.
    void Segment(const charting::DrawSeg& s, const ChartPaint& paint, float u) {
        const auto line = charting::CrispStroke::Line(s.X1, s.Y1, s.X2, s.Y2, u, float(_c.ScaleX()));
        if (const auto part = ClipSegment(QLineF(line[0], line[1], line[2], line[3]), _area))
            _c.Line(part->x1(), part->y1(), part->x2(), part->y2(), paint);
    }
    void Fill(const charting::DrawFill& fill, quint32 color) {
        const auto poly = ClipPolygon(fill.Xy, _area);
        // Clipping can leave nothing, or too few points to enclose an area.
        if (poly.size() >= 3)
            _c.FillPolygon(poly, ChartPaint::Fill(color, true));
    }
    const QRectF& Area() const { return _area; }

private:
    const ChartFrame& _f;
    ChartCanvas& _c;
    const ChartDrawing& _d;
    QRectF _area;
};

ChartPaint LinePaintOf(const ChartFrame& f, const ChartDrawing& d, quint32 color) {
    // A width of zero or less counts as 1, and large widths are capped at MaxWidth.
    const float width = d.Width() > 0 ? float(std::min<double>(d.Width(), DrawingsPainter::MaxWidth)) : 1;
    ChartPaint p = ChartPaint::Stroke(color, width, true);
    // The round cap turns the 0.1 long dash of the dotted style into a dot; a flat cap would leave
    // a thin sliver.
    p.Cap = d.Style() == DrawingLineStyle::Dotted ? Qt::RoundCap : Qt::FlatCap;
    if (d.Style() == DrawingLineStyle::Dashed)
        p.Dash = {width + 6, width + 4};
    else if (d.Style() == DrawingLineStyle::Dotted)
        p.Dash = {0.1, 1.6 * width + 2.6};
    Q_UNUSED(f);
    return p;
}

// Fallback map for frames that bring no DrawingMap of their own. Callers keep the returned pointer
// in a local, because they go on using the map by reference.
std::unique_ptr<charting::IDrawingMap> MapFor(const ChartFrame& f) {
    return std::make_unique<FrameDrawingMap>(f);
}

void PaintBubble(const ChartFrame& f, ChartCanvas& c, const QString& text, float x, float y, quint32 color) {
    ChartPaint t = ChartPaint::Text(f.Paints.Ink().Txt, f.Paints.DrawText.Family, 11);
    QStringList lines = text.split(u'\n');
    // Long notes keep MaxBubbleLines rows, but the last row is replaced by an ellipsis, so one row
    // less of text is shown.
    if (lines.size() > DrawingsPainter::MaxBubbleLines) {
        lines.resize(DrawingsPainter::MaxBubbleLines);
        lines.last() = QStringLiteral("…");
    }
    qreal mw = 0;
    for (const auto& l : lines)
        mw = std::max(mw, c.TextWidth(l, t));
    const float plotRight = f.PlotRight();
    // The inner max keeps the upper bound at 4 or more. With a bubble wider than the plot it would
    // otherwise drop below the lower bound, which std::clamp does not allow.
    const qreal bx = std::clamp<qreal>(x + 8, 4, std::max<qreal>(4, plotRight - mw - 16));
    const qreal H = 14.0 * lines.size() + 8;
    // The bubble sits 20 above its anchor. Two lines give H = 36, so an anchor at y = 100 puts the
    // top at 44 and the bottom at 80. Near the top edge it stops at 4.
    const qreal top = std::max<qreal>(4, y - 20 - H);
    const QRectF r(bx, top, mw + 12, H);
    c.FillRoundRect(r, 4, ChartPaint::Fill(f.Paints.P().Bg, true));
    // The outline is forced opaque, so the bubble of a faded drawing still has a clear border.
    c.StrokeRoundRect(r, 4, ChartPaint::Stroke(ChartPaints::A(color, 255), 1, true));
    for (int j = 0; j < lines.size(); ++j)
        c.Text(lines[j], bx + 6, top + 14 + 14.0 * j - 2, t);
}

}  // namespace

quint32 DrawingsPainter::WithOpacity(quint32 c, double o) {
    // This test comes before the clamp because clamping NaN would leave it NaN. A non-finite
    // opacity counts as fully opaque.
    if (!std::isfinite(o))
        o = 1;
    o = std::clamp(o, 0.0, 1.0);
    // Opacity multiplies the alpha the colour already has: a colour with alpha 0x1A (26) at
    // opacity 0.5 ends at 13. Unlike MulAlpha, this rounds to nearest.
    return ChartPaints::A(c, int(std::lround((c >> 24) * o)));
}

quint32 DrawingsPainter::ThemeInk(const ChartFrame& f) {
    const quint32 bg = f.Paints.BgPaint.Color;
    // White ink on a dark background and black on a light one, split at a luma of 128.
    return charting::DrawingInk::Luma(bg) < 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

quint32 DrawingsPainter::DrawingColor(const ChartFrame& f, const ChartDrawing& d) {
    // A colour of 0 means none was set. Readable compares the colour with the background first,
    // and opacity goes on last so that it does not affect that step.
    const quint32 base = d.Color() != 0 ? d.Color() : ThemeInk(f);
    return WithOpacity(charting::DrawingInk::Readable(base, f.Paints.BgPaint.Color), d.Opacity());
}

// Role 1 is the stop side and role 2 the target side; the drawing's own colour wins over the
// palette. Other roles return fallback as it was passed. The drawing's opacity is not applied to
// roles 1 and 2 here.
quint32 DrawingsPainter::RoleColor(const ChartFrame& f, int role, quint32 fallback, const ChartDrawing& d) {
    if (role == 1)
        return d.StopColor() != 0 ? d.StopColor() : f.Paints.P().Down;
    if (role == 2)
        return d.TargetColor() != 0 ? d.TargetColor() : f.Paints.ColPositionUp();
    return fallback;
}

quint32 DrawingsPainter::FillColor(const ChartFrame& f, const ChartDrawing& d, int role) {
    const quint32 color = DrawingColor(f, d);
    const double op = d.Opacity();
    // Roles 1 and 2 are pale stop and target fills, with alpha 0x1A or about 10 percent. Roles 4
    // and 3 are the stronger ones for the same sides, with alpha 0x78 or about 47 percent. The
    // drawing's opacity is then multiplied in.
    switch (role) {
    case 1:
        return WithOpacity(ChartPaints::A(d.StopColor() ? d.StopColor() : f.Paints.P().Down, 0x1A), op);
    case 2:
        if (d.TargetColor())
            return WithOpacity(ChartPaints::A(d.TargetColor(), 0x1A), op);
        // For the target side, a general fill colour ranks below TargetColor but above the
        // palette, and it keeps its own alpha instead of 0x1A.
        if (d.Fill())
            return WithOpacity(d.Fill(), op);
        return WithOpacity(ChartPaints::A(f.Paints.ColPositionUp(), 0x1A), op);
    case 3:
        return WithOpacity(ChartPaints::A(d.TargetColor() ? d.TargetColor() : f.Paints.ColPositionUp(), 0x78), op);
    case 4:
        return WithOpacity(ChartPaints::A(d.StopColor() ? d.StopColor() : f.Paints.P().Down, 0x78), op);
    default:
        if (d.Fill())
            return WithOpacity(d.Fill(), op);
        // color already includes the drawing's opacity, so op is not applied a second time.
        return MulAlpha(color, d.Kind() == DrawingKind::Pitchfork ? 0.09 : 0.12);
    }
}

quint32 DrawingsPainter::Signature(const ChartFrame& f) {
    const auto& in = f.In;
    const auto& out = f.Out;
    // Frame state that moves or recolours the layer as a whole. A change in any of these values
    // changes the hash, apart from chance collisions. Optional numbers that are not set count as
    // -1.
    size_t h = qHashMulti(0, f.W, f.MainH, f.Dpr, out.CachedHi, out.CachedLo, out.CachedLeftGlobal, out.CachedPitch,
                          out.CachedMainH, in.SelectedDrawingId, in.HoverDrawingId,
                          in.LiveDrawing ? in.LiveDrawing->Id() : QString(), f.M.Digits,
                          f.M.BucketStarts->size(), quintptr(f.Paints.PaletteKey()), f.Paints.BgPaint.Color,
                          in.PointValuePerLot.value_or(-1), in.DefaultLots.value_or(-1));
    // Position tools are painted live in the dynamic pass: a tick never repaints the layer.
    const auto& list = *f.M.Drawings;
    // Folds in the drawings in list order, so reordering them changes the result too. A new
    // property that affects how the layer looks has to be added here, or changing it would leave
    // the signature as it was.
    for (const auto& d : list) {
        h = qHashMulti(h, qHash(d), int(d.Style()), d.Width(), d.Opacity(), d.Fill(), d.CenterColor(), d.LabelColor(),
                       d.StopColor(), d.TargetColor(), d.Hidden(), d.Locked(), d.ExtendLeft(), d.ExtendRight(),
                       d.Text().value_or(QString()), d.FontSize(), d.Bold(), d.Italic(), d.Lots().value_or(-1));
        // Levels and points are optional, and a missing list adds nothing to the hash.
        if (d.Levels())
            for (const double v : *d.Levels())
                h = qHashMulti(h, v);
        if (d.Points())
            for (const auto& p : *d.Points())
                h = qHashMulti(h, p.T, p.Y);
    }
    // Folds the upper half into the lower one, so that bits lost in the narrowing still count.
    return quint32(h ^ (h >> 32));
}

// Builds the shape once and paints it back to front: fills, lines, boxes, markers, labels, bubble,
// then handles, so each later step covers the earlier ones. It sets no clip of its own; PaintLayer
// and PaintPreview do that before calling.
void DrawingsPainter::PaintDrawing(const ChartFrame& f, ChartCanvas& c, const ChartDrawing& d, bool preview,
                                   bool selected, bool hovered) {
    const auto own = MapFor(f);
    // own stays in scope for the whole method because map may refer to it.
    const auto& map = f.In.DrawingMap ? *f.In.DrawingMap : *own;
    const charting::DrawingShape shape = charting::DrawingShapes::Build(d, map, preview || selected || hovered);
    const float scale = float(c.ScaleX());
    const float width = d.Width() > 0 ? float(std::min<double>(d.Width(), MaxWidth)) : 1;
    // Widths up to 1 become exactly one device pixel: at scale 2, u is 0.5. Wider strokes get
    // their width from CrispStroke.
    const float u = width <= 1 ? 1 / scale : charting::CrispStroke::Width(width, scale);
    const quint32 color = DrawingColor(f, d);
    const ChartPaint line = LinePaintOf(f, d, color).WithWidth(u);
    DrawingPaint dp(f, c, d);
    for (const auto& fill : shape.Fills)
        dp.Fill(fill, FillColor(f, d, fill.Role));
    for (const auto& s : shape.Main)
        dp.Segment(s, line, u);
    // These segments bring their own colour, which still goes through the readability step and the
    // drawing's opacity like the main one.
    for (const auto& [s, col] : shape.Colored)
        dp.Segment(s, LinePaintOf(f, d, WithOpacity(charting::DrawingInk::Readable(col, f.Paints.BgPaint.Color), d.Opacity())).WithWidth(u), u);
    for (const auto& b : shape.Boxes) {
        // Box corners may come in any order, so min and max put them as left, top, right, bottom
        // first.
        const auto box = charting::CrispStroke::Box(std::min(b.X1, b.X2), std::min(b.Y1, b.Y2), std::max(b.X1, b.X2),
                                                   std::max(b.Y1, b.Y2), u, scale);
        // A box larger than the area gets its cut edges at the area's border, which lies outside
        // the plot.
        const QRectF r = QRectF(QPointF(box[0], box[1]), QPointF(box[2], box[3])).intersected(dp.Area().adjusted(-1, -1, 1, 1));
        // A box with no width or no height after clipping is not stroked.
        if (!r.isEmpty() && std::isfinite(r.width()) && std::isfinite(r.height())) {
            ChartPaint bp = line;
            // The miter join keeps the box corners square.
            bp.Join = Qt::MiterJoin;
            c.StrokeRect(r, bp);
        }
    }
    if (!shape.Thin.empty()) {
        // Helper lines use the centre colour if one is set, otherwise the drawing's colour at 70
        // percent of its alpha.
        const quint32 tc = d.CenterColor() != 0
                               ? WithOpacity(charting::DrawingInk::Readable(d.CenterColor(), f.Paints.BgPaint.Color), d.Opacity())
                               : MulAlpha(color, 0.7);
        const ChartPaint thin = ChartPaint::Stroke(tc, charting::CrispStroke::Width(1, scale), true, {4, 3});
        for (const auto& s : shape.Thin)
            dp.Segment(s, thin, 1);
    }
    for (size_t k = 0; k < shape.Polylines.size(); ++k) {
        const auto& xy = shape.Polylines[k];
        // Each point takes two values, so fewer than four cannot form a segment.
        if (xy.size() < 4)
            continue;
        // PolylineThin may be shorter than Polylines; entries beyond its end count as normal
        // lines.
        const bool thin = k < shape.PolylineThin.size() && shape.PolylineThin[k];
        const ChartPaint pp = thin ? ChartPaint::Stroke(MulAlpha(color, 0.7), charting::CrispStroke::Width(1, scale), true, {4, 3}) : line;
        // Steps by one point and reads two, so neighbouring segments share a point: three points
        // (six values) give segments at i = 0 and i = 2. Each is clipped alone, so a bad point
        // drops just the segments that touch it.
        for (qsizetype i = 0; i + 3 < xy.size(); i += 2)
            dp.Segment({xy[i], xy[i + 1], xy[i + 2], xy[i + 3]}, pp, u);
    }
    for (const auto& m : shape.Markers) {
        if (!DrawingNear(m.X, m.Y, dp.Area()))
            continue;
        const quint32 role = RoleColor(f, m.Role, color, d);
        // A colour set on the drawing wins over the marker's role. If that colour has faded to
        // zero alpha, the role colour replaces it.
        quint32 mc = d.Color() != 0 ? color : role;
        if ((mc >> 24) == 0)
            mc = role;
        const ChartPaint fill = ChartPaint::Fill(mc, true);
        const ChartPaint stroke = ChartPaint::Stroke(mc, 1.6f, true);
        const double x = m.X, y = m.Y;
        using K = charting::DrawMarkerKind;
        // The anchor is the tip of both arrows and the foot of the flag and the pin. ArrowUp
        // therefore hangs 20 below its point and ArrowDown stands 20 above it, which leaves the
        // marked spot uncovered.
        switch (m.Kind) {
        case K::ArrowUp:
            c.FillPolygon({{x, y}, {x - 7, y + 9}, {x - 3, y + 9}, {x - 3, y + 20}, {x + 3, y + 20}, {x + 3, y + 9}, {x + 7, y + 9}}, fill);
            break;
        case K::ArrowDown:
            c.FillPolygon({{x, y}, {x - 7, y - 9}, {x - 3, y - 9}, {x - 3, y - 20}, {x + 3, y - 20}, {x + 3, y - 9}, {x + 7, y - 9}}, fill);
            break;
        case K::Flag:
            c.Line(x, y, x, y - 22, stroke);
            c.FillPolygon({{x, y - 22}, {x + 14, y - 17}, {x, y - 11}}, fill);
            break;
        case K::Pin:
            c.Line(x, y, x, y - 7, stroke);
            c.FillCircle(QPointF(x, y - 11), 5, fill);
            // A background-coloured disc gives the pin's head its hole.
            c.FillCircle(QPointF(x, y - 11), 1.8, ChartPaint::Fill(f.Paints.P().Bg, true));
            break;
        case K::Dot:
            c.FillCircle(QPointF(x, y), 3, fill);
            break;
        }
    }
    for (const auto& l : shape.Labels) {
        // The left bound is moved out by another 4000 because text that starts far left of the
        // plot can still reach into it.
        if (!DrawingNear(l.X, l.Y, dp.Area().adjusted(-4000, 0, 0, 0)))
            continue;
        quint32 lc = d.LabelColor() != 0
                         ? WithOpacity(charting::DrawingInk::Readable(d.LabelColor(), f.Paints.BgPaint.Color), d.Opacity())
                         : color;
        // A role colour replaces the label colour. It is checked for readability again, as
        // RoleColor returns it raw.
        if (l.Role != 0)
            lc = charting::DrawingInk::Readable(RoleColor(f, l.Role, color, d), f.Paints.BgPaint.Color);
        if (l.Tag) {
            ChartPaint t = ChartPaint::Text(0, f.In.TagFamily.isEmpty() ? f.Paints.DrawText.Family : f.In.TagFamily,
                                            l.Size > 0 ? std::clamp(l.Size, MinTextSize, MaxTextSize) : charting::PositionTag::TextSize);
            // Tags with a role get an opaque plate in that colour with white text; the others get
            // the muted ink with background-coloured text.
            const quint32 plate = l.Role != 0 ? ChartPaints::A(lc, 255) : f.Paints.Ink().Mut;
            t.Color = l.Role != 0 ? 0xFFFFFFFFu : f.Paints.P().Bg;
            const qreal m = c.TextWidth(l.Text, t) + 2 * charting::PositionTag::PadX;
            // Align 1 centres on the anchor, 2 ends at it, and other values start there. With m =
            // 60 and an anchor at 100, x is 70, 40 or 100.
            qreal x = l.X - (l.Align == 1 ? m / 2 : l.Align == 2 ? m : 0);
            x = std::clamp<qreal>(x, 4, std::max<qreal>(4, f.PlotRight() - m - 4));
            // Rounds to whole device pixels so that plate edges stay sharp: at scale 2, 10.3
            // becomes 21 / 2 = 10.5.
            const auto snap = [scale](qreal v) { return std::round(v * scale) / scale; };
            c.FillRoundRect(QRectF(QPointF(snap(x), snap(l.Y - 14)), QPointF(snap(x + m), snap(l.Y + 6))),
                            charting::PositionTag::Radius, ChartPaint::Fill(plate, true));
            c.Text(l.Text, snap(snap(x) + 7), snap(l.Y), t);
            continue;
        }
        ChartPaint t = f.Paints.DrawText;
        t.TextSize = l.Size > 0 ? std::clamp(l.Size, MinTextSize, MaxTextSize) : f.Paints.DrawText.TextSize;
        t.Bold = l.Bold;
        // Italics are made by slanting the upright font.
        t.Skew = l.Italic ? -0.25f : 0;
        const qreal tw = c.TextWidth(l.Text, t);
        qreal x = l.X - (l.Align == 1 ? tw / 2 : l.Align == 2 ? tw : 0);
        if (l.Plate) {
            // Labels with a plate are pushed back inside the plot. Those without one stay at their
            // anchor and may be cut off by the clip.
            x = std::clamp<qreal>(x, 6, std::max<qreal>(6, f.PlotRight() - tw - 8));
            const quint32 plate = MulAlpha(lc, 0.92);
            c.FillRoundRect(QRectF(QPointF(x - 4, l.Y - t.TextSize - 1), QPointF(x + tw + 4, l.Y + 4)), 3,
                            ChartPaint::Fill(plate, true));
            // The text colour is derived from the plate, since lc is already used as its
            // background.
            t.Color = charting::DrawingInk::OnPlate(plate);
        } else {
            t.Color = lc;
        }
        c.Text(l.Text, x, l.Y, t);
    }
    // The test is for null, not empty, so a note with empty text still opens a bubble.
    if (!shape.BubbleText.isNull() && (selected || f.In.HoverNoteId == d.Id()) && DrawingNear(shape.BubbleX, shape.BubbleY, dp.Area()))
        PaintBubble(f, c, shape.BubbleText, shape.BubbleX, shape.BubbleY, color);
    // Previewed and selected drawings get handles of radius 4.2, hovered ones 3, and others none.
    const float radius = preview || selected ? 4.2f : hovered ? 3.0f : 0;
    // Locked drawings show no handles, and neither does a frame that supplies no HandlePixels
    // callback.
    if (radius > 0 && !d.Locked() && f.In.HandlePixels) {
        // The ring ignores the drawing's opacity, so the handles of a nearly transparent drawing
        // can still be seen.
        const ChartPaint ring = ChartPaint::Stroke(ChartPaints::A(color, 255), radius < 4 ? 1.2f : 1.4f, true);
        for (const QPointF& pt : f.In.HandlePixels(d)) {
            if (!DrawingNear(float(pt.x()), float(pt.y()), dp.Area()))
                continue;
            c.FillCircle(pt, radius, f.Paints.HandleFill);
            c.StrokeOval(QRectF(pt.x() - radius, pt.y() - radius, 2 * radius, 2 * radius), ring);
        }
    }
}

void DrawingsPainter::PaintLayer(const ChartFrame& f, ChartCanvas& c) {
    if (f.M.Drawings->isEmpty())
        return;
    c.Save();
    c.ClipRect(CrosshairPainter::PlotClip(f));
    // The id is null while nothing is being edited. Since a null QString equals an empty one, the
    // isNull test below keeps drawings with an empty id from being skipped.
    const QString liveId = f.In.LiveDrawing ? f.In.LiveDrawing->Id() : QString();
    // as_const keeps the loop from detaching, and so copying, the shared list.
    for (const auto& d : std::as_const(*f.M.Drawings)) {
        // The drawing being edited is left out because PaintPreview paints its current state;
        // painting it here too would show the old position underneath.
        if (d.Hidden() || (!liveId.isNull() && d.Id() == liveId) || !d.VisibleOn(f.M.Tf) || IsPositionTool(d))
            continue;
        PaintDrawing(f, c, d, false, d.Id() == f.In.SelectedDrawingId, d.Id() == f.In.HoverDrawingId);
    }
    c.Restore();
}

// Paints, from bottom to top, the stored position tools, the edited drawing, the measure and the
// preview. The last three are optional.
void DrawingsPainter::PaintPreview(const ChartFrame& f, ChartCanvas& c) {
    c.Save();
    c.ClipRect(CrosshairPainter::PlotClip(f));
    // Position tools follow the last price, so they are painted live, in list order, under the edited one.
    const QString liveId = f.In.LiveDrawing ? f.In.LiveDrawing->Id() : QString();
    for (const auto& d : std::as_const(*f.M.Drawings))
        if (IsPositionTool(d) && !d.Hidden() && d.VisibleOn(f.M.Tf) && (liveId.isNull() || d.Id() != liveId))
            PaintDrawing(f, c, d, false, d.Id() == f.In.SelectedDrawingId, d.Id() == f.In.HoverDrawingId);
    // Passed as selected, so the drawing shows its handles while it is being edited, whatever
    // SelectedDrawingId holds.
    if (f.In.LiveDrawing)
        PaintDrawing(f, c, *f.In.LiveDrawing, false, true, false);
    if (f.In.MeasureDrawing)
        PaintDrawing(f, c, *f.In.MeasureDrawing, false, false, false);
    // The preview flag gives handles to a drawing that is not selected.
    if (f.In.PreviewDrawing)
        PaintDrawing(f, c, *f.In.PreviewDrawing, true, false, false);
    c.Restore();
}

void DrawingsPainter::PositionToolAxisPlates(ChartFrame& f, ChartCanvas& c) {
    QList<ChartDrawing> tools;
    for (const auto& d : std::as_const(*f.M.Drawings))
        if (!d.Hidden() && d.VisibleOn(f.M.Tf) && IsPositionTool(d))
            tools.append(d);
    if (f.In.LiveDrawing && IsPositionTool(*f.In.LiveDrawing)) {
        // The edited version replaces its stored copy, so the plates follow the drag. Appending it
        // also puts its plates above those of the other tools.
        tools.removeIf([&](const ChartDrawing& d) { return d.Id() == f.In.LiveDrawing->Id(); });
        tools.append(*f.In.LiveDrawing);
    }
    const auto& p = f.Paints;
    const float h = f.MainH;
    for (const auto& d : tools) {
        const double target = charting::DrawingGeometry::PositionTarget(d);
        // Y2 takes the down colours, the computed target the up colours and Y1 the crosshair
        // colours. They are painted in this order, so Y1 stays on top where plates overlap.
        const std::pair<double, std::pair<const ChartPaint*, const ChartPaint*>> plates[] = {
            {d.Y2(), {&p.TagFillDown, &p.TagText}}, {target, {&p.TagFillUp, &p.TagText}}, {d.Y1(), {&p.CrossPlateFill, &p.CrossPlateText}}};
        for (const auto& [price, paints] : plates) {
            const double py = f.Y(price);
            // Written as a negated range so that a NaN position is skipped too. A plate reaches 8
            // above and below py; with h = 400, py may run from 8 to 372.
            if (!(py >= 8 && py <= h - 28))
                continue;
            c.FillRect(QRectF(QPointF(f.W - ChartFrame::AxisW, py - 8), QPointF(f.W, py + 8)), *paints.first);
            c.Text(ChartPaints::Fmt(price, f.M.Digits), f.W - 57, py + 3.5, *paints.second);
        }
    }
    // Counts tools, not plates, so a tool whose prices are all out of range is included.
    f.Out.PositionToolAxisPlates = int(tools.size());
}

QRectF DrawingsPainter::HoverNoteRect(const ChartFrame& f) {
    if (f.In.HoverNoteId.isEmpty())
        return {};
    // Covers the whole plot instead of measuring the bubble, whose size depends on its text. The
    // result is empty when no note is hovered.
    return CrosshairPainter::PlotClip(f);
}

// Rebuilds the hovered drawing's shape just to get its bubble text and anchor, and paints nothing
// else of it. Stored drawings alone are searched.
void DrawingsPainter::PaintHoverNote(const ChartFrame& f, ChartCanvas& c) {
    if (f.In.HoverNoteId.isEmpty())
        return;
    for (const auto& d : std::as_const(*f.M.Drawings)) {
        if (d.Id() != f.In.HoverNoteId || d.Hidden())
            continue;
        const auto own = MapFor(f);
        const auto& map = f.In.DrawingMap ? *f.In.DrawingMap : *own;
        const auto shape = charting::DrawingShapes::Build(d, map, true);
        if (!shape.BubbleText.isNull())
            PaintBubble(f, c, shape.BubbleText, shape.BubbleX, shape.BubbleY, DrawingColor(f, d));
        // The first visible drawing with the id ends the search, even if its shape has no bubble.
        return;
    }
}

}  // namespace ondel::chartui
