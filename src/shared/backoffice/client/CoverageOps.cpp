/*
 * Reads and sets the coverage account, reads the coverage and hedge books, and sends coverage
 * orders, hedge and close-legs requests and the auto-hedge switch. Each coroutine builds a path or
 * a JSON body, awaits one API call and returns its result. Typed answers go through Record with a
 * path and a parser, while the order and the switch hand back the raw JSON result. Parameters are
 * taken by value because they must live in the coroutine frame across the await.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::backoffice {

using api::JsonBody;

namespace {
// Used for the read and for labelling the answer of the write; the write's own route comes from
// C::CoverageAccount.
const QString CoverageAccountPath = QStringLiteral("/api/manage/coverage/account");
}

BackOfficeClient::Task<CoverageAccountState> BackOfficeClient::FetchCoverageAccountAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(CoverageAccountPath, cancel);
    co_return Record<CoverageAccountState>(r, CoverageAccountPath, &CoverageAccountState::FromJson, true);
}

BackOfficeClient::Task<CoverageAccountState> BackOfficeClient::SetCoverageAccountAsync(QString accountId, std::stop_token cancel) {
    JsonBody::Object body{{"accountId", accountId}};
    const Result<Json> r = co_await Send({C::CoverageAccount}, std::move(body), cancel);
    co_return Record<CoverageAccountState>(r, CoverageAccountPath, &CoverageAccountState::FromJson, true);
}

BackOfficeClient::Task<CoverageBook> BackOfficeClient::FetchCoverageBookAsync(QString range, std::stop_token cancel) {
    // The range is caller text, so it is escaped: a raw "&" in it would start a second query
    // parameter.
    const QString path = QStringLiteral("/api/manage/coverage/book?range=") + api::ApiClient::Escape(range);
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<CoverageBook>(r, path, &CoverageBook::FromJson, true);
}

BackOfficeClient::Task<HedgeSymbolsAnswer> BackOfficeClient::HedgeSymbolsAsync(std::optional<QStringList> symbols, std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/coverage/hedge-symbols");
    JsonBody::Object body;
    // A missing list and an empty one give the same body, one without a "symbols" key, so an empty
    // list cannot be used to say "no symbols".
    if (symbols && !symbols->isEmpty())
        body.emplace_back(QStringLiteral("symbols"), JsonBody::Value(*symbols));
    const Result<Json> r = co_await Send({C::HedgeSymbols}, std::move(body), cancel);
    co_return Record<HedgeSymbolsAnswer>(r, path, &HedgeSymbolsAnswer::FromJson, true);
}

BackOfficeClient::Task<CloseLegsAnswer> BackOfficeClient::CloseLegsAsync(std::optional<QString> symbol, std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/coverage/close-legs");
    JsonBody::Object body;
    // As with the hedge symbols, nullopt and "" both leave the key out; only a real symbol narrows
    // the request.
    if (symbol && !symbol->isEmpty())
        body.emplace_back(QStringLiteral("symbol"), *symbol);
    const Result<Json> r = co_await Send({C::CloseLegs}, std::move(body), cancel);
    co_return Record<CloseLegsAnswer>(r, path, &CloseLegsAnswer::FromJson, true);
}

BackOfficeClient::Task<HedgeBook> BackOfficeClient::FetchHedgesAsync(int limit, std::stop_token cancel) {
    // QString::number writes plain digits without grouping, so 1500 gives "?limit=1500" and needs
    // no escaping.
    const QString path = QStringLiteral("/api/manage/hedges?limit=") + QString::number(limit);
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<HedgeBook>(r, path, &HedgeBook::FromJson);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PlaceCoverageOrderAsync(QString symbol, QString side, QString volume, QString slPrice,
                                                                                  QString tpPrice, std::stop_token cancel,
                                                                                  std::optional<QString> type, QString price) {
    JsonBody::Object body = BrokerAnswers::CoverageOrderBody(symbol, side, volume, slPrice, tpPrice, type, price);
    co_return co_await Send({C::CoverageOrder}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetAutoHedgeAsync(bool autoHedge, std::stop_token cancel) {
    // Goes to the same C::DeskToggle write as the dealer switch. The key decides which switch is
    // meant, so "dealerOn" is left out and not restated from a possibly stale value.
    JsonBody::Object body{{"autoHedge", autoHedge}};
    co_return co_await Send({C::DeskToggle}, std::move(body), cancel);
}

BackOfficeClient::Task<QList<BookExposureRow>> BackOfficeClient::FetchBookExposureAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<BookExposureRow>(QStringLiteral("/api/manage/liquidity"), &BookExposureRow::FromJson, cancel);
}

}  // namespace ondel::backoffice
