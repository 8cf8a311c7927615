/*
 * Checks the geometry behind placing, dragging and clipping drawings. Anchors are derived from a
 * drawing's two stored points and its extra points, and the editing functions turn moved anchors
 * or handles back into a new drawing. An edit that does not fit returns the drawing, or the
 * affected edge, unchanged. The pixel tests work on plain points and need no drawing.
 */
#include "shared/charting/drawings/DrawingGeometry.h"
#include "shared/charting/drawings/MagnetRule.h"
#include "shared/charting/drawings/RectCursor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel::charting;
using Pt = DrawingGeometry::Pt;

namespace {

// Builds a drawing with a fixed id and no extra points, so a third anchor has to be derived unless
// a test adds one.
ChartDrawing Of(DrawingKind kind, qint64 t1, double y1, qint64 t2, double y2) {
    return ChartDrawing(QStringLiteral("d"), kind, t1, y1, t2, y2);
}

TEST(DrawingGeometry, AnchorsByKind) {
    using L = QList<DrawingPoint>;
    EXPECT_EQ(DrawingGeometry::Anchors(Of(DrawingKind::ParallelChannel, 1, 1.1, 2, 1.2)), (L{{1, 1.1}, {2, 1.2}, {2, 1.2}}));
    // The derived target sits at the right edge, time 2. The stop lies above the entry of this
    // long position, and the target price falls back to the entry, 1.1.
    EXPECT_EQ(DrawingGeometry::Anchors(Of(DrawingKind::LongPosition, 1, 1.1, 2, 1.2)), (L{{1, 1.1}, {2, 1.2}, {2, 1.1}}));
    EXPECT_EQ(DrawingGeometry::Anchors(Of(DrawingKind::Flag, 1, 1.1, 1, 1.1)), (L{{1, 1.1}}));
    const ChartDrawing brush = Of(DrawingKind::Brush, 1, 1, 2, 2).WithPoints(L{{3, 3}});
    EXPECT_EQ(DrawingGeometry::Anchors(brush), (L{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_TRUE(DrawingGeometry::Handles(brush).isEmpty());

    const ChartDrawing line = Of(DrawingKind::HorizontalLine, 1, 1.1, 1, 1.1);
    const ChartDrawing moved = DrawingGeometry::WithAnchors(line, {{5, 1.3}});
    // A kind with one anchor has that anchor written to both stored points, so the second must
    // follow the first.
    EXPECT_EQ(moved.T2(), 5);
    EXPECT_EQ(moved.Y2(), 1.3);
    const ChartDrawing trend = Of(DrawingKind::TrendLine, 1, 1.1, 2, 1.2);
    // One anchor is too few for a trend line, so nothing is applied, not even the first point.
    EXPECT_EQ(DrawingGeometry::WithAnchors(trend, {{5, 1.3}}), trend);
    const ChartDrawing pos = DrawingGeometry::WithAnchors(Of(DrawingKind::LongPosition, 0, 0, 0, 0),
                                                          {{100, 1.10}, {200, 1.09}, {150, 1.12}});
    // The target keeps its price, but its time is replaced by that of the right edge: 200, not
    // 150.
    EXPECT_EQ(*pos.Points(), (L{{200, 1.12}}));
    EXPECT_EQ(DrawingGeometry::WithAnchor(trend, -1, 9, 9), trend);
    EXPECT_EQ(DrawingGeometry::WithAnchor(trend, 2, 9, 9), trend);
}

TEST(DrawingGeometry, PositionToolValues) {
    // Without a stored target, the reward is twice the risk: 1.1000 + 2 × 0.0050 = 1.1100,
    // mirrored downwards for a short.
    EXPECT_DOUBLE_EQ(DrawingGeometry::PositionTarget(Of(DrawingKind::LongPosition, 0, 1.1000, 1, 1.0950)), 1.1100);
    EXPECT_DOUBLE_EQ(DrawingGeometry::PositionTarget(Of(DrawingKind::ShortPosition, 0, 1.1000, 1, 1.1050)), 1.0900);

    // With 4 as the last argument one point is 0.0001, so a stop 0.0050 away is 50 points of risk.
    const auto s = DrawingGeometry::PositionOf(true, 1.1000, 1.0950, 1.1100, 4);
    EXPECT_TRUE(s.Valid);
    EXPECT_NEAR(s.RiskPoints, 50, 1e-9);
    EXPECT_NEAR(s.RewardPoints, 100, 1e-9);
    EXPECT_NEAR(s.RiskReward, 2, 1e-9);
    const auto wrong = DrawingGeometry::PositionOf(true, 1.1000, 1.1050, 1.1100, 4);
    EXPECT_FALSE(wrong.Valid);
    EXPECT_EQ(wrong.RiskReward, 0);

    const ChartDrawing pos = Of(DrawingKind::LongPosition, 100, 1.10, 200, 1.09);
    EXPECT_EQ(DrawingGeometry::WithPositionHandle(pos, 0, 200, 1.11).T1(), 100);   // would meet the right edge
    EXPECT_EQ(DrawingGeometry::WithPositionHandle(pos, 5, 100, 1.11).T2(), 200);
    // The target is worked out from the stop before the drag: 1.10 + 2 × 0.01 = 1.12. Using the
    // new stop, 1.08, would give 1.14.
    const ChartDrawing stretched = DrawingGeometry::WithPositionHandle(pos, 1, 300, 1.08);
    EXPECT_EQ(stretched.T2(), 300);
    EXPECT_EQ(*stretched.Points(), (QList<DrawingPoint>{{300, 1.12}}));   // the target follows the right edge
}

TEST(DrawingGeometry, RectHandleDraggedAcrossFlipsTheBox) {
    const ChartDrawing box = Of(DrawingKind::Rectangle, 100, 1.2, 200, 1.1);
    // The opposite corner (100, 1.2) stays put, and the result is reordered so that the first
    // point is again top left.
    const ChartDrawing flipped = DrawingGeometry::WithRectHandle(box, 2, 50, 1.3);   // bottom-right above and left
    EXPECT_EQ(flipped.T1(), 50);
    EXPECT_EQ(flipped.Y1(), 1.3);
    EXPECT_EQ(flipped.T2(), 100);
    EXPECT_EQ(flipped.Y2(), 1.2);
    EXPECT_EQ(RectCursor::ForHandle(2), RectPointer::DiagonalDown);
    EXPECT_EQ(RectCursor::ForHandle(8), RectPointer::Move);
}

TEST(DrawingGeometry, PixelGeometry) {
    struct SnapCase { Pt to, expected; };
    // The length is kept and only the angle snaps. (10, 4) lies at about 21.8°, under the halfway
    // 22.5°, so it goes flat with length √116 = 10.77.
    for (const SnapCase& c : {SnapCase{{10, 4}, {10.77, 0}}, SnapCase{{10, 6}, {8.25, 8.25}}}) {
        const Pt p = DrawingGeometry::Snap45({0, 0}, c.to);
        EXPECT_NEAR(p.X, c.expected.X, 0.005);
        EXPECT_NEAR(p.Y, c.expected.Y, 0.005);
    }
    // The longer side, 5, sets both sides, and each keeps its own sign.
    EXPECT_EQ(DrawingGeometry::Square({0, 0}, {-3, 5}), (Pt{-5, 5}));

    Pt p, q;
    EXPECT_FALSE(DrawingGeometry::ClipLine({900, 10}, {950, 20}, 0, 0, 800, 500, false, false, p, q));
    // The last flag extends the line past its second point, so only that end runs to the border at
    // 800.
    ASSERT_TRUE(DrawingGeometry::ClipLine({100, 100}, {110, 100}, 0, 0, 800, 500, false, true, p, q));
    EXPECT_EQ(p, (Pt{100, 100}));
    EXPECT_EQ(q, (Pt{800, 100}));

    // The middle of the base line is (50, 20). Dragging it to 35 shifts both ends by 15, and Dy
    // shrinks by as much.
    const auto edit = DrawingGeometry::ChannelEdit({0, 10}, {100, 30}, 40, 4, {50, 35});
    EXPECT_EQ(edit.A, (Pt{0, 25}));
    EXPECT_EQ(edit.B, (Pt{100, 45}));
    EXPECT_EQ(edit.A.Y + edit.Dy, 10 + 40);   // the parallel line stays

    // A segment of zero length is measured as a point, which avoids dividing by its length.
    EXPECT_EQ(DrawingGeometry::DistanceToSegment(3, 4, 0, 0, 0, 0), 5);
    // Both 0.9 and 1.0 map to 50 and tie at distance zero, and 1.0 wins.
    EXPECT_EQ(MagnetRule::NearestLevel(1.0, 1.2, 0.9, 1.0, 50, [](double price) { return price == 1.2 ? 10.0 : 50.0; }),
              1.0);
}

}  // namespace
