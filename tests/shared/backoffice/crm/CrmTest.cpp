/*
 * Checks the CRM helpers that decide which screens open, how values read as text and which menu
 * items are available. They are plain functions over values, so each test passes in the role, menu
 * codes, permissions or row and compares the result, with no server involved. Menu checks compare
 * an item's id together with the reason it is held back, which fixes both the order of the items
 * and which reason wins when several apply.
 */
#include "shared/backoffice/crm/CrmClientMenu.h"
#include "shared/backoffice/crm/CrmIbPayoutMenu.h"
#include "shared/backoffice/crm/CrmLeadMenu.h"
#include "shared/backoffice/crm/CrmLeverageMenu.h"
#include "shared/backoffice/crm/CrmNav.h"
#include "shared/backoffice/crm/CrmQueueText.h"
#include "shared/backoffice/crm/CrmText.h"
#include "shared/backoffice/crm/CrmTicketMenu.h"
#include "MenuReasons.h"
#include "support/SpreadsheetReader.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// The codes are copied into the predicate, so it can outlive the list it was made from. It
// compares exactly, so any folding of case has to happen in the code that calls it.
CrmNav::Predicate CrmMenuOf(const QStringList& codes) {
    return [codes](const QString& code) { return codes.contains(code); };
}

TEST(CrmNav, ScreensFollowTheLeadsEntryThePermissionsAndTheSwitch) {
    // Grants this one permission and no other, so a case that passes with it cannot be leaning on
    // a different one.
    const CrmNav::Predicate finance = [](const QString& p) { return p == u"ACCOUNT_FINANCE"; };
    const struct {
        const char* Code;
        bool Enabled;
        QStringList Menu;
        CrmNav::Predicate Permission;
        bool Expected;
    } cases[] = {
        {"crv", true, {"DSH"}, finance, true},
        {"CRT", true, {"DSH"}, finance, false},
        {"CRP", true, {"DSH"}, finance, false},
        {"CRP", true, {"CRL"}, finance, true},
        {"CRC", true, {"CRL"}, finance, true},
        {"CRL", false, {"CRL", "CRM"}, finance, false},
        {"CRL", true, {"CRM"}, {}, true},   // no permission predicate: the old entry decides
        {"CRL", true, {"CRL"}, {}, false},
        {"DSH", false, {"DSH"}, {}, true},
        {"CRM", true, {}, {}, false},
    };
    // The cases separate the ways in. CRV opens on the finance permission even with only DSH in
    // the menu, while CRP with the same inputs stays shut until the menu has CRL. With the switch
    // off CRL is shut whatever the menu says, and DSH is not affected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(CrmNav::Allows(c.Code, c.Enabled, CrmMenuOf(c.Menu), c.Permission), c.Expected);
    }
    // The old code is matched in any case and becomes CRL only while the switch is on. Otherwise
    // the input comes back as it was written, so cRm keeps its odd case.
    EXPECT_EQ(CrmNav::Redirect("cRm", true), "CRL");
    EXPECT_EQ(CrmNav::Redirect("cRm", false), "cRm");
    EXPECT_EQ(CrmNav::Redirect("CRC", true), "CRC");
    // The sidebar shows either the old entry or the new ones, never both: CRM with the switch off,
    // CRL with it on. Screens outside the CRM ignore the switch.
    EXPECT_TRUE(CrmNav::InSidebar("CRM", false));
    EXPECT_FALSE(CrmNav::InSidebar("crm", true));
    EXPECT_FALSE(CrmNav::InSidebar("CRL", false));
    EXPECT_TRUE(CrmNav::InSidebar("crl", true));
    EXPECT_TRUE(CrmNav::InSidebar("DSH", true));
    EXPECT_EQ(CrmNav::All(), QStringList({"CRL", "CRC", "CRT", "CRV", "CRP"}));
}

