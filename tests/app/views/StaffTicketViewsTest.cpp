/*
 * Drives the order ticket form with and without a staff state behind it, typing and clicking in a
 * live QML scene and reading back both the drawn items and the view model. A StaffForm attaches
 * the staff state to a ticket, gives it EURUSD terms and builds the scene on it. The staff state
 * gets a fixed clock, a canned price lookup and a delay that ends at once, so a typed price
 * settles its open time without real waiting. The last test renders the market and manual tickets
 * in both themes.
 */
#include "TicketTerms.h"
#include "ViewScene.h"

#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/StaffTicketState.h"
#include "shared_ui/ThemeService.h"

#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::app::test::ViewScene;
using ondel::backoffice::PriceTimeAnswer;

namespace {

// On the theme's background, as the ticket panel shows it (the form itself draws none).
const QByteArray kForm = R"(
import QtQuick
import Ondel.Ui
import Ondel.App
Rectangle {
    color: Theme.BrushBg
    TicketForm { width: 300; vm: ticket; symbols: ["EURUSD", "GBPUSD"] }
}
)";

// A staff state for client 5001 at a fixed clock; 1.08412 traded at 12:05 UTC, other prices never.
StaffTicketState* Staff(bool canManual = true) {
    // Neither branch awaits anything, so the answer is ready as soon as the lookup is called and
    // the tests can check the form right after typing.
    auto lookup = [](QString price, std::stop_token) -> QCoro::Task<std::optional<PriceTimeAnswer>> {
        if (price == "1.08412")
            co_return PriceTimeAnswer{QDateTime(QDate(2026, 10, 29), QTime(12, 5), Qt::UTC), "minute", "bid"};
        co_return PriceTimeAnswer::NotFound();
    };
    // Finishes at once whatever number it is given, so no test sits through a real delay.
    auto noWait = [](int, std::stop_token) -> QCoro::Task<void> { co_return; };
    return new StaffTicketState("acc-1", "5001", "Ana Lima", canManual, lookup, nullptr, noWait,
                                [] { return QDateTime(QDate(2026, 10, 29), QTime(14, 5, 30), Qt::UTC); });
}

// The ticket is declared before the scene, so the scene, whose QML holds a pointer to it, is
// destroyed first.
struct StaffForm {
    OrderTicketViewModel ticket;
    std::unique_ptr<ViewScene> scene;
    explicit StaffForm(StaffTicketState* staff, QSize size = {300, 820}) {
        // Staff state and prices go in before the scene is built, so the form's first bindings
        // already see them.
        ticket.SetStaff(staff);
        ondel::app::test::Eurusd(ticket, 1.08400, 1.08410);
        scene = std::make_unique<ViewScene>(kForm, size, QVariantMap{{"ticket", QVariant::fromValue(&ticket)}});
    }
    QQuickItem* Named(const char* name) { return scene->Find(name); }
    // A missing item counts as hidden; a test that must tell the two apart calls Named instead.
    bool Shown(const char* name) {
        QQuickItem* item = Named(name);
        return item && item->isVisible();
    }
    QString Text(const char* name) { return Named(name)->property("text").toString(); }
    // Clicks where the item is drawn: rows that just appeared are placed by the next frame.
    void Click(const char* name) {
        ASSERT_TRUE(scene->Frame());
        scene->Click(Named(name));
    }
    void Retype(const char* box, const QString& text) {
        Click(box);
        // Ctrl+A selects the old text so that the typed text replaces it instead of joining it.
        QTest::keyClick(&scene->Window(), Qt::Key_A, Qt::ControlModifier);
        scene->Type(text);
    }
};

}  // namespace

TEST(StaffTicketForm, StaffRowsShowOnlyWithAStaffStateAndManualOnlyForAdmins) {
    StaffForm trader(nullptr);
    ASSERT_TRUE(trader.scene->Root()) << trader.scene->Errors().toStdString();
    EXPECT_FALSE(trader.Shown("ClientRow"));
    EXPECT_FALSE(trader.Shown("ReasonRow"));
    // The tab is absent from the scene, not just hidden, hence the null item; a manager without
    // the manual right gets the same.
    EXPECT_FALSE(trader.Named("TabMANUAL"));

    StaffForm manager(Staff(false));
    EXPECT_TRUE(manager.Shown("ClientRow"));
    EXPECT_EQ(manager.Text("ClientValue"), QString::fromUtf8("5001 \u00B7 Ana Lima"));
    EXPECT_FALSE(manager.Named("TabMANUAL"));

    StaffForm admin(Staff());
    EXPECT_TRUE(admin.Shown("TabMANUAL"));
    admin.scene->Click(admin.Named("ReasonBox"));
    admin.scene->Type("client called");
    EXPECT_EQ(admin.ticket.Staff()->Reason(), "client called");
}

