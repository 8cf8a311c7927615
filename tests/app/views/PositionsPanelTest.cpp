/*
 * Exercises the positions dock from the mouse down to the service and back. A press on the panel
 * becomes a signal, the router turns it into a request, FakeDockService records and answers it,
 * and the changed dock view model shows in the panel again. Terminal ties these parts together for
 * most tests; the others use a bare dock or a single panel class where the full chain is not
 * needed. Settle runs between a change and its check, because the QML items follow through the
 * event loop.
 */
#include "DockFixture.h"
#include "DockScene.h"
#include "FakeDockService.h"

#include "app/viewmodels/DockActionRouter.h"
#include "app/viewmodels/DockLayouts.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/views/ColumnRowPanel.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/trading/positions/PositionsFooter.h"
#include "shared_ui/MenuHost.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::app;
using namespace ondel::app::test;

namespace {

// A main view model, the dock on the screen and the dock's requests wired to a service that answers
// like the server, as the main window wires them.
struct Terminal {
    // The order is needed: main and dock refer into the model, and the service and router are
    // built on the dock. The scene comes last, so it is destroyed first, while everything its QML
    // reads still exists.
    MainModel model;
    MainViewModel& main = model.vm;
    DockViewModel& dock = *main.Dock();
    FakeDockService service{dock};
    DockActionRouter router{dock, service};
    std::unique_ptr<DockScene> scene;

    explicit Terminal(QSize size = {1100, 320}) {
        // The scene receives the main view model, not just the dock, since the panel also uses the
        // chart symbol.
        scene = std::make_unique<DockScene>(&main, size);
        EXPECT_TRUE(scene->Panel()) << scene->Errors().toStdString();
        PositionsPanelBase* p = scene->Panel();
        // From here on a press reaches the service only through the router. A request signal added
        // to the panel needs its line here, or tests will see no call for it.
        QObject::connect(p, &PositionsPanelBase::TabRequested, &router, &DockActionRouter::Tab);
        QObject::connect(p, &PositionsPanelBase::HistoryRangeRequested, &router, &DockActionRouter::HistoryRange);
        QObject::connect(p, &PositionsPanelBase::HistorySortRequested, &router, &DockActionRouter::HistorySort);
        QObject::connect(p, &PositionsPanelBase::ClosePositionRequested, &router, &DockActionRouter::ClosePosition);
        QObject::connect(p, &PositionsPanelBase::CloseFilterRequested, &router, &DockActionRouter::CloseFilter);
        QObject::connect(p, &PositionsPanelBase::CloseScopedRequested, &router, &DockActionRouter::CloseScoped);
        QObject::connect(p, &PositionsPanelBase::RowActionRequested, &router, &DockActionRouter::RowAction);
        QObject::connect(p, &PositionsPanelBase::LegEditRequested, &router, &DockActionRouter::LegEdit);
        QObject::connect(p, &PositionsPanelBase::CommentChanged, &router, &DockActionRouter::Comment);
        QObject::connect(p, &PositionsPanelBase::RowRefused, &router, &DockActionRouter::Refused);
        // The return path for level requests: once one is answered, the router tells the panel
        // which row and which leg are free again.
        router.SetLegDone([p](const QString& id, bool isSl) { p->legRequestDone(id, isSl); });
    }
    PositionsPanelBase& Panel() { return *scene->Panel(); }
    QQuickItem* Find(const QString& name, QQuickItem* under = nullptr) { return scene->Find(name, under); }
};

// Makes a closed trade whose volume is split evenly over the given number of closes. With two,
// each is 0.5 lots, at 1.100 and 1.101, earning 10 and 20, which adds up to the 30 realized. The
// minute is one digit after a fixed zero, so up to ten closes give valid times. Callers run
// RebuildHistoryLines afterwards to turn the trades into lines.
std::shared_ptr<HistoryRowViewModel> Trade(DockViewModel& dock, const QString& id, qint64 ticket, int closes) {
    ondel::api::HistoryRow r;
    r.Id = id;
    r.Ticket = ticket;
    r.Symbol = "EURUSD";
    r.IsBuy = true;
    r.Volume = 1.0;
    r.OpenPrice = 1.1;
    r.Digits = 5;
    r.Status = "closed";
    r.OpenedAt = "2026-03-05T09:00:00Z";
    r.ClosedAt = "2026-03-05T10:05:00Z";
    r.RealizedPnl = 30;
    for (int i = 0; i < closes; ++i)
        r.Closes.append(ondel::api::HistoryClose{QStringLiteral("2026-03-05T10:0%1:00Z").arg(i), 1.0 / closes, 1.1 + 0.001 * i,
                                                 10.0 * (i + 1), 0, i == closes - 1});
    auto row = std::make_shared<HistoryRowViewModel>(r, dock.HistoryLayout());
    dock.History().Append(row);
    return row;
}

// A missing item gives a text that no check expects, so the comparison fails with a readable
// message instead of a crash.
QString PanelTextOf(QQuickItem* item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }

}  // namespace

