/*
 * Checks how price labels and tags are placed and merged so that they stay readable. The stacks
 * take wanted heights and return shifted ones that keep a minimum distance, either around fixed
 * rows or with the surplus counted in an extra row. Collapsing joins close labels of one kind into
 * a single label with a count, and the halo colour is a plain function of the text colour.
 */
#include "shared/charting/LabelCollapse.h"
#include "shared/charting/LabelHalo.h"
#include "shared/charting/LabelStack.h"
#include "shared/charting/TagStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace ondel::charting;

TEST(LabelStack, StacksOverlappingLabelsAroundWhatTheyWant) {
    struct Case { const char* name; QList<float> wanted; float top, bottom; QList<float> placed; };
    // In the merge case, 100 and 108 first centre on 104 as 98 and 110. The third would then need
    // 122 but wants 116, so all three centre on 108 as 96, 108 and 120. When the rows do not fit,
    // they run past the bottom and keep the gap.
    const Case cases[] = {
        {"three on one height centre on it", {100, 100, 100}, 0, 500, {88, 100, 112}},
        {"clamped to the top", {10, 12}, 12, 500, {12, 24}},
        {"far apart stay", {50, 200, 120}, 0, 500, {50, 200, 120}},
        {"cannot fit: from the top down", {10, 10, 10, 10, 10}, 0, 20, {0, 12, 24, 36, 48}},
        {"input order is kept for equal heights", {300, 100, 300}, 0, 500, {294, 100, 306}},
        {"a merge can pull in the block above", {100, 108, 116}, 0, 500, {96, 108, 120}},
        {"clamped to the bottom", {495, 498}, 0, 500, {488, 500}},
        {"none", {}, 0, 500, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LabelStack::Layout(c.wanted, c.top, c.bottom, LabelStack::Gap), c.placed);
    }
}

