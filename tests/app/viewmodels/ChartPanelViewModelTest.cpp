/*
 * Checks the chart panel's text and flags, from legend, subtitle and action result to margin
 * banner and chips, then the grid cell, the study row and the one-click view of the order ticket.
 * The panel works on a ticket it is handed by reference, and MainViewModel joins the two and
 * passes the account's margin zone on to the panel. Many expectations concern signals, because a
 * bound view sees each state in between and not just the last one. Tables of cases build a fresh
 * model per case where earlier state could leak into the next.
 */
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/StudyToggleViewModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::charting::HoverBar;
using ondel::charting::IndicatorKind;
using ondel::trading::MarginZone;

namespace {

// The ticket must stay declared before vm: members are constructed in this order and vm takes a
// reference to it, and on destruction vm goes first.
struct Panel {
    OrderTicketViewModel ticket;
    ChartPanelViewModel vm{ticket};
};

// The last member is the direction flag: false means the hovered bar fell, which must win over the
// chart's own flag while hovering.
const HoverBar Hovered{"04 MAR 12:00", "1.08100", "1.08200", "1.08000", "1.08150", "\u22120.00050 (\u22120.05%)", false};

}  // namespace

TEST(ChartPanelModel, StartsWithTheCaptionsAndFourIndexedCells) {
    Panel p;
    EXPECT_EQ(p.vm.PanelNumber(), "2)");
    EXPECT_EQ(p.vm.PanelCode(), "GP");
    EXPECT_EQ(p.vm.ChartTf(), "H1");
    EXPECT_EQ(p.vm.StudiesLabel(), "STUDIES");
    EXPECT_EQ(p.vm.DrawLabel(), "DRAW");
    EXPECT_EQ(p.vm.OneClickLabel(), "1-CLICK \u00B7 OFF");
    EXPECT_EQ(p.vm.LayoutLabel(), "LAYOUT \u00B7 SINGLE");
    EXPECT_EQ(p.vm.ConfirmButton(), "CONFIRM");
    EXPECT_TRUE(p.vm.OneClickPanelVisible());
    EXPECT_FALSE(p.vm.OneClickHandleVisible());
    EXPECT_EQ(p.vm.Ticket(), &p.ticket);
    EXPECT_EQ(p.vm.Studies().Count(), 0);
    ASSERT_EQ(p.vm.GridCells().size(), 4);
    // A cell's index equals its place in the list.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.vm.GridCells()[i]->Index(), i);
}

TEST(ChartPanelModel, LegendShowsTheCurrentCandleUntilABarIsHovered) {
    Panel p;
    // A close and a change alone are not enough for a legend; it appears once the open is set as
    // well.
    p.vm.SetChartLast("1.09000");
    p.vm.SetChartCandleChange("0.00100 (0.09%)");
    EXPECT_EQ(p.vm.ShownClose(), "1.09000");
    EXPECT_EQ(p.vm.ShownChange(), "0.00100 (0.09%)");
    EXPECT_FALSE(p.vm.HasLegend()) << "no open yet";
    p.vm.SetChartOpen("1.08900");
    EXPECT_TRUE(p.vm.HasLegend());

    // The hover time goes in last and out first: the legend never shows a hovered time with the chart's values.
    QList<std::pair<bool, QString>> seen;
    // Records what a listener would read at each signal, so a mixed state halfway through
    // SetHoverBar() is caught even if the end result is right.
    QObject::connect(&p.vm, &ChartPanelViewModel::ShownChanged, [&] { seen.append({p.vm.HasHover(), p.vm.ShownOpen()}); });
    p.vm.SetHoverBar(Hovered);
    EXPECT_EQ(p.vm.ShownOpen(), "1.08100");
    EXPECT_EQ(p.vm.ShownClose(), "1.08150");
    EXPECT_FALSE(p.vm.ShownChangeUp());
    p.vm.SetHoverBar(std::nullopt);
    EXPECT_EQ(p.vm.ShownOpen(), "1.08900");
    EXPECT_EQ(p.vm.ShownClose(), "1.09000");
    EXPECT_TRUE(p.vm.ShownChangeUp()) << "the candle's flag, not the hovered one";
    EXPECT_FALSE(p.vm.HoverChangeUp()) << "kept, hidden";
    // Each recorded pair must agree: 1.08100 goes with a hover, 1.08900 without one.
    for (const auto& [hover, open] : seen)
        EXPECT_EQ(open, hover ? QString("1.08100") : QString("1.08900"));
}

