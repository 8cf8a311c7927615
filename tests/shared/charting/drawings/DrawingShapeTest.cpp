#include "shared/charting/drawings/DrawingShape.h"
#include "shared/charting/drawings/PositionTag.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ondel::charting;

namespace {

TEST(DrawingShape, AnEmptyShapeHasNoBoundsAndNoDistance) {
    DrawingShape s;
    EXPECT_EQ(s.Bounds(), DrawingShape::Rect{});
    EXPECT_EQ(s.Distance(1, 1), std::numeric_limits<double>::max());
    s.HitRects.push_back({0, 0, 10, 10});
    s.Colored.push_back({{5, 5, 20, 5}, 0xFFFF0000u});
    EXPECT_EQ(s.Bounds(), DrawingShape::Rect{});   // neither is painted geometry
    s.Labels.push_back({QStringLiteral("x"), 50, 40, 0, false, 0, 0, false, false, true});
    EXPECT_EQ(s.Bounds(), (DrawingShape::Rect{50, 26, 50, 46}));
}

TEST(DrawingShape, DistanceByPrimitive) {
    DrawingShape box;
    box.Boxes.push_back({110, 50, 10, 20});   // corners in any order
    EXPECT_EQ(box.Distance(116, 30), 0);
    EXPECT_GT(box.Distance(116.5, 30), 0);

    DrawingShape hit;
    hit.HitRects.push_back({0, 0, 10, 10});
    EXPECT_EQ(hit.Distance(10, 5), 0);
    EXPECT_GT(hit.Distance(11, 5), 0);

    DrawingShape fill;
    fill.Fills.push_back({QList<float>{0, 0, 100, 0, 100, 100, 0, 100}, 0});
    fill.Main.push_back({500, 500, 600, 500});
    EXPECT_EQ(fill.Distance(50, 50), 0);
    EXPECT_FALSE(DrawingShape::Inside(QList<float>{0, 0, 100, 100}, 50, 50));

    // An unplated label of 10 characters, size 0 (read as 10), centred at 100: 60 wide, hit from 67 to 133.
    DrawingShape label;
    label.Labels.push_back({QStringLiteral("0123456789"), 100, 50, 1});
    EXPECT_EQ(label.Distance(67, 50), 0);
    EXPECT_EQ(label.Distance(133, 50), 0);
    EXPECT_GT(label.Distance(66.9, 50), 0);
    EXPECT_GT(label.Distance(133.1, 50), 0);

    // An arrow-up marker is a 7-pixel disc centred 9 pixels below its tip.
    DrawingShape marker;
    marker.Markers.push_back({DrawMarkerKind::ArrowUp, 100, 100, 2});
    EXPECT_EQ(marker.Distance(107, 109), 0);
    EXPECT_DOUBLE_EQ(marker.Distance(110, 109), 3);
}

TEST(PositionTag, Geometry) {
    EXPECT_EQ(PositionTag::Above(100), 88);
    EXPECT_EQ(PositionTag::Below(100), 120);
    EXPECT_EQ(PositionTag::On(100), 104);
    EXPECT_EQ(PositionTag::Top(100), 86);
    EXPECT_EQ(PositionTag::Bottom(100), 106);
}

}  // namespace