TEST(PositionsPanel, RowsAppearTickAndLeaveWithoutResets) {
    Terminal t;
    t.dock.SetPositionsView("Flat");
    auto p1 = AddPosition(t.dock, "p1", 101, "EURUSD", true);
    AddPosition(t.dock, "p2", 102, "GBPUSD", false);
    t.scene->Settle();
    // Attached after the rows were added, so it watches just the tick and the close.
    QSignalSpy resets(&t.dock.Positions(), &QAbstractItemModel::modelReset);
    QQuickItem* row = t.Find("PositionRow_p1");
    ASSERT_TRUE(row);
    EXPECT_FALSE(t.Find("No open positions"));

    p1->Tick(1.10123, 1.10135, 1.0);
    t.scene->Settle();
    // Comparing the pointers proves that the item itself stayed; a rebuilt row would carry the
    // same name at another address.
    EXPECT_EQ(t.Find("PositionRow_p1"), row) << "a tick refreshes the row in place";
    // A buy is closed at the bid, so 1.10123 is shown and not the ask of 1.10135.
    EXPECT_EQ(p1->Current(), "1.10123");

    QQuickItem* close = t.Find("ChipCLOSE", row);
    ASSERT_TRUE(close);
    t.scene->Click(close);
    EXPECT_EQ(t.service.Calls, QStringList{"close p1"});
    t.scene->Settle();
    // The items found earlier may be destroyed along with the row, so they are looked up again by
    // name and the old pointers left alone.
    EXPECT_FALSE(t.Find("PositionRow_p1"));
    EXPECT_TRUE(t.Find("PositionRow_p2"));
    // A model reset would make the view rebuild all its rows, including the one that did not
    // change.
    EXPECT_EQ(resets.size(), 0);
}

TEST(PositionsPanel, GroupsExpandAndCollapseOnTheHeader) {
    Terminal t;
    // Three positions in one symbol make a real group, and the single GBPUSD one below covers the
    // case without a header.
    for (int i = 0; i < 3; ++i)
        AddPosition(t.dock, QStringLiteral("e%1").arg(i), 200 + i, "EURUSD", true);
    AddPosition(t.dock, "g1", 300, "GBPUSD", false);
    t.scene->Settle();
    EXPECT_TRUE(t.Find("PositionRow_g1")) << "a group of one shows its row without a header";
    QQuickItem* group = t.Find("Group_EURUSD");
    ASSERT_TRUE(group);
    // Searched under its own group, because the object name does not say which group a header
    // belongs to.
    QQuickItem* header = t.Find("GroupHeader", group);
    ASSERT_TRUE(header);
    EXPECT_EQ(PanelTextOf(t.Find("Chevron", header)), "▸");
    // The group starts closed, and a closed group has no findable rows.
    EXPECT_FALSE(t.Find("PositionRow_e0"));

    t.scene->Click(header);
    EXPECT_EQ(PanelTextOf(t.Find("Chevron", header)), "▾");
    EXPECT_TRUE(t.Find("PositionRow_e2"));

    t.scene->Click(t.Find("ChipREVERSE", header));  // an action chip never toggles the group
    EXPECT_TRUE(t.Find("PositionRow_e2"));
    t.scene->Click(header);
    EXPECT_FALSE(t.Find("PositionRow_e0"));
}