TEST(ChartPanelModel, SubtitleNarrowsAtItsFirstSeparatorOnly) {
    struct Case { QString sub; bool narrow; QString shown; };
    // Narrowing cuts at the first separator, so "EURUSD" remains. A subtitle that begins with the
    // separator is shown whole, since cutting it would leave nothing, and one without a separator
    // is unchanged.
    const Case cases[] = {
        {"EURUSD \u00B7 Euro vs US Dollar", true, "EURUSD"},
        {"EURUSD \u00B7 Euro vs US Dollar", false, "EURUSD \u00B7 Euro vs US Dollar"},
        {" \u00B7 Euro", true, " \u00B7 Euro"},
        {"EURUSD", true, "EURUSD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub.toStdString());
        Panel p;
        QSignalSpy shown(&p.vm, &ChartPanelViewModel::ChartSubShownChanged);
        p.vm.SetChartSub(c.sub);
        p.vm.SetNarrowTitle(c.narrow);
        EXPECT_EQ(p.vm.ChartSubShown(), c.shown);
        // SetChartSub() signals once. SetNarrowTitle(true) signals again, even where the shown
        // text stays the same; setting false changes nothing, as that is the starting value.
        EXPECT_EQ(shown.size(), c.narrow ? 2 : 1);
    }
}

TEST(ChartPanelModel, ResultToneAndDismissFollowTheText) {
    struct Case { QString text; bool ok; QString tone; bool dismissable; };
    // A true flag gives "up" whatever the text says, as the second case shows with FAILED. Only
    // with a false flag does the start of the text choose: stale prices give "warn", CHECK gives
    // "amber" and the rest "down". A message still in progress and an empty one cannot be
    // dismissed.
    const Case cases[] = {
        {"OK \u00B7 BUY 0.10 EURUSD", true, "up", true},
        {"FAILED \u00B7 no money", true, "up", true},
        {"Prices stale since 12:00:01", false, "warn", true},
        {"CHECK \u00B7 outcome unknown, check Positions", false, "amber", true},
        {"FAILED \u00B7 market closed", false, "down", true},
        {"sending\u2026", true, "up", false},
        {"", true, "up", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Panel p;
        p.vm.SetActionResult(c.text, c.ok);
        EXPECT_EQ(p.vm.ActionResultTone(), c.tone);
        EXPECT_EQ(p.vm.ActionResultDismissable(), c.dismissable);
    }
}

TEST(ChartPanelModel, ANewResultDropsTheLastOnesExplanationAndFolder) {
    Panel p;
    // The third argument is the folder that goes with the result; the explanation is added
    // separately and must come after this call, which would drop it.
    p.vm.SetActionResult("FAILED \u00B7 export", false, "/tmp/out");
    p.vm.SetActionResultWhy("disk full");
    p.vm.SetActionWhyOpen(true);
    EXPECT_TRUE(p.vm.ActionHasFolder());
    EXPECT_EQ(p.vm.ActionResultDetail(), "disk full");
    EXPECT_EQ(p.vm.ActionResultTip(), std::optional<QString>("disk full"));

    // Called without a folder, it clears the folder, the explanation and the open state together,
    // so nothing of the failed export appears next to the new message.
    p.vm.SetActionResult("OK \u00B7 sent", true);
    EXPECT_FALSE(p.vm.ActionHasFolder());
    EXPECT_FALSE(p.vm.ActionWhyOpen());
    EXPECT_FALSE(p.vm.ActionResultHasDetail());
    EXPECT_EQ(p.vm.ActionResultTip(), std::nullopt);
    // The value form of the tip is an invalid QVariant, not an empty string, when there is no
    // detail.
    EXPECT_FALSE(p.vm.ActionResultTipValue().isValid());

    // Dismissing leaves an empty text with the flag at true, the same state as the last case of
    // the tone table.
    p.vm.dismissActionResult();
    EXPECT_EQ(p.vm.ActionResult(), "");
    EXPECT_TRUE(p.vm.ActionResultOk());
}

TEST(ChartPanelModel, AMultiLineResultShowsItsFirstLineAndOffersTheWholeAsDetail) {
    Panel p;
    // Only the part before the first line break is shown. The detail keeps all three lines with
    // \r\n turned into \n, and needs no separate explanation to be present.
    p.vm.SetActionResult("FAILED \u00B7 order refused\r\nMargin too low\r\nFree margin 12.00", false);
    EXPECT_EQ(p.vm.ActionResultShown(), "FAILED \u00B7 order refused");
    EXPECT_EQ(p.vm.ActionResultDetail(), "FAILED \u00B7 order refused\nMargin too low\nFree margin 12.00");
    EXPECT_TRUE(p.vm.ActionResultHasDetail());
}

TEST(ChartPanelModel, MarginBannerMovesWithTheLayout) {
    Panel p;
    p.vm.SetMarginZone(MarginZone::StopOut);
    EXPECT_EQ(p.vm.MarginBanner(), "Stop-out level reached");
    EXPECT_TRUE(p.vm.MarginBannerStopOut());
    EXPECT_TRUE(p.vm.MarginBannerSingle());
    EXPECT_FALSE(p.vm.MarginBannerGrid());
    // The banner text and zone stay; only the place where it shows changes, so the single and grid
    // flags are never both true here.
    p.vm.SetIsGridMode(true);
    EXPECT_EQ(p.vm.LayoutLabel(), "LAYOUT \u00B7 2\u00D72");
    EXPECT_FALSE(p.vm.MarginBannerSingle());
    EXPECT_TRUE(p.vm.MarginBannerGrid());
    p.vm.SetMarginZone(MarginZone::MarginCall);
    EXPECT_EQ(p.vm.MarginBanner(), "Margin call level reached");
    EXPECT_FALSE(p.vm.MarginBannerStopOut());
    p.vm.SetMarginZone(MarginZone::Ok);
    EXPECT_FALSE(p.vm.MarginBannerGrid());
}

TEST(ChartPanelModel, ChipsLightOnlyWhileLive) {
    Panel p;
    // Sessions are switched on from the start, yet the chip stays dark until the panel is live.
    // Going live alone lights it and signals once.
    EXPECT_TRUE(p.vm.ShowSessions());
    EXPECT_FALSE(p.vm.SessionsChipLit());
    QSignalSpy lit(&p.vm, &ChartPanelViewModel::SessionsChipLitChanged);
    p.vm.SetIsLive(true);
    EXPECT_TRUE(p.vm.SessionsChipLit());
    EXPECT_EQ(lit.size(), 1);
    p.vm.SetEmaOn(true);
    EXPECT_TRUE(p.vm.EmaChipLit());
    p.vm.SetOneClick(true);
    EXPECT_EQ(p.vm.OneClickLabel(), "1-CLICK \u00B7 ON");
    // Panel and handle are opposites: hiding the panel brings up the handle that can reopen it.
    p.vm.SetOneClickPanelShown(false);
    EXPECT_FALSE(p.vm.OneClickPanelVisible());
    EXPECT_TRUE(p.vm.OneClickHandleVisible());
}

TEST(ChartPanelModel, TheWindowModelOwnsThePanelOverItsTicketAndFeedsTheMarginZone) {
    MainViewModel main({"Acme", "ACM> ", "Acme Markets", false}, QDateTime::currentDateTimeUtc());
    ChartPanelViewModel* panel = main.ChartPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Ticket(), main.Ticket());
    // Emitted by hand, so the wiring is tested without any account figures. The signal carries a
    // plain int, hence the cast.
    emit main.AccountPanel()->ZoneChanged(int(MarginZone::MarginCall));
    EXPECT_EQ(panel->MarginBanner(), "Margin call level reached");
    panel->SetIsLive(true);
    // The live flag travels the other way, from the panel up to the window model.
    EXPECT_TRUE(main.IsLive());
}

// ---- the grid cell ----

TEST(ChartGridCell, LabelsItsSymbolAndFiltersTheSearchList) {
    ChartGridCellViewModel cell(2);
    EXPECT_EQ(cell.SymbolLabel(), "--  \u25BE");
    cell.SetSymbol("EURUSD");
    EXPECT_EQ(cell.SymbolLabel(), "EURUSD  \u25BE");
    cell.SetSymbol("");
    EXPECT_EQ(cell.SymbolLabel(), "--  \u25BE");

    cell.SetAvailableSymbols({"EURUSD", "XAUUSD", "GBPJPY", "usdcad"});
    // The query is trimmed and matched anywhere in the name without regard to case: "usd" finds
    // the end of EURUSD and the start of usdcad but nothing in GBPJPY. The list keeps its order
    // and spelling.
    cell.filterSymbols(" usd ");
    EXPECT_EQ(cell.ShownSymbols(), QStringList({"EURUSD", "XAUUSD", "usdcad"}));
    cell.FilterSymbols("zzz");
    EXPECT_TRUE(cell.ShownSymbols().isEmpty());
    cell.FilterSymbols("");
    EXPECT_EQ(cell.ShownSymbols(), cell.AvailableSymbols());
    // ASSERT stops the test here if the size is wrong, because last() must not be called on an
    // empty list.
    ASSERT_EQ(ChartGridCellViewModel::Timeframes().size(), 7);
    EXPECT_EQ(ChartGridCellViewModel::Timeframes().last().first, "D1") << "no weekly chip";
}

// ---- the catalogue row ----

TEST(StudyToggleRow, DescribesItsKindWithTheDefaultParameters) {
    struct Case { IndicatorKind kind; QString kind2; QString subLine; };
    // Each default parameter is appended after a dot, so BOLL gets two and VOL, which has none,
    // ends with its description. VOL counts as an overlay because it is drawn in the price chart.
    const Case cases[] = {
        {IndicatorKind::EMA, "overlay", "Exponential moving average \u00B7 period 9"},
        {IndicatorKind::BOLL, "overlay", "Bollinger bands \u00B7 period 20 \u00B7 std dev 2"},
        {IndicatorKind::RSI, "pane", "Relative strength index \u00B7 period 14"},
        {IndicatorKind::VOL, "overlay", "Volume per candle, along the bottom of the price chart"},
    };
    for (const auto& c : cases) {
        StudyToggleViewModel row(c.kind, false);
        SCOPED_TRACE(row.Name().toStdString());
        EXPECT_EQ(row.Kind2(), c.kind2);
        EXPECT_EQ(row.SubLine(), c.subLine);
        EXPECT_EQ(row.DefaultsLabel(), row.Config().Label());
    }
}

TEST(StudyToggleRow, SearchHidesHeadingsAndMatchesNameOrDescription) {
    StudyToggleViewModel row(IndicatorKind::WR, false);
    row.SetGroupHeading("OSCILLATORS");
    EXPECT_TRUE(row.HasGroupHeading());
    // An empty search matches each row; "wr" is found in the name despite its case, "williams" in
    // the description.
    EXPECT_TRUE(row.Matches(""));
    EXPECT_TRUE(row.Matches("wr"));
    EXPECT_TRUE(row.Matches("williams"));
    EXPECT_FALSE(row.Matches("bollinger"));
    row.SetFiltering(true);
    EXPECT_FALSE(row.HasGroupHeading());

    QList<StudyToggleViewModel*> added;
    // The signal hands over the row itself, so one listener can serve many rows.
    QObject::connect(&row, &StudyToggleViewModel::AddRequested, [&](StudyToggleViewModel* r) { added << r; });
    row.RequestAdd();
    EXPECT_EQ(added, QList<StudyToggleViewModel*>({&row}));
    QSignalSpy changed(&row, &StudyToggleViewModel::Changed);
    row.SetIsOn(true);
    // Repeating the same value must stay silent, or the count below would be 2.
    row.SetIsOn(true);
    EXPECT_EQ(changed.size(), 1);
}

// ---- the ticket as the one-click strip sees it ----

TEST(OneClickTicket, StepsAndFitsTheVolumeWithinTheLotLimits) {
    OrderTicketViewModel ticket;
    // Volumes run from 0.01 to 0.05 in steps of 0.01, a range small enough to reach both ends in
    // one step.
    ticket.SetLotTerms(0.01, 0.05, 0.01);
    IOneClickTicket& strip = ticket;
    struct Case { QString typed; int step; QString after; };
    // A step past either end stays at the limit: 0.05 up remains 0.05 and 0.01 down remains 0.01.
    const Case cases[] = {
        {"0.05", +1, "0.05"},
        {"0.01", -1, "0.01"},
        {"0.02", +1, "0.03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        strip.SetVolume(c.typed);
        strip.StepVolume(c.step);
        EXPECT_EQ(strip.Volume(), c.after);
    }
    struct Fit { QString typed; QString after; };
    // A valid entry keeps its typed form, trailing zero included. Text that is no number, or
    // nothing at all, becomes the minimum, and 9 is pulled down to the maximum of 0.05.
    const Fit fits[] = {{"0.030", "0.030"}, {"abc", "0.01"}, {"9", "0.05"}, {"", "0.01"}};
    for (const auto& f : fits) {
        SCOPED_TRACE(f.typed.toStdString());
        strip.SetVolume(f.typed);
        strip.EnsureVolume();
        EXPECT_EQ(strip.Volume(), f.after);
    }
}

TEST(OneClickTicket, BlocksBothSidesOnAStaleQuoteAndAnnouncesIt) {
    OrderTicketViewModel ticket;
    IOneClickTicket& strip = ticket;
    EXPECT_TRUE(strip.OneClickCanBuy());
    QSignalSpy gates(&strip, &IOneClickTicket::GatesChanged);
    ticket.SetStaleNotice("Prices stale since 12:00:01");
    // At least one, not exactly one: a listener only needs to hear of the change, and how often it
    // is told is left open.
    EXPECT_GE(gates.size(), 1);
    EXPECT_TRUE(strip.QuoteStale());
    EXPECT_FALSE(strip.OneClickCanBuy());
    EXPECT_FALSE(strip.OneClickCanSell());
    EXPECT_EQ(strip.OneClickNotice(), "Prices stale since 12:00:01");
}
