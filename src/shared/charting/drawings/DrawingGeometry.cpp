/*
 * Turns a drawing into an ordered list of anchors, writes edited anchors or dragged handles back
 * into a new drawing, and computes pixel shapes for lines and channels. Anchors sets the order of
 * points for each kind, and WithAnchors and WithAnchor rely on that order when they write back.
 * Position tools keep the target price in the third point, whose time follows T2. Nothing is
 * shared between calls, so they can come in any order.
 */
#include "shared/charting/drawings/DrawingGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ondel::charting {

namespace {

using K = DrawingKind;

bool IsThreePoint(K k) { return k == K::ParallelChannel || k == K::FibExtension || k == K::Pitchfork; }
bool IsFreeHand(K k) { return k == K::Brush || k == K::Path; }

}  // namespace

const QList<double>& DrawingGeometry::FibExtensionLevels() {
    static const QList<double> levels{0, 0.618, 1, 1.618, 2.618};
    return levels;
}

bool DrawingGeometry::IsOneAnchor(DrawingKind k) {
    switch (k) {
    case K::HorizontalLine: case K::VerticalLine: case K::HorizontalRay: case K::CrossLine: case K::Text:
    case K::Note: case K::PriceLabel: case K::Flag: case K::ArrowUp: case K::ArrowDown:
        return true;
    default:
        return false;
    }
}

QList<DrawingPoint> DrawingGeometry::Anchors(const ChartDrawing& d) {
    const DrawingPoint first{d.T1(), d.Y1()}, second{d.T2(), d.Y2()};
    if (IsOneAnchor(d.Kind()))
        return {first};
    // Without a stored target the third anchor sits on the entry price at T2, so index 2 exists
    // for WithAnchor.
    if (IsPositionTool(d.Kind()))
        return {first, second, d.Third().value_or(DrawingPoint{d.T2(), d.Y1()})};
    if (IsThreePoint(d.Kind()))
        return {first, second, d.Third().value_or(second)};
    // The first two points live in the T1 to Y2 fields and the rest in Points; WithAnchors splits
    // them the same way.
    if (IsFreeHand(d.Kind())) {
        QList<DrawingPoint> all{first, second};
        if (d.Points())
            all += *d.Points();
        return all;
    }
    return {first, second};
}

QList<DrawingPoint> DrawingGeometry::Handles(const ChartDrawing& d) {
    return d.Kind() == K::Brush ? QList<DrawingPoint>() : Anchors(d);
}

ChartDrawing DrawingGeometry::WithAnchors(const ChartDrawing& d, const QList<DrawingPoint>& a) {
    if (a.isEmpty())
        return d;
    const K k = d.Kind();
    // Both ends get the one anchor, so the second never stays behind at an old place.
    if (IsOneAnchor(k))
        return d.WithAnchors(a[0].T, a[0].Y, a[0].T, a[0].Y);
    if (IsThreePoint(k) || IsPositionTool(k)) {
        if (a.size() < 3)
            return d;
        // The time given for a target is dropped in favour of the second anchor's, which keeps
        // stop and target on one right edge.
        const DrawingPoint third = IsPositionTool(k) ? DrawingPoint{a[1].T, a[2].Y} : a[2];
        return d.WithAnchors(a[0].T, a[0].Y, a[1].T, a[1].Y).WithPoints(QList<DrawingPoint>{third});
    }
    if (a.size() < 2)
        return d;
    const ChartDrawing moved = d.WithAnchors(a[0].T, a[0].Y, a[1].T, a[1].Y);
    // With just two anchors left, the extra points are cleared; otherwise old ones would survive
    // the edit.
    if (IsFreeHand(k))
        return moved.WithPoints(a.size() > 2 ? std::optional(a.mid(2)) : std::nullopt);
    return moved;
}

ChartDrawing DrawingGeometry::WithAnchor(const ChartDrawing& d, int i, qint64 t, double y) {
    QList<DrawingPoint> anchors = Anchors(d);
    if (i < 0 || i >= anchors.size())
        return d;
    // Stop and target share T2, so dragging either one moves the time of both, while only the
    // dragged one changes its price.
    if (IsPositionTool(d.Kind())) {
        if (i == 0)
            return d.WithT1(t).WithY1(y);
        if (i == 1)
            return d.WithT2(t).WithY2(y).WithPoints(QList<DrawingPoint>{{t, anchors[2].Y}});
        return d.WithT2(t).WithPoints(QList<DrawingPoint>{{t, y}});
    }
    anchors[i] = {t, y};
    return WithAnchors(d, anchors);
}