TEST(CrmText, NumbersTonesOptionsAndStamps) {
    // Surrounding spaces and exponents are accepted, so \" -1e3 \" reads as -1000. Text that is
    // not a decimal number is shown unchanged and sorts as 0; 0x10 counts as such text and not as
    // 16.
    const struct {
        const char* In;
        const char* Money;
        double Key;
    } numbers[] = {
        {"1234.5", "1,234.50", 1234.5}, {" -1e3 ", "-1,000.00", -1000}, {"", "", 0}, {"abc", "abc", 0}, {"0x10", "0x10", 0},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.In);
        EXPECT_EQ(CrmText::Money(n.In), n.Money);
        EXPECT_DOUBLE_EQ(CrmText::SortKey(QString::fromUtf8(n.In)), n.Key);
    }
    EXPECT_DOUBLE_EQ(CrmText::SortKey(std::nullopt), 0);
    EXPECT_EQ(CrmText::Deposits({"2500", "", ""}, "USD"), "2,500.00 USD");
    EXPECT_EQ(CrmText::Shown(50, 50), "50 SHOWN");
    // The total is added only when some rows are hidden: 50 of 50 reads without it, 20 of 50 with
    // it.
    EXPECT_EQ(CrmText::Shown(20, 50), "20 SHOWN OF 50");
    EXPECT_EQ(CrmText::Conversion("12.5"), "12.5%");
    // An empty rate gives an empty text, not a lone percent sign.
    EXPECT_EQ(CrmText::Conversion(""), "");
    EXPECT_EQ(CrmText::Count({{"NEW", 3}}, "NEW"), "3");
    // A status missing from the counts is shown as 0, so the caller need not fill in the absent
    // ones.
    EXPECT_EQ(CrmText::Count({{"NEW", 3}}, "LOST"), "0");
    EXPECT_EQ(CrmText::LeadKind(QStringLiteral("CONTACTED")), "wait");
    EXPECT_EQ(CrmText::LeadKind(QStringLiteral("new")), "b");   // exact
    EXPECT_EQ(CrmText::LeadKind(std::nullopt), "b");
    EXPECT_EQ(CrmText::KycWord(""), "NONE");
    EXPECT_EQ(CrmText::KycKind("REJECTED"), "bad");
    EXPECT_EQ(CrmText::StageKind("DORMANT"), "wait");
    EXPECT_EQ(CrmText::StatusOptions().size(), 6);
    // Empty sources are dropped, ALL is put in front and the rest keep the order they came in.
    EXPECT_EQ(CrmText::SourceOptions({"web", "", "ads"}),
              (QList<CrmText::Option>{{"ALL", "ALL"}, {"web", "web"}, {"ads", "ads"}}));
    const auto owners = CrmText::OwnerOptions({{"o1", "a@x.test", "ann", "MANAGER"}});
    EXPECT_EQ(CrmText::LabelOf(owners, "NONE"), "UNASSIGNED");
    EXPECT_EQ(CrmText::LabelOf(owners, "o1"), "ann");
    // A value with no matching option is shown as itself, so an owner who is no longer listed
    // still leaves something to read.
    EXPECT_EQ(CrmText::LabelOf(owners, "o9"), "o9");
    EXPECT_EQ(CrmText::Stamp("2026-12-18T10:05:00Z", "ann"), "18 DEC 10:05 · ann");
    // The separator belongs to the name and goes away with it.
    EXPECT_EQ(CrmText::Stamp("2026-12-18T10:05:00Z", ""), "18 DEC 10:05");
    EXPECT_EQ(CrmText::Due(""), "");
}

TEST(CrmQueueText, QueueCodesAreExactAndReviewNeedsThePermission) {
    EXPECT_EQ(CrmQueueText::ForbiddenReason("CRV"), "No access to leverage requests. Needs the Admin role or the Account finance permission");
    EXPECT_EQ(CrmQueueText::ForbiddenReason("CRP"), "No access to IB payout requests. Needs the IB payouts permission");
    // Queue codes are not folded here, unlike in CrmNav: the lower-case crv misses its own text
    // and gets the one for tickets.
    EXPECT_EQ(CrmQueueText::ForbiddenReason("crv"), "No access to support tickets");
    const CrmQueueText::Predicate payouts = [](const QString& p) { return p == u"IB_PAYOUTS"; };
    EXPECT_EQ(CrmQueueText::ReviewReason("CRP", false, payouts), "");
    EXPECT_EQ(CrmQueueText::ReviewReason("CRV", false, payouts), "Needs the Admin role or the Account finance permission");
    // An absent predicate counts as a permission not held, so review is refused and not allowed by
    // default. Tickets need no permission, which is why CRT passes in the same state.
    EXPECT_EQ(CrmQueueText::ReviewReason("CRP", false, {}), "Needs the IB payouts permission");
    EXPECT_EQ(CrmQueueText::ReviewReason("CRT", false, {}), "");
    // The read-only role is checked ahead of permissions and blocks review even for someone who
    // holds the right one.
    EXPECT_EQ(CrmQueueText::ReviewReason("CRP", true, payouts), "read-only role");
    EXPECT_EQ(CrmQueueText::TicketKind("ANSWERED"), "info");
    EXPECT_EQ(CrmQueueText::Level("150"), "150%");
    // Without a new value there is no change to describe, so the old value is not shown alone.
    EXPECT_EQ(CrmQueueText::Change("100", ""), "");
    EXPECT_EQ(CrmQueueText::Change("100", "200"), "100 to 200");
    EXPECT_EQ(CrmQueueText::Shown(4), "4 SHOWN");
}

