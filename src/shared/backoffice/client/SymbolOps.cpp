#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::backoffice {

using api::JsonBody;

namespace {
const QString SymbolsPath = QStringLiteral("/api/manage/symbols");
}

BackOfficeClient::Task<QList<BrokerSymbol>> BackOfficeClient::FetchBrokerSymbolsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<BrokerSymbol>(SymbolsPath, &BrokerSymbol::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SaveBrokerSymbolAsync(BrokerSymbol symbol, std::stop_token cancel) {
    JsonBody::Object body = BrokerAnswers::SymbolSaveBody(symbol);
    co_return co_await Send(QStringLiteral("PATCH"), SymbolsPath, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::AddSymbolAsync(QString symbolName, std::optional<QString> fromBrokerSymbolId,
                                                                         std::stop_token cancel) {
    JsonBody::Object body;
    if (fromBrokerSymbolId && !fromBrokerSymbolId->isEmpty())
        body.emplace_back(QStringLiteral("fromBrokerSymbolId"), *fromBrokerSymbolId);
    body.emplace_back(QStringLiteral("symbolName"), symbolName);
    co_return co_await Send(QStringLiteral("POST"), SymbolsPath, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchSymbolsBulkAsync(QStringList ids, JsonBody::Object set,
                                                                                std::stop_token cancel) {
    const QStringList symbolIds = ids;
    JsonBody::Object body{{"ids", JsonBody::Value(symbolIds)}, {"set", JsonBody::Value(std::move(set))}};
    co_return co_await Send(QStringLiteral("PATCH"), SymbolsPath + QStringLiteral("/bulk"), std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SaveSymbolOrderAsync(QList<std::pair<QString, int>> order,
                                                                               std::stop_token cancel) {
    JsonBody::Object body = BrokerAnswers::SymbolOrderBody(order);
    co_return co_await Send(QStringLiteral("PATCH"), SymbolsPath + QStringLiteral("/order"), std::move(body), cancel);
}

BackOfficeClient::Task<QList<TradingSession>> BackOfficeClient::FetchSymbolSessionsAsync(QString brokerSymbolId, std::stop_token cancel) {
    const auto id = Segment(brokerSymbolId);
    if (!id)
        co_return RefusedIdentifier<QList<TradingSession>>();
    const Result<Json> r = co_await Get(SymbolsPath + u'/' + *id + QStringLiteral("/sessions"), cancel);
    if (!r.Ok())
        co_return Carried<QList<TradingSession>>(r);
    co_return Result<QList<TradingSession>>::Success(BrokerAnswers::SessionRows(r.Value()), r.Status());
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SaveSymbolSessionsAsync(QString brokerSymbolId, QList<TradingSession> sessions,
                                                                                  std::stop_token cancel) {
    JsonBody::Object body = BrokerAnswers::SessionsBody(sessions);
    co_return co_await SendToAsync(QStringLiteral("PUT"), SymbolsPath, brokerSymbolId, QStringLiteral("/sessions"), std::move(body), cancel);
}

BackOfficeClient::Task<QList<SymbolSession>> BackOfficeClient::FetchSymbolWeekAsync(QString brokerSymbolId, std::stop_token cancel) {
    const auto id = Segment(brokerSymbolId);
    if (!id)
        co_return RefusedIdentifier<QList<SymbolSession>>();
    const Result<Json> r = co_await Get(SymbolsPath + u'/' + *id + QStringLiteral("/sessions"), cancel);
    if (!r.Ok())
        co_return Carried<QList<SymbolSession>>(r, true);
    co_return Result<QList<SymbolSession>>::Success(BrokerAnswers::WeekRows(r.Value()), r.Status());
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SaveSymbolWeekAsync(QString brokerSymbolId, QList<SymbolSession> sessions,
                                                                              std::stop_token cancel) {
    JsonBody::Object body = BrokerAnswers::WeekBody(sessions);
    co_return co_await SendToAsync(QStringLiteral("PUT"), SymbolsPath, brokerSymbolId, QStringLiteral("/sessions"), std::move(body), cancel);
}

BackOfficeClient::Task<QList<SymbolHoursPreset>> BackOfficeClient::FetchSymbolPresetsAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(SymbolsPath + QStringLiteral("/presets"), cancel);
    if (!r.Ok())
        co_return Carried<QList<SymbolHoursPreset>>(r, true);
    co_return Result<QList<SymbolHoursPreset>>::Success(BrokerAnswers::Presets(r.Value()), r.Status());
}

BackOfficeClient::Task<ImportPreview> BackOfficeClient::ImportSymbolsAsync(QString csv, bool dryRun, std::stop_token cancel) {
    const QString path = SymbolsPath + QStringLiteral("/import") + (dryRun ? QStringLiteral("?dryRun=1") : QString());
    const Result<Json> r = co_await _api.SendTextAsync(QStringLiteral("POST"), path, std::move(csv), QStringLiteral("text/csv"), cancel);
    co_return Record<ImportPreview>(r, path, &ImportPreview::FromJson, true);
}

}  // namespace ondel::backoffice
