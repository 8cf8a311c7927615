/*
 * These tests run the staff screens' rules and parsers against a test broker, so that the client's
 * plans and the server's answers are checked together. One flow lets two administrators disable
 * each other from the same starting list, one follows the shared permission list through load,
 * failure and a new sign-in, and one sends typed settings to the server and reads them back. Each
 * starts by signing in staff through the broker, and the client calls are awaited one at a time,
 * so their order is the order the server sees.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/staff/CfgText.h"
#include "shared/backoffice/staff/StaffPermissionList.h"
#include "shared/backoffice/staff/UsrScreen.h"

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::CfgText;
using backoffice::ManageAdmin;
using backoffice::StaffPermissionList;
using backoffice::UsrBulk;
using backoffice::UsrMenu;
using backoffice::UsrRules;
using backoffice::UsrText;

class StaffFlowTest : public StaffSuite {};

// Uses the product's own rule for an active admin, so the counts here cannot drift from what the
// plans count.
QList<ManageAdmin> ActiveAdmins(const QList<ManageAdmin>& all) {
    QList<ManageAdmin> out;
    for (const ManageAdmin& a : all)
        if (UsrRules::IsActiveAdmin(a))
            out.append(a);
    return out;
}

TEST_F(StaffFlowTest, DisablingTwoOfThreeAdminsLeavesTheLastOneWhateverASecondAdminDoes) {
    // Two separate sign-ins are needed, because the second session must still exist when the first
    // one disables its user.
    auto me = broker->Staff(QStringLiteral("admin2"));
    auto other = broker->Staff(QStringLiteral("admin"));
    backoffice::BackOfficeClient& o = *me.Office;
    auto list = Await(o.FetchAdminsAsync());
    ASSERT_TRUE(list.Ok());
    const QString myId = list.Value().CurrentAdminId;
    // Captures list by reference, so it searches whatever list holds at the time of the call. An
    // unknown user gives an empty ManageAdmin, not an error.
    const auto byEmail = [&](const QString& user) {
        for (const ManageAdmin& a : list.Value().Rows)
            if (a.Email == StaffBroker::Email(user))
                return a;
        return ManageAdmin{};
    };
    // Three active admins: me, "admin" and "pending".
    const QString adminId = byEmail(QStringLiteral("admin")).Id, pendingId = byEmail(QStringLiteral("pending")).Id;
    // The broker may start with more active admins. Disabling the rest first makes the numbers
    // below exact.
    for (const ManageAdmin& a : ActiveAdmins(list.Value().Rows))
        if (a.Id != myId && a.Id != adminId && a.Id != pendingId) {
            ASSERT_TRUE(Await(o.SetAdminStatusAsync(a.Id, QStringLiteral("DISABLED"))).Ok()) << a.Email.toStdString();
        }
    // The earlier answer still shows the statuses from before those calls, so it has to be fetched
    // again.
    list = Await(o.FetchAdminsAsync());
    const QList<ManageAdmin> three = ActiveAdmins(list.Value().Rows);
    ASSERT_EQ(three.size(), 3);

    // Both admins plan from the same list; each plan keeps one active admin.
    const UsrBulk::Plan mine = UsrBulk::DisablePlan(three, list.Value().Rows, myId);
    // All three are selected, and one's own row is the one skipped. That leaves me as the
    // remaining active admin.
    ASSERT_EQ(mine.Take.size(), 2);
    EXPECT_EQ(mine.Skipped, 1);
    // Fetched before my plan is carried out, so both plans rest on three active admins. Moving
    // this below the loop would remove the conflict the test is about.
    const auto theirsList = Await(other.Office->FetchAdminsAsync());
    const UsrBulk::Plan theirs = UsrBulk::DisablePlan(three, theirsList.Value().Rows, theirsList.Value().CurrentAdminId);
    // Their plan holds back one of the three as well. Carried out in full, the two plans together
    // could leave nobody, which is why the server has to have the last word.
    ASSERT_EQ(theirs.Take.size(), 2);

    // Two of three are disabled here, among them the second admin whose plan is tried next.
    for (const ManageAdmin& a : mine.Take) {
        const auto r = Await(o.SetAdminStatusAsync(a.Id, QStringLiteral("DISABLED")));
        EXPECT_TRUE(r.Ok()) << a.Email.toStdString() << " " << r.ErrorBody().toStdString();
    }
    // The second admin's stale plan now changes nothing: it was disabled and its session ended.
    for (const ManageAdmin& a : theirs.Take)
        EXPECT_FALSE(Await(other.Office->SetAdminStatusAsync(a.Id, QStringLiteral("DISABLED"))).Ok()) << a.Email.toStdString();
    // And the server refuses to disable or demote the last active admin.
    const auto disable = Await(o.SetAdminStatusAsync(myId, QStringLiteral("DISABLED")));
    // The call goes straight to the server without a plan or menu in between, so the 409 is the
    // server's own rule and not the client's.
    EXPECT_EQ(disable.Status(), 409);
    EXPECT_EQ(Await(o.SetAdminRoleAsync(myId, QStringLiteral("MANAGER"))).Status(), 409);

    list = Await(o.FetchAdminsAsync());
    const QList<ManageAdmin> left = ActiveAdmins(list.Value().Rows);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].Id, myId);
    // Seen by anyone, the last admin's disable and demote items are off.
    const auto menu = UsrMenu::Build(left[0], list.Value().Rows, QStringLiteral("someone else"));
    // The viewer is deliberately a stranger: on one's own row the menu gives different reasons,
    // which would hide the one checked here.
    EXPECT_EQ(menu.Item(QStringLiteral("disable"))->Reason, UsrText::LastAdminReason);
    EXPECT_EQ(menu.Item(QStringLiteral("role:MANAGER"))->Reason, UsrText::LastAdminReason);
    EXPECT_EQ(UsrBulk::DisablePlan(left, list.Value().Rows, QStringLiteral("someone else")).Take.size(), 0);
}

TEST_F(StaffFlowTest, ThePermissionListIsLoadedLabelledAndForgottenAtTheNextSignIn) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // The list is shared by the whole process. Emptying it first proves that what is current
    // afterwards came from this fetch.
    StaffPermissionList::Set({});
    const auto loaded = Await(c.Office->FetchStaffPermissionListAsync());
    ASSERT_TRUE(loaded.Ok()) << loaded.Error().toStdString();
    // The fetch also publishes its result as the current list; the test never calls Set with it.
    ASSERT_EQ(StaffPermissionList::Current(), loaded.Value());
    // A failed load keeps the list there is.
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"),
                              QStringLiteral(R"({"path":"/api/manage/permissions","method":"GET","status":503,"error":"BUSY"})")),
              200);
    // The broker was told to answer this request with 503, so the call fails and must not replace
    // or empty the list.
    EXPECT_FALSE(Await(c.Office->FetchStaffPermissionListAsync()).Ok());
    EXPECT_EQ(StaffPermissionList::Current(), loaded.Value());
    const auto first = loaded.Value().first();
    EXPECT_TRUE(first.Checklist);
    // The label must differ from the key, or the fallback to the key at the end of the test would
    // prove nothing.
    EXPECT_NE(first.Label, first.Key);
    // The short name is the label up to the first " (", so a label with a note in brackets loses
    // the note. Without one, section returns the whole label.
    EXPECT_EQ(UsrText::PermName(first.Key), first.Label.section(QStringLiteral(" ("), 0, 0));

    ManageAdmin manager;
    manager.Email = QStringLiteral("m@x");
    manager.ExtraPermissions = {first.Key};
    // The export takes no list as an argument; it finds the name through the shared one.
    EXPECT_TRUE(backoffice::UsrCsv::Build({manager}).contains(UsrText::PermName(first.Key)));

    // Signing in (perhaps to another server) forgets the labels of the last one.
    auto fresh = broker->NewClient();
    (void)Await(fresh.Office->ManageLoginAsync(StaffBroker::Email(QStringLiteral("admin2")), QString::fromLatin1(StaffBroker::StaffPassword), false));
    // The login result is ignored; what matters is that the call has dropped the shared list. A
    // label kept from another server could name a permission wrongly, so the key is shown until a
    // new list is loaded.
    EXPECT_FALSE(StaffPermissionList::Loaded());
    EXPECT_EQ(UsrText::PermName(first.Key), first.Key);
}

TEST_F(StaffFlowTest, PlatformSettingsTypedSavedAndReadBack) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const CfgText::Whole session = CfgText::ParseSession(QStringLiteral(" 480 "));
    const CfgText::Whole audit = CfgText::ParseAudit(QStringLiteral("730"));
    const CfgText::Whole password = CfgText::ParsePasswordInterval(QStringLiteral("off"));
    const CfgText::Amount amount = CfgText::ParseAmount(QStringLiteral("1,250.5"));
    const CfgText::IpList ips = CfgText::ParseIpList(QStringLiteral("127.0.0.1, ::1\n127.0.0.1"));
    // This has to come before the body is built, because amount.Value is dereferenced there and
    // must hold a value.
    ASSERT_TRUE(session.Ok && audit.Ok && password.Ok && amount.Ok && ips.Ok);
    // "off" leaves the password's Value at a plain number, so HasValue must be asked first.
    // Sending the number would store an interval instead of clearing it.
    JsonBody::Object body{{"sessionTimeoutMinutes", session.Value},
                          {"auditRetentionDays", audit.Value},
                          {"passwordMaxAgeDays", password.HasValue ? JsonBody::Value(password.Value) : JsonBody::Value()},
                          {"autoApproveWithdrawalMax", *amount.Value},
                          {"hedgingAllowed", false},
                          {"staffIpAllowlist", JsonBody::Value(ips.Addresses)}};
    const auto saved = Await(c.Office->PatchSettingsAsync(body));
    ASSERT_TRUE(saved.Ok()) << saved.ErrorBody().toStdString();

    // Read back with a separate request, so the checks below see what the server stored and not
    // what was sent.
    const auto read = Await(c.Office->FetchSettingsAsync());
    ASSERT_TRUE(read.Ok());
    const backoffice::BrokerSettings& s = read.Value();
    EXPECT_EQ(s.SessionTimeoutMinutes, 480);
    EXPECT_EQ(s.AuditRetentionDays, 730);
    EXPECT_EQ(s.PasswordMaxAgeDays, std::nullopt);
    // The amount changes form twice: typed as "1,250.5", stored as "1250.5", and grouped again for
    // display further down.
    EXPECT_EQ(s.AutoApproveMax, QStringLiteral("1250.5"));
    EXPECT_EQ(s.HedgingAllowed, false);
    EXPECT_EQ(s.StaffIpAllowlist, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("::1")}));
    // Shown as the screen shows them.
    EXPECT_EQ(CfgText::AutoApproveValue(s.AutoApproveMax), QStringLiteral("1,250.5"));
    EXPECT_EQ(CfgText::PasswordIntervalValue(s.PasswordMaxAgeDays), QStringLiteral("off"));
    EXPECT_EQ(CfgText::AllowedIpValue(s.StaffIpAllowlist), QStringLiteral("127.0.0.1, ::1"));
    EXPECT_EQ(CfgText::SessionValue(s.SessionTimeoutMinutes), QStringLiteral("480"));

    // Switched off: typed "OFF" and an empty field travel as nulls and read back as off and kept forever.
    const CfgText::Whole noTimeout = CfgText::ParseSession(QStringLiteral("OFF"));
    const CfgText::Whole keptForever = CfgText::ParseAudit(QString());
    const CfgText::IpList anywhere = CfgText::ParseIpList(QStringLiteral(" off "));
    ASSERT_TRUE(noTimeout.Ok && !noTimeout.HasValue && keptForever.Ok && !keptForever.HasValue && anywhere.Ok);
    // An allowlist switched off parses to no addresses and is sent as null, not as an empty array.
    JsonBody::Object off{{"sessionTimeoutMinutes", nullptr}, {"auditRetentionDays", nullptr},
                         {"staffIpAllowlist", anywhere.Addresses.isEmpty() ? JsonBody::Value() : JsonBody::Value(anywhere.Addresses)}};
    const auto cleared = Await(c.Office->PatchSettingsAsync(off));
    ASSERT_TRUE(cleared.Ok()) << cleared.ErrorBody().toStdString();
    const auto again = Await(c.Office->FetchSettingsAsync());
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(CfgText::SessionValue(again.Value().SessionTimeoutMinutes), QStringLiteral("off"));
    EXPECT_EQ(CfgText::AuditValue(again.Value().AuditRetentionDays), QStringLiteral("kept forever"));
    EXPECT_EQ(CfgText::AllowedIpValue(again.Value().StaffIpAllowlist), QStringLiteral("off"));
    // The second patch did not name this setting. It must keep its value, since a patch changes
    // only the keys it carries.
    EXPECT_EQ(again.Value().AutoApproveMax, QStringLiteral("1250.5"));
}

}  // namespace
}  // namespace ondel::test
