/*
 * Carries the back-office calls that move or settle money: funds requests, staff funds, transfers,
 * payment methods and balance adjustments. Fetches go through Get and writes through Send, and the
 * answers are turned into typed results by record readers and ClientAnswers. Lists used for
 * settling are refused unless their rows can be identified, and they keep the response headers.
 * The staff funds calls and the funds view also update StaffFundsSupport, state shared outside the
 * client, and name the server to it before noting what that server answered.
 */
#include "shared/backoffice/client/BackOfficeClient.h"


#include "shared/api/Changes.h"

#include "shared/backoffice/money/StaffFundsSupport.h"

#include <QCoroCore>

namespace ondel::backoffice {

using api::ApiClient;
using api::JsonBody;

namespace {

const QString FundsRequestsPath = QStringLiteral("/api/manage/funds-requests");
const QString BalanceAdjustmentsPath = QStringLiteral("/api/manage/balance-adjustment-requests");

// Only a route that is missing turns staff funds off; any other refusal leaves the note as it was.
template <class T>
StaffFundsAnswer<T> NoteStaffFundsSupport(StaffFundsAnswer<T> answer) {
    // The first member is set on success and the second on failure. An error that is not a missing
    // route matches neither branch and changes nothing.
    if (answer.first)
        StaffFundsSupport::Confirmed();
    else if (answer.second && answer.second->RouteMissing())
        StaffFundsSupport::RouteMissing();
    // The answer comes back unchanged, which lets callers wrap their co_return expression in this
    // function.
    return answer;
}

// A list that keeps the answer's headers: money is settled by these lists, and one cut at the server's row limit
// must say so. Only rows that are objects carrying their ids are a list to settle money by.
template <typename T, typename Reader>
api::ApiResult<QList<T>> MoneyOpsList(const api::ApiResult<io::JsonElement>& r, const QString& path, Reader&& read) {
    if (!r.Ok())
        return BackOfficeClient::Carried<QList<T>>(r).WithHeaders(r.HeadersPtr());
    // Runs before the rows are parsed, so an unusable list becomes a failure that names the path.
    // Without it a caller might take such an answer for a list with nothing left to settle.
    if (!api::ReadLookupRows(r, u"rows"))
        return api::ApiResult<QList<T>>::Fail(api::ApiClient::UnexpectedFrom(path, QStringLiteral("expected a list of rows")), r.Status(),
                                              QString());
    return api::ApiClient::ParseListBody<T>(r.Value(), read, path, r.Status()).WithHeaders(r.HeadersPtr());
}

}  // namespace

// Makes the same checks as MoneyOpsList but spells them out, because the result is one
// FundsRequests record and not a plain list. A change to the rule for usable rows has to be made
// in both places.
BackOfficeClient::Task<FundsRequests> BackOfficeClient::FetchFundsRequestsAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(FundsRequestsPath, cancel);
    if (!r.Ok())
        co_return Carried<FundsRequests>(r);
    // Money is settled by what this list shows: an answer without a list of rows that carry their ids shows nothing.
    if (!api::ReadLookupRows(r, u"rows"))
        co_return Result<FundsRequests>::Fail(api::ApiClient::UnexpectedFrom(FundsRequestsPath, QStringLiteral("expected a list of rows")),
                                              r.Status(), QString());
    co_return Result<FundsRequests>::Success(FundsRequests::FromJson(r.Value()), r.Status()).WithHeaders(r.HeadersPtr());
}

BackOfficeClient::Task<FundsView> BackOfficeClient::FetchFundsViewAsync(QString accountId, QString from, QString to, QString range,
                                                                      std::stop_token cancel) {
    const QString path = FundsRequestsPath + ClientAnswers::FundsQuery(accountId, from, to, range);
    const QString server = _api.BaseUrl();   // read before the wait: the client may be gone after it
    const Result<Json> r = co_await Get(path, cancel);
    if (!r.Ok())
        co_return Carried<FundsView>(r, true);
    FundsView view = FundsView::FromJson(r.Value());
    // Names the server that was asked, using the copy taken before the wait, and must come before
    // Observe so that the rows are noted under that server.
    StaffFundsSupport::ServerIs(server);
    StaffFundsSupport::Observe(view.Base.Rows);
    // The view is moved away here, so Observe has to read its rows first.
    co_return Result<FundsView>::Success(std::move(view), r.Status());
}

// One operation serves each decision; the action text in the body tells them apart and is not
// checked here. The pair in the result is whatever FundsAction reads from the answer.
BackOfficeClient::Task<std::pair<bool, QString>> BackOfficeClient::FundsRequestActionAsync(QString id, QString action, QString note,
                                                                                         std::stop_token cancel) {
    JsonBody::Object body{{"action", action}, {"note", note}};
    const Result<Json> r = co_await Send({C::FundsDecision, id}, std::move(body), cancel);
    if (!r.Ok())
        co_return Carried<std::pair<bool, QString>>(r, true);
    co_return Result<std::pair<bool, QString>>::Success(ClientAnswers::FundsAction(r.Value()), r.Status());
}

