#pragma once

#include "shared/charting/drawings/ChartDrawing.h"

#include <QList>

namespace ondel::charting {

// Pure geometry of drawings: their anchors and how a drag of one changes the record (chart coordinates), and
// lines, channels, pitchforks, snapping and clipping in pixels (y grows downwards). Bad indexes and too few
// anchors give the drawing back unchanged; nothing fails.
class DrawingGeometry {
public:
    struct Pt {
        double X = 0;
        double Y = 0;
        bool operator==(const Pt& o) const {
            return (X == o.X || (X != X && o.X != o.X)) && (Y == o.Y || (Y != Y && o.Y != o.Y));
        }
    };
    struct PitchforkLines {
        Pt Origin, Mid, Dir, UpperFrom, LowerFrom;
        bool operator==(const PitchforkLines&) const = default;
    };
    // A1, A2, B2, B1 go once around the channel.
    struct ChannelPoly {
        Pt A1, A2, B2, B1;
        bool operator==(const ChannelPoly&) const = default;
    };
    struct ChannelEditResult {
        Pt A, B;
        double Dy = 0;
    };
    struct PositionStats {
        bool Valid = false;
        double RiskPoints = 0;
        double RewardPoints = 0;
        double RiskReward = 0;
        bool operator==(const PositionStats&) const = default;
    };

    static constexpr int PositionHandleCount = 6;
    // 0, 0.618, 1, 1.618, 2.618.
    static const QList<double>& FibExtensionLevels();

    static QList<DrawingPoint> Anchors(const ChartDrawing& d);
    static int AnchorCount(const ChartDrawing& d) { return int(Anchors(d).size()); }
    static QList<DrawingPoint> Handles(const ChartDrawing& d);
    static ChartDrawing WithAnchors(const ChartDrawing& d, const QList<DrawingPoint>& a);
    static ChartDrawing WithAnchor(const ChartDrawing& d, int i, qint64 t, double y);
    // Handles: the corners clockwise from the top-left, then the middles of the top, right, bottom and left edges.
    static ChartDrawing WithRectHandle(const ChartDrawing& d, int handle, qint64 t, double y);
    static double PositionTarget(const ChartDrawing& d);
    // Handles: 0 entry left, 1 stop right, 2 target right, 3 stop left, 4 target left, 5 entry right.
    static ChartDrawing WithPositionHandle(const ChartDrawing& d, int i, qint64 t, double y);
    static int PlacementAnchors(DrawingKind k);
    static bool SnapsTo45(DrawingKind k);
    static bool IsPositionTool(DrawingKind k) { return k == DrawingKind::LongPosition || k == DrawingKind::ShortPosition; }
    static bool IsOneAnchor(DrawingKind k);

    static double FibExtensionPrice(double a, double b, double c, double level) { return c + (b - a) * level; }
    static PositionStats PositionOf(bool isLong, double entry, double stop, double target, int digits);

    static PitchforkLines Pitchfork(Pt p0, Pt p1, Pt p2);
    static double ChannelOffsetY(Pt a, Pt b, Pt c);
    static ChannelPoly Channel(Pt a, Pt b, double dy, bool extendLeft, bool extendRight, double left, double right);
    static QList<Pt> ChannelHandles(Pt a, Pt b, double dy);
    static ChannelEditResult ChannelEdit(Pt a, Pt b, double dy, int handle, Pt to);
    static double AngleDegrees(Pt a, Pt b);
    static Pt Snap45(Pt a, Pt b);
    static Pt Square(Pt a, Pt b);
    static bool ClipLine(Pt a, Pt b, double left, double top, double right, double bottom, bool back, bool fwd, Pt& p,
                         Pt& q);
    static double DistanceToSegment(double px, double py, double x1, double y1, double x2, double y2);
};

}  // namespace ondel::charting
