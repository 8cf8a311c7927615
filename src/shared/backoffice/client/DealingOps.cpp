/*
 * Serves the dealing desk: the order queue, the desk switch, audit and activity feeds, and staff
 * actions on orders and positions. Reads pass their answer to a parser, and writes send a JSON
 * body under an entry of C. An empty cancel reason, an empty position selection and an unusable
 * account id are refused before a request is made. Several methods share one write and differ only
 * in the body or in how they read the answer, so a change to such an entry touches them all.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::backoffice {

using api::ApiClient;
using api::JsonBody;

namespace {

// Read by both mode fetches and used to label the flush answer.
const QString DeskTogglePath = QStringLiteral("/api/manage/dealing-desk-toggle");
const QString ManagePositionsPath = QStringLiteral("/api/manage/positions");
const QString ManageAccountsPath = QStringLiteral("/api/manage/accounts");
const QString ActionRequestsPath = QStringLiteral("/api/manage/position-action-requests");

}  // namespace

BackOfficeClient::Task<DealingQueue> BackOfficeClient::FetchDealingQueueAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/dealing-queue");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<DealingQueue>(r, path, &OpsAnswers::Queue);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::DealingActionAsync(QString orderId, QString action, JsonBody::Value price,
                                                                             QString reason, QString fillMode,
                                                                             std::stop_token cancel) {
    // price is a JsonBody::Value and not text, so the caller picks its JSON form. The other three
    // are plain strings and their keys are present even when empty.
    JsonBody::Object body{{"action", action}, {"price", price}, {"reason", reason}, {"fillMode", fillMode}};
    co_return co_await Send({C::DealingDecision, orderId}, std::move(body), cancel);
}

BackOfficeClient::Task<DealingDesk> BackOfficeClient::FetchDealingDeskAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/dealing-desk");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<DealingDesk>(r, path, &OpsAnswers::Desk);
}

BackOfficeClient::Task<bool> BackOfficeClient::FetchDealerOnAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(DeskTogglePath, cancel);
    // Parses the full mode and keeps one flag. Going through the same OpsAnswers::Mode as
    // FetchDeskModeAsync keeps the two from disagreeing about the same answer.
    co_return Record<bool>(r, DeskTogglePath, [](const Json& a) { return OpsAnswers::Mode(a).DealerOn; });
}

BackOfficeClient::Task<DeskMode> BackOfficeClient::FetchDeskModeAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(DeskTogglePath, cancel);
    co_return Record<DeskMode>(r, DeskTogglePath, &OpsAnswers::Mode);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetDealerOnAsync(bool dealerOn, std::stop_token cancel) {
    // Only "dealerOn" is named; the auto-hedge switch uses the same write with its own key.
    JsonBody::Object body{{"dealerOn", dealerOn}};
    co_return co_await Send({C::DeskToggle}, std::move(body), cancel);
}

// Sends exactly the request of SetDealerOnAsync but reads the flushed orders out of the answer.
// Call one or the other: using this to fetch the list after the plain version would send the
// switch a second time.
BackOfficeClient::Task<QList<FlushedOrder>> BackOfficeClient::SetDealerOnWithFlushAsync(bool dealerOn, std::stop_token cancel) {
    JsonBody::Object body{{"dealerOn", dealerOn}};
    const Result<Json> r = co_await Send({C::DeskToggle}, std::move(body), cancel);
    co_return Record<QList<FlushedOrder>>(r, DeskTogglePath, &DeskToggle::ParseFlushed);
}

BackOfficeClient::Task<QList<DealingAuditRow>> BackOfficeClient::FetchDealingAuditAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<DealingAuditRow>(QStringLiteral("/api/manage/audit"), &DealingAuditRow::FromJson, cancel);
}

BackOfficeClient::Task<QList<DealerFeedRow>> BackOfficeClient::FetchLiveActivityAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/live-activity");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<QList<DealerFeedRow>>(r, path, &OpsAnswers::LiveActivity);
}

BackOfficeClient::Task<OrderLatency> BackOfficeClient::FetchOrderLatencyAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/order-latency");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<OrderLatency>(r, path, &OrderLatency::FromJson);
}

// Only builds the request and sends nothing. It is not a coroutine, so references are enough for
// its parameters.
BackOfficeClient::Request BackOfficeClient::CancelOrderRequest(const QString& orderId, const std::optional<QString>& reason) {
    Request request{QStringLiteral("/api/manage/orders/") + ApiClient::Escape(orderId) + QStringLiteral("/cancel"), std::nullopt};
    // A missing reason and one of blanks both end up empty here and leave Body unset, while "
    // late fill " becomes "late fill".
    const QString trimmed = reason.value_or(QString()).trimmed();
    if (!trimmed.isEmpty())
        request.Body = JsonBody::Object{{"reason", trimmed}};
    return request;
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CancelOrderAsync(QString orderId, QString reason, std::stop_token cancel) {
    Request request = CancelOrderRequest(orderId, reason);
    // An unset Body means there was no usable reason, so the cancel ends here with status 400 and
    // no call to the server.
    if (!request.Body)
        co_return RefusedLocally<Json>(CancelReasonRequired, 400);
    // Only the body is taken from the built request. The route comes from the write entry with the
    // raw orderId, not from the escaped path. Body is known to be set at this point, which the
    // dereference relies on.
    co_return co_await Send({C::StaffOrderCancel, orderId}, std::move(*request.Body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::OpenPositionForAccountAsync(JsonBody::Object body, std::stop_token cancel) {
    // The caller supplies the finished body, account included; nothing is added or checked here.
    co_return co_await Send({C::StaffPositionOpen}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PlaceStaffPendingOrderAsync(QString accountId, JsonBody::Object body,
                                                                                      std::stop_token cancel) {
    // Here the account is named by the write entry, so the body does not have to be searched for
    // it.
    co_return co_await Send({C::StaffAccountOrder, accountId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AddManualPositionAsync(QString accountId, JsonBody::Object body,
                                                                                 std::stop_token cancel) {
    co_return co_await Send({C::StaffManualPosition, accountId}, std::move(body), cancel);
}

BackOfficeClient::Task<PriceTimeAnswer> BackOfficeClient::FetchPriceTimeAsync(QString accountId, QString symbolId, QString side,
                                                                             QString price, std::stop_token cancel) {
    // The id becomes part of the path, so it must pass Segment first; without a value there is
    // nothing that may be dereferenced below.
    const auto id = Segment(accountId);
    if (!id)
        co_return RefusedIdentifier<PriceTimeAnswer>();
    // The id is already a checked segment, while the three query values are free text and are
    // escaped one by one. The price stays text, so "1.10" is not reformatted as a number.
    const QString path = ManageAccountsPath + u'/' + *id + QStringLiteral("/manual-positions/price-time?symbolId=") +
                         ApiClient::Escape(symbolId) + QStringLiteral("&side=") + ApiClient::Escape(side) +
                         QStringLiteral("&price=") + ApiClient::Escape(price);
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<PriceTimeAnswer>(r, path, &PriceTimeAnswer::FromJson, true);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::BookPositionAsync(QString positionId, std::stop_token cancel) {
    // An empty object is sent, which is not the same as no body; DeleteGroupAsync passes nullopt
    // for that.
    JsonBody::Object body{};
    co_return co_await Send({C::StaffPositionBook, positionId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AdminModifyPositionAsync(QString positionId, std::optional<QString> slPrice,
                                                                                   std::optional<QString> tpPrice, QString reason,
                                                                                   std::stop_token cancel,
                                                                                   std::optional<QString> slAmount,
                                                                                   std::optional<QString> tpAmount) {
    JsonBody::Object body{{"reason", reason}};
    // The table holds pointers to the parameters, not copies. They live in the coroutine frame,
    // and the loop finishes before the await.
    const std::pair<const char*, const std::optional<QString>*> levels[] = {
        {"slPrice", &slPrice}, {"tpPrice", &tpPrice}, {"slAmount", &slAmount}, {"tpAmount", &tpAmount}};
    // Each level has three states. With slPrice "1.1050", tpPrice "" and no amounts, the body gets
    // the reason, slPrice as text and tpPrice as a default JsonBody::Value; the amount keys are
    // left out. Collapsing nullopt and "" would lose the difference between not mentioning a level
    // and sending it blank.
    for (const auto& [key, level] : levels)
        if (*level)
            body.emplace_back(QLatin1String(key), (*level)->isEmpty() ? JsonBody::Value() : JsonBody::Value(**level));
    co_return co_await Send({C::StaffPositionModify, positionId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AdminClosePositionAsync(QString positionId,
                                                                                  std::optional<JsonBody::Value> volume,
                                                                                  std::stop_token cancel) {
    JsonBody::Object body;
    // Without a volume the body is an empty object; no figure is made up on the caller's behalf.
    if (volume)
        body.emplace_back(QStringLiteral("volume"), *volume);
    co_return co_await Send({C::StaffPositionClose, positionId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AdminCloseByAsync(QString positionId, QString oppositePositionId,
                                                                            std::stop_token cancel) {
    // Both positions are named in the body, and the second one under "againstPositionId".
    JsonBody::Object body{{"positionId", positionId}, {"againstPositionId", oppositePositionId}};
    co_return co_await Send({C::StaffCloseBy}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CloseBulkAsync(QString scope, QString symbol, QString accountId,
                                                                         std::stop_token cancel) {
    // The three keys go out together, even those a given scope has no use for.
    JsonBody::Object body{{"scope", scope}, {"symbol", symbol}, {"accountId", accountId}};
    co_return co_await Send({C::StaffCloseBulk}, std::move(body), cancel);
}

BackOfficeClient::Task<BulkCloseResult> BackOfficeClient::CloseBulkDetailedAsync(QString scope, QString symbol, QString accountId,
                                                                                std::stop_token cancel) {
    // Serves only to label the answer. The request is the same as in CloseBulkAsync, so choose by
    // the answer needed and do not call both.
    const QString path = ManagePositionsPath + QStringLiteral("/close-bulk");
    JsonBody::Object body{{"scope", scope}, {"symbol", symbol}, {"accountId", accountId}};
    const Result<Json> r = co_await Send({C::StaffCloseBulk}, std::move(body), cancel);
    co_return Record<BulkCloseResult>(r, path, &BulkCloseResult::Parse);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CloseShownPositionsAsync(QStringList positionIds, std::stop_token cancel) {
    // An empty selection stops here with status 400. The write below is also the one for closing
    // by scope, so a call that names no position must not reach it.
    if (positionIds.isEmpty())
        co_return RefusedLocally<Json>(NoPositionsChosen, 400);
    const QStringList ids = positionIds;
    JsonBody::Object body{{"positionIds", JsonBody::Value(ids)}};
    co_return co_await Send({C::StaffCloseBulk}, std::move(body), cancel);
}

BackOfficeClient::Task<QList<PositionActionRequest>> BackOfficeClient::FetchPositionActionRequestsAsync(bool all,
                                                                                                      std::stop_token cancel) {
    // Without all there is no query and the server's own default selection applies; "?status=ALL"
    // asks for it explicitly.
    const QString path = all ? ActionRequestsPath + QStringLiteral("?status=ALL") : ActionRequestsPath;
    co_return co_await _api.ListAsync<PositionActionRequest>(path, &PositionActionRequest::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ReviewPositionActionAsync(QString requestId, bool approve,
                                                                                    QString reviewNote, std::stop_token cancel) {
    JsonBody::Object body{{"reviewNote", reviewNote}};
    // The decision lies in which write is chosen, not in the body, which holds the note either
    // way. Swapping the two entries would turn an approval into a rejection without any visible
    // change in the data sent.
    co_return co_await Send({approve ? C::ActionRequestApprove : C::ActionRequestReject, requestId}, std::move(body), cancel);
}

}  // namespace ondel::backoffice