TEST(PositionsPanel, InlineLevelEditByDoubleClickAndPencilWithEnterEscapeAndFocusLoss) {
    Terminal t;
    t.dock.SetPositionsView("Flat");
    AddPosition(t.dock, "p1", 101, "EURUSD", true);
    AddPosition(t.dock, "p2", 102, "EURUSD", true);
    t.scene->Settle();
    // Counts what the panel asks for, independently of what the service then does with it.
    QSignalSpy legs(&t.Panel(), &PositionsPanelBase::LegEditRequested);
    QQuickItem* row = t.Find("PositionRow_p1");
    ASSERT_TRUE(row);
    QQuickItem* cell = t.Find("Level_sl", row);
    ASSERT_TRUE(cell);

    // Double-click, type, Enter: one request; the server's level shows.
    t.scene->DoubleClick(cell);
    QQuickItem* editor = t.Find("Editor_sl", row);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->hasActiveFocus());
    t.scene->Type("1.095");
    t.scene->Key(Qt::Key_Return);
    // Stops the test when the count is wrong, because the next lines index into the recorded
    // signals.
    ASSERT_EQ(legs.size(), 1);
    EXPECT_EQ(legs[0][0].toString(), "p1");
    EXPECT_TRUE(legs[0][1].toBool());
    EXPECT_EQ(legs[0][2].toString(), "1.095");
    EXPECT_FALSE(editor->isVisible());
    // The typed "1.095" comes back as "1.09500": the text was parsed by the service, stored in the
    // position and formatted again, not just left in the cell.
    EXPECT_EQ(t.dock.Positions().Raw(0)->Sl(), "1.09500");
    EXPECT_FALSE(t.Panel().LegGate().InFlight("p1", "sl")) << "the answer freed the guard";

    // Escape sends nothing.
    t.scene->DoubleClick(cell);
    t.scene->Type("1.2");
    t.scene->Key(Qt::Key_Escape);
    EXPECT_EQ(legs.size(), 1);

    // The pencil opens the take-profit editor; leaving the cell commits it.
    QQuickItem* tpCell = t.Find("Level_tp", row);
    QQuickItem* pencil = tpCell->childItems().isEmpty() ? nullptr : t.Find("Pencil_tp", row);
    ASSERT_TRUE(pencil);
    t.scene->Click(pencil);
    QQuickItem* tpEditor = t.Find("Editor_tp", row);
    ASSERT_TRUE(tpEditor);
    t.scene->Type("1.15");
    // Leaving the field is the only thing that can send the 1.15, since no Enter is pressed.
    t.scene->DoubleClick(t.Find("Level_sl", t.Find("PositionRow_p2")));  // the focus moves to another cell
    ASSERT_EQ(legs.size(), 2);
    // False marks the take-profit leg, true the stop-loss.
    EXPECT_FALSE(legs[1][1].toBool());
    EXPECT_EQ(legs[1][2].toString(), "1.15");
    // The double-click opened an editor on the second position; this closes it without a further
    // request.
    t.scene->Key(Qt::Key_Escape);
}

TEST(PositionsPanel, ChipsActOnThePrimaryButtonAndASecondaryPressOpensTheRowMenu) {
    Terminal t;
    t.dock.SetPositionsView("Flat");
    AddPosition(t.dock, "p1", 101, "EURUSD", true);
    t.scene->Settle();
    QQuickItem* row = t.Find("PositionRow_p1");
    QQuickItem* close = t.Find("ChipCLOSE", row);
    ASSERT_TRUE(close);
    t.scene->Click(close, Qt::RightButton);
    EXPECT_TRUE(t.service.Calls.isEmpty()) << "a right-click on the close chip never closes";
    const QVariantList menu = t.Panel().LastMenu();
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_EQ(menu.first().toMap().value("text").toString(), "Modify or close #101 EURUSD…");
    // The menu host is one object shared by the whole process, so the menu is closed here and not
    // left open for later tests.
    EXPECT_TRUE(ondel::ui::MenuHost::Instance().Current());
    ondel::ui::MenuHost::Instance().close();
    // Long enough for the menu to be gone, so that the next press reaches the chip and not the
    // menu.
    t.scene->Settle(400);

    // The middle button must do nothing, while the same chip acts on the left one just below.
    t.scene->Click(t.Find("ChipREVERSE", row), Qt::MiddleButton);
    EXPECT_TRUE(t.service.Calls.isEmpty());
    t.scene->Click(t.Find("ChipREVERSE", row));
    // The blank at the end is the separator before an empty extra argument.
    EXPECT_EQ(t.service.Calls, QStringList{"row p1 REVERSE "});
}

