/*
 * Checks the geometry that a finished drawing hands to painting and mouse picking. Hand-filled
 * shapes go through the bounds and distance calls with pixel positions just inside and just
 * outside the edge of a hit. The primitives that make up a shape are then tested as plain values:
 * equality, hash, unpacking and text form. The last test fixes the pixel offsets of position tags,
 * which agree with the label bounds found in the first.
 */
#include "shared/charting/drawings/DrawingShape.h"
#include "shared/charting/drawings/PositionTag.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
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
    // A tag label spans 14 pixels above its Y and 6 below: 40 gives 26 to 46. Its width stays out
    // of the bounds, so left and right are both 50.
    EXPECT_EQ(s.Bounds(), (DrawingShape::Rect{50, 26, 50, 46}));
}

TEST(DrawingShape, DistanceByPrimitive) {
    DrawingShape box;
    box.Boxes.push_back({110, 50, 10, 20});   // corners in any order
    // The box runs from x 10 to 110 and is still hit 6 pixels outside its edge, so 116 gives 0 and
    // 116.5 does not. The hit rectangle below has no such margin: 11 already misses an edge at 10.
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
    // Two points enclose no area, so nothing counts as inside them.
    EXPECT_FALSE(DrawingShape::Inside(QList<float>{0, 0, 100, 100}, 50, 50));

    // An unplated label of 10 characters, size 0 (read as 10), centred at 100: 60 wide, hit from 67 to 133.
    DrawingShape label;
    label.Labels.push_back({QStringLiteral("0123456789"), 100, 50, 1});
    // Ten characters at 0.6 of size 10 make 60 pixels, so the text covers 70 to 130; 3 more pixels
    // on either side give 67 and 133.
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

TEST(DrawPrimitives, CompareAndHashByValueWithATextForm) {
    const float nan = std::nanf("");
    // Equal values hash alike, NaN against NaN and −0 against 0 included; a field apart makes them unequal.
    EXPECT_EQ((DrawSeg{1, 2, 3, nan}), (DrawSeg{1, 2, 3, nan}));
    EXPECT_EQ(qHash(DrawSeg{1, 2, 3, nan}), qHash(DrawSeg{1, 2, 3, nan}));
    // The two zeros compare equal as floats but differ in their bits, so a hash over raw bits
    // would break lookups in a QSet.
    EXPECT_EQ(qHash(DrawSeg{-0.0f, 0, 0, 0}), qHash(DrawSeg{0, 0, 0, 0}));
    EXPECT_NE((DrawSeg{1, 2, 3, 4}), (DrawSeg{1, 2, 4, 3}));
    const DrawLabel label{QStringLiteral("TP"), 1.5f, 2, 2, true, 2, 11, true, false, true};
    DrawLabel other = label;
    EXPECT_EQ(label, other);
    EXPECT_EQ(qHash(label), qHash(other));
    other.Italic = true;
    EXPECT_NE(label, other);
    EXPECT_EQ((DrawMarker{DrawMarkerKind::Pin, nan, 0, 1}), (DrawMarker{DrawMarkerKind::Pin, nan, 0, 1}));
    EXPECT_NE((DrawMarker{DrawMarkerKind::Pin, 1, 0, 1}), (DrawMarker{DrawMarkerKind::Flag, 1, 0, 1}));
    EXPECT_EQ(qHash(DrawMarker{DrawMarkerKind::Pin, nan, 0, 1}), qHash(DrawMarker{DrawMarkerKind::Pin, nan, 0, 1}));
    const QSet<DrawSeg> set{{1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 0, 0}};
    EXPECT_EQ(set.size(), 2);

    // A fill's vertex list is compared by identity: a copy shares it, an equal new list does not.
    const DrawFill fill{QList<float>{0, 0, 10, 0, 10, 10}, 1};
    const DrawFill copy = fill;
    EXPECT_EQ(fill, copy);
    EXPECT_EQ(qHash(fill), qHash(copy));
    EXPECT_NE(fill, (DrawFill{QList<float>{0, 0, 10, 0, 10, 10}, 1}));

    // Deconstruction into the fields.
    const auto [x1, y1, x2, y2] = DrawSeg{1, 2, 3, 4};
    EXPECT_EQ(x1 + y1 + x2 + y2, 10);

    // 0.1f must print as its shortest float form; widened to double first it would show extra
    // digits.
    EXPECT_EQ(ToString(DrawSeg{1, 2.5f, -3, 0.1f}), u"DrawSeg { X1 = 1, Y1 = 2.5, X2 = -3, Y2 = 0.1 }");
    EXPECT_EQ(ToString(fill), u"DrawFill { Xy = [0, 0, 10, 0, 10, 10], Role = 1 }");
    EXPECT_EQ(ToString(label), u"DrawLabel { Text = TP, X = 1.5, Y = 2, Align = 2, Plate = True, Role = 2, Size = 11, "
                               u"Bold = True, Italic = False, Tag = True }");
    EXPECT_EQ(ToString(DrawMarker{DrawMarkerKind::ArrowDown, nan, 4, 1}), u"DrawMarker { Kind = ArrowDown, X = NaN, Y = 4, Role = 1 }");
    EXPECT_EQ(::testing::PrintToString(DrawSeg{0, 0, 1, 1}), "DrawSeg { X1 = 0, Y1 = 0, X2 = 1, Y2 = 1 }");
}

TEST(PositionTag, Geometry) {
    // With a tag reaching 14 up and 6 down from its Y, 88 covers 74 to 94 and 120 covers 106 to
    // 126, both 6 pixels clear of a line at 100. 104 covers 90 to 110, centred on the line.
    EXPECT_EQ(PositionTag::Above(100), 88);
    EXPECT_EQ(PositionTag::Below(100), 120);
    EXPECT_EQ(PositionTag::On(100), 104);
    EXPECT_EQ(PositionTag::Top(100), 86);
    EXPECT_EQ(PositionTag::Bottom(100), 106);
}

}  // namespace
