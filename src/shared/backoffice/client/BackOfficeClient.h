#pragma once

#include "shared/api/ApiClient.h"
#include "shared/backoffice/accounts/StaffPermissionList.h"
#include "shared/backoffice/framework/NavBadgeCounts.h"
#include "shared/backoffice/records/DashboardInfo.h"
#include "shared/backoffice/records/Lead.h"
#include "shared/backoffice/records/ManageAdmin.h"
#include "shared/backoffice/records/ManageAuditRow.h"
#include "shared/backoffice/records/ManageGroup.h"
#include "shared/backoffice/records/PositionActionRequest.h"
#include "shared/backoffice/records/RiskSettings.h"
#include "shared/backoffice/records/SearchHit.h"
#include "shared/backoffice/records/ShellInfo.h"
#include "shared/backoffice/records/StaffSession.h"
#include "shared/trading/quotes/FxRateBook.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <stop_token>
#include <utility>

namespace ondel::backoffice {

// The back-office half of the server client: every staff operation under "/api/manage/" and "/api/admin/",
// bound to one api::ApiClient (its transport, its cookie store and so the staff session cookie). Operations
// keep no state beyond that client and ManageFx, and may run at the same time.
//
// The frame every operation follows (later families add their operations the same way):
// - Paths are literal pieces joined with values escaped by api::ApiClient::Escape. An identifier that is "",
//   "." or ".." is refused before sending (Segment), since libcurl would resolve the dot segments to another
//   route; the result is Ok false, status 0, "invalid identifier", NotSent.
// - Optional query values are added only when not blank (Query); times go through api::ApiClient::Iso.
// - Reads use GetJsonAsync, writes SendJsonAsync with the body keys in the order the server documents.
// - A failed call is carried (Carried) with its Error, Status and delivery state: a write whose answer was
//   lost stays "outcome unknown", one that never left stays "not sent". Headers are carried only where an
//   operation says so.
// - A record reader that refuses an answer gives Ok false, "unexpected response from <path>: <reason>",
//   with the answer's status (Record); nothing throws for an answer it cannot read.
// - The answer builders are pure functions (ManageAnswers) outside the coroutines, so they are tested and
//   fuzzed without a server.
class BackOfficeClient {
public:
    using Json = io::JsonElement;
    template <typename T>
    using Result = api::ApiResult<T>;
    template <typename T>
    using Task = QCoro::Task<api::ApiResult<T>>;

    static inline const QString NavBadgesPath = QStringLiteral("/api/manage/badges");
    static inline const QString Crm = QStringLiteral("/api/manage/crm/");
    static inline const QString CrmSettingsPath = QStringLiteral("/api/manage/crm/settings");
    static inline const QString LpConnPath = QStringLiteral("/api/manage/lp-connections");
    static inline const QString CancelReasonRequired = QStringLiteral("reason is required for the audit trail");
    static inline const QString InvalidIdentifier = QStringLiteral("invalid identifier");
    // How long sign-out waits for the server before it gives up.
    static constexpr int SignOutWaitMs = 4000;

    explicit BackOfficeClient(api::ApiClient& api) : _api(api) {}
    BackOfficeClient(const BackOfficeClient&) = delete;
    BackOfficeClient& operator=(const BackOfficeClient&) = delete;

    api::ApiClient& Api() { return _api; }
    // Conversion rates of back-office money, kept for the client's whole life.
    trading::FxRateBook& ManageFx() { return _fx; }

    // ---- frame ----
    // The escaped path segment of an identifier; nothing for "", "." and "..".
    static std::optional<QString> Segment(const QString& id);
    // "?k=v&k2=v2" of the pairs whose value is not blank, values escaped; empty without any.
    static QString Query(std::initializer_list<std::pair<const char*, QString>> pairs);
    template <typename T>
    static Result<T> RefusedIdentifier() {
        return Result<T>::Fail(InvalidIdentifier, 0, QString()).WithDelivery(api::Delivery::NotSent);
    }
    // A failed call as a typed result: Error, Status and delivery state; the error body only when asked.
    template <typename T>
    static Result<T> Carried(const Result<Json>& r, bool withBody = false) {
        return Result<T>::Fail(r.Error(), r.Status(), withBody ? r.ErrorBody() : QString()).WithDelivery(r.DeliveryState());
    }
    // A record read from the answer's root by a reader that returns the record or a ReadResult of it.
    template <typename T, typename Reader>
    static Result<T> Record(const Result<Json>& r, const QString& path, Reader&& read, bool withBody = false) {
        if (!r.Ok())
            return Carried<T>(r, withBody);
        auto one = read(r.Value());
        if constexpr (requires { one.Refusal(); }) {
            if (!one.Ok())
                return Result<T>::Fail(api::ApiClient::UnexpectedFrom(path, one.Refusal()), r.Status(), QString());
            return Result<T>::Success(T(one.Value()), r.Status());
        } else {
            return Result<T>::Success(T(std::move(one)), r.Status());
        }
    }
    // The transport's result of a read or a write, for operations whose answer is "none".
    Task<Json> Get(QString path, std::stop_token cancel) { return _api.GetJsonAsync(std::move(path), cancel); }
    Task<Json> Send(QString method, QString path, std::optional<api::JsonBody::Value> body, std::stop_token cancel) {
        return _api.SendJsonAsync(std::move(method), std::move(path), std::move(body), cancel);
    }
    // A write to base + "/" + the escaped identifier + suffix; refused before sending for "", "." and "..".
    Task<Json> SendToAsync(QString method, QString base, QString id, QString suffix, std::optional<api::JsonBody::Value> body,
                           std::stop_token cancel);

