/*
 * Reads and edits the broker's symbols, their trading hours, their order and their CSV import.
 * Write bodies for whole records come from BrokerAnswers, and small ones are built in place. Reads
 * that answer with an array share SymbolArrayAnswer, which takes the row parser as an argument.
 * The sessions of a symbol can be read and saved in two shapes, TradingSession and SymbolSession,
 * over the same path and the same command. An id placed in a path by hand goes through Segment
 * first.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::backoffice {

using api::JsonBody;

namespace {
const QString SymbolsPath = QStringLiteral("/api/manage/symbols");

// An array answer: one element per item, an empty list for anything but an array; a failure carried.
template <typename T, typename Reader>
api::ApiResult<QList<T>> SymbolArrayAnswer(const api::ApiResult<io::JsonElement>& r, Reader read, bool withBody) {
    // The failure must be passed on before Value() is read. A success keeps the status of the
    // original answer along with the parsed list.
    if (!r.Ok())
        return BackOfficeClient::Carried<QList<T>>(r, withBody);
    return api::ApiResult<QList<T>>::Success(read(r.Value()), r.Status());
}
}  // namespace

BackOfficeClient::Task<QList<BrokerSymbol>> BackOfficeClient::FetchBrokerSymbolsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<BrokerSymbol>(SymbolsPath, &BrokerSymbol::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SaveBrokerSymbolAsync(BrokerSymbol symbol, std::stop_token cancel) {
    JsonBody::Object body = BrokerAnswers::SymbolSaveBody(symbol);
    co_return co_await Send({C::SymbolsUpdate}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AddSymbolAsync(QString symbolName, std::optional<QString> fromBrokerSymbolId,
                                                                         std::stop_token cancel) {
    JsonBody::Object body;
    // Missing and empty source ids are treated alike: the key is left out, and the body holds just
    // symbolName. With a source, both fields are sent.
    if (fromBrokerSymbolId && !fromBrokerSymbolId->isEmpty())
        body.emplace_back(QStringLiteral("fromBrokerSymbolId"), *fromBrokerSymbolId);
    body.emplace_back(QStringLiteral("symbolName"), symbolName);
    co_return co_await Send({C::SymbolCreate}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchSymbolsBulkAsync(QStringList ids, JsonBody::Object set,
                                                                                std::stop_token cancel) {
    const QStringList symbolIds = ids;
    // One set of changes is sent once for all the ids, nested under "set". The set is moved into
    // the body, so it is gone from the parameter afterwards.
    JsonBody::Object body{{"ids", JsonBody::Value(symbolIds)}, {"set", JsonBody::Value(std::move(set))}};
    co_return co_await Send({C::SymbolsBulk}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SaveSymbolOrderAsync(QList<std::pair<QString, int>> order,
                                                                               std::stop_token cancel) {
    // The pairs are handed over in the order the caller gave them, with no sorting or check for
    // duplicates here.
    JsonBody::Object body = BrokerAnswers::SymbolOrderBody(order);
    co_return co_await Send({C::SymbolsOrder}, std::move(body), cancel);
}

BackOfficeClient::Task<QList<TradingSession>> BackOfficeClient::FetchSymbolSessionsAsync(QString brokerSymbolId, std::stop_token cancel) {
    const auto id = Segment(brokerSymbolId);
    // A refused id ends the call before any request, with an error of the same result type, so
    // callers handle it like any other failure.
    if (!id)
        co_return RefusedIdentifier<QList<TradingSession>>();
    const Result<Json> r = co_await Get(SymbolsPath + u'/' + *id + QStringLiteral("/sessions"), cancel);
    // Reads the answer as TradingSession rows, whereas FetchSymbolWeekAsync reads the same path as
    // SymbolSession rows. A change to the path must be made in both.
    co_return SymbolArrayAnswer<TradingSession>(r, &BrokerAnswers::SessionRows, false);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SaveSymbolSessionsAsync(QString brokerSymbolId, QList<TradingSession> sessions,
                                                                                  std::stop_token cancel) {
    JsonBody::Object body = BrokerAnswers::SessionsBody(sessions);
    co_return co_await Send({C::SymbolSessions, brokerSymbolId}, std::move(body), cancel);
}

BackOfficeClient::Task<QList<SymbolSession>> BackOfficeClient::FetchSymbolWeekAsync(QString brokerSymbolId, std::stop_token cancel) {
    const auto id = Segment(brokerSymbolId);
    if (!id)
        co_return RefusedIdentifier<QList<SymbolSession>>();
    const Result<Json> r = co_await Get(SymbolsPath + u'/' + *id + QStringLiteral("/sessions"), cancel);
    co_return SymbolArrayAnswer<SymbolSession>(r, &BrokerAnswers::WeekRows, true);
}

// Uses the same SymbolSessions command as SaveSymbolSessionsAsync, with a body built from the
// week's rows. Both write to the same symbol's sessions, so they are two forms of one save.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SaveSymbolWeekAsync(QString brokerSymbolId, QList<SymbolSession> sessions,
                                                                              std::stop_token cancel) {
    JsonBody::Object body = BrokerAnswers::WeekBody(sessions);
    co_return co_await Send({C::SymbolSessions, brokerSymbolId}, std::move(body), cancel);
}

BackOfficeClient::Task<QList<SymbolHoursPreset>> BackOfficeClient::FetchSymbolPresetsAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(SymbolsPath + QStringLiteral("/presets"), cancel);
    co_return SymbolArrayAnswer<SymbolHoursPreset>(r, &BrokerAnswers::Presets, true);
}

BackOfficeClient::Task<ImportPreview> BackOfficeClient::ImportSymbolsAsync(QString csv, bool dryRun, std::stop_token cancel) {
    // This path is only what Record is given with the answer; the request itself is addressed by
    // write below. The dry-run query is therefore built twice and must stay the same in both
    // places.
    const QString path = SymbolsPath + QStringLiteral("/import") + (dryRun ? QStringLiteral("?dryRun=1") : QString());
    const api::Write write = api::Write(C::SymbolsImport).WithQuery(dryRun ? QStringLiteral("?dryRun=1") : QString());
    // The CSV goes out as plain text with its own content type instead of through Send, which the
    // JSON writes use. It is moved, so the text is not available after this line.
    const Result<Json> r = co_await _api.SendTextAsync(write, std::move(csv), QStringLiteral("text/csv"), cancel);
    co_return Record<ImportPreview>(r, path, &ImportPreview::FromJson, true);
}

}  // namespace ondel::backoffice
