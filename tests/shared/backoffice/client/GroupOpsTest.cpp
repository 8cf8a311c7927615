/*
 * Drives the back-office client's group operations against a broker and checks both the request
 * that goes out and the answer that comes back. The first test is a table of rows run in order:
 * the create row stores the new group's id in a shared map, and later rows use it until the delete
 * row removes the group. The second test follows one account through a refused move, an accepted
 * move and the applying of a tighter leverage. The third counts the GroupsWritten signal over
 * accepted, refused and lost writes. Each test deletes the group it creates, because the broker's
 * state outlives a single test.
 */
#include "BackOfficeSupport.h"

#include <QSignalSpy>

#include <stdexcept>

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BackOfficeClient;
using backoffice::GroupWrites;

class GroupOpsTest : public StaffSuite {};

// The pointer leads into the list passed in, so it is valid only while that list lives and stays
// unchanged. Callers must keep the fetched result in a local and check for null, which means that
// no group has the id.
const backoffice::ManageGroup* GroupById(const QList<backoffice::ManageGroup>& groups, const QString& id) {
    for (const auto& g : groups)
        if (g.Id == id)
            return &g;
    return nullptr;
}

TEST_F(GroupOpsTest, EveryGroupOperationSendsItsRequestAndReadsItsAnswer) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    // The row lambdas capture this map by reference and RunOpsTable gets the same map, so an id
    // stored by one row is there for the {g} of the rows after it. It has to outlive the table.
    QHash<QString, QString> v;
    const std::vector<OpsRow> rows = {
        {"POST", "/api/manage/groups", R"({"name":"Desk A","leverage":300})", [&] {
             JsonBody::Object body{{"name", "Desk A"}, {"leverage", 300}};
             const auto r = Await(o.CreateGroupAsync(body));
             // A failed ASSERT returns from this lambda only, before the id is stored; it does not
             // by itself leave the test function.
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             v["g"] = r.Value().Get(u"id").String();
         }},
        {"PATCH", "/api/manage/groups/{g}", R"({"leverage":200,"maxLotSize":"50.00"})", [&] {
             JsonBody::Object body{{"leverage", 200}, {"maxLotSize", "50.00"}};
             EXPECT_TRUE(Await(o.PatchGroupAsync(v["g"], body)).Ok());
         }},
        {"PATCH", "/api/manage/groups/{g}/pricing",
         R"({"symbolId":"eurusd","spreadMarkup":"0.5","targetTotalSpreadPips":null,"commissionPerLot":"3.50","swapLong":null,"swapShort":"-1.25","reset":false})",
         [&] {
             // The two nullopt arguments still appear in the body, as explicit nulls for
             // targetTotalSpreadPips and swapLong, so the request has the same seven keys whether
             // or not a value is given.
             EXPECT_TRUE(Await(o.UpdateGroupPricingAsync(v["g"], QStringLiteral("eurusd"), QStringLiteral("0.5"), std::nullopt,
                                                         QStringLiteral("3.50"), std::nullopt, QStringLiteral("-1.25"), false))
                             .Ok());
         }},
        {"GET", "/api/manage/groups/{g}/pricing", "", [&] {
             const auto r = Await(o.FetchGroupPricingAsync(v["g"]));
             ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
             const auto row = std::find_if(r.Value().cbegin(), r.Value().cend(), [](const auto& p) { return p.SymbolId == u"eurusd"; });
             // Must come before the expectations below: it leaves the lambda when eurusd is
             // absent, so the end iterator is never dereferenced.
             ASSERT_NE(row, r.Value().cend());
             EXPECT_TRUE(row->HasOverride);
             EXPECT_EQ(row->SpreadMarkup, QStringLiteral("0.5"));
             // The null sent in the row before reads back as an empty string. QString() compares
             // equal to any empty string, so null and empty both pass.
             EXPECT_EQ(row->TargetTotalSpreadPips, QString());
             EXPECT_EQ(row->SwapShort, QStringLiteral("-1.25"));
         }},
        {"PUT", "/api/manage/groups/{g}/symbols", R"({"restrictSymbols":true,"symbolIds":["eurusd","gbpusd"]})", [&] {
             EXPECT_TRUE(Await(o.UpdateGroupSymbolsAsync(v["g"], true, {"eurusd", "gbpusd"})).Ok());
         }},
        {"GET", "/api/manage/groups/{g}/symbols", "", [&] {
             const auto r = Await(o.FetchGroupSymbolsAsync(v["g"]));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Status(), 200);
             EXPECT_TRUE(r.Value().Restrict);
             // QList compares element by element, so this also requires the ids to come back in
             // the order they were sent.
             EXPECT_EQ(r.Value().AllowedIds, (QList<QString>{"eurusd", "gbpusd"}));
             EXPECT_FALSE(r.Value().Available.isEmpty());
         }},
        // Halt and close-only: one path, told apart by the body's key.
        {"PATCH", "/api/manage/groups/{g}/halt", R"({"halted":true,"reason":"feed gap"})", [&] {
             EXPECT_TRUE(Await(o.SetGroupHaltAsync(v["g"], true, QStringLiteral("feed gap"))).Ok());
         }},
        {"PATCH", "/api/manage/groups/{g}/halt", R"({"closeOnly":true,"reason":"wind down"})", [&] {
             EXPECT_TRUE(Await(o.SetGroupCloseOnlyAsync(v["g"], true, QStringLiteral("wind down"))).Ok());
         }},
        {"GET", "/api/manage/groups", "", [&] {
             const auto r = Await(o.FetchGroupsAsync());
             ASSERT_TRUE(r.Ok());
             const auto* g = GroupById(r.Value(), v["g"]);
             ASSERT_NE(g, nullptr);
             // Both flags are expected at once: the close-only write came after the halt and must
             // have left it in place, although the two share a path.
             EXPECT_TRUE(g->TradingHalted);
             EXPECT_TRUE(g->CloseOnly);
             // 200 and 50.00 come from the PATCH row; the group was created with 300, so a lost
             // patch would show here.
             EXPECT_EQ(g->Leverage, 200);
             EXPECT_EQ(g->MaxLotSize, QStringLiteral("50.00"));
         }},
        {"GET", "/api/manage/groups/{g}/apply-leverage", "", [&] {
             const auto r = Await(o.FetchLeverageApplyPreviewAsync(v["g"]));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().GroupName, QStringLiteral("Desk A"));
             EXPECT_EQ(r.Value().GroupLeverage, 200);
             // No account was moved into this group, so there is nothing to preview, and the apply
             // in the next row succeeds with an empty list.
             EXPECT_TRUE(r.Value().Rows.isEmpty());
         }},
        {"POST", "/api/manage/groups/{g}/apply-leverage", R"({"expectedLeverage":200,"includeBelowStopOut":false})", [&] {
             const auto r = Await(o.ApplyGroupLeverageAsync(v["g"], 200, false));
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             EXPECT_TRUE(r.Value().Applied.isEmpty());
         }},
        {"GET", "/api/manage/accounts/5001/group-change-preview?groupId={g}", "", [&] {
             const auto r = Await(o.FetchGroupChangePreviewAsync(QStringLiteral("5001"), v["g"]));
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             EXPECT_EQ(r.Value().NewLeverage, 100);   // the account keeps its lower leverage
             EXPECT_FALSE(r.Value().BelowStopOut);
         }},
        {"DELETE", "/api/manage/groups/{g}", "", [&] { EXPECT_TRUE(Await(o.DeleteGroupAsync(v["g"])).Ok()); }},
        // Identifiers travel as one escaped segment.
        {"PATCH", "/api/manage/groups/odd%2Fgroup%20id/halt", R"({"halted":false,"reason":""})", [&] {
             // The slash and the space become %2F and %20, so the id stays one path segment. The
             // 404 shows that the request did reach the server, which knows no such group. The
             // empty reason is sent as "" and not left out.
             EXPECT_EQ(Await(o.SetGroupHaltAsync(QStringLiteral("odd/group id"), false, {})).Status(), 404);
         }},
    };
    // The lambdas run from this call, not while the table is built, so v["g"] is looked up after
    // the create row has filled it.
    RunOpsTable(*broker, rows, v);
}