TEST(StaffTicketForm, TheOpenTimeBlockFollowsThePriceLookupAndTheStaffMembersOwnTime) {
    StaffForm f(Staff());
    ASSERT_TRUE(f.scene->Root()) << f.scene->Errors().toStdString();
    EXPECT_FALSE(f.Shown("OpenTimeBlock"));
    f.ticket.SetOrderType("MANUAL");
    ASSERT_TRUE(f.Shown("OpenTimeBlock"));
    // No price has been looked up yet, so the box shows the fixed clock, 14:05:30.
    EXPECT_EQ(f.Text("OpenTimeBox"), "29 Oct 2026 14:05:30");

    f.Retype("PriceBox", "1.5");
    EXPECT_TRUE(f.Shown("PriceNotFound"));
    EXPECT_EQ(f.Text("PriceNotFound"), QString::fromUtf8("price not found in history \u2014 set the time manually"));

    f.Retype("PriceBox", "1.08412");
    EXPECT_FALSE(f.Shown("PriceNotFound"));
    // The lookup's 12:05 replaces the clock's time, and its "minute" and "bid" become the two
    // halves of the note.
    EXPECT_EQ(f.Text("OpenTimeBox"), "29 Oct 2026 12:05:00");
    EXPECT_TRUE(f.Shown("OpenTimeNote"));
    EXPECT_EQ(f.Text("OpenTimeNote"), QString::fromUtf8("to the minute \u00B7 matched on the bid"));

    // A typed time wins over the lookup: the note goes and a link offers the price's 12:05 again.
    f.Retype("OpenTimeBox", "29 Oct 2026 11:00:00");
    EXPECT_EQ(f.ticket.Staff()->OpenTimeValue(), "29 Oct 2026 11:00:00");
    EXPECT_FALSE(f.Shown("OpenTimeNote"));
    ASSERT_TRUE(f.Shown("UseLookup"));
    EXPECT_EQ(f.Text("UseLookup"), "use the price's time");
    f.Click("UseLookup");
    EXPECT_EQ(f.Text("OpenTimeBox"), "29 Oct 2026 12:05:00");
    EXPECT_FALSE(f.Shown("UseLookup"));
}

// The staff ticket at market and for a manual position shows the client, the reason and the open time, in both
// themes. With ONDEL_SCREENSHOT_DIR set they are saved as PNGs (scripts/screenshot-staff-ticket.sh runs this
// under Xvfb).
TEST(StaffTicketScreens, RenderInBothThemes) {
    for (const char* variant : {"dark", "light"}) {
        SCOPED_TRACE(variant);
        ondel::ui::ThemeService::Apply(variant, false, nullptr);
        const QString v = QString::fromLatin1(variant);
        {
            StaffForm f(Staff(), {300, 760});
            ASSERT_TRUE(f.scene->Root()) << f.scene->Errors().toStdString();
            f.ticket.SetVolume("0.10");
            f.ticket.Staff()->SetReason("client called the desk");
            EXPECT_EQ(f.Text("ClientValue"), QString::fromUtf8("5001 \u00B7 Ana Lima"));
            EXPECT_EQ(f.Text("ReasonBox"), "client called the desk");
            EXPECT_FALSE(f.Shown("OpenTimeBlock"));
            f.scene->Shoot("staff-ticket-market-" + v);
        }
        {
            StaffForm f(Staff(), {300, 860});
            f.ticket.SetOrderType("MANUAL");
            f.ticket.SetVolume("1.00");
            f.ticket.SetPrice("1.08412");
            f.ticket.Staff()->SetOpenTimeValue("29 Oct 2026 11:00:00");
            f.ticket.Staff()->SetReason("fill missed by the bridge");
            // The error is set by hand to get its strip into the picture; nothing is submitted
            // here.
            f.ticket.SetError("Open time cannot be in the future");
            ASSERT_TRUE(f.scene->Root()) << f.scene->Errors().toStdString();
            EXPECT_TRUE(f.Shown("OpenTimeBlock"));
            EXPECT_EQ(f.Text("ReasonBox"), "fill missed by the bridge");
            f.scene->Shoot("staff-ticket-manual-" + v);
        }
    }
}
