/*
 * Checks the pure layout rules of the chart panel: how far the legend compacts, where the style
 * bar goes, when a one-click side can be pressed, and how menu tags and style names are read. The
 * functions are static and take plain values, so no window or panel is needed and each table row
 * stands alone.
 */
#include "app/views/ChartPanelLayout.h"

#include <gtest/gtest.h>

using ondel::app::ChartPanelLayout;
using ondel::charting::DrawingKind;
using Rect = ondel::charting::ToolbarPlacement::Rect;

TEST(ChartPanelLayout, LegendCompactsUntilItFitsAndEndsTight) {
    // Widths of the legend at tiers 0, 1 and 2.
    const auto need = [](int tier) { return tier == 0 ? 300.0 : tier == 1 ? 250.0 : 200.0; };
    struct Case { double available; int start; int tier; };
    // A legend exactly as wide as the room still fits, so 300 stays at tier 0 and 299 goes to tier
    // 1. Tier 3 is the end, reached when even the 200 of tier 2 is too wide, and it is kept from
    // then on however much room there is.
    const Case cases[] = {
        {400, 0, 0}, {300, 0, 0}, {299, 0, 1}, {250, 0, 1}, {249, 0, 2}, {200, 0, 2}, {150, 0, 3},
        // A legend that grew refits from the stored tier: it only compacts further until the bar resizes.
        {400, 2, 2}, {150, 2, 3}, {400, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.available << " from " << c.start);
        EXPECT_EQ(ChartPanelLayout::LegendTier(c.available, need, c.start), c.tier);
    }
}

TEST(ChartPanelLayout, StyleBarKeepsClearOfTheDrawingAndTheStrip) {
    using Room = ChartPanelLayout::StyleBarRoom;
    // The room lists the chart's size, the bar's size, the user's offset, the drawing as left,
    // top, right and bottom, the dragging flag, the earlier place and the strip's right edge.
    struct Case { const char* name; Room room; QPointF at; };
    // The default place is (400 - 200) / 2 = 100 across and 6 down, and the bottom place is 300 -
    // 30 - 6 = 264. Clamping keeps 2 pixels at the edges, so x ends at 198 and y at 268. A strip
    // ending at 180 moves the bar to 184; one ending at 250 would need 254, past 198, so the bar
    // drops to 76 instead. A drawing there pushes it 8 below the drawing's bottom, 120 + 8 = 128.
    const Case cases[] = {
        {"top centre", {400, 300, 200, 30}, {100, 6}},
        {"the user's place", {400, 300, 200, 30, {12.3, 40}}, {112.3, 46}},
        {"drawing at the top: bottom centre", {400, 300, 200, 30, {}, Rect{90, 0, 320, 60}}, {100, 264}},
        {"drawing over the centre: bottom left", {400, 300, 200, 30, {}, Rect{220, 0, 390, 290}}, {6, 264}},
        {"drawing everywhere: bottom centre anyway", {400, 300, 200, 30, {}, Rect{0, 0, 400, 300}}, {100, 264}},
        {"strip at 180: right of it", {400, 300, 200, 30, {}, {}, false, {}, 180}, {184, 6}},
        {"strip too wide: below it", {400, 300, 200, 30, {}, {}, false, {}, 250}, {198, 76}},
        {"strip too wide, drawing at 76: below the drawing",
         {400, 300, 200, 30, {}, Rect{150, 70, 390, 120}, false, {}, 250}, {198, 128}},
        {"placed before: stays, clamped", {400, 300, 200, 30, {}, {}, false, QPointF(500, -9), 250}, {198, 2}},
        {"dragging: the user's place, clamped", {400, 300, 200, 30, {500, 500}, Rect{0, 0, 400, 300}, true}, {198, 268}},
        {"bar larger than the chart", {100, 50, 200, 80}, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF at = ChartPanelLayout::PlaceStyleBar(c.room);
        EXPECT_DOUBLE_EQ(at.x(), c.at.x());
        EXPECT_DOUBLE_EQ(at.y(), c.at.y());
    }
}

TEST(ChartPanelLayout, OneClickSidesFollowTheTicketsState) {
    const QString margin = QStringLiteral("No margin: needs 120.00, free 80.00");
    struct Case { const char* name; bool canSide, canOpen, stale; QString notice; bool enabled, refused; };
    // A blocked side stays pressable when margin is the sole obstacle, so that the press can
    // explain it; a closed market or a stale quote disables it. The refused look depends on less:
    // the side is blocked and the notice is about margin.
    const Case cases[] = {
        {"tradable", true, true, false, "", true, false},
        {"margin only: pressable, explains itself", false, true, false, margin, true, true},
        {"trading closed", false, false, false, margin, false, true},
        {"stale quote", false, true, true, margin, false, true},
        {"other block", false, true, false, "Market closed", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChartPanelLayout::StripSideEnabled(c.canSide, c.canOpen, c.stale, c.notice), c.enabled);
        EXPECT_EQ(ChartPanelLayout::RefusedOnStrip(c.canSide, c.notice), c.refused);
    }
}

TEST(ChartPanelLayout, ReadsMenuTagsAndStyleCaptions) {
    EXPECT_EQ(ChartPanelLayout::ToolOfTag("TrendLine"), DrawingKind::TrendLine);
    EXPECT_EQ(ChartPanelLayout::ToolOfTag("Fibonacci"), DrawingKind::Fibonacci);
    // A tag may also be the number of the drawing kind.
    EXPECT_EQ(ChartPanelLayout::ToolOfTag("4"), DrawingKind::Rectangle);
    EXPECT_EQ(ChartPanelLayout::ToolOfTag("trendline"), std::nullopt) << "names are exact";
    EXPECT_EQ(ChartPanelLayout::ToolOfTag("Spiral"), std::nullopt);
    EXPECT_EQ(ChartPanelLayout::ChartStyleCaption("bars"), "BARS \u25BE");
    // Style names are matched by exact case, and anything unknown or empty falls back to candles.
    EXPECT_EQ(ChartPanelLayout::ChartStyleCaption("Bars"), "CANDLES \u25BE");
    EXPECT_EQ(ChartPanelLayout::ChartStyleCaption(""), "CANDLES \u25BE");
}
