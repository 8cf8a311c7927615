/*
 * Checks the helpers behind the leads screen: the row menu, the bulk plan for marking leads lost,
 * the figures panel, the export and the picker for assigning staff. They all start from a Lead
 * value, built by one shared function and then adjusted by the test that uses it. The same status
 * drives several of them, as a converted lead is closed to changes in the menu, skipped by the
 * bulk plan and worded as a client in the figures and the export.
 */
#include "shared/backoffice/crm/LeadAssign.h"
#include "shared/backoffice/crm/LeadCsv.h"
#include "shared/backoffice/crm/LeadFigures.h"
#include "shared/backoffice/crm/LeadMenu.h"
#include "shared/backoffice/crm/LeadText.h"
#include "MenuReasons.h"
#include "support/SpreadsheetReader.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

Lead LeadOf(const QString& id, const QString& status, const QString& account = {}) {
    Lead l;
    l.Id = id;
    l.FullName = QStringLiteral("Lead ") + id;
    l.Email = id + QStringLiteral("@x.test");
    l.Status = status;
    l.ConvertedAccountNumber = account;
    return l;
}

TEST(LeadMenu, ItemsFollowStatusRoleClientAccountAndStaffLists) {
    const LeadMenu::Allows cli = [](const QString& code) { return code == u"CLI"; };
    // Each case gives the full item list in order. Either list, staff or assignees, is enough to
    // open assign, and it is refused only when both are missing. An empty Allows is treated as a
    // menu without the client screen, so the converted lead cannot open its account in that case.
    const struct {
        const char* Name;
        Lead L;
        bool ReadOnly;
        LeadMenu::Allows Allows;
        bool Staff;
        bool Assignees;
        QStringList Expected;
    } cases[] = {
        {"qualified", LeadOf("1", "QUALIFIED"), false, cli, false, true,
         {"notes", "client: no trading account yet", "NEW", "CONTACTED", "QUALIFIED: current status", "create", "link", "assign", "LOST"}},
        {"converted", LeadOf("2", "CONVERTED", "7001"), false, {}, true, false,
         {"notes", "client: not in your menu", "NEW: already a client", "CONTACTED: already a client", "QUALIFIED: already a client",
          "create: already a client", "link: already a client", "assign", "LOST: already a client"}},
        {"read-only converted", LeadOf("3", "CONVERTED", "7001"), true, cli, true, true,
         {"notes: read-only role", "client", "NEW: read-only role", "CONTACTED: read-only role", "QUALIFIED: read-only role",
          "create: read-only role", "link: read-only role", "assign: read-only role", "LOST: read-only role"}},
        {"lost without lists", LeadOf("4", "LOST"), false, cli, false, false,
         {"notes", "client: no trading account yet", "NEW", "CONTACTED", "QUALIFIED", "create", "link", "assign: staff list: admin only",
          "LOST: current status"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A converted lead refuses status changes with one shared reason, but notes and assign
        // remain open. Under the read-only role its client item stays available, since opening an
        // account changes nothing.
        EXPECT_EQ(test::MenuReasons(LeadMenu::Build(c.L, c.ReadOnly, c.Allows, c.Staff, c.Assignees)), c.Expected);
    }
    const EntityMenuDef m = LeadMenu::Build(LeadOf("2", "CONVERTED", "7001"), false, cli, true, true);
    EXPECT_EQ(m.Header, "Lead 2 · BECAME CLIENT");
    EXPECT_EQ(m.Item("client")->Label, "Open client account 7001");
    EXPECT_TRUE(m.Item("notes")->Primary);
    EXPECT_TRUE(m.Item("LOST")->Danger);
    // The number is added to the label only when the lead has an account, so the label does not
    // end in a blank.
    EXPECT_EQ(LeadMenu::Build(LeadOf("1", "NEW"), false, cli, true, true).Item("client")->Label, "Open client account");
}

TEST(LeadMenu, TextsCopyAndTheBulkLostPlan) {
    EXPECT_EQ(LeadText::StatusKind(std::nullopt), "info");
    EXPECT_EQ(LeadText::StatusKind(QStringLiteral("QUALIFIED")), "info");
    EXPECT_EQ(LeadText::StatusKind(QStringLiteral("NEW")), "wait");
    // A status in the wrong case is not recognised and falls to the same tone as a missing one.
    EXPECT_EQ(LeadText::StatusKind(QStringLiteral("converted")), "info");   // exact
    EXPECT_EQ(LeadText::LostManyTitle(1), "MARK LEAD LOST");
    EXPECT_EQ(LeadText::LostManyTitle(3), "MARK 3 LEADS LOST");
    EXPECT_EQ(LeadText::Stat(2, 9, 1), "2 SHOWN OF 9 · 1 BECAME CLIENTS");
    EXPECT_EQ(LeadText::Chips()[4], (std::pair<QString, QString>{"CONVERTED", "BECAME CLIENT"}));

    // Splits the selection into leads that can still be lost and a count of the rest. Of the five,
    // the converted one and the one already lost are skipped, which leaves 2, 4 and 5 in their
    // original order.
    const auto [open, skipped] = LeadMenu::LostPlan(
        {LeadOf("1", "CONVERTED"), LeadOf("2", "QUALIFIED"), LeadOf("3", "LOST"), LeadOf("4", "NEW"), LeadOf("5", "CONTACTED")});
    QStringList ids;
    for (const Lead& l : open)
        ids << l.Id;
    EXPECT_EQ(ids, QStringList({"2", "4", "5"}));
    EXPECT_EQ(skipped, 2);

    Lead l = LeadOf("1", "NEW");
    const PickerModel copy = LeadMenu::CopyItems(l);
    // A field with no value stays in the list, disabled and with its reason, so the positions of
    // the others do not depend on the data.
    EXPECT_EQ(copy.Items[2], (PickerItem{"phone", "Phone", "", false, "no phone", ""}));
    l.Phone = QStringLiteral("+44 20 1234");
    EXPECT_TRUE(LeadMenu::CopyItems(l).Items[2].Enabled);
    EXPECT_EQ(LeadMenu::CopyValue(l, QStringLiteral("phone")), "+44 20 1234");
    EXPECT_EQ(LeadMenu::CopyValue(l, QStringLiteral("email")), "1@x.test");
    // With no field chosen the name is what gets copied.
    EXPECT_EQ(LeadMenu::CopyValue(l, std::nullopt), "Lead 1");
}

TEST(LeadFigures, FiguresMuteEmptyValuesAndTheStatusRowsToneTheChange) {
    Lead l = LeadOf("1", "LOST");
    l.Country = QStringLiteral("DE");
    const QList<Figure> f = LeadFigures::For(l, "18 Dec 10:00");
    // The count is checked first because the figures are then read by position.
    ASSERT_EQ(f.size(), 9);
    EXPECT_EQ(f[0], (Figure{"Status", "LOST", "dn", ""}));
    // An empty value is toned as muted and still takes its place in the list. The account and the
    // assignee lose that tone once they are filled, as the converted lead below shows.
    EXPECT_EQ(f[2], (Figure{"Phone", "", "mu", ""}));
    EXPECT_EQ(f[3], (Figure{"Country", "DE", "", ""}));
    EXPECT_EQ(f[5], (Figure{"Assigned to", "unassigned", "mu", ""}));
    EXPECT_EQ(f[6], (Figure{"Client account", "", "mu", ""}));
    EXPECT_EQ(f[8], (Figure{"Created", "18 Dec 10:00", "mu", ""}));
    Lead won = LeadOf("2", "CONVERTED", "7001");
    won.AssignedAdminEmail = QStringLiteral("m@ondel.localhost");
    const QList<Figure> g = LeadFigures::For(won, "");
    EXPECT_EQ(g[0], (Figure{"Status", "BECAME CLIENT", "ok", ""}));
    EXPECT_EQ(g[5], (Figure{"Assigned to", "m@ondel.localhost", "", ""}));
    EXPECT_EQ(g[6], (Figure{"Client account", "7001", "ok", ""}));
    EXPECT_EQ(LeadFigures::For(LeadOf("3", "NEW"), "")[0].Tone, "am");

    EXPECT_EQ(LeadFigures::Status(LeadOf("1", "NEW"), "CONVERTED"),
              (QList<ImpactRow>{{"Lead", "Lead 1 · 1@x.test", ""}, {"Status now", "NEW", ""}, {"After", "BECAME CLIENT", "ok"}}));
    // Index 2 is the After row, whose tone comes from the new status and not from the one the lead
    // has now.
    EXPECT_EQ(LeadFigures::Status(LeadOf("1", "NEW"), "LOST")[2].Tone, "dn");
}

TEST(LeadCsv, ReadsBackWithEveryTextCellGuarded) {
    Lead l = LeadOf("1", "CONVERTED", "7001");
    l.FullName = QStringLiteral("=HYPERLINK(\"x\")");
    l.Email = QStringLiteral("@evil.test");
    l.Phone = QStringLiteral("+44 20 1234");
    l.Source = QStringLiteral("-ads");
    l.Notes = QStringLiteral("called, twice\n\"warm\"");
    l.CreatedAt = QStringLiteral("2026-12-18T10:00:00Z");
    const QList<QStringList> t = test::ReadCsv(LeadCsv::Build({l, LeadOf("2", "NEW")}));
    // The header and two leads make three rows. The line break in the notes is inside a quoted
    // cell and must not start a fourth.
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0], LeadCsv::Header());
    // A leading minus is guarded as well, so -ads gains an apostrophe, while the notes begin with
    // a letter and do not. The status is written as its label and not as the code CONVERTED.
    EXPECT_EQ(t[1], (QStringList{"'=HYPERLINK(\"x\")", "'@evil.test", "'+44 20 1234", "", "'-ads", "BECAME CLIENT", "7001",
                                 "called, twice\n\"warm\"", "2026-12-18T10:00:00Z"}));
    EXPECT_EQ(t[2][0], "Lead 2");
}