TEST(PositionsPanel, ACloseAtTheDealerBlocksRowActionsAndSaysSo) {
    Terminal t;
    t.dock.SetPositionsView("Flat");
    auto row = AddPosition(t.dock, "p1", 1234, "EURUSD", true, 1.0);
    QSignalSpy refused(&t.Panel(), &PositionsPanelBase::RowRefused);
    // A menu opened before the close went to the dealer still offers a part close.
    const QVariantList before = t.Panel().PositionMenu(*row);
    // Stays 0 if the entry is not found, and the check below then stops the test before a wrong
    // key is used. The entry sits one level down, in a submenu.
    int halfKey = 0;
    for (const QVariant& entry : before)
        for (const QVariant& child : entry.toMap().value("children").toList())
            if (child.toMap().value("text").toString() == "Close 50%")
                halfKey = child.toMap().value("key").toInt();
    ASSERT_GT(halfKey, 0);

    // A copy of the position with the pending order set is put in through Update, so the row
    // changes in place and the menu taken before now describes an older state.
    ondel::api::PositionInfo pending = row->Info();
    pending.ClosePendingOrderId = "o9";
    row->Update(pending);
    t.scene->Settle();
    EXPECT_TRUE(t.Find("ClosePendingBadge"));
    EXPECT_FALSE(t.Find("ChipCLOSE"));

    // The key comes from the older menu, so the refusal has to happen when the entry is run and
    // not only when a menu is built.
    t.Panel().activateMenuItem(halfKey);
    // Called directly, because the close chip is no longer there to be pressed.
    t.Panel().onCloseRow(row.get(), Qt::LeftButton);
    t.Panel().onRowAction(row.get(), "BE", Qt::LeftButton, nullptr);
    // Asking about a level edit also reports the refusal, which makes it the fourth signal after
    // the menu entry, the close and the row action.
    EXPECT_TRUE(t.Panel().legEditRefused(row.get()));
    ASSERT_EQ(refused.size(), 4);
    for (const auto& args : refused)
        EXPECT_EQ(args[0].toString(), "#1234 EURUSD: close awaiting dealer");
    // The refusals do reach the router, but none of them turns into a request.
    EXPECT_TRUE(t.service.Calls.isEmpty());

    const QVariantList menu = t.Panel().PositionMenu(*row);
    EXPECT_EQ(menu.first().toMap().value("text").toString(), "CLOSE WAITING FOR DEALER");
    EXPECT_EQ(menu.first().toMap().value("enabled").toBool(), false);
}

TEST(PositionsPanel, BulkCloseButtonsAndTheirScopes) {
    Terminal t;
    // The chart symbol supplies the fourth scope entry checked below, although no position is open
    // in it.
    t.main.SetChartSymbol("XAUUSD");
    AddPosition(t.dock, "p1", 101, "EURUSD", true);
    t.scene->Settle();
    QQuickItem* losing = t.Find("Close_losing");
    ASSERT_TRUE(losing);
    t.scene->Click(losing);
    // A plain press takes the widest scope: both directions, and an empty symbol, which leaves the
    // blank at the end.
    EXPECT_EQ(t.service.Calls.last(), "closefilter losing ALL ");

    t.scene->Click(losing, Qt::RightButton);
    const QVariantList scopes = t.Panel().LastMenu();
    QStringList labels;
    for (const QVariant& s : scopes)
        labels << s.toMap().value("text").toString();
    EXPECT_EQ(labels, QStringList({"Close losing: every symbol", "Close losing: Buy only", "Close losing: Sell only",
                                   "Close losing: XAUUSD only"}));
    // Entries are run by key without pressing them, so one opened menu serves both checks. This
    // one narrows the symbol and keeps both directions; the next narrows the direction and keeps
    // every symbol.
    t.Panel().activateMenuItem(scopes[3].toMap().value("key").toInt());
    EXPECT_EQ(t.service.Calls.last(), "closefilter losing ALL XAUUSD");
    t.Panel().activateMenuItem(scopes[1].toMap().value("key").toInt());
    EXPECT_EQ(t.service.Calls.last(), "closefilter losing BUY ");
    ondel::ui::MenuHost::Instance().close();

    t.main.SetChartSymbol("");
    // Without a chart symbol the last scope has nothing to name and is left out.
    EXPECT_EQ(t.Panel().CloseScopeItems("all").size(), 3);
}

