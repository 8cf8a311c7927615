#include "shared/charting/PaneScale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel::charting;

// The pane's edges land on the insets, every price and bar maps back to itself, and a pointer picks the bar whose
// centre is nearest, also when the view's left edge falls between two bars.
TEST(PaneScale, EdgesRoundTripsAndNearestBar) {
    struct Case {
        const char* Name;
        PaneScale S;
    };
    const Case cases[] = {
        {"forex pane", {1.0912, 1.0830, 400, 120, 7}},
        {"left edge between bars", {2355.9, 2301.3, 612.5, 4987.4, 11.25}},
        {"widest zoom, negative prices", {-0.5, -3.25, 300, -30, 240}},
        {"narrowest zoom", {105, 5, 1080, 0, 2}},
    };
    for (const auto& [name, s] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(s.Y(s.High), PaneScale::TopInsetPx);
        EXPECT_EQ(s.Y(s.Low), s.PaneHeight - PaneScale::BottomInsetPx);
        EXPECT_EQ(s.PriceAt(PaneScale::TopInsetPx), s.High);
        EXPECT_DOUBLE_EQ(s.PriceAt(s.PaneHeight - PaneScale::BottomInsetPx), s.Low);
        EXPECT_LT(s.Y(s.High + 1), s.Y(s.High));  // higher prices lie higher up
        EXPECT_EQ(s.X(s.LeftIndex), PaneScale::LeftInsetPx);
        EXPECT_DOUBLE_EQ(s.X(s.LeftIndex + 3), PaneScale::LeftInsetPx + 3 * s.Pitch);
        for (const double t : {0.0, 0.25, 0.5, 1.0, -0.5, 1.5}) {
            const double price = s.Low + t * (s.High - s.Low);
            EXPECT_NEAR(s.PriceAt(s.Y(price)), price, 1e-9 * std::abs(s.High - s.Low)) << t;
        }
        for (const double i : {s.LeftIndex, s.LeftIndex + 17.5, s.LeftIndex - 2, std::floor(s.LeftIndex) + 40}) {
            EXPECT_NEAR(s.IndexAt(s.X(i)), i, 1e-9) << i;
            EXPECT_EQ(s.NearestIndex(s.X(i) + 0.49 * s.Pitch), std::round(i + 0.49)) << i;
        }
        // On a view starting at a whole bar, the pixel halfway between two centres goes to the even bar, a hair past
        // it to the next.
        PaneScale w = s;
        w.LeftIndex = std::floor(s.LeftIndex);
        const double bar = w.LeftIndex + 5;
        const double half = w.X(bar) + w.Pitch / 2;
        EXPECT_EQ(w.NearestIndex(half), std::fmod(bar, 2) == 0 ? bar : bar + 1);
        EXPECT_EQ(w.NearestIndex(half + 0.01), bar + 1);
        EXPECT_EQ(w.NearestIndex(half - 0.01), bar);
    }
}
