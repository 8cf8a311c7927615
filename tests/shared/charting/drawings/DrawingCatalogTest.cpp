/*
 * Checks the catalog that sorts drawing tools into groups and supplies their names, shortcuts,
 * hints and abilities. The first test walks the kinds to prove the grouping has no gaps or
 * repeats, then samples the lookups. The second compares complete hint texts and the predicates
 * for extending a line and holding text.
 */
#include "shared/charting/drawings/DrawingCatalog.h"

#include <gtest/gtest.h>

using namespace ondel::charting;

TEST(DrawingCatalog, EveryToolIsInExactlyOneGroup) {
    ASSERT_EQ(DrawingCatalog::Groups().size(), 7);
    // The walk relies on the enum values being contiguous from TrendLine to ArrowDown. A kind
    // placed outside that range would not be checked.
    for (int k = int(DrawingKind::TrendLine); k <= int(DrawingKind::ArrowDown); ++k) {
        int found = 0;
        for (const auto& g : DrawingCatalog::Groups())
            for (const auto& t : *g.Tools)
                found += t.Kind == DrawingKind(k);
        EXPECT_EQ(found, 1) << k;
    }
    // Find is empty for a kind without a catalog entry, so test it before dereferencing, while
    // NameOf still returns a text.
    EXPECT_FALSE(DrawingCatalog::Find(DrawingKind::Unknown));
    EXPECT_EQ(DrawingCatalog::NameOf(DrawingKind::Unknown), "Unknown");
    EXPECT_EQ(DrawingCatalog::NameOf(DrawingKind::FibExtension), "Trend-based fib extension");
    EXPECT_EQ(DrawingCatalog::Find(DrawingKind::CrossLine)->Shortcut, "Alt+C");
    EXPECT_TRUE(DrawingCatalog::Find(DrawingKind::Ray)->Shortcut.isEmpty());
    EXPECT_EQ(DrawingCatalog::GroupOf(DrawingKind::Measure)->Key, "measure");
    EXPECT_EQ(DrawingCatalog::GroupOf(DrawingKind::Fibonacci)->Key, "fib");
}

TEST(DrawingCatalog, HintsAndPredicates) {
    // The wording follows how a tool is placed: one, two or three clicks, or a drag. Path takes an
    // open number of points, so there Esc finishes the drawing and does not cancel it.
    const std::pair<DrawingKind, QString> hints[] = {
        {DrawingKind::Fibonacci, "FIB · click the swing high, then the swing low · Esc cancels"},
        {DrawingKind::TrendLine, "Trend line · click two points · Esc cancels"},
        {DrawingKind::LongPosition, "Long position · click the point · Esc cancels"},
        {DrawingKind::Pitchfork, "Pitchfork · click three points · Esc cancels"},
        {DrawingKind::Path, "Path · click the points · double-click or Esc ends it"},
        {DrawingKind::Brush, "Brush · press and drag · Esc cancels"},
    };
    for (const auto& [kind, hint] : hints)
        EXPECT_EQ(DrawingCatalog::Hint(kind), hint) << int(kind);
    EXPECT_FALSE(DrawingCatalog::CanExtend(DrawingKind::HorizontalLine));
    EXPECT_FALSE(DrawingCatalog::CanExtend(DrawingKind::ExtendedLine));
    EXPECT_TRUE(DrawingCatalog::CanExtend(DrawingKind::FibExtension));
    EXPECT_TRUE(DrawingCatalog::HasText(DrawingKind::Text));
    EXPECT_TRUE(DrawingCatalog::HasText(DrawingKind::ArrowDown));
    EXPECT_FALSE(DrawingCatalog::HasText(DrawingKind::Path));
}