// The account id is passed apart from the two fixed pieces around it; together they form
// /api/manage/accounts/, the id, then /funds-history.
BackOfficeClient::Task<FundsHistory> BackOfficeClient::FetchFundsHistoryAsync(QString accountId, std::stop_token cancel) {
    co_return co_await RecordAtAsync<FundsHistory>(QStringLiteral("/api/manage/accounts"), accountId, QStringLiteral("/funds-history"),
                                                   &FundsHistory::FromJson, cancel);
}

QCoro::Task<StaffFundsAnswer<StaffFundsFormData>> BackOfficeClient::FetchStaffFundsFormAsync(QString accountId,
                                                                                             std::stop_token cancel) {
    // A refused id gives an error with status 0, as no request was made. It returns before
    // StaffFundsSupport is touched, so a bad id says nothing about whether the server offers staff
    // funds.
    if (!Segment(accountId))
        co_return StaffFundsAnswer<StaffFundsFormData>{std::nullopt, StaffFundsError{0, QString(), InvalidIdentifier}};
    // Set before the wait, while the client is certain to exist; the code after the wait uses no
    // member of it.
    StaffFundsSupport::ServerIs(_api.BaseUrl());
    const Result<Json> r = co_await Get(ClientAnswers::StaffFundsPath(accountId), cancel);
    co_return NoteStaffFundsSupport(ClientAnswers::StaffFunds<StaffFundsFormData>(
        r, [](const Result<Json>& ok) { return StaffFundsFormData::FromJson(ok.Value()); }));
}

// The id and then the request itself are checked before anything is sent, and either refusal
// leaves the StaffFundsSupport note alone. Only an answer to the actual request can change that
// note.
QCoro::Task<StaffFundsAnswer<StaffFundsResult>> BackOfficeClient::RecordStaffFundsAsync(QString accountId, StaffFundsRequest req,
                                                                                        std::stop_token cancel) {
    if (!Segment(accountId))
        co_return StaffFundsAnswer<StaffFundsResult>{std::nullopt, StaffFundsError{0, QString(), InvalidIdentifier}};
    if (auto refusal = ClientAnswers::StaffFundsRefusal(req))
        co_return StaffFundsAnswer<StaffFundsResult>{std::nullopt, std::move(refusal)};
    StaffFundsSupport::ServerIs(_api.BaseUrl());
    JsonBody::Object body = req.Body();
    const Result<Json> r = co_await Send({C::StaffFunds, accountId}, std::move(body), cancel);
    // The reader gets the HTTP status as well as the body, unlike the one for the form, so
    // StaffFundsResult can depend on both.
    co_return NoteStaffFundsSupport(ClientAnswers::StaffFunds<StaffFundsResult>(
        r, [](const Result<Json>& ok) { return StaffFundsResult::FromJson(ok.Value(), ok.Status()); }));
}

BackOfficeClient::Task<QList<TransferRow>> BackOfficeClient::FetchTransfersAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/transfers");
    const Result<Json> r = co_await Get(path, cancel);
    co_return MoneyOpsList<TransferRow>(r, path, &TransferRow::FromJson);
}

// The amount travels as the text it was given, with no conversion here that could round it.
// Neither it nor the two account ids are compared or checked before sending.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CreateTransferAsync(QString fromAccountId, QString toAccountId, QString amount,
                                                                              QString note, std::stop_token cancel) {
    JsonBody::Object body{{"fromAccountId", fromAccountId}, {"toAccountId", toAccountId}, {"amount", amount}, {"note", note}};
    co_return co_await Send({C::TransferCreate}, std::move(body), cancel);
}

BackOfficeClient::Task<QList<PaymentMethod>> BackOfficeClient::FetchPaymentMethodsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<PaymentMethod>(QStringLiteral("/api/manage/payment-methods"), &PaymentMethod::FromJson, cancel);
}

// No id goes with the operation, so whatever identifies the method has to be in the body that
// PaymentMethodBody builds.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SavePaymentMethodAsync(PaymentMethod method, std::stop_token cancel) {
    JsonBody::Object body = ClientAnswers::PaymentMethodBody(method);
    co_return co_await Send({C::PaymentMethods}, std::move(body), cancel);
}

BackOfficeClient::Task<QList<BalanceAdjustmentRequest>> BackOfficeClient::FetchBalanceAdjustmentRequestsAsync(bool includeAll,
                                                                                                            std::stop_token cancel) {
    // Without includeAll the bare path is requested and the server decides which requests to list;
    // with it, ?status=ALL is added. The same string is handed to MoneyOpsList, so an error names
    // the exact request.
    const QString path = BalanceAdjustmentsPath + (includeAll ? QStringLiteral("?status=ALL") : QString());
    const Result<Json> r = co_await Get(path, cancel);
    co_return MoneyOpsList<BalanceAdjustmentRequest>(r, path, &BalanceAdjustmentRequest::FromJson);
}

// The decision lies in the operation, not in the body: approve false sends BalanceAdjustmentReject
// with the same single reviewNote key. Swapping the two operations would reverse the decision with
// nothing in the body to show it.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ReviewBalanceAdjustmentAsync(QString requestId, bool approve,
                                                                                       QString reviewNote, std::stop_token cancel) {
    JsonBody::Object body{{"reviewNote", reviewNote}};
    co_return co_await Send({approve ? C::BalanceAdjustmentApprove : C::BalanceAdjustmentReject, requestId}, std::move(body), cancel);
}

}  // namespace ondel::backoffice
