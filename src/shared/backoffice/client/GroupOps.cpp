/*
 * Manages client groups: create, edit, delete, pricing, symbols, halts and leverage, plus a
 * preview of moving an account to another group. Create, patch and delete run through
 * GroupWriteAsync, which announces a successful change on _groupWrites; the desk toggle joins them
 * by way of the patch. Pricing, symbol, halt and leverage writes call Send directly and make no
 * announcement. Reads that build their path from an id check it with Segment or leave the joining
 * to RecordAtAsync.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

#include "shared/backoffice/groups/GroupSave.h"

#include <algorithm>

namespace ondel::backoffice {

using api::JsonBody;

namespace {
const QString GroupsPath = QStringLiteral("/api/manage/groups");
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::GroupWriteAsync(api::Write write, std::optional<JsonBody::Value> body,
                                                                          std::stop_token cancel) {
    const Result<Json> r = co_await Send(std::move(write), std::move(body), cancel);
    // Announced only after a confirmed success, and before the result is returned, so a refused
    // write does not signal a change. The caller gets the result in both cases.
    if (r.Ok())
        _groupWrites.Announce();
    co_return r;
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CreateGroupAsync(JsonBody::Object body, std::stop_token cancel) {
    // The object is wrapped in a JsonBody::Value because GroupWriteAsync takes an optional value,
    // which lets a delete pass none.
    co_return co_await GroupWriteAsync({C::GroupCreate}, JsonBody::Value(std::move(body)), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchGroupAsync(QString groupId, JsonBody::Object body,
                                                                          std::stop_token cancel) {
    co_return co_await GroupWriteAsync({C::GroupUpdate, groupId}, JsonBody::Value(std::move(body)), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ToggleGroupDeskAsync(QString groupId, std::stop_token cancel) {
    // The toggle depends on the current state, so the groups are read first and the change is
    // worked out from that fresh row, not from what a screen last showed.
    const Result<QList<ManageGroup>> groups = co_await FetchGroupsAsync(cancel);
    // The failed read keeps its error and status but is marked NotSent: the caller asked for a
    // write, and that write never left.
    if (!groups.Ok())
        co_return Result<Json>::Fail(groups.Error(), groups.Status(), QString()).WithDelivery(api::Delivery::NotSent);
    // Ids are compared exactly, case included. The iterator points into groups, which therefore
    // has to stay alive until the body is built.
    const auto it = std::find_if(groups.Value().cbegin(), groups.Value().cend(), [&](const ManageGroup& g) { return g.Id == groupId; });
    // Must come before the dereference below. A group deleted in the meantime gives a local 404
    // and no write.
    if (it == groups.Value().cend())
        co_return RefusedLocally<Json>(QStringLiteral("The group is no longer listed"), 404);
    JsonBody::Object body = GroupSave::DeskToggleBody(*it);
    // Patching through PatchGroupAsync gives the toggle the same announcement as any other edit.
    co_return co_await PatchGroupAsync(groupId, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::DeleteGroupAsync(QString groupId, std::stop_token cancel) {
    // nullopt means no body at all; the group is named by the write entry alone.
    co_return co_await GroupWriteAsync({C::GroupDelete, groupId}, std::nullopt, cancel);
}

BackOfficeClient::Task<QList<GroupPricingRow>> BackOfficeClient::FetchGroupPricingAsync(QString groupId, std::stop_token cancel) {
    // The id is put into the path by hand here, so it is checked first and refused without a
    // request if it cannot be a segment.
    const auto id = Segment(groupId);
    if (!id)
        co_return RefusedIdentifier<QList<GroupPricingRow>>();
    co_return co_await _api.ListAsync<GroupPricingRow>(GroupsPath + u'/' + *id + QStringLiteral("/pricing"), &GroupPricingRow::FromJson,
                                                       cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::UpdateGroupPricingAsync(
    QString groupId, QString symbolId, std::optional<QString> spreadMarkup, std::optional<QString> targetTotalSpreadPips,
    std::optional<QString> commissionPerLot, std::optional<QString> swapLong, std::optional<QString> swapShort, bool reset,
    std::stop_token cancel) {
    // The optional figures are placed in the object even when they hold no value, unlike
    // AdminModifyPositionAsync, which leaves such keys out. reset travels beside them in the same
    // request.
    JsonBody::Object body{{"symbolId", symbolId},
                          {"spreadMarkup", spreadMarkup},
                          {"targetTotalSpreadPips", targetTotalSpreadPips},
                          {"commissionPerLot", commissionPerLot},
                          {"swapLong", swapLong},
                          {"swapShort", swapShort},
                          {"reset", reset}};
    co_return co_await Send({C::GroupPricing, groupId}, std::move(body), cancel);
}

BackOfficeClient::Task<GroupSymbols> BackOfficeClient::FetchGroupSymbolsAsync(QString groupId, std::stop_token cancel) {
    Result<GroupSymbols> read =
        co_await RecordAtAsync<GroupSymbols>(GroupsPath, groupId, QStringLiteral("/symbols"), &GroupSymbols::FromJson, cancel);
    // A success is rebuilt with status 200, whatever status the read reported; a failure goes back
    // untouched with its own error and status.
    if (read.Ok())
        co_return Result<GroupSymbols>::Success(read.Value(), 200);
    co_return read;
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::UpdateGroupSymbolsAsync(QString groupId, bool restrictSymbols,
                                                                                  QStringList symbolIds, std::stop_token cancel) {
    const QStringList ids = symbolIds;
    // The flag and the list are sent together, so switching the restriction off still sends
    // whatever ids the caller passed.
    JsonBody::Object body{{"restrictSymbols", restrictSymbols}, {"symbolIds", JsonBody::Value(ids)}};
    co_return co_await Send({C::GroupSymbols, groupId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetGroupHaltAsync(QString groupId, bool halted, QString reason,
                                                                            std::stop_token cancel) {
    // Shares C::GroupHalt with the close-only switch. Only the key differs, so each call leaves
    // the other switch unmentioned.
    JsonBody::Object body{{"halted", halted}, {"reason", reason}};
    co_return co_await Send({C::GroupHalt, groupId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetGroupCloseOnlyAsync(QString groupId, bool closeOnly, QString reason,
                                                                                 std::stop_token cancel) {
    // "closeOnly" in place of "halted" is all that sets this apart from a halt.
    JsonBody::Object body{{"closeOnly", closeOnly}, {"reason", reason}};
    co_return co_await Send({C::GroupHalt, groupId}, std::move(body), cancel);
}

BackOfficeClient::Task<LeverageApplyPreview> BackOfficeClient::FetchLeverageApplyPreviewAsync(QString groupId, std::stop_token cancel) {
    const auto id = Segment(groupId);
    if (!id)
        co_return RefusedIdentifier<LeverageApplyPreview>();
    // The path is built once for both the request and Record; this read changes nothing.
    const QString path = GroupsPath + u'/' + *id + QStringLiteral("/apply-leverage");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<LeverageApplyPreview>(r, path, &LeverageApplyPreview::FromJson, true);
}

BackOfficeClient::Task<LeverageApplyResult> BackOfficeClient::ApplyGroupLeverageAsync(QString groupId, int expectedLeverage,
                                                                                      bool includeBelowStopOut, std::stop_token cancel) {
    // Both values come from the caller, as this method does not fetch the preview itself. Take
    // expectedLeverage from what the user was shown and not from a later read, or the request no
    // longer states what was agreed to.
    JsonBody::Object body{{"expectedLeverage", expectedLeverage}, {"includeBelowStopOut", includeBelowStopOut}};
    const Result<Json> r =
        co_await Send({C::GroupApplyLeverage, groupId}, std::move(body), cancel);
    co_return Record<LeverageApplyResult>(r, GroupsPath, &LeverageApplyResult::FromJson, true);
}

BackOfficeClient::Task<GroupMovePreview::Figures> BackOfficeClient::FetchGroupChangePreviewAsync(QString accountId, QString groupId,
                                                                                                 std::stop_token cancel) {
    const auto id = Segment(accountId);
    if (!id)
        co_return RefusedIdentifier<GroupMovePreview::Figures>();
    // The two ids are treated differently: accountId is a path segment and can be refused, while
    // groupId is a query value and is only escaped.
    const Result<Json> r = co_await Get(QStringLiteral("/api/manage/accounts/") + *id + QStringLiteral("/group-change-preview?groupId=") +
                                            api::ApiClient::Escape(groupId),
                                        cancel);
    // MovePreview receives the whole result and not just its JSON, so failed answers pass through
    // it as well.
    co_return BrokerAnswers::MovePreview(r);
}

}  // namespace ondel::backoffice