TEST(CrmMenus, ItemsFollowRoleStatusOwnersAndServerRefusals) {
    CrmLead lead;
    lead.FullName = QStringLiteral("Ann Lee");
    lead.Status = QStringLiteral("CONTACTED");
    lead.ClientId = QStringLiteral("cli-1");
    // The two flags are the read-only role and whether the staff list is loaded. A lead linked to
    // a client cannot be converted again, and its present status is listed but cannot be chosen.
    const EntityMenuDef l = CrmLeadMenu::Build(lead, false, false);
    EXPECT_EQ(l.Header, "Ann Lee · CONTACTED");
    EXPECT_EQ(test::MenuReasons(l), QStringList({"note", "task", "convert: already a client", "assign: staff list not loaded", "edit",
                                          "CONTACTED: current status", "LOST"}));
    EXPECT_TRUE(l.Item("note")->Primary);
    EXPECT_TRUE(l.Item("LOST")->Danger);
    // Under the read-only role that reason replaces the more specific ones, so convert no longer
    // says that the lead is already a client.
    for (const EntityMenuItem& it : CrmLeadMenu::Build(lead, true, true).Items)
        EXPECT_EQ(it.Reason, "read-only role") << it.Id.toStdString();

    CrmClientRow client;
    client.FullName = QStringLiteral("Bo");
    client.Ref = QStringLiteral("C-7");
    EXPECT_EQ(test::MenuReasons(CrmClientMenu::Build(client, false, true, true)), QStringList({"cli: no trading account yet", "note", "task", "assign"}));
    client.Accounts = 2;
    // The account item only navigates, so the read-only role does not block it; it is held back
    // here because the menu lacks the screen. Before that, with no accounts, the missing account
    // was the reason.
    EXPECT_EQ(test::MenuReasons(CrmClientMenu::Build(client, true, false, false)),
              QStringList({"cli: not in your menu", "note: read-only role", "task: read-only role", "assign: read-only role"}));
    // The third argument tells whether the staff list is loaded and the fourth whether the account
    // screen is in the menu. They sit side by side as plain booleans and are easy to swap.
    EXPECT_EQ(CrmClientMenu::Build(client, false, false, true).Item("assign")->Reason, "staff list not loaded");
    EXPECT_EQ(CrmClientMenu::Build(client, false, false, true).Header, "Bo · C-7");

    CrmTicketRow ticket;
    ticket.Status = QStringLiteral("OPEN");
    EXPECT_EQ(test::MenuReasons(CrmTicketMenu::Build(ticket, false)), QStringList({"reply", "resolve", "reopen: current status"}));
    EXPECT_EQ(test::MenuReasons(CrmTicketMenu::Build(ticket, true)),
              QStringList({"reply: read-only role", "resolve: read-only role", "reopen: read-only role"}));

    CrmLeverageRow lev;
    lev.Refusal = QStringLiteral("margin level would fall below 100%");
    // A refusal on the row stops approval alone, so the request can still be rejected. A reason
    // that comes from the reviewer's rights, as in the next check, blocks both and takes the
    // refusal's place.
    EXPECT_EQ(test::MenuReasons(CrmLeverageMenu::Build(lev, "")), QStringList({"approve: margin level would fall below 100%", "reject"}));
    EXPECT_EQ(test::MenuReasons(CrmLeverageMenu::Build(lev, "read-only role")), QStringList({"approve: read-only role", "reject: read-only role"}));
    EXPECT_TRUE(CrmLeverageMenu::Build(lev, "").Item("reject")->Danger);

    CrmIbPayoutRow payout{"p1", "7001", "7002", "10.00", ""};
    const EntityMenuDef p = CrmIbPayoutMenu::Build(payout, "", false);
    EXPECT_EQ(p.Header, "7001 · 7002");
    EXPECT_EQ(test::MenuReasons(p), QStringList({"done", "decline", "ib: not in your menu"}));
    // The review reason covers the two decisions, while the ib item depends on the menu flag alone
    // and stays open to someone who may not review.
    EXPECT_EQ(test::MenuReasons(CrmIbPayoutMenu::Build(payout, "Needs the IB payouts permission", true)),
              QStringList({"done: Needs the IB payouts permission", "decline: Needs the IB payouts permission", "ib"}));
}