TEST_F(GroupOpsTest, ApplyingTheLeverageWaitsForTheLeverageSeenAndLeavesAccountsBelowStopOutOut) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    // Required margin grows as leverage falls: at 2 a position needs 50 times the margin it needs
    // at 100. That is what takes the account below the stop-out level of 50 in the steps that
    // follow.
    JsonBody::Object body{{"name", "Tight"}, {"leverage", 2}, {"stopOutLevel", 50}};
    const auto created = Await(o.CreateGroupAsync(body));
    ASSERT_TRUE(created.Ok()) << created.ErrorBody().toStdString();
    const QString group = created.Value().Get(u"id").String();
    JsonBody::Object open{{"accountId", "5002"}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "1.00"}};
    // The position has to be open before the first preview, since an account without used margin
    // has nothing to fall below stop-out with.
    ASSERT_TRUE(Await(o.OpenPositionForAccountAsync(open)).Ok());

    // Moving the account into the group would put it below stop-out: the preview says so instead of failing.
    const auto move = Await(o.FetchGroupChangePreviewAsync(QStringLiteral("5002"), group));
    ASSERT_TRUE(move.Ok()) << move.Error().toStdString();
    // Ok() holds although the status is 409, so a caller has to look at BelowStopOut, not at Ok(),
    // to learn whether the move is possible.
    EXPECT_EQ(move.Status(), 409);
    EXPECT_TRUE(move.Value().BelowStopOut);
    EXPECT_TRUE(move.Value().Reason.contains(QStringLiteral("below the group's stop-out level"))) << move.Value().Reason.toStdString();
    EXPECT_FALSE(move.Value().NewLeverage.has_value());

    // So is the move itself; in the group before its leverage tightens, the account keeps its own until applied.
    JsonBody::Object into{{"groupId", group}};
    EXPECT_EQ(Await(o.PatchAccountAsync(QStringLiteral("5002"), into)).Status(), 409);
    JsonBody::Object wide{{"leverage", 100}}, tight{{"leverage", 2}};
    // The order matters: at leverage 2 the move was just refused, so the group is widened to 100,
    // the account joins, and only then is the group tightened to 2 again. This leaves the account
    // at 100 inside a group at 2.
    ASSERT_TRUE(Await(o.PatchGroupAsync(group, wide)).Ok());
    ASSERT_TRUE(Await(o.PatchAccountAsync(QStringLiteral("5002"), into)).Ok());
    ASSERT_TRUE(Await(o.PatchGroupAsync(group, tight)).Ok());
    const auto preview = Await(o.FetchLeverageApplyPreviewAsync(group));
    ASSERT_TRUE(preview.Ok());
    // Stops the test unless there is exactly one row, which the indexing below relies on.
    ASSERT_EQ(preview.Value().Rows.size(), 1);
    EXPECT_EQ(preview.Value().Rows[0].AccountNumber, QStringLiteral("5002"));
    EXPECT_EQ(preview.Value().Rows[0].Leverage, 100);
    EXPECT_EQ(preview.Value().Rows[0].NewLeverage, 2);
    EXPECT_TRUE(preview.Value().Rows[0].BelowStopOut);
    EXPECT_EQ(preview.Value().BelowStopOutCount(), 1);

    // A leverage changed since the preview: refused with the server's reason kept.
    const auto stale = Await(o.ApplyGroupLeverageAsync(group, 300, false));
    // The group stands at 2 while the call expects 300, so the mismatch alone causes the refusal.
    EXPECT_EQ(stale.Status(), 409);
    EXPECT_TRUE(stale.ErrorBody().contains(QStringLiteral("GROUP_LEVERAGE_CHANGED")));

    // The expected leverage now matches, so the call succeeds even though it changes no account:
    // 5002 would fall below stop-out and is listed as skipped.
    const auto skipped = Await(o.ApplyGroupLeverageAsync(group, 2, false));
    ASSERT_TRUE(skipped.Ok()) << skipped.ErrorBody().toStdString();
    EXPECT_TRUE(skipped.Value().Applied.isEmpty());
    EXPECT_EQ(skipped.Value().SkippedBelowStopOut, QList<QString>{"5002"});

    // The same call with includeBelowStopOut set to true applies the leverage to 5002 as well.
    // Nothing is left to apply afterwards, so the next preview has no rows.
    const auto applied = Await(o.ApplyGroupLeverageAsync(group, 2, true));
    ASSERT_TRUE(applied.Ok());
    EXPECT_EQ(applied.Value().Applied, QList<QString>{"5002"});
    EXPECT_TRUE(Await(o.FetchLeverageApplyPreviewAsync(group)).Value().Rows.isEmpty());

    // Back as it was, for the suite's other tests.
    JsonBody::Object back{{"groupId", "grp-std"}, {"leverage", 100}};
    // The account goes back to its group and leverage first, then its positions are closed, and
    // the group is deleted last, when 5002 is no longer in it.
    EXPECT_TRUE(Await(o.PatchAccountAsync(QStringLiteral("5002"), back)).Ok());
    EXPECT_TRUE(Await(o.CloseBulkAsync(QStringLiteral("ALL"), {}, QStringLiteral("5002"))).Ok());
    EXPECT_TRUE(Await(o.DeleteGroupAsync(group)).Ok());
}