    // ---- staff sign-in, two-factor and sessions ----
    // Both sign-in steps expire the old staff session cookie first, so a new sign-in never travels with it.
    Task<ManageLoginOutcome> ManageLoginAsync(QString email, QString password, bool remember, std::stop_token cancel = {});
    Task<ManageLoginOutcome> ManageVerifyTwoFactorAsync(QString pendingToken, QString code, bool remember, bool isBackupCode,
                                                        std::stop_token cancel = {});
    Task<Json> ManageForgotPasswordAsync(QString email, QString note, std::stop_token cancel = {});
    Task<AdminTwoFactorStatus> FetchTwoFactorStatusAsync(std::stop_token cancel = {});
    Task<TwoFactorSetup> StartTwoFactorSetupAsync(std::optional<QString> password, std::stop_token cancel = {});
    Task<QStringList> ConfirmTwoFactorAsync(QString code, std::stop_token cancel = {});
    Task<Json> DisableTwoFactorAsync(QString password, std::stop_token cancel = {});
    // The number of the user's other sessions the server ended.
    Task<int> ChangeOwnPasswordAsync(QString currentPassword, QString newPassword, std::stop_token cancel = {});
    Task<QList<AdminSessionRow>> FetchAdminSessionsAsync(std::stop_token cancel = {});
    Task<Json> RevokeAdminSessionAsync(QString sessionId, std::stop_token cancel = {});
    // Sign-out on the server only; waits at most SignOutWaitMs, never fails, leaves the cookies alone.
    QCoro::Task<void> RevokeManageSessionAsync();

    // ---- staff administration ----
    Task<ManageAdmins> FetchAdminsAsync(std::stop_token cancel = {});
    Task<Json> CreateAdminAsync(QString email, QString password, QString role, std::stop_token cancel = {});
    Task<Json> SetAdminStatusAsync(QString adminId, QString status, std::stop_token cancel = {});
    Task<Json> SetAdminRoleAsync(QString adminId, QString role, std::stop_token cancel = {});
    Task<Json> SetAdminPermissionsAsync(QString adminId, QStringList permissions, std::stop_token cancel = {});
    // The new password, for the caller to hand over; never logged.
    Task<QString> ResetStaffPasswordAsync(QString adminId, std::stop_token cancel = {});
    Task<Json> ResetStaffTwoFactorAsync(QString adminId, std::stop_token cancel = {});
    Task<Json> SignOutStaffAsync(QString adminId, std::stop_token cancel = {});
    Task<QList<StaffPermissionList::Item>> FetchStaffPermissionListAsync(std::stop_token cancel = {});
    Task<StaffSignIns> FetchStaffSignInsAsync(QString adminId, std::stop_token cancel = {});

    // ---- shell, dashboard, badges, search, notifications ----
    Task<ShellInfo> FetchShellInfoAsync(std::stop_token cancel = {});
    Task<DashboardInfo> FetchDashboardAsync(QString scope, std::stop_token cancel = {});
    Task<DashboardInfo> FetchDashboardAsync(QString scope, QString range, QString from, QString to,
                                            std::stop_token cancel = {});
    Task<NavBadgeCounts> FetchNavBadgesAsync(std::stop_token cancel = {});
    Task<QList<SearchHit>> ManageSearchAsync(QString query, std::stop_token cancel = {});
    Task<QList<ManageNotification>> FetchNotificationsAsync(std::stop_token cancel = {});
    Task<Json> MarkNotificationReadAsync(QString notificationId, std::stop_token cancel = {});
    Task<Json> MarkAllNotificationsReadAsync(std::stop_token cancel = {});

    // ---- audit, incidents, reports, platform settings ----
    Task<QList<ManageAuditRow>> FetchAuditAsync(QString search, std::stop_token cancel = {});
    // Keeps the answer's headers: HasOlder, Truncated, TotalCount and RowLimit show the server's cut.
    Task<AuditPage> FetchAuditPageAsync(QString search, QString from, QString to, QString before, QString beforeId,
                                        std::stop_token cancel = {});
    Task<QList<IncidentRow>> FetchIncidentsAsync(std::stop_token cancel = {});
    Task<ReportSummary> FetchReportSummaryAsync(std::stop_token cancel = {});
    Task<ReportTable> FetchReportAsync(QString kind, std::stop_token cancel = {});
    Task<BrokerSettings> FetchSettingsAsync(std::stop_token cancel = {});
    Task<std::pair<BrokerSettings, BrokerFlags>> FetchSettingsWithFlagsAsync(std::stop_token cancel = {});
    Task<Json> PatchSettingsAsync(api::JsonBody::Object body, std::stop_token cancel = {});
    Task<Json> SaveSettingsAsync(std::optional<QString> defaultAccountCurrency, std::optional<int> defaultAccountLeverage,
                                 std::optional<QString> withdrawalApproval, std::stop_token cancel = {});

    // ---- reference lists ----
    Task<QList<ManageGroup>> FetchGroupsAsync(std::stop_token cancel = {});

private:
    api::ApiClient& _api;
    trading::FxRateBook _fx;
};

}  // namespace ondel::backoffice