TEST(LabelStack, StacksAroundTakenRowsAndKeepsTheirClearance) {
    struct Case { const char* name; QList<float> wanted; QList<float> fixed; QList<float> placed; };
    // Rows 12 apart, at least 19 from a taken row, within [0, 500].
    const Case cases[] = {
        {"none taken: as the plain stack", {100, 100, 100}, {}, {88, 100, 112}},
        {"just above two stacked tags: lifted clear of the upper", {95}, {100, 119}, {81}},
        {"on a tag: to the nearer side", {102}, {100}, {119}},
        {"between two tags with room for one", {140}, {100, 160}, {140}},
        {"a crowd above a tag fills upwards", {98, 98, 98}, {100}, {57, 69, 81}},
        {"room for one above: the other handed below", {15, 15}, {20}, {1, 39}},
        {"far from the tags: unmoved", {300, 50}, {100}, {300, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<float> placed = LabelStack::LayoutAround(c.wanted, 0, 500, LabelStack::Gap, c.fixed, 19);
        EXPECT_EQ(placed, c.placed);
        // The clearance is checked apart from the expected heights, with a small allowance for
        // float rounding.
        for (const float y : placed)
            for (const float t : c.fixed)
                EXPECT_GE(std::abs(y - t), 19 - 0.001f) << y << " against " << t;
    }
}

TEST(TagStack, ShowsAtMostMaxTagsAndCountsTheRest) {
    QList<float> ten;
    for (int i = 0; i < 10; ++i)
        ten << float(100 + 20 * i);
    const auto r = TagStack::Layout(ten, TagStack::MaxTags);
    // The last slot goes to the row that counts the rest, so seven tags are placed and three
    // hidden.
    EXPECT_EQ(r.Placed.size(), 7);
    EXPECT_EQ(r.Hidden, 3);
    EXPECT_EQ(r.MoreY, 240);   // the eighth's own height lies below the seventh + 14
    EXPECT_EQ(TagStack::MoreText(3), "+3 more");

    QList<float> crowded(10, 50.0f);
    const auto c = TagStack::Layout(crowded, 8);
    // Each placed entry pairs a height with the tag's index in the input. Tags sit 14 apart, so
    // the seventh is at 134 and the row for the rest at 148.
    EXPECT_EQ(c.Placed.last(), std::make_pair(50.0f + 6 * 14, 6));
    EXPECT_EQ(c.MoreY, 50.0f + 7 * 14);

    const auto two = TagStack::Layout({55, 50}, 8);
    // Heights are sorted first: 50 stays, and 55 is pushed to 64. Both fit, so the height of the
    // extra row remains 0.
    EXPECT_EQ(two.Placed, (QList<std::pair<float, int>>{{50, 1}, {64, 0}}));
    EXPECT_EQ(two.Hidden, 0);
    EXPECT_EQ(two.MoreY, 0);
    EXPECT_THROW(TagStack::Layout({1}, 0), std::invalid_argument);
}

TEST(LabelCollapse, MergesCloseLabelsOfOneKind) {
    using Tag = LabelCollapse::Tag;
    const QList<Tag> tags{
        {"TP", 110, 1.0860, 5, "TP b", 1, std::nullopt}, {"TP", 100, 1.0870, 5, "TP a", 1, std::nullopt},
        {"SL", 110, 1.0800, 5, "SL x", 1, std::nullopt}, {"TP", 200, 1.0700, 5, "TP d", 1, std::nullopt},
        {"TP", 120, 1.0850, 5, "TP c", 1, QStringList({"row c1", "row c2"})},
    };
    // The TP labels at 100, 110 and 120 form a chain: the ends are 20 apart, more than the limit
    // of 14, but each is 10 from its neighbour.
    const auto out = LabelCollapse::Collapse(tags, 14, 0);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].Kind, "TP");
    EXPECT_EQ(out[0].Count, 3);
    EXPECT_EQ(out[0].Y, 110);
    EXPECT_EQ(out[0].Text, "TP ×3 at 1.08600");
    // Members lists input indices by height. A label that brings its own rows contributes those in
    // place of its text.
    EXPECT_EQ(out[0].Members, (QList<int>{1, 0, 4}));
    EXPECT_EQ(out[0].Rows, QStringList({"TP a", "TP b", "row c1", "row c2"}));
    EXPECT_EQ(out[1].Kind, "SL");   // same height, other kind: never merged
    EXPECT_EQ(out[1].Text, "SL x");
    EXPECT_EQ(out[2].Text, "TP d");

    // A positive price tolerance merges labels far apart in pixels.
    const auto byPrice = LabelCollapse::Collapse({{"SL", 0, 1.0800, 4, "a", 1, {}}, {"SL", 50, 1.08005, 4, "b", 1, {}}}, 14, 0.0001);
    ASSERT_EQ(byPrice.size(), 1);
    EXPECT_EQ(byPrice[0].Text, "SL ×2 at 1.0800");
    EXPECT_EQ(LabelCollapse::Collapse({{"SL", 0, 1.0800, 4, "a", 1, {}}, {"SL", 50, 1.08005, 4, "b", 1, {}}}, 14, 0).size(), 2);
    EXPECT_TRUE(LabelCollapse::Collapse({}, 14, 0).isEmpty());
    // A single label that already stands for three is counted as three, so its own text gives way
    // to the summary.
    EXPECT_EQ(LabelCollapse::Collapse({{"TP", 5, 2.5, 1, "lone", 3, {}}}, 14, 0).first().Text, "TP ×3 at 2.5");
    EXPECT_EQ(LabelCollapse::Format(1.2345, 0), "1");
    EXPECT_EQ(LabelCollapse::Format(1.2, 3), "1.200");
}

// The alpha of the input is replaced by 0x96 whatever it was, and the colour channels pass through
// unchanged.
TEST(LabelHalo, Colour) {
    EXPECT_EQ(LabelHalo::Color(0xFFFFFFFF), 0x96FFFFFFu);
    EXPECT_EQ(LabelHalo::Color(0x40000000), 0x96000000u);
}
