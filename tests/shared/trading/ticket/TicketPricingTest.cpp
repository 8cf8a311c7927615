#include "shared/trading/ticket/TicketPricing.h"

#include <gtest/gtest.h>

using namespace ondel::trading;

// At prices near 60,000 two prices one minimum apart differ by a little less than the minimum as doubles;
// the ticket must accept them as the final check does.
TEST(TicketPricing, PricesExactlyOneMinimumAwayCountAtHighPrices) {
    struct Case { bool isBuy; const char* type; double price, bid, buy; int digits, level; QString block; };
    const Case cases[] = {
        {true, "LIMIT", 59999.9, 59999.5, 60000.0, 1, 1, ""},
        {true, "LIMIT", 59999.91, 59999.5, 60000.0, 2, 10, "Invalid price for Buy Limit"},  // one tick short
        {false, "STOP", 59999.9, 60000.0, 60000.5, 1, 1, ""},
        {false, "LIMIT", 60000.6, 60000.5, 60001.0, 1, 1, ""},
        {true, "STOP", 60000.1, 59999.5, 60000.0, 1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(TicketPricing::SideBlock(c.isBuy, c.type, c.price, true, c.bid, c.buy, c.digits, c.level), c.block);
    }
    // The mid is exactly one minimum below the buy price, so it is the seed.
    EXPECT_EQ(TicketPricing::SeedPrice("LIMIT", 59000.40, 59000.42, 2, 1), "59000.41");
    EXPECT_EQ(TicketPricing::SeedPrice("LIMIT", 59000.1, 59000.7, 1, 3), "59000.4");
}
