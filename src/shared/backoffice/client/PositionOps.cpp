/*
 * Reads positions, margin, deals, executions and candles, and sends the delete, void and reverse
 * actions. Methods that handle the raw answer await Get or Send, pass a failure on in their own
 * result type and otherwise parse the value; the rest leave that to shared list and record
 * readers. The two managed-position reads share the client's _fx: the full list loads it and the
 * one-account read merges into it. Deal lists come in two forms, plain through _api.ListAsync or
 * with the response headers kept through DealListAsync.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::backoffice {

using api::ApiClient;
using api::JsonBody;

namespace {

const QString PositionsPath = QStringLiteral("/api/manage/positions");
const QString DealsPath = QStringLiteral("/api/manage/deals");

// "?from=…&to=…&accountId=…" of the filters that are not blank, plus extra parts at the end.
QString DealQuery(const QString& from, const QString& to, const QString& accountId, const QString& groupId,
                  const QStringList& extra = {}) {
    // Extra parts are appended unescaped, so they must already be complete key=value texts.
    // Account 7 with the extra deleted=1 gives ?accountId=7&deleted=1; without filters the extra
    // opens the query itself, as ?deleted=1.
    QString q = BackOfficeClient::Query({{"from", from}, {"to", to}, {"accountId", accountId}, {"groupId", groupId}});
    for (const QString& part : extra)
        q += (q.isEmpty() ? u'?' : u'&') + part;
    return q;
}

// A list read from the answer that keeps the answer's headers, on failure too.
template <typename T, typename Reader>
api::ApiResult<QList<T>> PositionOpsList(const api::ApiResult<io::JsonElement>& r, const QString& path, Reader&& read) {
    if (!r.Ok())
        return BackOfficeClient::Carried<QList<T>>(r).WithHeaders(r.HeadersPtr());
    return ApiClient::ParseListBody<T>(r.Value(), read, path, r.Status()).WithHeaders(r.HeadersPtr());
}

}  // namespace

BackOfficeClient::Task<QList<ManagePosition>> BackOfficeClient::FetchManagePositionsAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(PositionsPath, cancel);
    // The parser gets the client's own _fx, so a successful read of the full list also loads its
    // rates. The client has to outlive the await, as the coroutine uses it again afterwards.
    co_return Record<QList<ManagePosition>>(r, PositionsPath, [this](const Json& a) { return ParseManagePositions(a, &_fx); });
}

BackOfficeClient::Task<QList<ManagePosition>> BackOfficeClient::FetchAccountManagePositionsAsync(QString accountId,
                                                                                               std::stop_token cancel) {
    const QString path = PositionsPath + QStringLiteral("?accountId=") + ApiClient::Escape(accountId);
    const Result<Json> r = co_await Get(path, cancel);
    if (!r.Ok())
        co_return Carried<QList<ManagePosition>>(r);
    // No book is passed because ParseManagePositions would call LoadServer on _fx, and this answer
    // is for a single account. Its quotes are merged further down instead, after the rows have
    // proved readable.
    auto read = ParseManagePositions(r.Value(), nullptr);
    // The request itself succeeded but its content did not, so the failure keeps the real status
    // and headers and names the path with the reader's reason.
    if (!read)
        co_return Result<QList<ManagePosition>>::Fail(ApiClient::UnexpectedFrom(path, read.Refusal()), r.Status(), QString())
            .WithHeaders(r.HeadersPtr());
    if (r.Value().IsObject() && r.Value().Has(u"fx"))
        _fx.MergeServerQuotes(r.Value()[u"fx"]);
    QList<ManagePosition> rows;
    // Rows are filtered again by account, so the result holds even if the server returns more than
    // was asked for. Rows for accounts 7, 7 and 9 with 7 requested leave two; no match gives an
    // empty success.
    for (ManagePosition& p : read.Take())
        if (p.AccountId == accountId)
            rows.append(std::move(p));
    co_return Result<QList<ManagePosition>>::Success(std::move(rows), r.Status()).WithHeaders(r.HeadersPtr());
}

BackOfficeClient::Task<QList<AccountOpenPosition>> BackOfficeClient::FetchAccountPositionsAsync(QString accountId,
                                                                                              std::stop_token cancel) {
    // This uses the smaller AccountOpenPosition record and the lenient OpenPositions reader, and
    // it does not touch _fx.
    co_return co_await RecordAtAsync<QList<AccountOpenPosition>>(QStringLiteral("/api/manage/accounts"), accountId,
                                                                 QStringLiteral("/positions"), &OpsAnswers::OpenPositions, cancel);
}

BackOfficeClient::Task<QList<MarginRow>> BackOfficeClient::FetchMarginAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<MarginRow>(QStringLiteral("/api/manage/margin"), &MarginRow::FromJson, cancel);
}

BackOfficeClient::Task<QList<ManageDeal>> BackOfficeClient::FetchDealsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<ManageDeal>(DealsPath, &ManageDeal::FromJson, cancel);
}

BackOfficeClient::Task<QList<ManageDeal>> BackOfficeClient::FetchDealsAsync(QString from, QString to, QString accountId,
                                                                          QString groupId, std::stop_token cancel) {
    // With every filter blank DealQuery adds nothing, and the request is the same as in the
    // overload above.
    co_return co_await _api.ListAsync<ManageDeal>(DealsPath + DealQuery(from, to, accountId, groupId), &ManageDeal::FromJson, cancel);
}

// Goes through Get and PositionOpsList instead of _api.ListAsync so that the response headers stay
// on the result, for a failure too.
BackOfficeClient::Task<QList<ManageDeal>> BackOfficeClient::DealListAsync(QString path, std::stop_token cancel) {
    const Result<Json> r = co_await Get(path, cancel);
    co_return PositionOpsList<ManageDeal>(r, path, &ManageDeal::FromJson);
}

BackOfficeClient::Task<QList<ManageDeal>> BackOfficeClient::FetchDealsWithCapAsync(QString from, QString to, QString accountId,
                                                                                 QString groupId, std::stop_token cancel) {
    // Asks for the same path as the filtered FetchDealsAsync; what differs is that callers here
    // can also read the response headers.
    co_return co_await DealListAsync(DealsPath + DealQuery(from, to, accountId, groupId), cancel);
}

BackOfficeClient::Task<QList<ManageDeal>> BackOfficeClient::FetchDealsPageAsync(QString from, QString to, QString accountId,
                                                                              bool includeDeleted, std::stop_token cancel) {
    // The flag is left out when deleted deals are not wanted, rather than sent as deleted=0.
    const QStringList extra = includeDeleted ? QStringList{QStringLiteral("deleted=1")} : QStringList{};
    co_return co_await DealListAsync(DealsPath + DealQuery(from, to, accountId, {}, extra), cancel);
}

BackOfficeClient::Task<QList<ManageExecution>> BackOfficeClient::FetchDealExecutionsAsync(QString from, QString to,
                                                                                        QString accountId, std::stop_token cancel) {
    const QString filters = DealQuery(from, to, accountId, {});
    // Executions live under the deals path and are chosen by view=deals. The filters come with
    // their own question mark, which mid(1) removes: ?accountId=7 becomes ?view=deals&accountId=7.
    const QString path = DealsPath + QStringLiteral("?view=deals") + (filters.isEmpty() ? QString() : u'&' + filters.mid(1));
    const Result<Json> r = co_await Get(path, cancel);
    co_return PositionOpsList<ManageExecution>(r, path, &ManageExecution::FromJson);
}

BackOfficeClient::Task<PositionReplay> BackOfficeClient::FetchPositionReplayAsync(QString positionId, std::stop_token cancel) {
    co_return co_await RecordAtAsync<PositionReplay>(PositionsPath, positionId, QStringLiteral("/replay"), &PositionReplay::FromJson,
                                                     cancel);
}

BackOfficeClient::Task<DealAction> BackOfficeClient::DeleteDealAsync(QString positionId, QString reason, std::stop_token cancel) {
    JsonBody::Object body{{"reason", reason}};
    const Result<Json> r = co_await Send({C::PositionDelete, positionId}, std::move(body), cancel);
    if (!r.Ok())
        co_return Carried<DealAction>(r);
    // Success means the server took the request, not that the deal is gone: the DealAction says
    // whether it still waits for approval and under which request id.
    co_return Result<DealAction>::Success(OpsAnswers::Deal(r), r.Status());
}

BackOfficeClient::Task<DealAction> BackOfficeClient::VoidDealAsync(QString positionId, std::stop_token cancel) {
    // Voiding takes no reason, so the body is an empty object.
    JsonBody::Object body{};
    const Result<Json> r =
        co_await Send({C::PositionVoid, positionId}, std::move(body), cancel);
    if (!r.Ok())
        co_return Carried<DealAction>(r);
    co_return Result<DealAction>::Success(OpsAnswers::Deal(r), r.Status());
}

BackOfficeClient::Task<bool> BackOfficeClient::ReversePositionAsync(QString positionId, QString mode, std::stop_token cancel) {
    JsonBody::Object body{{"mode", mode}};
    const Result<Json> r =
        co_await Send({C::PositionReverse, positionId}, std::move(body), cancel);
    if (!r.Ok())
        co_return Carried<bool>(r);
    // The bool answers whether the reversal is pending, not whether it worked. False with an Ok
    // result means it is not waiting for approval.
    co_return Result<bool>::Success(OpsAnswers::Pending(r), r.Status());
}

BackOfficeClient::Task<bool> BackOfficeClient::ReversePositionAsync(QString positionId, QString mode, std::optional<QString> reason,
                                                                  std::stop_token cancel) {
    // The reason key is always present in this overload: an unset reason is sent as an empty text
    // and a given one is trimmed. The overload above leaves the key out altogether.
    JsonBody::Object body{{"mode", mode}, {"reason", reason.value_or(QString()).trimmed()}};
    const Result<Json> r =
        co_await Send({C::PositionReverse, positionId}, std::move(body), cancel);
    if (!r.Ok())
        co_return Carried<bool>(r);
    co_return Result<bool>::Success(OpsAnswers::Pending(r), r.Status());
}

QCoro::Task<BackOfficeClient::CandlesAnswer> BackOfficeClient::FetchManageCandlesAsync(QString symbol, QString timeframe, int limit,
                                                                                       std::stop_token cancel) {
    // fetch_add returns the value before the increment, so adding 1 gives the number just taken.
    // It is atomic, so concurrent calls get different numbers, and it is taken before the await,
    // so numbers follow the order of asking and not of answering. A caller can use that to drop a
    // late answer.
    const int requestId = _nextCandleRequestId.fetch_add(1) + 1;
    const QString path = QStringLiteral("/api/manage/candles?symbol=") + ApiClient::Escape(symbol) + QStringLiteral("&tf=") +
                         ApiClient::Escape(timeframe) + ApiClient::LimitQuery(limit);
    const Result<Json> r = co_await Get(path, cancel);
    // A failure carries the request number as well, so it can be matched to its request just like
    // a success.
    if (!r.Ok())
        co_return CandlesAnswer{requestId, Carried<QList<api::CandleRow>>(r)};
    QList<api::CandleRow> rows;
    // A candle that cannot be read is skipped, unlike a position row, which fails its whole list.
    // An answer that is no array gives a success with no candles.
    if (r.Value().IsArray())
        for (const Json& e : r.Value().Items())
            if (auto row = api::CandleRow::FromJson(e))
                rows.append(*row);
    co_return CandlesAnswer{requestId, Result<QList<api::CandleRow>>::Success(std::move(rows), r.Status())};
}

QCoro::Task<BackOfficeClient::CandlesAnswer> BackOfficeClient::FetchManageCandlesAsync(QString symbol, QString timeframe,
                                                                                       std::stop_token cancel) {
    // Passes a limit of 0 and leaves its effect on the query to LimitQuery; the request number is
    // taken once, inside the call.
    co_return co_await FetchManageCandlesAsync(symbol, timeframe, 0, cancel);
}

}  // namespace ondel::backoffice