ChartDrawing DrawingGeometry::WithRectHandle(const ChartDrawing& d, int handle, qint64 t, double y) {
    qint64 l = std::min(d.T1(), d.T2()), r = std::max(d.T1(), d.T2());
    double top = std::max(d.Y1(), d.Y2()), bottom = std::min(d.Y1(), d.Y2());
    switch (handle) {
    case 0: l = t; top = y; break;
    case 1: r = t; top = y; break;
    case 2: r = t; bottom = y; break;
    case 3: l = t; bottom = y; break;
    case 4: top = y; break;
    case 5: r = t; break;
    case 6: bottom = y; break;
    case 7: l = t; break;
    default: break;
    }
    // Sorting again lets a drag cross the opposite edge: with times 10 to 20, pulling the left
    // edge to 25 gives 20 to 25. Y1 ends up as the higher price.
    return d.WithAnchors(std::min(l, r), std::max(top, bottom), std::max(l, r), std::min(top, bottom));
}

double DrawingGeometry::PositionTarget(const ChartDrawing& d) {
    if (const auto third = d.Third())
        return third->Y;
    // The default target lies twice the risk away from the entry: a short from 100 with its stop
    // at 105 gives 90, a long with its stop at 95 gives 110.
    if (d.Kind() == K::ShortPosition)
        return d.Y1() - (d.Y2() - d.Y1()) * 2;
    return d.Y1() + (d.Y1() - d.Y2()) * 2;
}

ChartDrawing DrawingGeometry::WithPositionHandle(const ChartDrawing& d, int i, qint64 t, double y) {
    if (!IsPositionTool(d.Kind()))
        return WithAnchor(d, i, t, y);
    // Read before the edit: a target that was only derived from the stop would otherwise move
    // along when the stop is dragged.
    const double target = PositionTarget(d);
    // A time at or past the other edge is ignored and the old edge stays, though the price still
    // applies: with T1 10 and T2 20, handle 0 dragged to 25 keeps 10.
    const qint64 left = (i == 0 || i == 3 || i == 4) && t < d.T2() ? t : d.T1();
    const qint64 right = (i == 1 || i == 2 || i == 5) && t > d.T1() ? t : d.T2();
    const auto at = [](qint64 time, double price) { return QList<DrawingPoint>{{time, price}}; };
    switch (i) {
    case 0: return d.WithT1(left).WithY1(y);
    case 1: return d.WithT2(right).WithY2(y).WithPoints(at(right, target));
    case 2: return d.WithT2(right).WithPoints(at(right, y));
    case 3: return d.WithT1(left).WithY2(y).WithPoints(at(d.T2(), target));
    case 4: return d.WithT1(left).WithPoints(at(d.T2(), y));
    case 5: return d.WithT2(right).WithPoints(at(right, target));
    default: return d;
    }
}

// Not the same as AnchorCount: a position tool counts 1 here although it has three anchors, and a
// freehand kind 0, as its number of points is open.
int DrawingGeometry::PlacementAnchors(DrawingKind k) {
    if (IsOneAnchor(k) || IsPositionTool(k))
        return 1;
    if (IsThreePoint(k))
        return 3;
    if (IsFreeHand(k))
        return 0;
    return 2;
}

bool DrawingGeometry::SnapsTo45(DrawingKind k) {
    return k == K::TrendLine || k == K::Ray || k == K::ExtendedLine || k == K::TrendAngle || k == K::Measure;
}

DrawingGeometry::PositionStats DrawingGeometry::PositionOf(bool isLong, double entry, double stop, double target,
                                                           int digits) {
    const double point = std::pow(10.0, -std::max(digits, 0));
    // Signed, so a stop on the wrong side of the entry gives a negative risk, hence a ratio of 0
    // and Valid false; the point distances below stay absolute. A long at 1.1000 with stop 1.0950,
    // target 1.1100 and 4 digits gives 50 and 100 points, ratio 2.
    const double risk = isLong ? entry - stop : stop - entry;
    const double reward = isLong ? target - entry : entry - target;
    PositionStats s;
    s.RiskReward = risk > 0 ? std::max(reward, 0.0) / risk : 0;
    s.Valid = risk > 0 && reward > 0;
    s.RiskPoints = std::abs(entry - stop) / point;
    s.RewardPoints = std::abs(target - entry) / point;
    return s;
}

