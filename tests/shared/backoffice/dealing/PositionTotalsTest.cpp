/*
 * Builds position rows in memory and checks the totals, the close-many plan and its outcome text,
 * the partial close rule and the ticket search against fixed answers. TotalsRow rows go straight
 * into the calculators, while CentRows sends JSON through ManagePosition::FromJson so that its
 * decimals arrive as parsed text. The tests share no mutable state, so their order does not
 * matter. Expected texts are compared whole, which makes signs, separators and digit counts part
 * of what is being held fixed.
 */
#include "shared/backoffice/dealing/PositionTotals.h"
#include "shared/backoffice/dealing/ExposureScreen.h"
#include "shared/io/Json.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// Each row carries a swap of -0.5, so a swap total also tells how many rows were summed. Leaving
// out pnl makes the row unpriced, which is different from a profit of 0.
ManagePosition TotalsRow(const char* symbol, const char* side, double lots, double open, std::optional<double> pnl = std::nullopt) {
    ManagePosition p;
    p.SymbolName = QString::fromLatin1(symbol);
    p.Side = QString::fromLatin1(side);
    p.Volume = lots;
    p.OpenPrice = open;
    p.FloatingPnl = pnl;
    p.Swap = -0.5;
    return p;
}

// The parse result is dereferenced unchecked, so the text has to be a valid decimal.
core::ExactDecimal Dec(const char* text) { return *core::ExactDecimal::Parse(QString::fromLatin1(text)); }

TEST(PositionTotalsTest, TotalsAndWords) {
    // An empty list has no average at all rather than an average of 0, and its text is empty; the
    // digit count falls back to 2.
    const PositionTotals none = PositionTotals::Of({});
    EXPECT_EQ(none.Count, 0);
    EXPECT_EQ(none.AvgOpen, std::nullopt);
    EXPECT_EQ(none.AvgDigits, 2);
    EXPECT_EQ(none.AvgText(), QString());

    // The average is weighted by lots over both sides: (1 x 1.1 + 3 x 1.2) / 4 = 1.175, shown with
    // five digits. Net lots are 1 - 3 = -2, and the SELL row without a P/L is counted as unpriced.
    const PositionTotals one = PositionTotals::Of({TotalsRow("EURUSD", "BUY", 1, 1.1, 10.0), TotalsRow("EURUSD", "SELL", 3, 1.2)});
    EXPECT_EQ(one.BuyLots, 1);
    EXPECT_EQ(one.SellLots, 3);
    EXPECT_EQ(one.NetLots, -2);
    EXPECT_EQ(one.AvgText(), QStringLiteral("1.17500"));
    EXPECT_EQ(one.Pnl.Unpriced(), 1);
    EXPECT_EQ(one.Swap, -1);
    // Prices of two different symbols cannot be averaged, so a mixed list gives no value even
    // though each row has an open price.
    EXPECT_EQ(PositionTotals::Of({TotalsRow("EURUSD", "BUY", 9, 1.1), TotalsRow("GBPUSD", "BUY", 1, 1.3)}).AvgOpen, std::nullopt);

    // The sign follows the rounded figure: 0.004 rounds to 0.00 and so loses its plus. Negative
    // values use the true minus sign U+2212, not a hyphen.
    EXPECT_EQ(PositionTotals::SignedLots(0.004), QStringLiteral("0.00"));
    EXPECT_EQ(PositionTotals::SignedLots(-0.4), QStringLiteral("\u22120.40"));
    EXPECT_EQ(PositionTotals::SignedLots(1.25), QStringLiteral("+1.25"));
    // Hedge legs and internal rows are counted apart from the "of" figure. A part with a count of
    // 0 is left out, and one leg takes the singular.
    EXPECT_EQ(PositionTotals::Shown(12, 40, 3, 2), QStringLiteral("12 SHOWN OF 40 + 3 HEDGE LEGS + 2 INTERNAL"));
    EXPECT_EQ(PositionTotals::Shown(3, 3, 1, 0), QStringLiteral("3 SHOWN OF 3 + 1 HEDGE LEG"));
    // With a limit of 10 the chip is still empty at 7.99 and appears at 8, which is 80 percent of
    // the limit. A limit of 0 gives no chip, so it must not be used as a divisor.
    EXPECT_EQ(PositionTotals::LimitChip(7.99, 10), QString());
    EXPECT_EQ(PositionTotals::LimitChip(8, 10), QStringLiteral("Volume 8.00 / 10.00"));
    EXPECT_EQ(PositionTotals::LimitChip(5, 0), QString());
}

