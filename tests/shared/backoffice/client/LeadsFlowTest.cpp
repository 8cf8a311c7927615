/*
 * Takes three leads through contact, conversion, bulk loss, assignment and CSV export with one
 * staff client. Writes go to the server and the list is fetched again before the result is
 * checked, because the leads held here are copies. The menu, picker and export helpers are then
 * given those fetched leads, so they are tested on data as the server returns it.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/crm/LeadAssign.h"
#include "shared/backoffice/crm/LeadCsv.h"
#include "shared/backoffice/crm/LeadMenu.h"
#include "support/SpreadsheetReader.h"

namespace ondel::test {
namespace {

using backoffice::Lead;
using backoffice::LeadAssign;
using backoffice::LeadCsv;
using backoffice::LeadMenu;
using backoffice::PickerItem;
using backoffice::PickerModel;

class LeadsFlowTest : public StaffSuite {
protected:
    static QString Added(backoffice::BackOfficeClient& office, const QString& name, const QString& phone) {
        const auto made = Await(office.CreateLeadAsync(name, name.toLower().remove(u' ') + QStringLiteral("@lead.test"), phone, "DE", "web", ""));
        EXPECT_TRUE(made.Ok()) << made.ErrorBody().toStdString();
        return made.Value().Get(u"id").String();
    }
    static Lead Find(const QList<Lead>& leads, const QString& id) {
        for (const Lead& l : leads)
            if (l.Id == id)
                return l;
        // Marks the test as failed but returns an empty lead, so the caller carries on.
        ADD_FAILURE() << "no lead " << id.toStdString();
        return {};
    }
};

TEST_F(LeadsFlowTest, LeadsMoveThroughTheirStagesAreAssignedAndExportedGuarded) {
    auto c = broker->Staff(QStringLiteral("crm"));
    const QString open = Added(*c.Office, "Open Lead", "+44 20 7946 0000");
    const QString won = Added(*c.Office, "Won Lead", "");
    const QString called = Added(*c.Office, "Called Lead", "");
    ASSERT_TRUE(Await(c.Office->SetLeadStatusAsync(called, "CONTACTED", std::nullopt)).Ok());
    ASSERT_TRUE(Await(c.Office->SetLeadStatusAsync(won, "CONVERTED", QStringLiteral("5002"))).Ok());
    // The leading = here and the leading + in the phone number are chosen for the export check at
    // the end.
    ASSERT_TRUE(Await(c.Office->SetLeadNotesAsync(open, "=1+1, call back")).Ok());

    QList<Lead> leads = Await(c.Office->FetchLeadsAsync()).Value();
    const Lead converted = Find(leads, won);
    EXPECT_EQ(converted.ConvertedAccountNumber, "5002");
    const auto cli = [](const QString& code) { return code == u"CLI"; };
    EXPECT_EQ(LeadMenu::Build(converted, true, cli, false, false).Item("client")->Label, "Open client account 5002");
    EXPECT_TRUE(LeadMenu::Build(converted, true, cli, false, false).Item("client")->Enabled);
    EXPECT_EQ(LeadMenu::Build(Find(leads, called), false, cli, false, true).Item("CONTACTED")->Reason, "current status");

    // Bulk "lost" over the three: the converted lead is skipped and never sent.
    const auto [lose, skipped] = LeadMenu::LostPlan({Find(leads, open), converted, Find(leads, called)});
    ASSERT_EQ(lose.size(), 2);
    EXPECT_EQ(skipped, 1);
    // Cleared so that the count below covers the loop alone: two leads, two requests, none for the
    // converted one.
    broker->ClearRequests();
    for (const Lead& l : lose)
        ASSERT_TRUE(Await(c.Office->SetLeadStatusAsync(l.Id, "LOST", std::nullopt)).Ok());
    EXPECT_EQ(broker->Requests().size(), 2);

    // Assigned through the server's own list of assignees.
    const auto assignees = Await(c.Office->FetchLeadAssigneesAsync());
    ASSERT_TRUE(assignees.Ok());
    leads = Await(c.Office->FetchLeadsAsync()).Value();
    const PickerModel before = LeadAssign::Picker(Find(leads, open), assignees.Value());
    ASSERT_GE(before.Items.size(), 2);
    EXPECT_EQ(before.Items[0].Reason, "current");
    // Entry 0 is the current choice and cannot be used for a change, so entry 1 is picked. The
    // later picker is built from the same assignees, which keeps both positions comparable.
    const PickerItem pick = before.Items[1];
    ASSERT_TRUE(Await(c.Office->AssignLeadAsync(open, pick.Id)).Ok());
    leads = Await(c.Office->FetchLeadsAsync()).Value();
    const Lead assigned = Find(leads, open);
    // Assigning leaves the status set by the bulk step untouched.
    EXPECT_EQ(assigned.Status, "LOST");
    EXPECT_EQ(assigned.AssignedAdminEmail, pick.Label);
    EXPECT_EQ(Find(leads, won).Status, "CONVERTED");
    const PickerModel after = LeadAssign::Picker(assigned, assignees.Value());
    EXPECT_TRUE(after.Items[0].Enabled);
    EXPECT_EQ(after.Items[1].Reason, "current");

    const QList<QStringList> table = ReadCsv(LeadCsv::Build({assigned, Find(leads, won)}));
    // One header row and two leads, in the order they were passed.
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[1][0], "Open Lead");
    // A spreadsheet may read a cell starting with + or = as a formula; the apostrophe in front
    // keeps it text.
    EXPECT_EQ(table[1][2], "'+44 20 7946 0000");
    EXPECT_EQ(table[1][5], "LOST");
    EXPECT_EQ(table[1][7], "'=1+1, call back");
    // The export writes its own wording for CONVERTED, followed by the account number.
    EXPECT_EQ(table[2][5], "BECAME CLIENT");
    EXPECT_EQ(table[2][6], "5002");
}

}  // namespace
}  // namespace ondel::test