TEST(PositionsPanel, TheTabBarRefitsWhenTheStreamStateChanges) {
    Terminal t;
    // Narrow the window until the close buttons fit only while the stream is up; then the stream going
    // down alone, with no size change, folds them so that the warning has its room.
    for (int w = 1200; w >= 500; w -= 8) {
        // Each width starts with the stream up, so a fold caused by the previous step is undone
        // before the new width is judged.
        t.dock.SetEventsConnected(true);
        t.dock.SetEventsState("");
        t.scene->Window().resize(w, 320);
        t.scene->Settle();
        // Holds at each width tried so far. If the buttons fold while connected, the search has
        // passed the range where only the warning makes the difference.
        ASSERT_FALSE(t.dock.CloseCollapsed()) << "no width keeps the buttons only while connected";
        // The window keeps its size from here, so a fold can only come from the changed stream
        // state.
        t.dock.SetEventsConnected(false);
        t.dock.SetEventsState("STREAM OFFLINE");
        t.scene->Settle();
        // The first width at which the warning alone folds the buttons ends the test with success;
        // running out of widths, after 88 steps of 8 pixels, is a failure.
        if (t.dock.CloseCollapsed()) {
            EXPECT_TRUE(t.Find("CloseMenuButton"));
            EXPECT_EQ(t.Panel().StreamShown(), "STREAM OFFLINE");
            return;
        }
    }
    FAIL() << "the buttons never folded";
}

TEST(PositionsPanel, HeadersSortMoveResizeAndTheLayoutSurvivesARestart) {
    QTemporaryDir dir;
    // Declared outside the inner block, because the first terminal writes into it and must be gone
    // before the second one starts.
    ondel::settings::TerminalSettings settings;
    settings.SavePath = dir.filePath("settings.json");
    QList<double> widths;
    QStringList order;
    {
        // The block ends this terminal's life, so the file is the only way its layout can reach
        // the second one.
        Terminal t;
        Trade(t.dock, "h1", 55, 1);
        t.dock.RebuildHistoryLines();
        t.dock.SetActiveTab("HISTORY");
        // Copies the layout into the settings object; the file is written later by Save. The
        // resize comes after the column move, so the copy holds both the new order and the new
        // width.
        QObject::connect(&t.Panel(), &PositionsPanelBase::ColumnsResized, [&] { DockLayouts::Save(t.dock, settings); });
        t.scene->Settle(80);
        QQuickItem* pl = t.Find("HeaderCell_pl");
        ASSERT_TRUE(pl);
        // Three presses go once round the cycle: ascending, descending, then unsorted. The drag
        // below therefore starts with no sort, and an accidental click would show.
        for (const char* expected : {"pl:asc", "pl:desc", ""}) {
            t.scene->Click(pl);
            EXPECT_EQ(t.dock.HistorySort(), expected);
        }
        // Drag "symbol" onto the last column: it takes that column's place.
        QQuickItem* header = t.Find("Header_HistoryLayout");
        QQuickItem* symbol = t.Find("HeaderCell_symbol");
        // Both points are in the header's coordinates, because the drag is sent to the header. It
        // starts 10 pixels inside the symbol cell and ends 4 pixels before the right edge of the
        // last column, well past its middle.
        const QPointF start = symbol->mapToItem(header, QPointF(10, 8));
        const QPointF end = pl->mapToItem(header, QPointF(pl->width() - 4, 8));
        t.scene->Drag(header, start, end);
        TableLayout& layout = *t.dock.HistoryLayout();
        EXPECT_EQ(layout.Columns().Raw(layout.Columns().Count() - 1)->Key(), "symbol");
        EXPECT_EQ(t.dock.HistorySort(), "") << "a drag does not sort";

        // Resize "ticket" by its grip; the layout leaves fitting to the width.
        QQuickItem* grip = t.Find("Grip_ticket");
        ASSERT_TRUE(grip);
        const double before = layout.Item("ticket")->Width();
        // From x = 3 to x = 43 is a pull of 40 pixels, the same amount the column has to grow by.
        t.scene->Drag(grip, QPointF(3, 8), QPointF(43, 8));
        EXPECT_FALSE(layout.AutoFit());
        EXPECT_NEAR(layout.Item("ticket")->Width(), before + 40, 1.0);
        // Taken after both changes, so the expected order and widths are those the user last saw.
        for (int i = 0; i < layout.Columns().Count(); ++i) {
            order << layout.Columns().Raw(i)->Key();
            widths << layout.Columns().Raw(i)->Width();
        }
        settings.Save();
        // The save is written on the writer's thread: wait for it before reading the file back.
        ASSERT_TRUE(ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(10)));
        // A failed write is reported here, rather than as a puzzling difference after loading.
        ASSERT_TRUE(settings.LastSaveError().isEmpty()) << settings.LastSaveError().toStdString();
    }
    auto loaded = ondel::settings::TerminalSettings::LoadFrom(dir.filePath("settings.json"));
    ASSERT_TRUE(loaded.TableColumns.contains("history")) << loaded.LoadProblem.toStdString();
    // The order is stored under a key of its own, next to the entries of the columns, as column
    // keys joined by commas.
    EXPECT_EQ(loaded.TableColumns.value("history").value("*order"), order.join(','));
    Terminal again;
    // Restored before the history tab is shown, so its table is first laid out with the loaded
    // columns.
    DockLayouts::Restore(again.dock, loaded);
    again.dock.SetActiveTab("HISTORY");
    again.scene->Settle(80);
    TableLayout& layout = *again.dock.HistoryLayout();
    ASSERT_EQ(layout.Columns().Count(), order.size());
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(layout.Columns().Raw(i)->Key(), order[i]);
        // One pixel of tolerance, the same as for the resize above.
        EXPECT_NEAR(layout.Columns().Raw(i)->Width(), widths[i], 1.0) << order[i].toStdString();
    }
}

