/*
 * Reads and writes the broker's risk data. Reads go through Get and are turned into records by
 * Record, while writes go through Send with a body the caller has already built. Reading the
 * settings also updates state that ClientPage shares with other screens.
 */
#include "shared/backoffice/accounts/ClientPage.h"
#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::backoffice {

using api::JsonBody;

namespace {
const QString RiskPath = QStringLiteral("/api/manage/risk");
}

BackOfficeClient::Task<RiskSettings> BackOfficeClient::FetchRiskSettingsAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(RiskPath, cancel);
    Result<RiskSettings> read = Record<RiskSettings>(r, RiskPath, &RiskSettings::FromJson);
    // ClientPage changes on a successful read alone, so a failed one leaves the hedge account it
    // knew. The host is set first, then the account number that came from that host.
    if (read.Ok()) {
        ClientPage::UseServer(_api.Host());
        ClientPage::LearnHedgeAccount(read.Value().CoverageAccountNumber);
    }
    co_return read;
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchRiskAsync(JsonBody::Object body, std::stop_token cancel) {
    co_return co_await Send({C::RiskSettings}, JsonBody::Value(std::move(body)), cancel);
}

BackOfficeClient::Task<RiskRadar> BackOfficeClient::FetchRiskRadarAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/risk-radar");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<RiskRadar>(r, path, &BrokerAnswers::Radar);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PutRiskMarkAsync(QString accountId, JsonBody::Object body, std::stop_token cancel) {
    co_return co_await Send({C::RiskMark, accountId}, JsonBody::Value(std::move(body)), cancel);
}

}  // namespace ondel::backoffice
