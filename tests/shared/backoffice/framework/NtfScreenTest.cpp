/*
 * Pins what the notification screen says and offers: chips, the related record, the row menu, the
 * copy picker, the figures, the bulk mark-read plan and the CSV export. The tests build
 * notifications in memory and compare the returned models, so no widget or server takes part. A
 * menu item that cannot be used stays visible with a reason, whereas one that does not apply to
 * the notification's type is left out.
 */
#include "shared/backoffice/framework/NtfScreen.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// The title is fixed because the menu headers below are compared with it, while body and time stay
// empty for tests to fill.
ManageNotification ScreenNtf(const char* type, const char* entityType = "", const char* entityId = "", bool read = false) {
    ManageNotification n;
    n.Type = QString::fromLatin1(type);
    n.Title = QStringLiteral("Reset asked");
    n.EntityType = QString::fromLatin1(entityType);
    n.EntityId = QString::fromLatin1(entityId);
    n.Read = read;
    return n;
}

TEST(NtfScreenTest, WordsChipsAndRelatedRecord) {
    EXPECT_EQ(NtfText::Stat(0, 0), QStringLiteral("0 UNREAD \u00B7 0 TOTAL"));
    EXPECT_EQ(NtfText::TypeLabel(QStringLiteral("MARGIN_CALL_CLEARED")), QStringLiteral("MARGIN CALL CLEARED"));
    // Case is ignored but the whole type must match: MARGIN_CALL_CLEARED gets no chip although it
    // begins like MARGIN_CALL, and COVERAGE_STOP_OUT belongs to COVERAGE, not STOP OUT.
    for (const auto& [type, chip] : std::initializer_list<std::pair<QString, QString>>{
             {"stop_out", "STOP OUT"}, {"MARGIN_CALL", "MARGIN CALL"}, {"COVERAGE_STOP_OUT", "COVERAGE"}, {"price_source_down", "PRICE SOURCE"},
             {"CLIENT_KYC_SUBMITTED", "KYC"}, {"MARGIN_CALL_CLEARED", ""}, {QString(), ""}})
        EXPECT_EQ(NtfText::TypeGroup(type), chip) << type.toStdString();
    ManageNotification labelled = ScreenNtf("X");
    labelled.EntityLabel = QStringLiteral("Account 100");
    EXPECT_EQ(NtfText::RelatedOf(labelled), QStringLiteral("Account 100"));
    // Without a label the entity type supplies the word, but only together with an id: a type
    // alone names no record.
    EXPECT_EQ(NtfText::RelatedOf(ScreenNtf("X", "Broker_Symbol", "s1")), QStringLiteral("SYMBOL"));
    EXPECT_EQ(NtfText::RelatedOf(ScreenNtf("X", "Account", "")), QString());
    EXPECT_TRUE(NtfText::CanResetPassword(ScreenNtf("PASSWORD_RESET_REQUESTED", "Client", "c1")));
    // The type is not enough for a reset: with no client on the notification there is nobody to
    // reset.
    EXPECT_FALSE(NtfText::CanResetPassword(ScreenNtf("PASSWORD_RESET_REQUESTED")));
}

TEST(NtfScreenTest, MenuFollowsLinkRoleAndReadState) {
    const auto noCli = [](const QString& code) { return code != u"CLI"; };
    const auto all = [](const QString&) { return true; };
    const ManageNotification reset = ScreenNtf("PASSWORD_RESET_REQUESTED", "Client", "c1");

    // The predicate answers for the user's menu and the last argument is the read-only flag.
    const EntityMenuDef linked = NtfMenu::Build(reset, RecordLink{"CLI", "c1"}, all, false);
    EXPECT_EQ(linked.Header, QStringLiteral("Reset asked \u00B7 UNREAD"));
    QStringList ids;
    for (const EntityMenuItem& i : linked.Items)
        ids << i.Id;
    // The order is part of the contract here, since the checks below pick items by index.
    EXPECT_EQ(ids, (QStringList{"open", "read", "reset"}));
    EXPECT_TRUE(linked.Items[0].Primary);
    EXPECT_EQ(linked.Items[0].KeyHint, QStringLiteral("Enter"));
    EXPECT_TRUE(linked.Items[1].Enabled);
    EXPECT_EQ(linked.Items[2].Label, QStringLiteral("Reset client password\u2026"));
    EXPECT_EQ(linked.Items[2].Section, MenuSection::Account);
    EXPECT_TRUE(linked.Items[2].Danger && linked.Items[2].Enabled);

    // The link exists but its screen is refused, so opening and resetting are both blocked. The
    // open item also loses its primary mark and Enter hint, which belong to a usable action.
    const EntityMenuDef lacking = NtfMenu::Build(reset, RecordLink{"CLI", "c1"}, noCli, false);
    EXPECT_EQ(lacking.Items[0].Reason, QStringLiteral("not in your menu"));
    EXPECT_FALSE(lacking.Items[0].Primary);
    EXPECT_EQ(lacking.Items[0].KeyHint, QString());
    EXPECT_EQ(lacking.Items[2].Reason, QStringLiteral("not in your menu"));

    // With no link the open item falls back to general words and gives its own reason, while the
    // two items that change something name the role.
    const EntityMenuDef readOnly = NtfMenu::Build(reset, std::nullopt, all, true);
    EXPECT_EQ(readOnly.Items[0].Label, QStringLiteral("Open the record"));
    EXPECT_EQ(readOnly.Items[0].Reason, QStringLiteral("no related screen"));
    EXPECT_EQ(readOnly.Items[1].Reason, QStringLiteral("read-only role"));
    EXPECT_EQ(readOnly.Items[2].Reason, QStringLiteral("read-only role"));

    const EntityMenuDef seen = NtfMenu::Build(ScreenNtf("MARGIN_CALL", "", "", true), std::nullopt, all, false);
    EXPECT_EQ(seen.Header, QStringLiteral("Reset asked \u00B7 READ"));
    // Any type other than a reset request has no reset item at all, so the list is shorter, not
    // partly disabled.
    EXPECT_EQ(seen.Items.size(), 2);
    EXPECT_EQ(seen.Items[1].Reason, QStringLiteral("already read"));
}

