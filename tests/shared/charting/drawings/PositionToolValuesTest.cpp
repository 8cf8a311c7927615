/*
 * Checks the money figures of a position drawing and its conversion into order ticket values.
 * Points, lots and point value give amounts and open profit, with an empty result where an input
 * is missing. The ticket part compares the entry with bid and ask to choose the order type, and
 * refuses a drawing whose stop or target does not make a complete order.
 */
#include "shared/charting/drawings/PositionMoney.h"
#include "shared/charting/drawings/PositionTicketValues.h"

#include <gtest/gtest.h>

using namespace ondel::charting;

namespace {

TEST(PositionMoney, AmountsAndPercent) {
    EXPECT_FALSE(PositionMoney::Amount(200, 0, 1));
    EXPECT_FALSE(PositionMoney::Amount(200, std::nullopt, 1));
    EXPECT_FALSE(PositionMoney::Amount(200, 0.5, std::nullopt));
    EXPECT_DOUBLE_EQ(*PositionMoney::Amount(200, 0.5, 1), 100);
    EXPECT_EQ(PositionMoney::AmountText(200, std::nullopt, 1), "");
    // The text brings its own leading separator, so a caller can append it as it is; with an
    // amount missing it is empty.
    EXPECT_EQ(PositionMoney::AmountText(-12, 1, 1), QStringLiteral(" \u00b7 Amount -12.00"));
    EXPECT_EQ(PositionMoney::AmountText(1234.5, 1, 1), QStringLiteral(" \u00b7 Amount 1234.50"));
    EXPECT_FALSE(PositionMoney::OpenPnl(true, 1.1, 0, 4, 1, 10));
    // At 4 digits the move of 0.0010 is 10 points, and 10 x 1 x 10 = 100. A short turns the sign.
    EXPECT_NEAR(*PositionMoney::OpenPnl(true, 1.1000, 1.1010, 4, 1, 10), 100, 1e-6);
    EXPECT_NEAR(*PositionMoney::OpenPnl(false, 1.1000, 1.1010, 4, 1, 10), -100, 1e-6);
    // 50 points are 0.0050, and 0.0050 / 1.1 is 0.4545 percent. A zero price gives 0 rather than a
    // division by zero.
    EXPECT_NEAR(PositionMoney::Percent(50, 1.1, 4), 0.4545, 1e-4);
    EXPECT_EQ(PositionMoney::Percent(50, 0, 4), 0);
}

TEST(PositionTicketValues, OrderTypeFollowsTheMarket) {
    // A given point count wins over the quotes: 15 points at 5 digits are 0.00015. Without one the
    // spread is used, and an ask below the bid gives 0.
    EXPECT_NEAR(PositionTicketValues::NearDistance(15, 0, 0, 5), 0.00015, 1e-12);
    EXPECT_NEAR(PositionTicketValues::NearDistance(std::nullopt, 1.10000, 1.10012, 5), 0.00012, 1e-12);
    EXPECT_EQ(PositionTicketValues::NearDistance(std::nullopt, 1.2, 1.1, 5), 0);

    const ChartDrawing lng = ChartDrawing(QStringLiteral("l"), DrawingKind::LongPosition, 0, 1.1000, 1, 1.0950)
                                 .WithPoints(QList<DrawingPoint>{{1, 1.1100}})
                                 .WithLots(0.3);
    const ChartDrawing shrt = ChartDrawing(QStringLiteral("s"), DrawingKind::ShortPosition, 0, 1.1000, 1, 1.1050)
                                  .WithPoints(QList<DrawingPoint>{{1, 1.0900}});
    struct Case { const ChartDrawing* d; double bid, ask; const char* type; };
    // A near distance of 0.0001 through the spread.
    const Case cases[] = {
        {&lng, 1.1049, 1.1050, "LIMIT"}, {&lng, 1.0979, 1.0980, "STOP"}, {&lng, 1.10000, 1.10005, "MARKET"},
        {&lng, 0, 0, "MARKET"},          {&shrt, 1.0950, 1.0951, "LIMIT"}, {&shrt, 1.1020, 1.1021, "STOP"},
    };
    for (const Case& c : cases) {
        const auto v = PositionTicketValues::From(*c.d, c.bid, c.ask, 4, std::nullopt);
        ASSERT_TRUE(v) << c.type;
        EXPECT_EQ(v->OrderType, QLatin1String(c.type)) << c.bid << " " << c.ask;
    }
    EXPECT_EQ(*PositionTicketValues::From(lng, 1.1049, 1.1050, 4, std::nullopt),
              (PositionTicketValues{true, QStringLiteral("LIMIT"), 1.1, 1.095, 1.11, 0.3}));
    // A long with its stop above the entry yields no ticket, and neither does one without a target
    // point.
    EXPECT_FALSE(PositionTicketValues::From(lng.WithY2(1.1050), 1.2, 1.2, 4, std::nullopt));
    EXPECT_FALSE(PositionTicketValues::From(lng.WithPoints(std::nullopt), 1.2, 1.2, 4, std::nullopt));
}

}  // namespace