TEST_F(GroupOpsTest, GroupsWrittenIsRaisedOncePerAcceptedWriteOnly) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    // A spy records only what is emitted after it is built, so it has to exist before the first
    // write.
    QSignalSpy spy(&o.Groups(), &GroupWrites::GroupsWritten);

    JsonBody::Object body{{"name", "Signals"}};
    const auto created = Await(o.CreateGroupAsync(body));
    ASSERT_TRUE(created.Ok());
    EXPECT_EQ(spy.count(), 1);
    const QString group = created.Value().Get(u"id").String();
    JsonBody::Object rename{{"displayName", "Signals Plus"}};
    EXPECT_TRUE(Await(o.PatchGroupAsync(group, rename)).Ok());
    EXPECT_EQ(spy.count(), 2);

    // Refused (400, 409), never sent (bad id) or lost on the way (status 0): nothing is announced.
    JsonBody::Object unknown{{"name", "X"}, {"colour", "red"}};
    const auto bad = Await(o.CreateGroupAsync(unknown));
    EXPECT_EQ(bad.Status(), 400);
    EXPECT_TRUE(bad.ErrorBody().contains(QStringLiteral("colour")));
    JsonBody::Object tooHigh{{"leverage", 5000}};
    EXPECT_EQ(Await(o.PatchGroupAsync(group, tooHigh)).Status(), 400);
    EXPECT_EQ(Await(o.DeleteGroupAsync(QStringLiteral("grp-std"))).Status(), 409);
    EXPECT_EQ(Await(o.DeleteGroupAsync(QStringLiteral(".."))).Status(), 0);
    // Asserted, because without the fault the create below would be accepted, raise the signal and
    // leave a second group behind. The fault names POST, so it is not aimed at the DELETE calls
    // further down.
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/manage/groups","method":"POST","drop":"before"})")), 200);
    const auto lost = Await(o.CreateGroupAsync(body));
    EXPECT_FALSE(lost.Ok());
    EXPECT_EQ(lost.Status(), 0);
    auto manager = broker->Staff(QStringLiteral("manager"));
    QSignalSpy managerSpy(&manager.Office->Groups(), &GroupWrites::GroupsWritten);
    // This client has its own Groups() object, hence the second spy. The refused delete must be
    // announced on neither, and it leaves the group in place for the delete at the end.
    EXPECT_EQ(Await(manager.Office->DeleteGroupAsync(group)).Status(), 403);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(managerSpy.count(), 0);

    // A receiver that throws is cut off; the accepted write still completes as accepted.
    QObject::connect(&o.Groups(), &GroupWrites::GroupsWritten, [] { throw std::runtime_error("receiver failed"); });
    // Qt calls receivers in the order they were connected, so the spy counts this third signal
    // before the throwing receiver runs.
    const auto deleted = Await(o.DeleteGroupAsync(group));
    EXPECT_TRUE(deleted.Ok());
    EXPECT_EQ(spy.count(), 3);
}

}  // namespace
}  // namespace ondel::test
