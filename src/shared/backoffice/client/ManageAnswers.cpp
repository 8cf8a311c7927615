/*
 * Turns the transport's raw JSON results into the typed answers of the staff operations. Each
 * reader first passes a failed result on under its new type, then reads the body and keeps the
 * HTTP status. They differ in how strict they are: some refuse a body of the wrong shape, others
 * fall back to empty or zero values and still report success. A separate helper builds the body
 * for saving the default settings.
 */
#include "shared/backoffice/client/ManageAnswers.h"

#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::backoffice {


namespace {

// Moves a failed answer over to another result type. Each reader chooses withBody for itself, so a
// new reader has to make that choice too.
template <typename T>
api::ApiResult<T> CarriedAnswer(const api::ApiResult<io::JsonElement>& r, bool withBody) {
    return BackOfficeClient::Carried<T>(r, withBody);
}

// A value of any other type gives an empty string and is not converted: a number 5 under the key
// reads as empty, not as "5".
QString TextOf(const io::JsonElement& o, QLatin1StringView key) {
    const io::JsonElement v = o.Get(key);
    return v.IsString() ? v.String() : QString();
}

}  // namespace

ManageAnswers::Result<ManageLoginOutcome> ManageAnswers::Login(const Result<Json>& r, const QString& email) {
    if (!r.Ok())
        return CarriedAnswer<ManageLoginOutcome>(r, false);
    return Result<ManageLoginOutcome>::Success(ManageLoginOutcome::Outcome(r.Value(), email), r.Status());
}

// Missing fields do not fail the read. A body of {"enabled": true} gives Enabled true with 0
// unused codes, and a body without a boolean "enabled" reads as switched off.
ManageAnswers::Result<AdminTwoFactorStatus> ManageAnswers::TwoFactorStatus(const Result<Json>& r) {
    if (!r.Ok())
        return CarriedAnswer<AdminTwoFactorStatus>(r, true);
    AdminTwoFactorStatus s;
    s.Enabled = r.Value().Get(QLatin1StringView("enabled")).Bool().value_or(false);
    s.UnusedBackupCodes = bo::Int(r.Value().Get(QLatin1StringView("unusedBackupCodes")), 0);
    return Result<AdminTwoFactorStatus>::Success(s, r.Status());
}

// Success only means that the request succeeded: a secret, URI or image missing from the body
// leaves its field without content, and no error is raised.
ManageAnswers::Result<TwoFactorSetup> ManageAnswers::Setup(const Result<Json>& r) {
    if (!r.Ok())
        return CarriedAnswer<TwoFactorSetup>(r, true);
    TwoFactorSetup s;
    s.Secret = TextOf(r.Value(), QLatin1StringView("secret"));
    s.Uri = TextOf(r.Value(), QLatin1StringView("uri"));
    s.QrPng = api::ApiClient::PngFromDataUri(TextOf(r.Value(), QLatin1StringView("qrCodeDataUri")));
    return Result<TwoFactorSetup>::Success(s, r.Status());
}

ManageAnswers::Result<QStringList> ManageAnswers::BackupCodes(const Result<Json>& r) {
    if (!r.Ok())
        return CarriedAnswer<QStringList>(r, true);
    QStringList codes;
    const Json list = r.Value().Get(QLatin1StringView("backupCodes"));
    // Elements that are not strings are skipped and do not spoil the rest: ["a", 5, "b"] gives a
    // and b.
    if (r.Value().IsObject() && list.IsArray())
        for (const Json& e : list.Items())
            if (e.IsString())
                codes.append(e.String());
    return Result<QStringList>::Success(codes, r.Status());
}

ManageAnswers::Result<int> ManageAnswers::RevokedSessions(const Result<Json>& r) {
    if (!r.Ok())
        return CarriedAnswer<int>(r, true);
    return Result<int>::Success(bo::Int(r.Value().Get(QLatin1StringView("revokedSessions")), 0), r.Status());
}

ManageAnswers::Result<ManageAdmins> ManageAnswers::Admins(const Result<Json>& r, const QString& path) {
    if (!r.Ok())
        return CarriedAnswer<ManageAdmins>(r, false);
    // The failure keeps the status the server sent, so an array answered with 200 becomes a failed
    // result whose status is 200. Callers must judge by Ok(), not by the status.
    if (!r.Value().IsObject())
        return Result<ManageAdmins>::Fail(UnexpectedAnswer, r.Status(), QString());
    return BackOfficeClient::Record<ManageAdmins>(r, path, &ManageAdmins::FromJson);
}

ManageAnswers::Result<StaffSignIns> ManageAnswers::SignIns(const Result<Json>& r) {
    if (!r.Ok())
        return CarriedAnswer<StaffSignIns>(r, false);
    // StaffSignIns::FromJson hands back a plain record with no way to refuse, so this test is the
    // only one that can reject a successful answer.
    if (!r.Value().IsObject())
        return Result<StaffSignIns>::Fail(UnexpectedAnswer, r.Status(), QString());
    return Result<StaffSignIns>::Success(StaffSignIns::FromJson(r.Value()), r.Status());
}

