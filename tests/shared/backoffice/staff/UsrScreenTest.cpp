/*
 * These tests cover the staff user screen without a server: the row menu, the bulk plans, the
 * figures and the CSV export. Two rules run through the menu and the plans: nobody acts on their
 * own row in ways that could lock them out, and one active admin must remain. Both get the full
 * user list besides the row or selection, because the last admin can only be recognised from
 * everyone. Names of permissions come from the shared permission list, which the last test fills
 * and empties again.
 */
#include "shared/backoffice/staff/StaffPermissionList.h"
#include "shared/backoffice/staff/UsrScreen.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

ManageAdmin Staffer(const char* id, const char* role, const char* status = "ACTIVE", std::optional<bool> twoFa = true) {
    ManageAdmin a;
    a.Id = QString::fromLatin1(id);
    a.Email = a.Id + QStringLiteral("@broker.test");
    a.Role = QString::fromLatin1(role);
    a.Status = QString::fromLatin1(status);
    a.TwoFactorEnabled = twoFa;
    return a;
}

// Keeps the order of the list, so the comparisons also check the order in which a plan takes its
// users.
QString Ids(const QList<ManageAdmin>& users) {
    QStringList out;
    for (const ManageAdmin& u : users)
        out.append(u.Id);
    return out.join(u',');
}

// id → reason ("" when enabled, "-" when the item is missing).
QString Reasons(const EntityMenuDef& m) {
    QStringList out;
    // This order fixes the meaning of the expected strings: nine ids give nine fields with eight
    // bars between them, and adding an id shifts every case.
    for (const char* id : {"edit", "role:BROKER_ADMIN", "role:MANAGER", "role:SUPPORT", "reset", "reset2fa", "signout", "disable", "activate"}) {
        const auto item = m.Item(QString::fromLatin1(id));
        out.append(!item ? QStringLiteral("-") : item->Reason);
        if (item) {
            // Checked for every menu built here: a disabled item must say why, and an enabled one
            // must have no reason.
            EXPECT_EQ(item->Enabled, item->Reason.isEmpty()) << id;
        }
    }
    return out.join(u'|');
}

TEST(UsrScreenTest, TheRowMenuProtectsOnesOwnRowAndTheLastActiveAdmin) {
    const ManageAdmin me = Staffer("me", "BROKER_ADMIN"), other = Staffer("a2", "BROKER_ADMIN"), off = Staffer("a3", "BROKER_ADMIN", "DISABLED");
    const ManageAdmin support = Staffer("s1", "SUPPORT", "ACTIVE", false);
    // The same text is expected in three places of one case, so it is taken from the product.
    const QString last = UsrText::LastAdminReason;
    struct Case {
        ManageAdmin user;
        QList<ManageAdmin> all;
        QString reasons;
    };
    // Read a string field by field. In the second case edit is free, BROKER_ADMIN is the current
    // role, MANAGER and SUPPORT are blocked for the last admin, the two resets and signout are
    // free, disable is blocked, and activate is missing because the user is active.
    for (const Case& c : {
             // Two active admins: either may be demoted or disabled.
             Case{other, {me, other}, QStringLiteral("|current role|||||||-")},
             // The only active admin (a disabled one does not count), seen by a manager.
             Case{other, {other, off, support}, QStringLiteral("|current role|") + last + u'|' + last + QStringLiteral("||||") + last + QStringLiteral("|-")},
             // One's own row.
             Case{me, {me, other},
                  QStringLiteral("|current role|your own row|your own row|your own: change it in Security|your own: change it in Security|"
                                 "your own: use Security|your own row|-")},
             Case{support, {me, support}, QStringLiteral("|||current role||2FA not set up|||-")},
             Case{off, {me, off}, QStringLiteral("|current role||||||-|")},
         })
        EXPECT_EQ(Reasons(UsrMenu::Build(c.user, c.all, QStringLiteral("me"))), c.reasons) << c.user.Id.toStdString();

    const EntityMenuDef m = UsrMenu::Build(Staffer("x", "CUSTOM_ROLE", "ACTIVE", std::nullopt), {me}, QStringLiteral("me"));
    EXPECT_EQ(m.Header, QStringLiteral("x@broker.test · CUSTOM ROLE"));
    // Unknown 2FA is not the same as not set up: the reset stays enabled here, while a known false
    // turned it off for the support user above.
    EXPECT_TRUE(m.Item(QStringLiteral("reset2fa"))->Enabled);
    EXPECT_TRUE(m.Item(QStringLiteral("edit"))->Primary);
    EXPECT_TRUE(m.Item(QStringLiteral("disable"))->Danger);
    EXPECT_EQ(UsrMenu::CopyValue(me, QStringLiteral("id")), QStringLiteral("me"));
    // The field name is matched exactly. "ID" is not "id", and the answer is then the email
    // address.
    EXPECT_EQ(UsrMenu::CopyValue(me, QStringLiteral("ID")), QStringLiteral("me@broker.test"));
}

