/*
 * Checks how one history row's fill data becomes display text in two forms: the labelled rows from
 * FillDetails::Rows and the per-leg cells from ExecutionStrip::Legs. Each case starts from the row
 * built by Trade, adds execution maps or closes, and then compares the exact text. Rows falls back
 * to the row's own prices and times when no execution map is present, while Legs returns nothing.
 * Timestamps also differ: Rows hands the raw text to the caller's formatter, but the strip
 * converts it to UTC itself.
 */
#include "shared/trading/history/FillDetails.h"

#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::api::HistoryClose;
using ondel::api::HistoryRow;

namespace {

HistoryRow Trade(bool buy, int digits) {
    HistoryRow r;
    r.Id = "h1";
    r.Symbol = "EURUSD";
    r.IsBuy = buy;
    r.Volume = 1;
    r.Digits = digits;
    r.OpenPrice = 1.1;
    r.ClosePrice = 1.2;
    r.OpenedAt = "2026-01-02T10:00:00Z";
    r.ClosedAt = "2026-01-02T11:00:00Z";
    r.Status = "CLOSED";
    return r;
}

// Returns the first match, and a marker instead of an empty string, so an absent row can't be
// confused with one whose value is blank.
QString ValueOf(const QList<FillDetails::Row>& rows, const QString& label) {
    for (const auto& r : rows) {
        if (r.Label == label)
            return r.Value;
    }
    return "<none>";
}

// Wraps the text visibly, so an expected value shows both that the formatter was called and which
// raw timestamp it received.
const auto Fmt = [](const QString& t) { return "T(" + t + ")"; };

}  // namespace

TEST(FillDetails, MeasuresSlippageInTheClientsFavourAsPositive) {
    struct Case { bool buy; int digits; QString requested; QString filled; QString rowsText; ExecCell strip; };
    // A buy filled below its request is a gain: 1.10000 to 1.09998 at 5 digits is 0.00002, or +2
    // points, and the same fill on a sell is a loss. With 0 digits a point is 1.0. There the rows
    // show whole points, with 1.5 and 2.5 both becoming 2 (halves go to the even number), while
    // the strip keeps the fraction.
    const Case cases[] = {
        {true, 5, "1.10000", "1.09998", "+2 pt", {"Slippage", "+2 pt", "up"}},
        {false, 5, "1.10000", "1.09998", u"−2 pt"_qs, {"Slippage", u"−2 pt"_qs, "down"}},
        {true, 5, "1.10000", "1.10000", "0 pt", {"Slippage", "0 pt", "dim"}},
        {true, 0, "100", "98.5", "+2 pt", {"Slippage", "+1.5 pt", "up"}},
        {true, 0, "100", "97.5", "+2 pt", {"Slippage", "+2.5 pt", "up"}},
        {true, 0, "2000", "-100", "+2,100 pt", {"Slippage", "+2,100 pt", "up"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.requested + " " + c.filled).toStdString());
        HistoryRow row = Trade(c.buy, c.digits);
        row.OpenExecution = ondel::api::ExecutionMap{{"requestedPrice", c.requested}, {"filledPrice", c.filled}};
        EXPECT_EQ(ValueOf(FillDetails::Rows(row, Fmt), "Open slippage"), c.rowsText);
        const auto legs = ExecutionStrip::Legs(row);
        ASSERT_FALSE(legs.isEmpty());
        EXPECT_EQ(legs[0].Title, "OPEN");
        EXPECT_EQ(legs[0].Cells[0], c.strip);
    }
}

TEST(FillDetails, FallsBackToTheRowWithoutExecutionDetails) {
    HistoryRow row = Trade(true, 5);
    row.Source = "WEB";
    EXPECT_TRUE(ExecutionStrip::Legs(row).isEmpty());
    const auto rows = FillDetails::Rows(row, Fmt);
    // Exact list, so an extra row fails too. Prices are padded to Digits, and a source is listed
    // for the open only.
    const QList<FillDetails::Row> expected = {
        {"Open filled", "1.10000"},
        {"Open time", "T(2026-01-02T10:00:00Z)"},
        {"Open source", "Placed on web"},
        {"Close filled", "1.20000"},
        {"Close time", "T(2026-01-02T11:00:00Z)"},
    };
    EXPECT_EQ(rows, expected);
}