// An answer without a text "password" is still a success, holding an empty string.
ManageAnswers::Result<QString> ManageAnswers::NewPassword(const Result<Json>& r) {
    if (!r.Ok())
        return CarriedAnswer<QString>(r, true);
    return Result<QString>::Success(TextOf(r.Value(), QLatin1StringView("password")), r.Status());
}

ManageAnswers::Result<DashboardInfo> ManageAnswers::Dashboard(const Result<Json>& r) {
    if (!r.Ok())
        return CarriedAnswer<DashboardInfo>(r, false);
    if (!r.Value().IsObject())
        return Result<DashboardInfo>::Fail(UnexpectedAnswer, r.Status(), QString());
    const ReadResult<DashboardInfo> info = DashboardInfo::FromJson(r.Value());
    // The reader can refuse an object too. Its reason is added after the fixed text, as
    // "unexpected answer: " and the reason, while a root that is no object gives the fixed text
    // alone.
    if (!info)
        return Result<DashboardInfo>::Fail(UnexpectedAnswer + QStringLiteral(": ") + info.Refusal(), r.Status(), QString());
    return Result<DashboardInfo>::Success(*info, r.Status());
}

ManageAnswers::Result<QList<SearchHit>> ManageAnswers::Search(const Result<Json>& r) {
    if (!r.Ok())
        return CarriedAnswer<QList<SearchHit>>(r, false);
    return Result<QList<SearchHit>>::Success(SearchHit::ListFromJson(r.Value()), r.Status());
}

// The rows alone cannot show that the list was cut short, so the truncation flag is copied into
// the page and the headers go along with the result.
ManageAnswers::Result<AuditPage> ManageAnswers::Audit(const Result<Json>& r, const QString& path) {
    if (!r.Ok())
        return CarriedAnswer<AuditPage>(r, false);
    const auto rows = api::ApiClient::ParseListBody<AuditEntry>(r.Value(), &AuditEntry::FromJson, path, r.Status());
    if (!rows.Ok())
        return Result<AuditPage>::Fail(rows.Error(), rows.Status(), QString());
    return Result<AuditPage>::Success(AuditPage{rows.Value(), r.Truncated()}, r.Status()).WithHeaders(r.HeadersPtr());
}

ManageAnswers::Result<QList<IncidentRow>> ManageAnswers::Incidents(const Result<Json>& r, const QString& path) {
    if (!r.Ok())
        return CarriedAnswer<QList<IncidentRow>>(r, false);
    Json list = r.Value();
    // Accepts both a bare array and an object that wraps it in "rows". The unwrapping comes before
    // the array test below, which would otherwise turn every wrapped list into an empty one.
    if (list.IsObject() && list.Has(u"rows"))
        list = list.Get(QLatin1StringView("rows"));
    // Any other shape, such as {} or a "rows" that is no array, counts as no incidents and not as
    // an error.
    if (!list.IsArray())
        return Result<QList<IncidentRow>>::Success({}, r.Status());
    return api::ApiClient::ParseListBody<IncidentRow>(list, &IncidentRow::FromJson, path, r.Status());
}

// Works on a download, not on JSON: the bytes are decoded as UTF-8 and read as CSV for the given
// kind. A failure keeps its delivery state along with its error and status.
ManageAnswers::Result<ReportTable> ManageAnswers::Report(const QString& kind, const Result<api::ApiClient::Download>& d) {
    if (!d.Ok())
        return Result<ReportTable>::Fail(d.Error(), d.Status(), QString()).WithDelivery(d.DeliveryState());
    return Result<ReportTable>::Success(ReportTable::FromCsv(kind, QString::fromUtf8(d.Value().Bytes)), d.Status());
}

ManageAnswers::Result<std::pair<BrokerSettings, BrokerFlags>> ManageAnswers::SettingsWithFlags(const Result<Json>& r,
                                                                                               const QString& path) {
    using Pair = std::pair<BrokerSettings, BrokerFlags>;
    // Record also receives failed answers, so no Ok() test comes first. The flags below are read
    // from r.Value() only once the settings have been read, and both halves come from the same
    // body.
    const Result<BrokerSettings> settings = BackOfficeClient::Record<BrokerSettings>(r, path, &BrokerSettings::FromJson);
    if (!settings.Ok())
        return Result<Pair>::Fail(settings.Error(), settings.Status(), QString()).WithDelivery(settings.DeliveryState());
    return Result<Pair>::Success(Pair{settings.Value(), BrokerFlags::FromJson(r.Value())}, r.Status());
}

// Absent and empty differ: a leverage of 100 given alone yields a single key with 100, while a
// currency that is given but blank is still written.
api::JsonBody::Object ManageAnswers::SaveSettingsBody(const std::optional<QString>& currency,
                                                      const std::optional<int>& leverage,
                                                      const std::optional<QString>& withdrawalApproval) {
    api::JsonBody::Object body;
    if (currency)
        body.emplace_back(QStringLiteral("defaultAccountCurrency"), *currency);
    if (leverage)
        body.emplace_back(QStringLiteral("defaultAccountLeverage"), *leverage);
    if (withdrawalApproval)
        body.emplace_back(QStringLiteral("withdrawalApproval"), *withdrawalApproval);
    return body;
}

}  // namespace ondel::backoffice