TEST(UsrScreenTest, BulkPlansKeepOneActiveAdmin) {
    const ManageAdmin me = Staffer("me", "MANAGER"), a1 = Staffer("a1", "BROKER_ADMIN"), a2 = Staffer("a2", "BROKER_ADMIN"),
                      a3 = Staffer("a3", "BROKER_ADMIN"), s1 = Staffer("s1", "SUPPORT"), gone = Staffer("g1", "BROKER_ADMIN", "DISABLED");
    const QList<ManageAdmin> all{me, a1, a2, a3, s1, gone};
    // The viewer is a manager and does not count as an admin, so the selection holds all three
    // active ones. They are taken in order until one is left, which keeps a3.
    UsrBulk::Plan p = UsrBulk::DisablePlan({a1, a2, a3}, all, QStringLiteral("me"));
    EXPECT_EQ(Ids(p.Take), QStringLiteral("a1,a2"));
    EXPECT_EQ(p.Skipped, 1);
    // Skipped are one's own row and the user who is already disabled. a3 can go because a1 and a2
    // remain active outside the selection.
    p = UsrBulk::DisablePlan({s1, me, gone, a3}, all, QStringLiteral("me"));
    EXPECT_EQ(Ids(p.Take), QStringLiteral("s1,a3"));
    EXPECT_EQ(p.Skipped, 2);
    // The count is of all users, not of the selection: one admin outside it is enough to take all three.
    p = UsrBulk::DisablePlan({a1, a2, a3}, all + QList<ManageAdmin>{Staffer("a4", "BROKER_ADMIN")}, QStringLiteral("me"));
    EXPECT_EQ(Ids(p.Take), QStringLiteral("a1,a2,a3"));

    // s1 is already active, and one's own row is passed over even when it is disabled.
    p = UsrBulk::ActivatePlan({gone, s1, Staffer("me", "MANAGER", "DISABLED")}, QStringLiteral("me"));
    EXPECT_EQ(Ids(p.Take), QStringLiteral("g1"));
    EXPECT_EQ(p.Skipped, 2);
}

TEST(UsrScreenTest, TextsFiguresAndTheExport) {
    // The second label begins with " (", so cutting it there would leave an empty name. It is
    // shown whole instead.
    StaffPermissionList::Set({{QStringLiteral("KYC_REVIEW"), QStringLiteral("KYC review (documents)"), true},
                              {QStringLiteral("ODD"), QStringLiteral(" (odd)"), false}});
    EXPECT_EQ(UsrText::PermName(QStringLiteral("KYC_REVIEW")), QStringLiteral("KYC review"));
    EXPECT_EQ(UsrText::PermName(QStringLiteral("ODD")), QStringLiteral(" (odd)"));
    EXPECT_EQ(UsrText::PermName(QStringLiteral("UNKNOWN")), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(UsrText::RoleLabel(QStringLiteral("BROKER_ADMIN")), QStringLiteral("ADMIN"));
    EXPECT_EQ(UsrText::RoleItem(QStringLiteral("risk_desk")), QStringLiteral("risk_desk"));
    EXPECT_EQ(UsrText::TwoFaText(false), QStringLiteral("AT NEXT SIGN-IN"));
    EXPECT_EQ(UsrText::TwoFaBadge(std::nullopt), QString());

    ManageAdmin a = Staffer("a1", "BROKER_ADMIN", "ACTIVE", false);
    // Begins with an equals sign to test the export's quoting at the end.
    a.Email = QStringLiteral("=cmd@x");
    a.CreatedAt = QStringLiteral("2026-01-02T03:04:05Z");
    a.ExtraPermissions = {QStringLiteral("KYC_REVIEW"), QStringLiteral("UNKNOWN")};
    const auto time = [](const QString& t) { return QStringLiteral("T:") + t; };
    StaffSignIns signIns;
    signIns.Devices = {{QStringLiteral("UA1"), QStringLiteral("10.0.0.1"), {}}, {QStringLiteral("UA2"), {}, {}}};
    // Seven sign-ins, more than are shown, with one repeated address and one empty.
    for (const char* ip : {"1.1.1.1", "1.1.1.1", "", "2.2.2.2", "3.3.3.3", "4.4.4.4", "5.5.5.5"})
        signIns.SignIns.append({{}, QString::fromLatin1(ip), {}, {}});
    signIns.SignIns[1].Outcome = QStringLiteral("IP_BLOCKED");
    const QList<Figure> f = UsrFigures::For(a, time, signIns, [](const QString& ua) { return ua.toLower(); });
    // Six figures describe the user, and two more appear only when sign-in data is given. The size
    // is asserted because the last ones are indexed below.
    ASSERT_EQ(f.size(), 8);
    EXPECT_EQ(f[1].Tone, QStringLiteral("or"));
    EXPECT_EQ(f[3].Value, QStringLiteral("never"));
    EXPECT_EQ(f[4].Value, QStringLiteral("T:2026-01-02T03:04:05Z"));
    EXPECT_EQ(f[5], (Figure{QStringLiteral("Two-step sign-in (2FA)"), QStringLiteral("Not yet: at next sign-in"), QStringLiteral("am"), {}}));
    EXPECT_EQ(f[6].Value, QStringLiteral("ua1 (10.0.0.1) · ua2"));
    // The first five of the seven are listed in order. Repeats stay, since each is its own
    // sign-in; the blocked one is marked refused and the empty address reads unknown.
    EXPECT_EQ(f[7].Value, QStringLiteral("1.1.1.1, 1.1.1.1 (refused), unknown, 2.2.2.2, 3.3.3.3"));
    EXPECT_EQ(UsrFigures::For(a, time, std::nullopt, {}).size(), 6);
    EXPECT_EQ(UsrFigures::IpText({}), QStringLiteral("No sign-ins recorded yet"));
    EXPECT_EQ(UsrFigures::DevicesText({}, {}), QStringLiteral("None signed in now"));

    // A leading minus is treated like the equals sign in the email: the export puts an apostrophe
    // in front, so that a spreadsheet shows the cell as text instead of evaluating it.
    a.Status = QStringLiteral("-SUSPENDED");
    EXPECT_EQ(UsrCsv::Build({a}), UsrCsv::Header.join(u',') + u'\n' +
                                      QStringLiteral("'=cmd@x,ADMIN,'-SUSPENDED,,2026-01-02T03:04:05Z,AT NEXT SIGN-IN,KYC review | UNKNOWN\n"));
    StaffPermissionList::Set({});
}

}  // namespace
}  // namespace ondel::backoffice