TEST(PositionsPanel, HistoryLinesOpenTheirClosesAndThePeriodBarAsks) {
    Terminal t;
    // Two closes make a line that opens, one close a plain line.
    Trade(t.dock, "g", 77, 2);
    Trade(t.dock, "s", 78, 1);
    t.dock.RebuildHistoryLines();
    t.dock.SetActiveTab("HISTORY");
    t.scene->Settle(80);
    QQuickItem* group = t.Find("HistoryLine_#77");
    ASSERT_TRUE(group);
    EXPECT_EQ(PanelTextOf(t.Find("HistoryChevron", group)), "▸");
    t.scene->Click(group);
    // The two trades give two lines, and opening the first adds one for each of its two closes.
    EXPECT_EQ(t.dock.HistoryLines().Count(), 4);
    QQuickItem* child = t.Find("HistoryLine_child_#77");
    ASSERT_TRUE(child);
    QQuickItem* lead = t.Find("ChildLead", child);
    ASSERT_TRUE(lead);
    const TableLayout& layout = *t.dock.HistoryLayout();
    // The sum uses the layout's present widths, so the check holds however the columns were
    // fitted.
    EXPECT_NEAR(lead->width(), layout.Item("ticket")->Width() + layout.Item("symbol")->Width() + layout.Item("side")->Width(), 0.5)
        << "the lead spans ticket, symbol and side";
    t.scene->Click(t.Find("HistoryLine_#78"));  // a plain line: nothing
    EXPECT_EQ(t.dock.HistoryLines().Count(), 4);

    t.scene->Click(t.Find("Range_1W"));
    EXPECT_EQ(t.dock.HistoryRange(), "1W");
    // From and to are empty for a fixed period, which leaves two blanks at the end.
    EXPECT_EQ(t.service.Calls.last(), "history 1W  ");
    EXPECT_FALSE(t.Find("CustomRange"));
    t.scene->Click(t.Find("Range_CUSTOM"));
    QQuickItem* from = t.Find("HistoryFromPicker");
    ASSERT_TRUE(from);

    // The service's day reaches the picker without a request; the trader's day reaches the dock with one.
    const int calls = t.service.Calls.size();
    t.dock.SetHistoryFrom("2024-03-05");
    EXPECT_EQ(from->property("selectedDay").toString(), "2024-03-05");
    // Month and day lack their leading zeros, so the picker does not take this as a day and shows
    // none.
    t.dock.SetHistoryTo("2024-3-9");
    EXPECT_EQ(t.Find("HistoryToPicker")->property("selectedDay").toString(), "");
    EXPECT_EQ(t.service.Calls.size(), calls);
    // Both pickers have a text of this name, so it is searched under the second one.
    QQuickItem* dayText = t.Find("DayText", t.Find("HistoryToPicker"));
    t.scene->Click(dayText);
    t.scene->Type("2024-03-09");
    t.scene->Key(Qt::Key_Return);
    EXPECT_EQ(t.dock.HistoryTo(), "2024-03-09");
    // The start day set from code earlier is sent along with the typed end day: a request carries
    // the whole period.
    EXPECT_EQ(t.service.Calls.last(), "history CUSTOM 2024-03-05 2024-03-09");

    // The history menu of a line, and of the empty list.
    const QVariantList menu = t.Panel().HistoryMenu(t.dock.HistoryLines().Raw(0));
    EXPECT_EQ(menu.last().toMap().value("text").toString(), "Share #77 EURUSD…");
    // With no line under the pointer the menu is still built, but it ends on an entry that cannot
    // be chosen.
    const QVariantList empty = t.Panel().HistoryMenu(nullptr);
    EXPECT_EQ(empty.last().toMap().value("text").toString(), "Show on chart");
    EXPECT_FALSE(empty.last().toMap().value("enabled").toBool());
}