TEST(PositionTotalsTest, CloseShownPlanAndOutcomes) {
    ManagePosition leg = TotalsRow("EURUSD", "BUY", 1, 1.1);
    leg.IsCoverageLeg = true;
    const ManagePosition client = TotalsRow("EURUSD", "SELL", 1, 1.1);
    // Coverage legs are skipped, so a list made up of legs leaves nothing to close.
    EXPECT_EQ(CloseShownPlan::Of({leg, leg, leg}).Close.size(), 0);
    EXPECT_EQ(CloseShownPlan::NothingToClose(3),
              QStringLiteral("Nothing to close. 3 rows are hedge legs, close from Dealing \u203A Hedge account"));
    EXPECT_EQ(CloseShownPlan::NothingToClose(0), QStringLiteral("No positions in the current filter"));
    // Reason codes are turned into lower-case words and counted per reason, and the skipped legs
    // get a part of their own.
    EXPECT_EQ(CloseShownPlan::Summary(5, 2, {"MARKET_CLOSED", "NO_PRICE"}, 1, QString()),
              QStringLiteral("5 closed \u00B7 2 not closed: market closed (1), no price (1) \u00B7 1 skipped \u2014 hedge legs"));
    // Codes are trimmed before they are grouped, so these two are one reason. With a single reason
    // covering both failures the count in brackets is dropped.
    EXPECT_EQ(CloseShownPlan::Summary(3, 2, {"NO_PRICE", " NO_PRICE "}, 0, QString()), QStringLiteral("3 closed \u00B7 2 not closed: no price"));
    EXPECT_EQ(CloseShownPlan::Summary(4, 0, {}, 0, QString()), QStringLiteral("4 closed"));
    // With no reasons per row, the text for the whole call explains the failures.
    EXPECT_EQ(CloseShownPlan::Summary(0, 3, {}, 0, QStringLiteral("BOOK_LOCKED")), QStringLiteral("0 closed \u00B7 3 not closed: book locked"));
    // The most frequent reason comes first, whatever order the failures came in.
    EXPECT_EQ(CloseShownPlan::Summary(1, 3, {"A", "B", "B"}, 0, QString()), QStringLiteral("1 closed \u00B7 3 not closed: b (2), a (1)"));

    // A failed call closed nothing; rows an answer leaves out are not closed either.
    const CloseShownPlan::Plan plan = CloseShownPlan::Of({client, client, client, leg});
    EXPECT_EQ(CloseShownPlan::FailedCall(plan, QStringLiteral("not allowed for this role")),
              QStringLiteral("0 closed \u00B7 3 not closed: not allowed for this role \u00B7 1 skipped \u2014 hedge legs"));
    BulkCloseResult partial;
    partial.Requested = 3;
    partial.Successful = 1;
    partial.Failures = {{"p2", "MARKET_CLOSED"}};
    // Three rows were requested, one closed and one failure was listed, so 3 - 1 - 1 = 1 row is
    // unaccounted for. It is reported as not closed with no reason given.
    EXPECT_EQ(CloseShownPlan::Answered(plan, partial),
              QStringLiteral("1 closed \u00B7 2 not closed: market closed (1), the server gave no reason (1) \u00B7 1 skipped \u2014 hedge legs"));
}

TEST(PositionTotalsTest, PartialCloseRule) {
    struct Case {
        const char* requested;
        const char* volume;
        const char* min;
        const char* step;
        // Null means that the close is allowed.
        const char* refusal;
    };
    // An amount must be the minimum plus whole steps, and what stays open must be nothing or at
    // least the minimum. With step 0.01, 0.095 fails on the grid, and that is reported although
    // 0.005 would also be left. With step 0.005 it fits, as 0.085 is 17 steps, so the remainder is
    // what refuses it. Closing all 0.10 leaves nothing and passes.
    for (const Case& c : {Case{"0.03", "0.10", "0.01", "0.01", nullptr},
                          Case{"0.095", "0.10", "0.01", "0.01", "a partial close must be 0.01 lots plus a multiple of 0.01"},
                          Case{"0.095", "0.10", "0.01", "0.005",
                               "closing this amount would leave 0.005 lots open, below this symbol's minimum of 0.01. Close the full position instead"},
                          Case{"0.10", "0.10", "0.01", "0.03", nullptr}, Case{"0", "0.10", "0.01", "0.01", "lots must be more than 0 and at most 0.1"},
                          Case{"0.11", "0.10", "0.01", "0.01", "lots must be more than 0 and at most 0.1"},
                          Case{"0.95", "1.00", "0.10", "0.05",
                               "closing this amount would leave 0.05 lots open, below this symbol's minimum of 0.1. Close the full position instead"},
                          Case{"0.005", "0.10", "0.01", "0", "a partial close must be 0.01 lots plus a multiple of 0"}}) {
        const auto refusal = PartialCloseRule::Check(Dec(c.requested), Dec(c.volume), Dec(c.min), Dec(c.step));
        EXPECT_EQ(refusal, c.refusal ? std::optional(QString::fromLatin1(c.refusal)) : std::nullopt) << c.requested << " " << c.step;
    }
    // A comma is accepted as a thousands separator but not as a decimal mark, so "0,5" is refused
    // rather than read as 5 or as a half.
    EXPECT_EQ(PartialCloseRule::TryParse(QStringLiteral(" 1,000.5 ")), Dec("1000.5"));
    EXPECT_EQ(PartialCloseRule::TryParse(QStringLiteral("0,5")), std::nullopt);
}

