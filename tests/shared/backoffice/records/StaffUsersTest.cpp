/*
 * Feeds small JSON literals to the parsers for admins, sign-ins and lead assignees and pins how
 * each treats missing or mistyped values. The parsers differ in strictness: the admin ones return
 * a result that can fail, the sign-in one returns a plain value, and the assignee list drops
 * entries it cannot use.
 */
#include "shared/backoffice/records/ManageAdmin.h"

#include "RecordsJsonII.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;
using ondel::io::JsonElement;

TEST(ManageAdmin, KeepsEveryStringPermissionAndTheTwoFactorStateWhenSent) {
    // Of the four permission entries only the JSON strings survive: 3 and null are dropped, the
    // empty string stays.
    const auto admin = ManageAdmin::FromJson(J(R"({"id":"a1","email":"ann@x","role":"MANAGER","status":"ACTIVE",
        "extraPermissions":["KYC_REVIEW","",3,null],"twoFactorEnabled":false})"));
    ASSERT_TRUE(admin.Ok());
    EXPECT_EQ(*admin, (ManageAdmin{"a1", "ann@x", "MANAGER", "ACTIVE", "", "", {"KYC_REVIEW", ""}, false}));
    EXPECT_TRUE(ManageAdmin::FromJson(J(R"({"extraPermissions":"KYC_REVIEW","twoFactorEnabled":"true"})"))->ExtraPermissions.isEmpty());
    // The text "true" is not taken as a boolean; unset stays distinct from a sent false.
    EXPECT_EQ(ManageAdmin::FromJson(J(R"({"twoFactorEnabled":"true"})"))->TwoFactorEnabled, std::nullopt);
    EXPECT_EQ(*ManageAdmin::FromJson(J("{}")), ManageAdmin{});
    for (const char* row : {"\"a1\"", "null", "[]", "1"})
        EXPECT_FALSE(ManageAdmin::FromJson(J(row)).Ok()) << row;
}

TEST(ManageAdmins, OneRowThatIsNoObjectFailsTheAnswer) {
    const auto admins = ManageAdmins::FromJson(J(R"({"currentAdminId":"a1","rows":[{"id":"a1"},{"id":"a2"}]})"));
    ASSERT_TRUE(admins.Ok());
    EXPECT_EQ(admins->CurrentAdminId, "a1");
    EXPECT_EQ(admins->Rows.size(), 2);
    EXPECT_TRUE(ManageAdmins::FromJson(J(R"({"currentAdminId":"a1"})"))->Rows.isEmpty());
    EXPECT_TRUE(ManageAdmins::FromJson(J(R"({"rows":{"id":"a1"}})"))->Rows.isEmpty());
    // Missing or non-array rows read as empty, but one bad element inside a real array fails the
    // whole answer.
    EXPECT_FALSE(ManageAdmins::FromJson(J(R"({"rows":[{"id":"a1"},"a2"]})")).Ok());
    EXPECT_FALSE(ManageAdmins::FromJson(J(R"([{"id":"a1"}])")).Ok());
}

TEST(StaffSignIns, ReadsDevicesAndAttemptsAndMarksBlockedOnes) {
    const StaffSignIns s = StaffSignIns::FromJson(J(R"({"devices":[{"userAgent":"Firefox","ip":"10.0.0.1","createdAt":"t"},5],
        "signIns":[{"outcome":"IP_BLOCKED","ip":"10.0.0.9"},{"outcome":"ip_blocked"},{}]})"));
    // The entry 5 still takes up a slot, as a default device.
    EXPECT_EQ(s.Devices, (QList<StaffDevice>{{"Firefox", "10.0.0.1", "t"}, {}}));
    ASSERT_EQ(s.SignIns.size(), 3);
    EXPECT_TRUE(s.SignIns[0].Blocked());
    // The outcome is matched case-sensitively.
    EXPECT_FALSE(s.SignIns[1].Blocked());
    EXPECT_FALSE(s.SignIns[2].Blocked());
    EXPECT_TRUE(StaffSignIns::FromJson(J(R"({"devices":[{}]})")).SignIns.isEmpty());
}

TEST(LeadAssignee, KeepsOnlyEntriesWithIdAndEmail) {
    const QList<LeadAssignee> both{{"a1", "ann@x"}, {"a3", "cy@x"}};
    // Dropped here are a2 (empty email), a4 (no email), the numeric id 5 and the bare string a5.
    EXPECT_EQ(LeadAssignee::ListFromJson(
                  J(R"({"rows":[{"id":"a1","email":"ann@x"},{"id":"a2","email":""},{"id":"a4"},{"id":5,"email":"n@x"},"a5",
                                {"id":"a3","email":"cy@x"}]})")),
              both);
    EXPECT_EQ(LeadAssignee::ListFromJson(J(R"([{"id":"a1","email":"ann@x"},{"id":"a3","email":"cy@x"}])")), both);
    EXPECT_TRUE(LeadAssignee::ListFromJson(J(R"({"items":[{"id":"a1","email":"ann@x"}]})")).isEmpty());
    EXPECT_TRUE(LeadAssignee::ListFromJson(J(R"({"rows":{"id":"a1","email":"ann@x"}})")).isEmpty());
    EXPECT_TRUE(LeadAssignee::ListFromJson(J("null")).isEmpty());
}