TEST(PositionsPanel, TheDatePickersFollowOnlyTheCurrentDock) {
    // Both docks are declared before the scene, so neither goes away while the panel could still
    // refer to it.
    DockViewModel first, second;
    DockScene scene(&first);
    first.SetHistoryFrom("2024-01-02");
    QQuickItem* from = scene.Find("HistoryFromPicker");
    ASSERT_FALSE(from);  // hidden until the custom period
    // From here the panel must follow the second dock and let go of the first, whose start day was
    // set before.
    scene.Panel()->SetContext(&second);
    // The pickers exist only for the custom period on the history tab, so both are set on the new
    // dock before the search.
    second.SetHistoryRange("CUSTOM");
    second.SetActiveTab("HISTORY");
    second.SetHistoryFrom("2024-02-03");
    scene.Settle();
    from = scene.Find("HistoryFromPicker");
    ASSERT_TRUE(from);
    EXPECT_EQ(from->property("selectedDay").toString(), "2024-02-03");
    first.SetHistoryFrom("2024-01-09");
    EXPECT_EQ(from->property("selectedDay").toString(), "2024-02-03") << "the earlier dock no longer drives the pickers";
}

TEST(PositionsPanel, LogBalanceAndFooterRowsShowTheirTexts) {
    Terminal t;
    AddPosition(t.dock, "p1", 101, "EURUSD", true, 0.3);
    AddPosition(t.dock, "p2", 102, "EURUSD", false, 0.1);
    // The footer figures are handed in, not summed from the rows. They are chosen to match them:
    // two positions, 0.3 lots bought and 0.1 sold.
    t.dock.SetFooterCells(ondel::trading::PositionsFooter::Cells(2, 0.3, 0.1, -1.5, 0.7));
    t.dock.SetFooterPnl("+12.40");
    t.scene->Settle();
    QQuickItem* lots = t.Find("FooterCell_LOTS");
    ASSERT_TRUE(lots);
    EXPECT_TRUE(t.Find("FloatingPnl"));
    EXPECT_EQ(PanelTextOf(t.Find("FooterPnl")), "+12.40");

    t.dock.Log().Append(LogRowViewModel("2026-03-05T10:00:00Z", "Closed #101 EURUSD · 12ms", "order"));
    // The deposit gives the balance tab a row to lay out with its own column layout.
    ondel::api::TransactionRow deposit;
    deposit.Id = "t1";
    deposit.Type = "DEPOSIT";
    deposit.Amount = 500;
    deposit.Status = "DONE";
    deposit.CreatedAt = "2026-03-05T08:00:00Z";
    t.dock.Balance().Append(std::make_shared<TransactionRowViewModel>(deposit, t.dock.BalanceLayout()));
    // Each tab has its own content and footer, so every switch is followed by Settle before the
    // new items are looked for.
    t.dock.SetActiveTab("LOG");
    t.scene->Settle();
    EXPECT_TRUE(t.Find("OtherFooter"));
    t.dock.SetActiveTab("BALANCE");
    t.scene->Settle();
    EXPECT_TRUE(t.Find("BalanceGrid"));
    t.dock.SetActiveTab("HISTORY");
    t.dock.SetHistoryPnlValue("+30.00");
    t.scene->Settle();
    EXPECT_TRUE(t.Find("HistoryFooter"));
    EXPECT_EQ(PanelTextOf(t.Find("HistoryPnlCell")), "+30.00");
}

