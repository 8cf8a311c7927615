/*
 * Manages staff accounts: listing, creating, changing, resetting and signing them out, plus the
 * permission list and sign-in history. Writes name a command and, where one is needed, the admin's
 * id, and Send carries them out. Reads that put an id into a path themselves must pass it through
 * Segment first. Loading the permission list also replaces the shared StaffPermissionList.
 * Parameters are taken by value because a coroutine may still need them after the caller's own
 * variables are gone.
 */
#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/client/ManageAnswers.h"

namespace ondel::backoffice {

using api::JsonBody;

namespace {
const QString AdminsPath = QStringLiteral("/api/manage/admins");
}

BackOfficeClient::Task<ManageAdmins> BackOfficeClient::FetchAdminsAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(AdminsPath, cancel);
    co_return ManageAnswers::Admins(r, AdminsPath);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CreateAdminAsync(QString email, QString password, QString role,
                                                                           std::stop_token cancel) {
    JsonBody::Object body{{"email", email}, {"password", password}, {"role", role}};
    co_return co_await Send({C::AdminCreate}, std::move(body), cancel);
}

// Shares the AdminUpdate command with the role and permission setters below. Each of the three
// sends its own field alone, so a change to one does not resend stale values of the others.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetAdminStatusAsync(QString adminId, QString status,
                                                                              std::stop_token cancel) {
    JsonBody::Object body{{"status", status}};
    co_return co_await Send({C::AdminUpdate, adminId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetAdminRoleAsync(QString adminId, QString role,
                                                                            std::stop_token cancel) {
    JsonBody::Object body{{"role", role}};
    co_return co_await Send({C::AdminUpdate, adminId}, std::move(body), cancel);
}

// The whole list is sent under "extraPermissions", so an empty list is sent as an empty array and
// the key is not left out.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetAdminPermissionsAsync(QString adminId, QStringList permissions,
                                                                                   std::stop_token cancel) {
    const QStringList keys = permissions;   // the caller's list as it was when the call began
    JsonBody::Object body{{"extraPermissions", JsonBody::Value(keys)}};
    co_return co_await Send({C::AdminUpdate, adminId}, std::move(body), cancel);
}

// Sends no body, and the reply is read for the new password, unlike the two resets below, which
// hand back the plain JSON answer.
BackOfficeClient::Task<QString> BackOfficeClient::ResetStaffPasswordAsync(QString adminId, std::stop_token cancel) {
    const Result<Json> r =
        co_await Send({C::AdminResetPassword, adminId}, std::nullopt, cancel);
    co_return ManageAnswers::NewPassword(r);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ResetStaffTwoFactorAsync(QString adminId, std::stop_token cancel) {
    // An empty object is still a body, which differs from the std::nullopt passed when resetting a
    // password.
    JsonBody::Object body{};
    co_return co_await Send({C::AdminResetTwoFactor, adminId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SignOutStaffAsync(QString adminId, std::stop_token cancel) {
    JsonBody::Object body{};
    co_return co_await Send({C::AdminSignOut, adminId}, std::move(body), cancel);
}

BackOfficeClient::Task<QList<StaffPermissionList::Item>> BackOfficeClient::FetchStaffPermissionListAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/permissions");
    const Result<Json> r = co_await Get(path, cancel);
    Result<QList<StaffPermissionList::Item>> read = Record<QList<StaffPermissionList::Item>>(r, path, &StaffPermissionList::Parse);
    // The list last loaded is the one every screen labels permissions with; a failed load keeps the one there is.
    if (read.Ok())
        StaffPermissionList::Set(read.Value());
    co_return read;
}

BackOfficeClient::Task<StaffSignIns> BackOfficeClient::FetchStaffSignInsAsync(QString adminId, std::stop_token cancel) {
    // The id becomes part of the path, so it is checked before use. If Segment refuses it, the
    // caller gets an error result and no request is made.
    const auto id = Segment(adminId);
    if (!id)
        co_return RefusedIdentifier<StaffSignIns>();
    const Result<Json> r = co_await Get(AdminsPath + u'/' + *id + QStringLiteral("/sign-ins"), cancel);
    co_return ManageAnswers::SignIns(r);
}

}  // namespace ondel::backoffice