TEST(LeadAssign, StaffPickerKeepsActiveManagersAndAdminsSortedAndMarksTheCurrentOne) {
    const auto user = [](const char* id, const char* email, const char* role, const char* status) {
        ManageAdmin u;
        u.Id = id;
        u.Email = email;
        u.Role = role;
        u.Status = status;
        return u;
    };
    // Two of the five must be left out: c has a fitting role but is disabled, and d is active but
    // in support. The others are given out of order, so the sorting by address shows in the
    // result.
    const QList<ManageAdmin> staff{user("a", "zed@x.test", "BROKER_ADMIN", "ACTIVE"), user("b", "Amy@x.test", "MANAGER", "ACTIVE"),
                                   user("c", "bob@x.test", "BROKER_ADMIN", "DISABLED"), user("d", "cat@x.test", "SUPPORT", "ACTIVE"),
                                   user("e", "ben@x.test", "MANAGER", "ACTIVE")};
    Lead lead = LeadOf("1", "NEW");
    lead.AssignedAdminId = QStringLiteral("e");
    const PickerModel p = LeadAssign::Picker(lead, staff);
    EXPECT_EQ(p.Footer, "Active managers and admins");
    QStringList rows;
    for (const PickerItem& it : p.Items)
        rows << it.Id + u'|' + it.Label + u'|' + it.Reason;
    // The Unassigned row comes before the sorted staff and has an empty id. It has no reason here
    // because the lead belongs to e, who is marked as current in its place.
    EXPECT_EQ(rows, QStringList({"|Unassigned|", "b|Amy@x.test|", "e|ben@x.test|current", "a|zed@x.test|"}));
    EXPECT_FALSE(p.Items[2].Enabled);
    EXPECT_FALSE(p.Items[1].Note.isEmpty());   // the role's label

    // The picker also accepts the shorter assignee records, which hold just an id and an address.
    // There is no role to show, so the note is empty, and with no one assigned the Unassigned row
    // is the current one.
    const PickerModel q = LeadAssign::Picker(LeadOf("2", "NEW"), QList<LeadAssignee>{{"x", "b@x.test"}, {"y", "A@x.test"}});
    ASSERT_EQ(q.Items.size(), 3);
    EXPECT_EQ(q.Items[0], (PickerItem{"", "Unassigned", "", false, "current", ""}));
    EXPECT_EQ(q.Items[1], (PickerItem{"y", "A@x.test", "", true, "", "A@x.test"}));
}

}  // namespace
}  // namespace ondel::backoffice
