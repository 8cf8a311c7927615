/*
 * Feeds hand-made figures to AccountViewModel and reads back its eight rows, the margin gauge, the
 * header and the warning zone. Set() carries a full set of figures, while SetStale() and
 * StartConnecting() lay a state over what is shown, so the order of these calls matters to several
 * tests. The closing tests build tape, calendar and key rows directly and check their colours,
 * tips and equality. No test needs a window or a server.
 */
#include "app/viewmodels/AccountViewModel.h"
#include "app/viewmodels/EcoRow.h"
#include "app/viewmodels/KeyRow.h"
#include "app/viewmodels/TapeItemViewModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondel::app;

namespace {

// A calm account as the common start: 1000 / 250 gives a level of 400%, far above the 100% and 50%
// limits, so no warning shows until a test lowers MarginLevel. The model takes that level as
// given, so changing it alone is enough. DayPnl, WeekPnl and Credit keep their defaults.
AccountViewModel::Figures Figures() {
    AccountViewModel::Figures f;
    f.Balance = 10000;
    f.Equity = 1000;
    f.OpenPnl = -9000;
    f.MarginUsed = 250;
    f.FreeMargin = 750;
    f.HasMarginLevel = true;
    f.MarginLevel = 400;
    f.MarginCallLevel = 100;
    f.StopOutLevel = 50;
    f.Currency = "usd";
    return f;
}

}  // namespace

