#pragma once

#include "shared/api/ApiClient.h"
#include "shared/backoffice/records/DashboardInfo.h"
#include "shared/backoffice/records/Lead.h"
#include "shared/backoffice/records/ManageAdmin.h"
#include "shared/backoffice/records/ManageAuditRow.h"
#include "shared/backoffice/records/PositionActionRequest.h"
#include "shared/backoffice/records/RiskSettings.h"
#include "shared/backoffice/records/SearchHit.h"
#include "shared/backoffice/records/StaffSession.h"

#include <QStringList>

#include <utility>

namespace ondel::backoffice {

// The typed results of the staff operations, built from the transport's result. Pure: no I/O, no state,
// never throws for an answer it cannot read.
class ManageAnswers {
public:
    using Json = io::JsonElement;
    template <typename T>
    using Result = api::ApiResult<T>;

    static inline const QString UnexpectedAnswer = QStringLiteral("unexpected answer");

    // Either sign-in step; email is the typed one for the first step, empty for the second.
    static Result<ManageLoginOutcome> Login(const Result<Json>& r, const QString& email);
    static Result<AdminTwoFactorStatus> TwoFactorStatus(const Result<Json>& r);
    static Result<TwoFactorSetup> Setup(const Result<Json>& r);
    // The string elements of "backupCodes", in order; any other answer is an empty list.
    static Result<QStringList> BackupCodes(const Result<Json>& r);
    static Result<int> RevokedSessions(const Result<Json>& r);
    // A root that is no object (an empty body included) is "unexpected answer".
    static Result<ManageAdmins> Admins(const Result<Json>& r, const QString& path);
    static Result<StaffSignIns> SignIns(const Result<Json>& r);
    static Result<QString> NewPassword(const Result<Json>& r);
    static Result<DashboardInfo> Dashboard(const Result<Json>& r);
    static Result<QList<SearchHit>> Search(const Result<Json>& r);
    static Result<AuditPage> Audit(const Result<Json>& r, const QString& path);
    static Result<QList<IncidentRow>> Incidents(const Result<Json>& r, const QString& path);
    static Result<ReportTable> Report(const QString& kind, const Result<api::ApiClient::Download>& download);
    static Result<std::pair<BrokerSettings, BrokerFlags>> SettingsWithFlags(const Result<Json>& r, const QString& path);
    // The settings write of the three default keys, each only when given; {} when none is.
    static api::JsonBody::Object SaveSettingsBody(const std::optional<QString>& currency, const std::optional<int>& leverage,
                                                  const std::optional<QString>& withdrawalApproval);
};

}  // namespace ondel::backoffice
