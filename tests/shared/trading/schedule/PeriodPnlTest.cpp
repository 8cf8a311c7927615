/*
 * Checks the arithmetic that turns closed trades and open positions into the profit of one trading
 * day or week. Starts reads the two period starts from server JSON, StartPrice picks the quote
 * that stands for a position's price at such a start, and Compute combines closes with positions
 * that carry that price. The tests cover these steps separately, so a wrong total can be told from
 * a wrong input.
 */
#include "shared/trading/schedule/PeriodPnl.h"

#include <gtest/gtest.h>

using namespace ondel::trading;

namespace {
const QDateTime Start(QDate(2024, 7, 8), QTime(21, 0), Qt::UTC);

PeriodPnl::Position PnlBuy(const QDateTime& openedAt, std::optional<double> floating, std::optional<double> startPrice,
                        std::optional<double> rate = 1.0) {
    return {openedAt, true, 1.0, 100000, 1.1, floating, startPrice, rate};
}
}  // namespace

TEST(PeriodPnl, ReadsBothStartsOrNone) {
    struct Case { const char* json; bool found; };
    // Both starts must be readable texts, or neither is returned. The numeric week start is the
    // same instant in epoch milliseconds, yet it is refused because of its JSON kind.
    const Case cases[] = {
        {R"({"tradingDayStart":"2024-07-08T21:00:00Z","tradingWeekStart":"2024-07-07T21:00:00Z"})", true},
        {R"({"tradingDayStart":"2024-07-08T21:00:00Z"})", false},
        {R"({"tradingDayStart":"2024-07-08T21:00:00Z","tradingWeekStart":1720386000000})", false},
        {R"({"tradingDayStart":"2024-07-08T21:00:00Z","tradingWeekStart":"soon"})", false},
        {R"([1])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(PeriodPnl::Starts(ondel::io::ParseJson(c.json)).has_value(), c.found);
    }
    // A time without a zone counts as UTC, and 17:00 at -04:00 becomes 21:00 UTC on the same day.
    const auto starts = PeriodPnl::Starts(ondel::io::ParseJson(
        R"({"tradingDayStart":"2024-07-08T21:00:00","tradingWeekStart":"2024-07-07T17:00:00-04:00"})"));
    ASSERT_TRUE(starts.has_value());
    EXPECT_EQ(starts->first, Start);
    EXPECT_EQ(starts->second, Start.addDays(-1));
    // QDateTime equality compares instants, so only this check shows that the result was also
    // converted to UTC.
    EXPECT_EQ(starts->second.offsetFromUtc(), 0);
}

TEST(PeriodPnl, TakesThePriceNearestTheStartWithinAnHour) {
    const qint64 s = Start.toMSecsSinceEpoch();
    const qint64 min = 60'000;
    // Both quotes are 30 minutes away; the tie goes to the earlier one, which is also first in the
    // list.
    EXPECT_EQ(PeriodPnl::StartPrice({{s - 30 * min, 1.1}, {s + 30 * min, 1.2}}, Start), 1.1);
    EXPECT_EQ(PeriodPnl::StartPrice({{s + 10 * min, 1.2}, {s - 5 * min, 1.1}}, Start), 1.1);
    EXPECT_EQ(PeriodPnl::StartPrice({{s - 61 * min, 1.1}}, Start), std::nullopt);
    // A price of 0 is no price: the quote exactly at the start is skipped and the one 50 minutes
    // later is used.
    EXPECT_EQ(PeriodPnl::StartPrice({{s, 0.0}, {s + 50 * min, 1.3}}, Start), 1.3);
    EXPECT_EQ(PeriodPnl::StartPrice({}, Start), std::nullopt);
}

TEST(PeriodPnl, CountsOnlyWhatEachPositionMadeInThePeriod) {
    const QDateTime before = Start.addDays(-2);
    const QList<AccountMath::Close> closes{{100, 0, 5, Start.addSecs(60)}, {999, 0, 0, Start.addSecs(-60)}};
    struct Case { const char* what; QList<PeriodPnl::Position> positions; PeriodPnl::Result expected; };
    // The closes give 100 - 5 = 95, as the 999 was closed before the start. A buy from 1.1 with
    // start price 1.105 had already made 0.005 * 100000 = 500, so 300 of its 800 belongs to the
    // period. Without a start price or rate the whole 800 counts and the position is tallied as
    // approximate; one opened inside the period needs neither.
    const Case cases[] = {
        {"split at the start price", {PnlBuy(before, 800, 1.105)}, {95 + 300, 0}},
        {"sell split", {{before, false, 1.0, 100000, 1.1, -200, 1.098, 1.0}}, {95 - 200 - 200, 0}},
        {"no start price", {PnlBuy(before, 800, std::nullopt)}, {95 + 800, 1}},
        {"no rate", {PnlBuy(before, 800, 1.105, std::nullopt)}, {95 + 800, 1}},
        {"opened in the period", {PnlBuy(Start.addSecs(5), 800, std::nullopt)}, {95 + 800, 0}},
        {"no floating value", {PnlBuy(before, std::nullopt, 1.105)}, {95, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = PeriodPnl::Compute(Start, closes, c.positions);
        EXPECT_NEAR(r.Pnl, c.expected.Pnl, 1e-6);
        EXPECT_EQ(r.Approximate, c.expected.Approximate);
    }
}
