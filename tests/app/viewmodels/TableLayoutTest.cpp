/*
 * Checks how a table's columns are found, moved, saved, loaded and fitted to a width. A layout
 * starts from its table's defaults; Load applies saved text entries over them, and Fit then sets
 * the widths from the available width and, if given, the minimum each column's content needs. Fit
 * writes widths silently, while moving or hiding a column and dragging an edge raise Changed. Most
 * width figures rest on the log table, whose defaults are 120, 60, 64 and 400, or 644 in all.
 */
#include "app/viewmodels/TableLayout.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondel::app;

namespace {

// Hidden columns are included, so positions here are the same indexes that Move takes.
QStringList Keys(const TableLayout& l) {
    QStringList out;
    for (int i = 0; i < l.Columns().Count(); ++i)
        out.append(l.Columns().Raw(i)->Key());
    return out;
}

// Hidden columns are left out, so an index here can differ from the column's index in the model.
QList<double> Widths(const TableLayout& l) {
    QList<double> out;
    for (int i = 0; i < l.Columns().Count(); ++i)
        if (l.Columns().Raw(i)->Visible())
            out.append(l.Columns().Raw(i)->Width());
    return out;
}

}  // namespace

TEST(TableLayout, LooksUpKeysIgnoringCaseButMovesOnlyExactKeys) {
    const auto l = TableLayout::Positions();
    // Attached before the moves so that it sees the model's signals during them; Fatal mode aborts
    // the run on a broken row move.
    QAbstractItemModelTester tester(&l->Columns(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(l.get(), &TableLayout::Changed);
    EXPECT_EQ(l->Item("TICKET")->Key(), "ticket");
    // Four refusals, none of which raises Changed: a key in the wrong case, the place the column
    // already has, and two indexes outside 0 to 13 for the fourteen columns.
    EXPECT_FALSE(l->Move("TICKET", 3));
    EXPECT_FALSE(l->Move("ticket", 0));
    EXPECT_FALSE(l->Move("ticket", -1));
    EXPECT_FALSE(l->Move("ticket", 14));
    EXPECT_EQ(changed.size(), 0);
    // The target is the index after the move: ticket leaves 0, opened and symbol close up, and
    // ticket lands at 2.
    EXPECT_TRUE(l->Move("ticket", 2));
    EXPECT_EQ(Keys(*l).mid(0, 3), (QStringList{"opened", "symbol", "ticket"}));
    EXPECT_EQ(changed.size(), 1);

    // A failed lookup gives a placeholder, not null, so callers must not test for null. It is one
    // object for all layouts, as the pointer comparison with the history table shows.
    ColumnDef* unknown = l->Item("nope");
    EXPECT_EQ(unknown->Key(), "?");
    EXPECT_EQ(unknown->Width(), 0);
    EXPECT_FALSE(unknown->Visible());
    EXPECT_EQ(TableLayout::History()->Item("other"), unknown);
}

TEST(TableLayout, RestoresAnOrderSkippingUnknownKeys) {
    const auto l = TableLayout::Positions();
    // The saved keys come first in their saved order, the empty key takes no place, and the
    // columns not named follow in their former order.
    l->RestoreOrder({"sl", "", "ticket"});
    EXPECT_EQ(Keys(*l), (QStringList{"sl", "ticket", "opened", "symbol", "side", "lots", "open", "current", "duration", "tp", "swap",
                                     "comm", "pl", "comment"}));
}

TEST(TableLayout, SavesWidthsVisibilityFitOrderAndVersion) {
    const auto saved = TableLayout::Positions()->Save();
    // A column is stored as its width and visibility with a bar between. Keys that begin with a
    // star hold settings of the whole table, apart from the columns.
    EXPECT_EQ(saved.value("ticket"), "82|True");
    EXPECT_EQ(saved.value("duration"), "72|False");
    EXPECT_EQ(saved.value("*fit"), "True");
    EXPECT_EQ(saved.value("*order"), "ticket,opened,symbol,side,lots,open,current,duration,sl,tp,swap,comm,pl,comment");
    EXPECT_EQ(saved.value("*v"), "1");
    // The version belongs to the table kind, so history can be at 4 while positions is at 1.
    EXPECT_EQ(TableLayout::History()->Save().value("*v"), "4");
}

TEST(TableLayout, LoadsSavedColumnsWithinLimits) {
    // A width counts from 24 to 600 inclusive. One outside that range or unreadable falls back to
    // the default 82 instead of being clamped, so 601 gives 82, not 600. Blanks around the number,
    // the case of the flag and extra pieces don't matter.
    struct Case { QString entry; double width; bool visible; };
    const Case cases[] = {
        {"23|True", 82, true},     // below 24
        {"600|False", 600, false},
        {"601|True", 82, true},
        {"wide|maybe", 82, true},
        {" 90 ", 90, true},        // no visibility piece
        {"1e2|false|x", 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        const auto l = TableLayout::Positions();
        l->Load(TableLayout::Entries{{"ticket", c.entry}, {"*fit", " FALSE "}});
        EXPECT_EQ(l->Item("ticket")->Width(), c.width);
        EXPECT_EQ(l->Item("ticket")->Visible(), c.visible);
        EXPECT_FALSE(l->AutoFit());
    }
    const auto l = TableLayout::Positions();
    // No saved entries at all leaves the layout equal to a new one.
    l->Load(std::nullopt);
    EXPECT_TRUE(l->AutoFit());
    EXPECT_EQ(l->Save(), TableLayout::Positions()->Save());
}

TEST(TableLayout, OlderSavedVersionsResetTheColumnsOfTheUpgrade) {
    struct Case { const char* table; QString version; bool slVisible; };
    // History data older than version 4, or without a version, has its saved sl entry ignored, so
    // the hidden column shows again. At version 4 the user's choice holds, and the pending table
    // keeps it even without a version.
    const Case cases[] = {{"history", "3", true}, {"history", "", true}, {"history", "4", false}, {"pending", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " v" + c.version.toStdString());
        const auto l = QString(c.table) == "history" ? TableLayout::History() : TableLayout::Pending();
        TableLayout::Entries e{{"sl", "80|False"}};
        if (!c.version.isEmpty())
            e.insert("*v", c.version);
        l->Load(e);
        EXPECT_EQ(l->Item("sl")->Visible(), c.slVisible);
    }
    const auto v1 = TableLayout::Orders();
    // For orders the upgrade concerns the column order: version 1 data loses its saved order and
    // ticket stays first, while version 2 data keeps it.
    v1->Load(TableLayout::Entries{{"*order", "status,ticket"}, {"*v", "1"}});
    EXPECT_EQ(Keys(*v1).first(), "ticket");
    const auto v2 = TableLayout::Orders();
    v2->Load(TableLayout::Entries{{"*order", "status,ticket"}, {"*v", "2"}});
    EXPECT_EQ(Keys(*v2).mid(0, 2), (QStringList{"status", "ticket"}));
}

TEST(TableLayout, ShowingAColumnRaisesChangedAndRefitsWhileFitWritesRaiseNothing) {
    const auto l = TableLayout::Log();
    QSignalSpy changed(l.get(), &TableLayout::Changed);
    l->Fit(966, std::nullopt);
    EXPECT_EQ(changed.size(), 0);
    // The hidden column triggers a refit to the width of the last Fit call, with no new call from
    // the test.
    l->Item("src")->SetVisible(false);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(l->TotalWidth(), 966);  // refitted over the three left
}

TEST(TableFitting, StretchesDefaultsToTheAvailableWidth) {
    const auto l = TableLayout::Log();
    // 966 is 1.5 times the defaults' 644, so each column grows by half.
    l->Fit(966, std::nullopt);
    EXPECT_EQ(Widths(*l), (QList<double>{180, 90, 96, 600}));
    // The stretch starts from the defaults, not from the widths of the last fit, so the columns
    // return to 120, 60, 64 and 400. Without content minimums they are not squeezed, although 600
    // is too narrow.
    l->Fit(600, std::nullopt);
    EXPECT_EQ(Widths(*l), (QList<double>{120, 60, 64, 400}));
    EXPECT_FALSE(l->Tight());
}

TEST(TableFitting, SqueezesOnlyWhenTheDefaultsOverflowByMoreThanHalfAPixel) {
    const auto l = TableLayout::Log();
    // The overflow is 0.4 here and is ignored; at 643 it is 1, which message alone can give
    // because it is the one column with a known minimum.
    l->Fit(643.6, TableLayout::ContentMinimums{});
    EXPECT_FALSE(l->Tight());
    l->Fit(643, TableLayout::ContentMinimums{{"message", 300}});
    EXPECT_TRUE(l->Tight());
    EXPECT_TRUE(l->Item("time")->Short());
    EXPECT_EQ(Widths(*l), (QList<double>{120, 60, 64, 399}));
}

TEST(TableFitting, SqueezeNarrowsTheNarrowFirstColumnsFirst) {
    const auto l = TableLayout::Positions();
    // Visible defaults add up to 792; 50 must go.
    l->Fit(742, TableLayout::ContentMinimums{{"opened", 60}, {"ticket", 70}, {"symbol", 40}});
    EXPECT_EQ(l->Item("opened")->Width(), 60);
    EXPECT_EQ(l->Item("ticket")->Width(), 70);
    // ticket gives 82 - 70 = 12 and opened also goes down to its minimum. symbol supplies what is
    // left of the 50 and stops at 67, above its own minimum of 40.
    EXPECT_EQ(l->Item("symbol")->Width(), 67);
    EXPECT_EQ(l->Item("lots")->Width(), 50);  // no content minimum: keeps its default
    EXPECT_EQ(l->TotalWidth(), 742);
    EXPECT_TRUE(l->Tight());
}

TEST(TableFitting, RaisesColumnsToTheirContentFromTheSpareOfOthers) {
    const auto l = TableLayout::Log();
    // The minimum is rounded up to 100. The donors time, exec and message have 96, 40 and 376
    // above 24; they come to 112.5, 60.875 and 370.625 and are rounded down, so the sum is 642 and
    // can't exceed 644.
    l->Fit(644, TableLayout::ContentMinimums{{"src", 99.2}});
    // Need 40 from a spare of 512: each donor gives 7.8125 % of what it has above 24.
    EXPECT_EQ(Widths(*l), (QList<double>{112, 100, 60, 370}));
    const auto none = TableLayout::Log();
    // Every minimum is already met by the defaults, so nothing moves, and the unknown key x has no
    // effect.
    none->Fit(644, TableLayout::ContentMinimums{{"time", 120}, {"src", 60}, {"exec", 64}, {"message", 400}, {"x", 1}});
    EXPECT_EQ(Widths(*none), (QList<double>{120, 60, 64, 400}));
}

TEST(TableFitting, ManualStretchKeepsRatiosAndPinsColumnsAtTheirFloor) {
    const auto l = TableLayout::Log();
    // With auto-fit off, Fit scales the widths the user set instead of the defaults: 500 in all
    // becomes 1000, so each one doubles.
    l->SetAutoFit(false);
    const double start[] = {200, 100, 100, 100};
    for (int i = 0; i < 4; ++i)
        l->Columns().Raw(i)->SetWidth(start[i]);
    l->Fit(1000, std::nullopt);
    EXPECT_EQ(Widths(*l), (QList<double>{400, 200, 200, 200}));
    const double narrow[] = {10, 100, 100, 290};
    for (int i = 0; i < 4; ++i)
        l->Columns().Raw(i)->SetWidth(narrow[i]);
    l->Fit(500, std::nullopt);
    // time is held at its floor of 28, and the other 472 is shared in the ratio 100 : 100 : 290.
    // That gives 96.3 for src and exec, rounded to 96, and message takes the remaining 280 so that
    // the sum stays 500.
    EXPECT_EQ(Widths(*l), (QList<double>{28, 96, 96, 280}));
    EXPECT_TRUE(l->Tight());
}

TEST(TableFitting, DraggingAnEdgeTradesWidthWithTheNeighbours) {
    struct Case { const char* key; double to; QList<double> widths; };
    const Case cases[] = {
        {"time", 150, {150, 30, 64, 400}},     // grows: the right neighbour gives down to its floor first
        {"time", 100, {100, 80, 64, 400}},     // shrinks: the nearest neighbour takes it all
        {"message", 350, {120, 60, 114, 350}}, // the last column trades with its left
        {"time", 10, {28, 152, 64, 400}},      // not below the column floor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " to " + std::to_string(c.to));
        const auto l = TableLayout::Log();
        // A drag can trade width only after a fit has set the available width. 644 equals the
        // defaults, so every case starts from 120, 60, 64 and 400.
        l->Fit(644, std::nullopt);
        QSignalSpy changed(l.get(), &TableLayout::Changed);
        // The widths from before the drag are handed in with the target width, keyed by column.
        QHash<ColumnDef*, double> starts;
        for (int i = 0; i < 4; ++i)
            starts.insert(l->Columns().Raw(i), l->Columns().Raw(i)->Width());
        l->ResizeWithin(l->Item(c.key), c.to, starts);
        EXPECT_FALSE(l->AutoFit());
        EXPECT_EQ(Widths(*l), c.widths);
        EXPECT_NEAR(l->TotalWidth(), 644, 0.5);
        EXPECT_GE(changed.size(), 2);  // auto-fit switched off, then the drag's end
    }
}

TEST(TableFitting, DraggingBeforeAnyFitClampsTheWidth) {
    const auto l = TableLayout::Log();
    // With no fitted width there is nothing to trade against, so the column's own limits apply:
    // 600 at the top and 28 for time at the bottom.
    l->ResizeWithin(l->Item("time"), 700, {});
    EXPECT_EQ(l->Item("time")->Width(), 600);
    l->ResizeWithin(l->Item("time"), 3, {});
    EXPECT_EQ(l->Item("time")->Width(), 28);
}