TEST(PositionsPanel, ActionsColumnTurnsWideWithHysteresisAndPinsToTheViewport) {
    struct Case {
        double available, content;
        bool compact, wide;
    };
    // The same content of 800 is tried from both states. A compact column turns wide at 1000 but
    // not yet at 979, while a wide one stays wide at 967.5 and gives up at 967. The gap keeps the
    // column from flipping back and forth when the width moves around a single limit.
    for (const Case& c : {Case{1000, 800, true, true}, Case{979, 800, true, false}, Case{967.5, 800, false, true},
                          Case{967, 800, false, false}})
        EXPECT_EQ(PositionsPanelBase::WideActionsFit(c.available, c.content, c.compact), c.wide) << c.available;

    // Narrow on purpose, so that the columns do not fit beside the actions.
    Terminal t({420, 320});
    t.dock.SetPositionsView("Flat");
    AddPosition(t.dock, "p1", 101, "EURUSD", true);
    t.scene->Settle(60);
    // The columns never fall below their content, so at 420 px the compact actions column is pinned over them.
    EXPECT_TRUE(t.Panel().ActionsCompact());
    const double total = t.dock.PositionsLayout()->TotalWidth() + t.Panel().ActionsWidth();
    // The column is pinned only when the table is wider than the view by more than rounding; a
    // table that fits has nothing to check here.
    if (total > t.Panel().DockViewportWidth() + 0.5) {
        EXPECT_TRUE(t.Panel().ActionsPinned());
        // The offset is the overflow as a negative number on a whole pixel: a view of 400 and a
        // table of 520.3 would give -120.
        EXPECT_NEAR(t.Panel().ActionsPinX(), std::nearbyint(t.Panel().DockViewportWidth() - total), 0.01);
    }
}

// The module's types, attached properties included, as the QML engine registers them at import.
void qml_register_types_Ondel_App();

TEST(ColumnRowPanel, CellsFollowTheColumnsAndSpans) {
    // No QML is loaded in this test, so the types are registered by hand. It comes before the
    // attached column and span properties are used, because they depend on it.
    qml_register_types_Ondel_App();
    // Shared by the whole test and declared before the panel, which is given only a plain pointer
    // to it.
    auto layout = std::make_shared<TableLayout>(
        "t", QList<std::shared_ptr<ColumnDef>>{std::make_shared<ColumnDef>("a", "A", 60, true, false),
                                               std::make_shared<ColumnDef>("b", "B", 80, true, false),
                                               std::make_shared<ColumnDef>("c", "C", 50, true, false)});
    ColumnRowPanel panel;
    panel.SetLayoutObject(layout.get());
    // The items are on the stack below their parent, so they are destroyed before it and the panel
    // never deletes them.
    QQuickItem a(&panel), b(&panel), c(&panel), span(&panel);
    ColumnRowPanel::SetCol(&a, "a");
    ColumnRowPanel::SetCol(&b, "b");
    ColumnRowPanel::SetCol(&c, "c");
    // Kept out of the layout until it is given its columns further down.
    span.setVisible(false);
    panel.Arrange();
    EXPECT_EQ(panel.implicitWidth(), 190);
    // Each cell starts where the columns before it end: 0, then 60, then 60 + 80 = 140.
    EXPECT_EQ(QList<double>({a.x(), b.x(), c.x()}), QList<double>({0, 60, 140}));
    EXPECT_EQ(QList<double>({a.width(), b.width(), c.width()}), QList<double>({60, 80, 50}));

    // Column and item are both hidden. The width drops to 60 + 50 = 110, and the third cell closes
    // up to x = 60.
    layout->Item("b")->SetVisible(false);
    b.setVisible(false);
    panel.Arrange();
    EXPECT_EQ(panel.implicitWidth(), 110);
    EXPECT_EQ(c.x(), 60);
    EXPECT_EQ(b.width(), 0);

    // A span covers consecutive visible columns of its list, and no more once another column comes between.
    layout->Item("b")->SetVisible(true);
    b.setVisible(true);
    // The first two cells make way for the span, while their columns stay visible and keep their
    // widths.
    a.setVisible(false);
    b.setVisible(false);
    span.setVisible(true);
    ColumnRowPanel::SetCol(&span, "a");
    ColumnRowPanel::SetSpan(&span, "a,b");
    panel.Arrange();
    // Both columns are next to each other: 60 + 80 = 140, and the third cell still starts right
    // behind them.
    EXPECT_EQ(span.width(), 140);
    EXPECT_EQ(c.x(), 140);
    // The order is now a, c, b. The span starts at a, meets a column outside its list and stops at
    // 60.
    layout->Move("c", 1);
    panel.Arrange();
    EXPECT_EQ(span.width(), 60);
    ColumnRowPanel::SetSpan(&span, "a, b");  // a blank after the comma names another key
    // The columns are side by side again, so only the blank in the list can explain that the span
    // still ends after the first one.
    layout->Move("c", 2);
    panel.Arrange();
    EXPECT_EQ(span.width(), 60);
}
