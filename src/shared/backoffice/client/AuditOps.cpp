/*
 * Reads the audit log, incidents, reports and platform settings, and sends changes of those
 * settings. Each read passes its result, failed or not, to a reader or builder outside the
 * coroutine, which turns it into a typed record or a typed failure. Nothing is kept between calls,
 * so every settings read goes to the server again.
 */
#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/client/ManageAnswers.h"

namespace ondel::backoffice {

using api::ApiClient;

namespace {
const QString AuditPath = QStringLiteral("/api/manage/audit");
const QString SettingsPath = QStringLiteral("/api/manage/settings");
}

BackOfficeClient::Task<QList<ManageAuditRow>> BackOfficeClient::FetchAuditAsync(QString search, std::stop_token cancel) {
    // Only a truly empty search is left out; one made of spaces is sent, whereas the paged read
    // below drops blank values.
    const QString path = search.isEmpty() ? AuditPath : AuditPath + QStringLiteral("?q=") + ApiClient::Escape(search);
    // A refused list names the path as requested.
    co_return co_await _api.ListAsync<ManageAuditRow>(path, &ManageAuditRow::FromJson, cancel);
}

BackOfficeClient::Task<AuditPage> BackOfficeClient::FetchAuditPageAsync(QString search, QString from, QString to,
                                                                        QString before, QString beforeId,
                                                                        std::stop_token cancel) {
    // Blank values vanish from the query: a search for "x" with the rest blank gives "?q=x", and
    // with all five blank the bare route is read.
    const QString query = Query({{"q", search}, {"from", from}, {"to", to}, {"before", before}, {"beforeId", beforeId}});
    const Result<Json> r = co_await Get(AuditPath + query, cancel);
    // The builder gets the route without its query, so an error text does not repeat the search.
    co_return ManageAnswers::Audit(r, AuditPath);
}

BackOfficeClient::Task<QList<IncidentRow>> BackOfficeClient::FetchIncidentsAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/emergency/incidents");
    const Result<Json> r = co_await Get(path, cancel);
    co_return ManageAnswers::Incidents(r, path);
}

BackOfficeClient::Task<ReportSummary> BackOfficeClient::FetchReportSummaryAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/reports/summary");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<ReportSummary>(r, path, &ReportSummary::FromJson);
}

BackOfficeClient::Task<ReportTable> BackOfficeClient::FetchReportAsync(QString kind, std::stop_token cancel) {
    const auto segment = Segment(kind);
    if (!segment)
        co_return RefusedIdentifier<ReportTable>();
    // A report is fetched as raw bytes, not as JSON, so it skips Get and Record. The kind is a
    // path segment here and needs the same refusal as an identifier.
    const Result<ApiClient::Download> d = co_await _api.GetBytesAsync(QStringLiteral("/api/manage/reports/") + *segment, cancel);
    co_return ManageAnswers::Report(kind, d);
}

BackOfficeClient::Task<BrokerSettings> BackOfficeClient::FetchSettingsAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(SettingsPath, cancel);
    co_return Record<BrokerSettings>(r, SettingsPath, &BrokerSettings::FromJson);
}

BackOfficeClient::Task<std::pair<BrokerSettings, BrokerFlags>> BackOfficeClient::FetchSettingsWithFlagsAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(SettingsPath, cancel);
    // Settings and flags are built from one answer, so they belong to the same moment; two
    // separate reads could straddle a change.
    co_return ManageAnswers::SettingsWithFlags(r, SettingsPath);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchSettingsAsync(api::JsonBody::Object body, std::stop_token cancel) {
    co_return co_await Send({C::SettingsUpdate}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SaveSettingsAsync(std::optional<QString> defaultAccountCurrency,
                                                                            std::optional<int> defaultAccountLeverage,
                                                                            std::optional<QString> withdrawalApproval,
                                                                            std::stop_token cancel) {
    // The same change as PatchSettingsAsync, with the body built from the three optional values
    // instead of by the caller.
    co_return co_await Send({C::SettingsUpdate},
                            ManageAnswers::SaveSettingsBody(defaultAccountCurrency, defaultAccountLeverage, withdrawalApproval),
                            cancel);
}

}  // namespace ondel::backoffice