TEST(CrmMenus, OwnerPickerSortsByHandleAndOffersUnassignedOnlyWhenOwned) {
    const QList<CrmOwner> owners{{"o1", "zed@x.test", "zed", "MANAGER"}, {"o2", "amy@x.test", "Amy", "BROKER_ADMIN"}};
    const PickerModel none = CrmLeadMenu::OwnerPicker("", owners);
    EXPECT_EQ(none.Footer, "Active managers and admins");
    ASSERT_EQ(none.Items.size(), 3);
    // The Unassigned row is kept when there is no owner, but it is disabled and marked as current,
    // so the positions of the staff rows do not shift.
    EXPECT_EQ(none.Items[0], (PickerItem{"", "Unassigned", "", false, "current", ""}));
    EXPECT_EQ(none.Items[1], (PickerItem{"o2", "Amy", "amy@x.test", true, "", "amy@x.test Amy"}));
    EXPECT_TRUE(none.Items[2].Enabled);
    // With o1 as owner the roles swap: Unassigned can now be chosen, and the row for zed, at index
    // 2 after sorting, is the current one.
    const PickerModel owned = CrmLeadMenu::OwnerPicker("o1", owners);
    EXPECT_TRUE(owned.Items[0].Enabled);
    EXPECT_EQ(owned.Items[2].Reason, "current");

    CrmClientAccount demo{"a1", "6001", "", "DEMO", "", "", ""};
    CrmClientAccount live{"a2", "7001", "", "LIVE", "", "", ""};
    // The live account wins although the demo account comes first in the list. A demo is opened
    // only when there is nothing else, and an empty list gives no account.
    EXPECT_EQ(CrmClientMenu::AccountToOpen({demo, live}), live);
    EXPECT_EQ(CrmClientMenu::AccountToOpen({demo}), demo);
    EXPECT_EQ(CrmClientMenu::AccountToOpen({}), std::nullopt);
}

TEST(CrmMenus, LeadsExportReadsBackGuardedAndLostRowsNameTheLead) {
    CrmLead l;
    l.Ref = QStringLiteral("L-1");
    l.FullName = QStringLiteral("Lee, \"Ann\"");
    l.Email = QStringLiteral("@evil.test");
    l.Phone = QStringLiteral("+44 20 7946 0000");
    l.Status = QStringLiteral("NEW");
    l.Owner = CrmOwner{"o1", "m@x.test", "=cmd", "MANAGER"};
    l.CreatedAt = QStringLiteral("2026-12-18T10:00:00Z");
    const QList<QStringList> t = test::ReadCsv(CrmLeadMenu::Csv({l}));
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0], CrmLeadMenu::CsvHeader());
    // Cells that start with @, + or = get a leading apostrophe so that a spreadsheet takes them as
    // text and not as a formula. The apostrophe is part of the cell and is still there after
    // reading back, while the comma and quotes in the name return unchanged.
    EXPECT_EQ(t[1], (QStringList{"L-1", "Lee, \"Ann\"", "'@evil.test", "'+44 20 7946 0000", "", "", "NEW", "'=cmd", "", "2026-12-18T10:00:00Z"}));
    // The confirmation shows the name as stored; the guard belongs to the export alone.
    EXPECT_EQ(CrmLeadMenu::LostImpact(l), (QList<ImpactRow>{{"Lead", "L-1 · Lee, \"Ann\"", ""}, {"After", "LOST", "dn"}}));
}

}  // namespace
}  // namespace ondel::backoffice