TEST(PositionTotalsTest, TicketSearch) {
    // Spaces and leading # signs are dropped; what remains must be digits and must not be empty.
    EXPECT_EQ(TicketSearch::Digits(QStringLiteral(" ##123 ")), QStringLiteral("123"));
    EXPECT_EQ(TicketSearch::Digits(QStringLiteral("12a")), std::nullopt);
    EXPECT_EQ(TicketSearch::Digits(QStringLiteral("#")), std::nullopt);
    // A lower rank is a better match: 0 for the whole ticket, 1 for its beginning, 2 for digits
    // further inside. No match is nullopt, which must not be confused with rank 0.
    EXPECT_EQ(TicketSearch::Rank(12345, QStringLiteral("123")), 1);
    EXPECT_EQ(TicketSearch::Rank(123, QStringLiteral("123")), 0);
    EXPECT_EQ(TicketSearch::Rank(12345, QStringLiteral("234")), 2);
    EXPECT_EQ(TicketSearch::Rank(12345, QStringLiteral("9")), std::nullopt);
    // Ticket 0 does not match even the search text "0".
    EXPECT_EQ(TicketSearch::Rank(0, QStringLiteral("0")), std::nullopt);
}

}  // namespace
}  // namespace ondel::backoffice

namespace ondel::backoffice {
namespace {

// A thousand cents and a cent and a half, read as the server writes them: an exact sum is 10.015, which shows
// as 10.02; summed in binary it fell just short and showed 10.01.
QList<ManagePosition> CentRows() {
    // Each of the 1000 objects ends with a comma, and the last object, appended after the loop,
    // closes the array.
    QByteArray json = "[";
    for (int i = 0; i < 1000; ++i)
        json += "{\"id\":\"p" + QByteArray::number(i) + "\",\"accountId\":\"a1\",\"symbolName\":\"EURUSD\",\"side\":\"BUY\",\"volume\":0.01,"
                "\"floatingPnl\":0.01,\"accountCurrency\":\"USD\"},";
    json += "{\"id\":\"last\",\"accountId\":\"a2\",\"symbolName\":\"EURUSD\",\"side\":\"BUY\",\"volume\":0.01,\"floatingPnl\":0.015,"
            "\"accountCurrency\":\"USD\"}]";
    QList<ManagePosition> rows;
    for (const io::JsonElement& e : io::ParseJson(json).Items()) {
        auto r = ManagePosition::FromJson(e);
        EXPECT_TRUE(r.Ok()) << r.Refusal().toStdString();
        // A refused row has already failed the expectation above; skipping it avoids taking a
        // value that is not there, and the row count checked by the caller then falls short too.
        if (r.Ok())
            rows.append(r.Take());
    }
    return rows;
}

TEST(PositionTotalsTest, FloatingPnlIsSummedExactlyAndRoundedOnceInTheStripAndTheCloseManyPreview) {
    const QList<ManagePosition> rows = CentRows();
    ASSERT_EQ(rows.size(), 1001);
    const PositionTotals totals = PositionTotals::Of(rows);
    EXPECT_EQ(totals.Pnl.Amount(), *core::ExactDecimal::Parse(u"10.015"));
    EXPECT_EQ(totals.Pnl.TextCcy(QStringLiteral("#,##0.00")), QStringLiteral("10.02 USD"));
    // The preview must show the same figure as the strip, since both describe the same rows.
    const QList<ImpactRow> preview = PositionImpact::CloseMany(rows, QStringLiteral("selected"));
    const auto pnl = std::find_if(preview.cbegin(), preview.cend(), [](const ImpactRow& r) { return r.Label == u"Floating P/L now"; });
    ASSERT_NE(pnl, preview.cend());
    EXPECT_EQ(pnl->Value, QStringLiteral("10.02 USD"));
    // Swaps too: ten of 0.10 are 1, not 0.9999999999999999.
    QList<ManagePosition> swaps(10, TotalsRow("EURUSD", "BUY", 1, 1.1));
    for (ManagePosition& p : swaps)
        p.Swap = 0.1;
    // This compares doubles exactly, so a sum built up in binary would fail here.
    EXPECT_EQ(PositionTotals::Of(swaps).Swap, 1.0);
    // A loss keeps the true minus after the exact sum.
    EXPECT_EQ(trading::CurrencyTotals::Of(QList<double>{-0.005, -0.01}, [](double) { return QStringLiteral("EUR"); },
                                          [](double v) { return std::optional<double>(v); })
                  .Text(QStringLiteral("#,##0.00")),
              QStringLiteral("\u22120.02 EUR"));
}

}  // namespace
}  // namespace ondel::backoffice
