/*
 * Checks the arrow shown beside a moving price and the arithmetic of a scrolling symbol strip, all
 * through static calls with plain values.
 */
#include "shared/trading/quotes/PriceDirection.h"
#include "shared/trading/market/TapeMath.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ondel::trading;

namespace {

TEST(PriceDirection, KeepsTheArrowUnlessThePriceMoved) {
    EXPECT_EQ(PriceDirection::Arrow(1.1, 1.2, false, PriceDirection::Down), PriceDirection::Up);
    EXPECT_EQ(PriceDirection::Arrow(1.2, 1.1, false, PriceDirection::Up), PriceDirection::Down);
    EXPECT_EQ(PriceDirection::Arrow(1.2, 1.2, false, PriceDirection::Down), PriceDirection::Down);
    // An unreadable old price keeps the last arrow, while an unreadable new price clears it.
    EXPECT_EQ(PriceDirection::Arrow(NAN, 1.2, false, PriceDirection::Up), PriceDirection::Up);
    EXPECT_EQ(PriceDirection::Arrow(1.1, NAN, false, PriceDirection::Up), "");
    EXPECT_EQ(PriceDirection::Arrow(1.1, 1.2, true, PriceDirection::Up), "");
    EXPECT_EQ(PriceDirection::Parse("1,234.5"), 1234.5);
    EXPECT_TRUE(std::isnan(PriceDirection::Parse("")));
}

TEST(TapeMath, PadsTheSymbolsAndWrapsTheStrip) {
    // The repeated EURUSD is dropped ignoring case and the first spelling stays; fillers then top
    // the list up to 3.
    EXPECT_EQ(TapeMath::Pad({"eurusd", "EURUSD", "GBPUSD"}, {"GBPUSD", "USDJPY"}, 3),
              QStringList({"eurusd", "GBPUSD", "USDJPY"}));
    EXPECT_EQ(TapeMath::Pad({"A", "B"}, {"C", "D"}, 1), QStringList({"A", "B"}));
    // Four strips of 300 cover 1000, and one more covers the scroll. The result stays between 2
    // and 12.
    EXPECT_EQ(TapeMath::CopiesNeeded(300, 1000), 5);
    EXPECT_EQ(TapeMath::CopiesNeeded(0.5, 1000), 2);
    EXPECT_EQ(TapeMath::CopiesNeeded(10, 10000), 12);
    // -290 - 20 = -310, which wraps by 300 to -10.
    EXPECT_EQ(TapeMath::Advance(-290, 20, 300), -10);
    EXPECT_EQ(TapeMath::Advance(-100, 20, 300), -120);
    EXPECT_EQ(TapeMath::Advance(0, 20, 0.5), 0);
    EXPECT_TRUE(TapeMath::Fits(100, 99.5));
    EXPECT_FALSE(TapeMath::Fits(1, 100));
    EXPECT_FALSE(TapeMath::Fits(101, 100));
}

}  // namespace