TEST(Account, FillsTheRowsWithUnitsAndColours) {
    AccountViewModel a;
    // Fatal mode ends the run as soon as an update breaks the item model contract, so the later
    // Set() calls are checked for that too.
    QAbstractItemModelTester tester(&a.Rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(a.Row(7)->Shown());
    auto f = Figures();
    // The currency is trimmed and put in upper case. UnitText() adds a leading space for display,
    // while Unit() gives the bare code.
    f.Currency = " eur ";
    f.DayPnl = 12.5;
    f.Credit = -5;
    a.Set(f);
    EXPECT_EQ(a.Row(0)->Value(), "10,000.00");
    EXPECT_EQ(a.Row(0)->UnitText(), " EUR");
    // Negative amounts carry the real minus sign U+2212, not a hyphen, so a comparison with a
    // plain "-" would fail.
    EXPECT_EQ(a.Row(2)->Value(), "\u22129,000.00");
    EXPECT_EQ(a.Row(2)->ColorKey(), "down");
    EXPECT_EQ(a.Row(5)->ColorKey(), "up");
    EXPECT_EQ(a.Row(6)->Value(), "");  // no week figure: no value, unit or colour
    EXPECT_EQ(a.Row(6)->Unit(), "");
    EXPECT_EQ(a.Row(6)->ColorKey(), "");
    EXPECT_TRUE(a.Row(7)->Shown());
    // A blank currency falls back to USD, and a credit of zero hides row 7 again; the -5 above
    // shows that any sign of credit reveals it.
    f.Currency = "  ";
    f.Credit = 0;
    f.PeriodsStale = true;
    a.Set(f);
    EXPECT_EQ(a.Row(1)->Unit(), "USD");
    EXPECT_FALSE(a.Row(7)->Shown());
    // DayPnl is still 12.5, but PeriodsStale takes precedence over the "up" colour.
    EXPECT_EQ(a.Row(5)->ColorKey(), "stale");
}

TEST(Account, FillsTheGaugeFromMarginOverEquity) {
    struct Case { double equity; double margin; double fraction; };
    // 250 / 1000 fills a quarter, 1500 / 1000 is capped at 1, and zero equity gives 0 instead of a
    // division by zero.
    const Case cases[] = {{1000, 250, 0.25}, {1000, 1500, 1}, {0, 250, 0}};
    for (const auto& c : cases) {
        AccountViewModel a;
        auto f = Figures();
        f.Equity = c.equity;
        f.MarginUsed = c.margin;
        a.Set(f);
        EXPECT_DOUBLE_EQ(a.GaugeFraction(), c.fraction);
    }
}

TEST(Account, WarnsAtTheMarginCallAndStopOutLevels) {
    struct Case { bool hasLevel; double level; double stopOut; int zone; QString alert; QString header; QString tone; };
    // Level 40 is under both limits and the stop-out wins; 80 is only under the margin call limit
    // of 100. A stop-out level of 0 drops the second half of the alert. Without a margin level the
    // 40 is ignored and the zone stays 0.
    const Case cases[] = {
        {true, 40, 50, 2, "Margin level at or below the Stop-out level (50%): positions are closed automatically", "Stop-out level reached", "down"},
        {true, 80, 50, 1, "Margin level at or below the Margin call level (100%) \u00B7 Stop-out level 50%", "Margin call level reached", "warn"},
        {true, 80, 0, 1, "Margin level at or below the Margin call level (100%)", "Margin call level reached", "warn"},
        {false, 40, 50, 0, "", "", "dim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert.toStdString());
        AccountViewModel a;
        QSignalSpy zone(&a, &AccountViewModel::ZoneChanged);
        auto f = Figures();
        f.HasMarginLevel = c.hasLevel;
        f.MarginLevel = c.level;
        f.StopOutLevel = c.stopOut;
        a.Set(f);
        a.Set(f);
        EXPECT_EQ(zone.size(), 2);  // every report, changed or not
        EXPECT_EQ(zone.last().at(0).toInt(), c.zone);
        EXPECT_EQ(a.GaugeAlert(), c.alert);
        EXPECT_EQ(a.HeaderAlert(), c.header);
        EXPECT_EQ(a.LevelTone(), c.tone);
        EXPECT_EQ(a.StopOutWarn(), c.zone == 2);
        EXPECT_EQ(a.GaugeWarn(), c.zone != 0);
    }
}

TEST(Account, StaleGreysEveryFigureButTheBalanceUntilCleared) {
    AccountViewModel a;
    // Set before any figures arrive, to prove that the flag outlasts the next Set().
    a.SetStale(true, "Prices stale");
    a.Set(Figures());
    EXPECT_EQ(a.HeaderRight(), "Prices stale");
    EXPECT_EQ(a.Row(0)->ColorKey(), "default");
    EXPECT_EQ(a.Row(2)->ColorKey(), "stale");
    EXPECT_EQ(a.LevelTone(), "stale");
    // Clearing ignores the text passed along and brings the direction colours back without new
    // figures.
    a.SetStale(false, "ignored");
    EXPECT_EQ(a.Row(2)->ColorKey(), "down");
    EXPECT_EQ(a.HeaderRight(), "");
    EXPECT_EQ(a.LevelTone(), "dim");
}

TEST(Account, ConnectingShowsOnEveryRowAndClearsTheWarnings) {
    AccountViewModel a;
    auto f = Figures();
    // 40 is under the stop-out level of 50, so there is a warning for StartConnecting() to clear.
    f.MarginLevel = 40;
    a.Set(f);
    // Attached after Set(), so the single signal counted below belongs to StartConnecting().
    QSignalSpy zone(&a, &AccountViewModel::ZoneChanged);
    a.StartConnecting();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(a.Row(i)->Value(), "connecting\u2026");
        EXPECT_EQ(a.Row(i)->ColorKey(), "dim");
        EXPECT_EQ(a.Row(i)->Unit(), "");
    }
    EXPECT_FALSE(a.Row(7)->Shown());
    EXPECT_FALSE(a.StopOutWarn());
    EXPECT_EQ(a.GaugeAlert(), "");
    EXPECT_EQ(zone.size(), 1);
    EXPECT_EQ(a.Zone(), 0);
    // The same figures once connected fill every row again.
    a.Set(f);
    // The figures equal those set before connecting, so the rows must not skip an update merely
    // because the input did not change.
    EXPECT_EQ(a.Row(0)->Value(), "10,000.00");
    EXPECT_EQ(a.Row(0)->Unit(), "USD");
    EXPECT_EQ(a.Row(6)->Value(), "");
}

// Most figures stand from tick to tick; one that comes or goes later still brings or takes its unit and colour.
TEST(Account, AFigureThatComesOrGoesBetweenTicksTakesItsUnitAlong) {
    AccountViewModel a;
    auto f = Figures();
    a.Set(f);
    EXPECT_EQ(a.Row(6)->Unit(), "");
    f.Equity = 1001;
    f.WeekPnl = -3;
    a.Set(f);
    EXPECT_EQ(a.Row(6)->Value(), "\u22123.00");
    EXPECT_EQ(a.Row(6)->Unit(), "USD");
    EXPECT_EQ(a.Row(6)->ColorKey(), "down");
    f.WeekPnl.reset();
    f.Balance = 9000;
    a.Set(f);
    EXPECT_EQ(a.Row(6)->Unit(), "");
    EXPECT_EQ(a.Row(0)->Value(), "9,000.00");
    EXPECT_EQ(a.Row(1)->Value(), "1,001.00");
}

TEST(SidePanelRows, TapeColoursByDirectionUnlessStale) {
    TapeItemViewModel t("EURUSD", "1.08500", "+0.12%", true);
    EXPECT_EQ(t.ChangeColor(), "pup");
    QSignalSpy color(&t, &TapeItemViewModel::ChangeColorChanged);
    t.SetIsUp(true);
    EXPECT_EQ(color.size(), 0);
    t.SetIsStale(true);
    EXPECT_EQ(t.ChangeColor(), "stale");
    t.SetIsUp(false);
    EXPECT_EQ(t.ChangeColor(), "stale");
    t.SetIsStale(false);
    EXPECT_EQ(t.ChangeColor(), "pdown");
    // One signal for each of the three calls that changed a flag, even though the colour read
    // "stale" before and after the second one.
    EXPECT_EQ(color.size(), 3);
}

TEST(SidePanelRows, CalendarRowsTipTheirFiguresAndKnowTheirPlaceInTime) {
    using ondel::trading::CalendarRowState;
    // With no figures the tip is the title alone, without a trailing line break. The time is null
    // in both rows, so IsNext() must follow the state passed in.
    const EcoRow bare("14:30", "CPI", "HIGH", "", "USD", "", CalendarRowState::Future, QDateTime());
    EXPECT_EQ(bare.EventTip(), "CPI");
    EXPECT_FALSE(bare.IsPast());
    EXPECT_FALSE(bare.IsNext());
    EXPECT_FALSE(bare.HasDetail());
    const EcoRow full("14:30", "CPI", "HIGH", "m/m", "USD", "A 0.3 E 0.2", CalendarRowState::Next, QDateTime());
    EXPECT_EQ(full.EventTip(), "CPI\nA 0.3 E 0.2");
    EXPECT_TRUE(full.IsNext());
    EXPECT_TRUE(full.HasDetail());
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((KeyRow{"LONDON", "OPEN", "ok"}), (KeyRow{"LONDON", "OPEN", "ok"}));
    EXPECT_FALSE((KeyRow{"LONDON", "OPEN", "ok"}) == (KeyRow{"LONDON", "OPEN", "dim"}));
}