DrawingGeometry::PitchforkLines DrawingGeometry::Pitchfork(Pt p0, Pt p1, Pt p2) {
    // The median runs from p0 through the middle between p1 and p2; its direction is not
    // normalised.
    const Pt mid{(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2};
    return {p0, mid, {mid.X - p0.X, mid.Y - p0.Y}, p1, p2};
}

double DrawingGeometry::ChannelOffsetY(Pt a, Pt b, Pt c) {
    // A vertical base has no slope to measure against.
    if (std::abs(b.X - a.X) < 1e-9)
        return 0;
    return c.Y - (a.Y + (c.X - a.X) * (b.Y - a.Y) / (b.X - a.X));
}

DrawingGeometry::ChannelPoly DrawingGeometry::Channel(Pt a, Pt b, double dy, bool extendLeft, bool extendRight,
                                                      double left, double right) {
    if (std::abs(b.X - a.X) < 1e-9)
        return {a, b, {b.X, b.Y + dy}, {a.X, a.Y + dy}};
    const double slope = (b.Y - a.Y) / (b.X - a.X);
    double xl = std::min(a.X, b.X), xr = std::max(a.X, b.X);
    // The min and max keep an end that already lies beyond the given bound from being pulled
    // inwards.
    if (extendLeft)
        xl = std::min(left, xl);
    if (extendRight)
        xr = std::max(right, xr);
    const auto on = [&](double x) { return Pt{x, a.Y + slope * (x - a.X)}; };
    const Pt a1 = on(xl), a2 = on(xr);
    return {a1, a2, {a2.X, a2.Y + dy}, {a1.X, a1.Y + dy}};
}

// The order is the handle numbering that ChannelEdit expects: four corners, the middle of the
// base, the middle of the shifted edge.
QList<DrawingGeometry::Pt> DrawingGeometry::ChannelHandles(Pt a, Pt b, double dy) {
    const Pt m{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
    return {a, b, {b.X, b.Y + dy}, {a.X, a.Y + dy}, m, {m.X, m.Y + dy}};
}

DrawingGeometry::ChannelEditResult DrawingGeometry::ChannelEdit(Pt a, Pt b, double dy, int handle, Pt to) {
    switch (handle) {
    case 0: return {to, b, dy};
    case 1: return {a, to, dy};
    case 2:
    case 3: return {a, b, ChannelOffsetY(a, b, to)};
    case 4: {
        const double d = to.Y - (a.Y + b.Y) / 2;
        // Taking d off the offset holds the far edge still: a base middle at 10 with dy 20,
        // dragged to 15, gives dy 15, and the far edge stays at 30.
        return {{a.X, a.Y + d}, {b.X, b.Y + d}, dy - d};
    }
    case 5: return {a, b, to.Y - (a.Y + b.Y) / 2};
    default: return {a, b, dy};
    }
}

double DrawingGeometry::AngleDegrees(Pt a, Pt b) {
    // The y difference is reversed because pixels grow downwards, so a line rising to the right
    // has a positive angle.
    return std::atan2(a.Y - b.Y, b.X - a.X) * 180 / std::numbers::pi;
}

DrawingGeometry::Pt DrawingGeometry::Snap45(Pt a, Pt b) {
    const double len = std::hypot(b.X - a.X, b.Y - a.Y);
    if (len < 1e-9)
        return b;
    const double quarter = std::numbers::pi / 4;
    // Only the direction is rounded, the length stays: from (0, 0), the point (10, 1) becomes
    // about (10.05, 0).
    const double angle = std::nearbyint(std::atan2(b.Y - a.Y, b.X - a.X) / quarter) * quarter;
    return {a.X + std::cos(angle) * len, a.Y + std::sin(angle) * len};
}

DrawingGeometry::Pt DrawingGeometry::Square(Pt a, Pt b) {
    // The longer side wins and each direction is kept: from (0, 0), the point (-3, 5) becomes (-5,
    // 5).
    const double s = std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y));
    return {b.X - a.X < 0 ? a.X - s : a.X + s, b.Y - a.Y < 0 ? a.Y - s : a.Y + s};
}

bool DrawingGeometry::ClipLine(Pt a, Pt b, double left, double top, double right, double bottom, bool back, bool fwd,
                               Pt& p, Pt& q) {
    p = a;
    q = b;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Points are a + s * (b - a), with s from 0 to 1 on the segment and unbounded on an extended
    // side.
    double s0 = back ? -inf : 0, s1 = fwd ? inf : 1;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    if (std::abs(dx) < 1e-12 && std::abs(dy) < 1e-12)
        return left <= a.X && a.X <= right && top <= a.Y && a.Y <= bottom;
    // Each row demands s * dir <= dist for one edge. For x from 0 to 10 and bounds 2 and 8, the
    // first two rows narrow s to 0.2 and 0.8.
    const double edges[4][2] = {{-dx, a.X - left}, {dx, right - a.X}, {-dy, a.Y - top}, {dy, bottom - a.Y}};
    for (const auto& [dir, dist] : edges) {
        // Parallel to this edge, so no s can help: the line is wholly inside it or wholly outside.
        if (std::abs(dir) < 1e-12) {
            if (dist < 0)
                return false;
            continue;
        }
        const double r = dist / dir;
        if (dir < 0) {
            if (r > s1)
                return false;
            if (r > s0)
                s0 = r;
        } else {
            if (r < s0)
                return false;
            if (r < s1)
                s1 = r;
        }
    }
    // Both limits are finite here, as at least one axis is not parallel and bounds s from both
    // sides.
    p = {a.X + s0 * dx, a.Y + s0 * dy};
    q = {a.X + s1 * dx, a.Y + s1 * dy};
    return true;
}

double DrawingGeometry::DistanceToSegment(double px, double py, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    // Clamping the projection measures to the nearer end when the foot falls outside; a segment of
    // no length counts as a point.
    const double u = len2 == 0 ? 0 : std::max(0.0, std::min(((px - x1) * dx + (py - y1) * dy) / len2, 1.0));
    return std::hypot(px - (x1 + u * dx), py - (y1 + u * dy));
}

}  // namespace ondel::charting
