/*
 * Checks the chart's pointer handling, from plain geometry up to interaction state. Rectangles and
 * distances decide what lies under a point, the tag and overlap tests turn such hits into a press
 * kind or a list of ids, and the line test drives one state object through hover, selection and
 * drag. In that last test each step builds on the state left by the steps before it, so its
 * statements cannot be reordered.
 */
#include "shared/charting/ChartHit.h"
#include "shared/charting/ChartLabelHit.h"
#include "shared/charting/ChartLineInteraction.h"

#include <gtest/gtest.h>

using namespace ondel::charting;
using Line = ChartLineInteraction::Line;
using Kind = ChartLineInteraction::Kind;

TEST(ChartHit, EdgesBelongToTheRectangleAndLinesHaveATolerance) {
    // Left, top, width and height: the right edge is 10 + 30 = 40 and the bottom edge 20 + 40 =
    // 60, and both still count as inside.
    const ChartHit::Rect r{10, 20, 30, 40};
    struct Case { double x, y; bool inside; };
    const Case cases[] = {
        {10, 20, true}, {40, 60, true}, {40, 20, true}, {10, 60, true}, {25, 40, true},
        {40.0001, 60, false}, {9.9999, 30, false}, {25, 60.0001, false}, {25, 19.9999, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;

    // The tag spans 95 to 145 across and the close mark 127 to 146, both 37 to 56 down. The mark
    // reaches one unit past the tag's right edge.
    EXPECT_EQ(ChartHit::TagRect(100, 50, 40), (ChartHit::Rect{95, 37, 50, 19}));
    EXPECT_EQ(ChartTagPress::CrossRect(100, 40, 7, 50), (ChartHit::Rect{127, 37, 19, 19}));
    // Rect equality takes NaN fields as equal to each other, which a plain comparison of doubles
    // would not.
    EXPECT_EQ((ChartHit::Rect{std::nan(""), 0, 0, 0}), (ChartHit::Rect{std::nan(""), 0, 0, 0}));

    EXPECT_TRUE(ChartHit::OnLine(106, 100, 6));
    EXPECT_TRUE(ChartHit::OnLine(94, 100, 6));
    EXPECT_FALSE(ChartHit::OnLine(106.01, 100, 6));
    const QList<double> lines{100};
    EXPECT_TRUE(ChartHit::Over(300, 102, 738, lines, {}));
    EXPECT_TRUE(ChartHit::Over(737.9, 106, 738, lines, {}));
    EXPECT_FALSE(ChartHit::Over(738, 102, 738, lines, {}));   // the price axis is not over a line
    // The tag covers 740 to 780 across, so a tag still counts beyond the limit of 738 where the
    // lines end.
    EXPECT_TRUE(ChartHit::Over(750, 102, 738, lines, {{740, 95, 40, 19}}));
    EXPECT_FALSE(ChartHit::Over(300, 107, 738, lines, {}));
}

TEST(ChartTagPress, PressesOnTagsAndTheirCloseMark) {
    const ChartHit::Rect tag = ChartHit::TagRect(100, 50, 40);
    const ChartLabelHit position{tag, ChartLabelTarget::ForPositions({"A"}, true), ChartTagPress::CrossRect(100, 40, 7, 50), {}};
    // This point lies outside the tag itself, whose right edge is 145, so the mark must be tested
    // on its own rectangle.
    EXPECT_EQ(ChartTagPress::Resolve(position, 146, 56), TagPressKind::Close);   // the close mark's far corner
    EXPECT_EQ(ChartTagPress::Resolve(position, 126.9, 40), TagPressKind::Select);
    const ChartLabelHit line{tag, ChartLabelTarget::ForLine({Kind::PositionSl, "A"}), ChartTagPress::CrossRect(100, 40, 7, 50), {}};
    // The point is inside the mark's rectangle, yet a tag that stands for a line answers None. A
    // position tag without a mark answers Select at the same point.
    EXPECT_EQ(ChartTagPress::Resolve(line, 130, 40), TagPressKind::None);
    const ChartLabelHit noMark{tag, ChartLabelTarget::ForPositions({"A"}, true), std::nullopt, {}};
    EXPECT_EQ(ChartTagPress::Resolve(noMark, 130, 40), TagPressKind::Select);
}

TEST(ChartOverlap, CollectsPositionsUnderAPoint) {
    const QList<ChartLabelHit> tags{
        {{0, 0, 50, 19}, ChartLabelTarget::ForPositions({"B", "C"}, true), {}, {}},
        {{10, 0, 50, 19}, ChartLabelTarget::ForPositions({"A", "B"}, true), {}, {}},
        {{10, 0, 50, 19}, ChartLabelTarget::ForLine({Kind::PositionTp, "Z"}), {}, {}},
    };
    // All three tags contain the point. B is reported once although two tags hold it, and Z is
    // left out because its tag stands for a line.
    EXPECT_EQ(ChartOverlap::PositionsAt(20, 10, tags, {}, 700), QStringList({"A", "B", "C"}));
    const QList<std::pair<QStringList, double>> lines{{{"L1"}, 104}, {{"L2"}, 96}, {{"L3"}, 101}, {{"far"}, 120}};
    // The distances are 4, 4, 1 and 20: the nearest line comes first, the tie keeps L1 before L2,
    // and the last is out of reach.
    EXPECT_EQ(ChartOverlap::PositionsAt(300, 100, {}, lines, 700), QStringList({"L3", "L1", "L2"}));
    EXPECT_TRUE(ChartOverlap::PositionsAt(700, 100, {}, lines, 700).isEmpty());
}

TEST(ChartLabelTarget, MergeOfSeveralLabels) {
    EXPECT_EQ(ChartLabelTarget::Merge({}), std::nullopt);
    EXPECT_EQ(ChartLabelTarget::Merge({std::nullopt}), std::nullopt);
    const auto reveal = ChartLabelTarget::ForReveal(1, 2);
    // Without positions among the labels, the first target present is the result, and empty
    // entries are skipped.
    EXPECT_EQ(ChartLabelTarget::Merge({std::nullopt, reveal, ChartLabelTarget::ForLine({Kind::PendingSl, "o"})}), reveal);
    // Positions win even though the reveal target comes first. Their ids are joined without
    // repeating B, and false with true gives false.
    const auto merged = ChartLabelTarget::Merge(
        {reveal, ChartLabelTarget::ForPositions({"A", "B"}, false), ChartLabelTarget::ForPositions({"B", "C"}, true)});
    EXPECT_EQ(merged, ChartLabelTarget::ForPositions({"A", "B", "C"}, false));
}

TEST(ChartLineInteraction, HoverSelectAndDrag) {
    ChartLineInteraction s;
    const Line entry{Kind::PositionEntry, "A"}, sl{Kind::PositionSl, "A"}, other{Kind::PendingTp, "B"};
    bool changed = false;
    // Hovering alone does not offer a drag. The cursor turns to Resize once the line under it is
    // selected.
    EXPECT_EQ(s.Move(entry, changed), ChartLineInteraction::Cursor::Plot);
    EXPECT_TRUE(changed);
    // The flag is written on each call, so a repeated hover resets it to false.
    s.Move(entry, changed);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(s.Escape());   // only hovered
    EXPECT_EQ(s.Hovered, entry);

    EXPECT_EQ(s.Press(entry), ChartLineInteraction::PressResult::Selected);
    EXPECT_EQ(s.Move(entry, changed), ChartLineInteraction::Cursor::Resize);   // a second press drags
    EXPECT_EQ(s.Press(entry), ChartLineInteraction::PressResult::StartDrag);
    EXPECT_EQ(s.Dragging, entry);
    EXPECT_EQ(s.Press(other), ChartLineInteraction::PressResult::Selected);
    EXPECT_EQ(s.Dragging, entry);   // a press does not end a drag
    // The running drag keeps the Resize cursor with no line under the pointer, while the hover
    // still changes from the entry line to nothing.
    EXPECT_EQ(s.Move(std::nullopt, changed), ChartLineInteraction::Cursor::Resize);
    EXPECT_TRUE(changed);
    s.Release();
    EXPECT_EQ(s.Press(std::nullopt), ChartLineInteraction::PressResult::Deselected);
    EXPECT_EQ(s.Press(std::nullopt), ChartLineInteraction::PressResult::None);

    s.Select(sl);
    EXPECT_TRUE(s.IsSelected(sl));
    EXPECT_TRUE(s.IsHighlighted(sl));
    EXPECT_FALSE(s.ShowPnl(other));
    s.PnlAlways = true;
    EXPECT_TRUE(s.ShowPnl(other));
    // The line is already selected, so this press starts a drag. With the hover moved to the entry
    // line, all three fields now refer to A and Forget has to clear each of them.
    s.Press(sl);
    s.Move(entry, changed);
    EXPECT_TRUE(s.Forget("A"));
    EXPECT_FALSE(s.Selected || s.Hovered || s.Dragging);
    s.Select(other);
    EXPECT_FALSE(s.Forget("A"));
    EXPECT_TRUE(s.Escape());
    EXPECT_FALSE(s.Selected);
}

TEST(ChartPointers, ShapesAndStyles) {
    // The flags are ranked from left to right: the first one set decides the shape, and Arrow
    // remains when none is set.
    EXPECT_EQ(ChartPointers::For(true, true, true, true), ChartPointer::Resize);
    EXPECT_EQ(ChartPointers::For(false, true, true, true), ChartPointer::Hand);
    EXPECT_EQ(ChartPointers::For(false, false, true, true), ChartPointer::Resize);
    EXPECT_EQ(ChartPointers::For(false, false, false, true), ChartPointer::Cross);
    EXPECT_EQ(ChartPointers::For(false, false, false, false), ChartPointer::Arrow);
    EXPECT_TRUE(PointerGuard::MoveEndsDrag(false, true));
    EXPECT_FALSE(PointerGuard::MoveEndsDrag(true, true));
    EXPECT_EQ(ChartLineStyle::Of(Kind::PendingSl, true), ChartLineStyle::Sl());
    EXPECT_EQ(ChartLineStyle::Of(Kind::PositionEntry, false).Color, ChartLineStyle::Role::Down);
    // A kind outside the enum falls back to the entry style instead of failing.
    EXPECT_EQ(ChartLineStyle::Of(Kind(9), true), ChartLineStyle::Entry(true));
    EXPECT_EQ(ChartLineStyle::Pattern(ChartLineStyle::Dash::Dashed), std::make_pair(5.0f, 3.0f));
    EXPECT_FALSE(ChartLineStyle::Pattern(ChartLineStyle::Dash::Solid));
}
