/*
 * Checks how edits made in the group screens turn into request bodies and what the server holds
 * afterwards. The first test creates a group from a GroupEdit, patches it, lets a second staff
 * client change it and then switches its desk, each step building on the id and state left by the
 * one before. The second test turns typed text into a list of allowed symbols, saves it and reads
 * it back through the types that present it.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/groups/GroupSave.h"
#include "shared/backoffice/groups/GroupSymbolsPane.h"

namespace ondel::test {
namespace {

using backoffice::GroupDesk;
using backoffice::GroupEdit;
using backoffice::GroupSave;
using backoffice::ManageGroup;

class GroupSaveFlowTest : public StaffSuite {};

// Returns a copy, so the result outlives the fetched list but does not follow later changes on the
// server. The first group with the name wins, and nullopt means there is none.
std::optional<ManageGroup> GroupNamed(backoffice::BackOfficeClient& o, const QString& name) {
    const auto groups = Await(o.FetchGroupsAsync());
    for (const ManageGroup& g : groups.Value())
        if (g.Name == name)
            return g;
    return std::nullopt;
}

TEST_F(GroupSaveFlowTest, CreateEditAndDeskSwitchSendTheirBodiesAndTheSwitchKeepsAnotherStaffEdit) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    auto other = broker->Staff(QStringLiteral("admin"));
    backoffice::BackOfficeClient& o = *c.Office;
    GroupEdit e;
    e.Name = QStringLiteral("Desk flow");
    e.Leverage = 100;
    e.MarginCall = QStringLiteral("100");
    e.StopOut = QStringLiteral("50");
    e.Category = QStringLiteral("B_BOOK");
    e.LotStep = QStringLiteral("0.05");
    // An empty text means no objection. The dereference relies on LotStep having been set just
    // above.
    ASSERT_TRUE(GroupSave::Check(QString(), e.MaxLot, *e.LotStep).isEmpty());
    QHash<QString, QString> v;
    RunOpsTable(*broker,
                {{"POST", "/api/manage/groups",
                  R"({"name":"Desk flow","leverage":100,"marginCallLevel":"100","stopOutLevel":"50","modeRestriction":"ANY","tradingRestriction":"BOTH","forceDealingMode":false,"dealingMode":"INHERIT","maxLotSize":null,"swapFree":null,"isDefault":false,"category":"B_BOOK","lotStep":"0.05"})",
                  [&] {
                      // nullopt stands for no existing group, which gives the create body. Fields
                      // not set on the edit still go out, either with defaults such as ANY, BOTH
                      // and INHERIT or as null, like maxLotSize.
                      const auto r = Await(o.CreateGroupAsync(GroupSave::Body(std::nullopt, e)));
                      ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
                      v["id"] = r.Value()["id"].String();
                  }}},
                v);
    const auto listed = GroupNamed(o, e.Name);
    ASSERT_TRUE(listed);
    GroupEdit edit = e;
    edit.Leverage = 200;
    edit.Sides = QStringLiteral("SELL_ONLY");
    edit.MaxLot = QStringLiteral("40");
    edit.SwapFree = true;
    // An unset lot step drops the key from the patch body instead of sending null, so the server
    // keeps 0.05. The last part of the test relies on that.
    edit.LotStep.reset();
    RunOpsTable(*broker,
                {{"PATCH", "/api/manage/groups/{id}",
                  R"({"name":"Desk flow","leverage":200,"marginCallLevel":"100","stopOutLevel":"50","modeRestriction":"ANY","tradingRestriction":"SELL_ONLY","forceDealingMode":false,"dealingMode":"INHERIT","maxLotSize":"40","swapFree":true,"isDefault":false,"category":"B_BOOK"})",
                  [&] { EXPECT_TRUE(Await(o.PatchGroupAsync(v["id"], GroupSave::Body(listed, edit))).Ok()); }}},
                v);
    // Another staff member changes the leverage after this screen listed the group; the switch reads again.
    ASSERT_TRUE(Await(other.Office->PatchGroupAsync(v["id"], {{"leverage", 300}})).Ok());
    // One call sends two requests, so the second row only states the expected PATCH and its action
    // is empty. The body carries 300 from the fresh read; one built from the earlier edit would
    // have put 200 back.
    RunOpsTable(*broker,
                {{"GET", "/api/manage/groups", "", [&] { EXPECT_TRUE(Await(o.ToggleGroupDeskAsync(v["id"])).Ok()); }},
                 {"PATCH", "/api/manage/groups/{id}",
                  R"({"name":"Desk flow","leverage":300,"marginCallLevel":"100","stopOutLevel":"50","modeRestriction":"ANY","tradingRestriction":"SELL_ONLY","forceDealingMode":true,"dealingMode":"INHERIT","maxLotSize":"40","swapFree":true,"isDefault":false,"category":"DEALING"})",
                  [] {}}},
                v);
    const auto after = GroupNamed(o, e.Name);
    ASSERT_TRUE(after);
    EXPECT_EQ(GroupDesk::State(*after), 2);
    EXPECT_EQ(after->Leverage, 300);
    EXPECT_EQ(after->LotStep, QStringLiteral("0.05")) << "left out of the switch's body, so kept";
    // An id that is not in the list leaves nothing to patch, and the result reports NotSent.
    const auto gone = Await(o.ToggleGroupDeskAsync(QStringLiteral("no-such-group")));
    EXPECT_EQ(gone.DeliveryState(), api::Delivery::NotSent);
}

TEST_F(GroupSaveFlowTest, AllowedSymbolsTypedInTheDialogAreSavedAndReadBack) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    backoffice::BackOfficeClient& o = *c.Office;
    const auto groups = Await(o.FetchGroupsAsync());
    ASSERT_TRUE(groups.Ok());
    ASSERT_FALSE(groups.Value().isEmpty());
    const QString id = groups.Value().first().Id;
    const auto before = Await(o.FetchGroupSymbolsAsync(id));
    ASSERT_TRUE(before.Ok());
    // The test uses entries 0 and 2, so it needs at least three symbols.
    ASSERT_GE(before.Value().Available.size(), 3);
    const QString a = before.Value().Available[0].Id, b = before.Value().Available[2].Id;
    // The typed text is "b, nope ,a,b": the unknown name is dropped, the spaces are trimmed and
    // the repeated b counts once, which leaves b, a in typed order. The second argument is false,
    // yet restrict comes back true.
    const auto [ids, restrict] = backoffice::AllowedSymbolsDialog::Payload(before.Value(), false, b + QStringLiteral(", nope ,") + a + u',' + b);
    EXPECT_EQ(ids, (QStringList{b, a}));
    ASSERT_TRUE(restrict);
    // The id is joined into the path directly, so the map of placeholders is empty. Capturing the
    // structured bindings ids and restrict by reference needs C++20.
    RunOpsTable(*broker,
                {{"PUT", "/api/manage/groups/" + id + "/symbols",
                  QStringLiteral(R"({"restrictSymbols":true,"symbolIds":["%1","%2"]})").arg(b, a),
                  [&] { EXPECT_TRUE(Await(o.UpdateGroupSymbolsAsync(id, restrict, ids)).Ok()); }}},
                {});
    const auto after = Await(o.FetchGroupSymbolsAsync(id));
    backoffice::SymbolVisibility pane(after.Value());
    // The pane and the counts text are built separately from the same answer and have to agree on
    // two symbols.
    EXPECT_EQ(pane.ShownCount(), 2);
    EXPECT_TRUE(pane.IsShown(a) && pane.IsShown(b));
    EXPECT_EQ(backoffice::GroupSymbolsText::CountsOf(after.Value()).Allowed, 2);
}

}  // namespace
}  // namespace ondel::test