TEST(FillDetails, ShowsEachOfSeveralClosesAndTheClientAddressOnlyWhenTheClientActed) {
    HistoryRow row = Trade(true, 5);
    row.Source = "dealer";
    // The unparsable price "abc" must drop both the requested row and the slippage derived from
    // it, without hiding the platform.
    row.OpenExecution = ondel::api::ExecutionMap{{"clientIp", "10.0.0.1"}, {"platform", "desktop"}, {"requestedPrice", "abc"}};
    row.CloseExecution = ondel::api::ExecutionMap{{"clientIp", "10.0.0.2"}, {"reason", "client"}, {"latencyMs", "12"},
                                                  {"executedAt", "2026-01-02T13:00:00.5+02:00"}, {"requestedAt", ""}};
    // The single CloseExecution map belongs to the close whose last field is true, here the third.
    // Closes 1 and 2 therefore show their own price but no address.
    row.Closes = {HistoryClose{"c1", 0.5, 1.15, 1, 0, false}, HistoryClose{"c2", 0.5, 1.16, 1, 0, false},
                  HistoryClose{"c3", 0.5, std::nullopt, 1, 0, true}};
    const auto rows = FillDetails::Rows(row, Fmt);
    EXPECT_EQ(ValueOf(rows, "Open IP"), "<none>") << "placed by the dealer";
    EXPECT_EQ(ValueOf(rows, "Open requested"), "<none>");
    EXPECT_EQ(ValueOf(rows, "Open slippage"), "<none>");
    EXPECT_EQ(ValueOf(rows, "Open platform"), "desktop");
    EXPECT_EQ(ValueOf(rows, "Close 1 (0.50 lots) filled"), "1.15000");
    EXPECT_EQ(ValueOf(rows, "Close 1 (0.50 lots) IP"), "<none>");
    EXPECT_EQ(ValueOf(rows, "Close 3 (0.50 lots) IP"), "10.0.0.2");
    EXPECT_EQ(ValueOf(rows, "Close 3 (0.50 lots) latency"), "12 ms");
    EXPECT_EQ(ValueOf(rows, "Close 3 (0.50 lots) time"), "T(2026-01-02T13:00:00.5+02:00)");
    EXPECT_EQ(ValueOf(rows, "Open source"), "<none>") << "the open has execution details";

    const auto legs = ExecutionStrip::Legs(row);
    // Partial closes without execution details get no leg, so three closes plus the open give two
    // legs.
    ASSERT_EQ(legs.size(), 2);
    // The map holds no execution time, so the strip uses the row's OpenedAt.
    EXPECT_EQ(legs[0], (ExecLeg{"OPEN", {{"Executed at", "2026-01-02 10:00:00.000 UTC", ""}, {"Platform", "desktop", ""}}}));
    EXPECT_EQ(legs[1].Title, "CLOSE 3");
    // 13:00:00.5 at +02:00 is 11:00:00.500 in UTC; milliseconds are padded to three digits.
    EXPECT_EQ(legs[1].Cells[0], (ExecCell{"Executed at", "2026-01-02 11:00:00.500 UTC", ""}));
    EXPECT_EQ(legs[1].Cells[1], (ExecCell{"Execution time", "12 ms", ""}));
}

TEST(ExecutionStrip, WritesTimesInUtcOrLeavesThemAsTheyAre) {
    EXPECT_EQ(ExecutionStrip::Utc("2026-01-02T12:00:00+02:00"), "2026-01-02 10:00:00.000 UTC");
    EXPECT_EQ(ExecutionStrip::Utc("yesterday"), "yesterday");
}