TEST(NtfScreenTest, CopyItemsFiguresAndBulkPlan) {
    ManageNotification n = ScreenNtf("MARGIN_CALL");
    // One character over the limit: the note is cut to 40 and gets an ellipsis, while the copied
    // value keeps all 41. Exactly 40 characters stay whole.
    n.Body = QString(41, u'b');
    const PickerModel copy = NtfMenu::CopyItems(n);
    ASSERT_EQ(copy.Items.size(), 3);
    EXPECT_EQ(copy.Items[1].Note, QString(40, u'b') + QStringLiteral("\u2026"));
    EXPECT_EQ(NtfMenu::CopyValue(n, QStringLiteral("body")), n.Body);
    // An empty key falls back to the title.
    EXPECT_EQ(NtfMenu::CopyValue(n, QString()), n.Title);
    EXPECT_FALSE(copy.Items[2].Enabled);
    EXPECT_EQ(copy.Items[2].Reason, QStringLiteral("no record"));
    n.Body = QString(40, u'b');
    EXPECT_EQ(NtfMenu::CopyItems(n).Items[1].Note, n.Body);
    n.Body.clear();
    EXPECT_EQ(NtfMenu::CopyItems(n).Items[1].Reason, QStringLiteral("no message"));

    // The related record keeps its row even when it is empty, and the received time is shown
    // exactly as the caller formatted it.
    EXPECT_EQ(NtfFigures::For(n, QStringLiteral("5 Mar 14:07")),
              (QList<Figure>{{"Status", "Unread", "or", ""}, {"Type", "MARGIN CALL", "t2", ""}, {"Related record", "", "mu", ""},
                             {"Received (UTC)", "5 Mar 14:07", "t2", ""}}));

    const ManageNotification read = ScreenNtf("A", "", "", true);
    // Only unread rows go into the plan's list; read ones are merely counted, so nothing is marked
    // twice.
    const NtfBulk::Plan plan = NtfBulk::MarkReadPlan({read, n, read});
    EXPECT_EQ(plan.Unread, QList<ManageNotification>{n});
    EXPECT_EQ(plan.AlreadyRead, 2);
}

// Every cell of server text is guarded, the received time and the type included; the read state is ours.
TEST(NtfScreenTest, ExportGuardsServerText) {
    // The guard is a leading apostrophe, added after the type has been worded: "-X_Y" becomes "-X
    // Y" and then "'-X Y". The body begins with a letter and needs no guard, but its comma and
    // quotes make it a quoted cell with the inner quotes doubled.
    ManageNotification n = ScreenNtf("-X_Y", "Account", "a1");
    n.Title = QStringLiteral("=SUM(A1)");
    n.Body = QStringLiteral("line, with \"quotes\"");
    n.CreatedAt = QStringLiteral("-2026-03-05");
    EXPECT_EQ(NtfCsv::Build({n}), QStringLiteral("Received (UTC),Status,Type,Title,Message,Related record\n"
                                                 "'-2026-03-05,Unread,'-X Y,'=SUM(A1),\"line, with \"\"quotes\"\"\",ACCOUNT\n"));
    // An empty export still has its header line.
    EXPECT_EQ(NtfCsv::Build({}), QStringLiteral("Received (UTC),Status,Type,Title,Message,Related record\n"));
}

}  // namespace
}  // namespace ondel::backoffice
