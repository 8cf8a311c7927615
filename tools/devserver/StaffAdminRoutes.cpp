/*
 * Lets a broker admin manage staff users by reading and editing their records in
 * broker.Accounts.Staff. Every route is in the Staff family, so the router's check has run before
 * a handler starts: c.User and c.Session are set, and a read-only admin reaches only the GET
 * routes. A handler that names a user finds it by the path argument and edits the stored record in
 * place through the returned pointer. Such an edit takes effect on the user's next request,
 * because the check reads the record afresh each time. The lambdas hold the broker by reference,
 * so it must outlive the router.
 */
#include "BackOffice.h"
#include "Broker.h"
#include "Secrets.h"
#include "StaffGate.h"

#include "shared/io/JsonWriter.h"

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// Staff administration: the staff list, new staff users, their status, role and extra permissions, password
// and two-factor resets, sign-out everywhere, the permission catalogue and sign-in history.
namespace {

const QStringList Roles{QStringLiteral("BROKER_ADMIN"), QStringLiteral("MANAGER"), QStringLiteral("SUPPORT")};
const QStringList Statuses{QStringLiteral("ACTIVE"), QStringLiteral("DISABLED")};
// Applies to passwords typed by an admin: 9 characters are refused, 10 pass. Generated passwords
// do not go through this test.
constexpr int MinStaffPassword = 10;

// The dev server's own permission codes: the checklist of the staff editor, then the others.
const QList<std::pair<const char*, const char*>> ChecklistPermissions{
    {"CLIENT_TRADING", "Client trading"}, {"AUDIT_VIEW", "Audit log"}, {"REPORTS_VIEW", "Reports"}};
const QList<std::pair<const char*, const char*>> OtherPermissions{{"CLIENT_VIEW", "Client view"}};

// Exact, case-sensitive match, so "audit_view" is refused here although StaffUser::Has would
// accept it. The permissions route lists the same two tables, so a code added to either is both
// shown and accepted; it opens a family only once StaffRouter::Allows tests for it.
bool KnownPermission(const QString& key) {
    for (const auto& list : {ChecklistPermissions, OtherPermissions})
        for (const auto& [code, label] : list)
            if (key == QLatin1String(code))
                return true;
    return false;
}

// Shared by the list and the single-user replies, so both have the same shape. The password, the
// two-factor keys and the backup codes are left out on purpose: two-factor appears only as a yes
// or no. A field added here shows up in the whole staff list.
void WriteAdmin(JsonWriter& w, const StaffUser& s) {
    w.BeginObject().Key("id").String(s.Id).Key("email").String(s.Email).Key("role").String(s.Role).Key("status").String(s.Status);
    w.Key("lastLoginAt");
    // Zero means the user has not signed in yet and becomes null, so a client need not parse an
    // empty date.
    if (s.LastLoginMs)
        w.String(StaffIso(s.LastLoginMs));
    else
        w.Null();
    w.Key("createdAt").String(StaffIso(s.CreatedMs)).Key("extraPermissions").BeginArray();
    for (const QString& p : s.Permissions)
        w.String(p);
    w.EndArray().Key("twoFactorEnabled").Bool(s.TwoFactorEnabled()).EndObject();
}

Reply AdminReply(const StaffUser& s) {
    JsonWriter w;
    WriteAdmin(w, s);
    return Reply::Json(w.Take());
}

// Cuts the random token to at most 16 characters. The caller must put the result in its reply, as
// the admin has no other way to learn it.
QString NewStaffPassword() { return RandomToken(12).left(16); }

}  // namespace

void RegisterStaffAdminRoutes(StaffRouter& router, Broker& broker) {
    router.Add({Method::Get, "/api/manage/admins", StaffFamily::Staff, [&broker](StaffCall& c) {
        JsonWriter w;
        // The caller's own id goes along so that a client can tell which row falls under the
        // own-row rule of the PATCH route.
        w.BeginObject().Key("currentAdminId").String(c.User->Id).Key("rows").BeginArray();
        for (const StaffUser& s : broker.Accounts.Staff.Users())
            WriteAdmin(w, s);
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Post, "/api/manage/admins", StaffFamily::Staff, [&broker](StaffCall& c) {
        StaffBook& staff = broker.Accounts.Staff;
        const QString email = c.Http.Body["email"].String().trimmed();
        const QString password = c.Http.Body["password"].String();
        const QString role = c.Http.Body["role"].String();
        if (!email.contains(QLatin1Char('@')))
            return StaffFieldError(QStringLiteral("email"), QStringLiteral("an e-mail address"));
        if (password.size() < MinStaffPassword)
            return StaffFieldError(QStringLiteral("password"), QStringLiteral("at least %1 characters").arg(MinStaffPassword));
        if (!Roles.contains(role))
            return StaffFieldError(QStringLiteral("role"), Roles.join(QStringLiteral(", ")));
        if (staff.ByEmail(email))
            return Reply::Error(409, "EMAIL_TAKEN", "A staff user with this e-mail exists");
        // Only the e-mail, password and role come from the body. The rest keeps the StaffUser
        // defaults: ACTIVE, not read-only, no extra permissions, and every account in scope
        // because Accounts is unset.
        StaffUser user;
        user.Id = QStringLiteral("stf-") + RandomToken(8);
        user.Email = email;
        user.Password = password;
        user.Role = role;
        // Until the new user has a two-factor secret, the router answers 403 on all but the
        // enrolment routes, so the password chosen by the admin is not enough to work with.
        user.EnrolmentRequired = true;
        user.CreatedMs = TradingBook::NowMs();
        QString error;
        if (!staff.Add(user, error))
            return Reply::Error(409, "EMAIL_TAKEN", error);
        broker.Office->AddAudit(c.User->Email, QStringLiteral("STAFF_CREATED"), QStringLiteral("Staff user created"),
                                QStringLiteral("STAFF"), user.Id, email, user.CreatedMs);
        Reply r = AdminReply(*staff.ById(user.Id));
        r.Status = 201;
        return r;
    }});
    // A partial update: a field absent from the body keeps its value. Everything is worked out in
    // locals and tested first, and the record is written only after the last refusal, so a
    // rejected request changes nothing.
    router.Add({Method::Patch, "/api/manage/admins/*", StaffFamily::Staff, [&broker](StaffCall& c) {
        StaffBook& staff = broker.Accounts.Staff;
        StaffUser* target = staff.ById(c.Arg());
        if (!target)
            return Reply::Error(404, "STAFF_NOT_FOUND");
        const JsonElement& b = c.Http.Body;
        const bool self = target->Id == c.User->Id;
        const QString role = b["role"].IsUndefined() ? target->Role : b["role"].String();
        const QString status = b["status"].IsUndefined() ? target->Status : b["status"].String();
        // Tested only when sent, so a request that changes just the permissions does not fail over
        // the role already stored.
        if (!b["role"].IsUndefined() && !Roles.contains(role))
            return StaffFieldError(QStringLiteral("role"), Roles.join(QStringLiteral(", ")));
        if (!b["status"].IsUndefined() && !Statuses.contains(status))
            return StaffFieldError(QStringLiteral("status"), Statuses.join(QStringLiteral(", ")));
        QStringList permissions = target->Permissions;
        if (!b["extraPermissions"].IsUndefined()) {
            if (!b["extraPermissions"].IsArray())
                return StaffFieldError(QStringLiteral("extraPermissions"), QStringLiteral("a list of permission codes"));
            // The list sent replaces the old one instead of adding to it: [] takes away every
            // extra permission, and ["AUDIT_VIEW","AUDIT_VIEW"] stores the code once.
            permissions.clear();
            for (const JsonElement& p : b["extraPermissions"].Items()) {
                if (!KnownPermission(p.String()))
                    return StaffFieldError(QStringLiteral("extraPermissions"), QStringLiteral("unknown permission ") + p.String());
                if (!permissions.contains(p.String()))
                    permissions.append(p.String());
            }
        }
        // The broker keeps one active admin whoever asks, so this holds before the caller's own-row rule.
        const bool wasActiveAdmin = target->ActiveAdmin();
        // ReadOnly is not looked at because this route cannot change it; wasActiveAdmin has
        // already covered it.
        const bool staysActiveAdmin = role == QLatin1String("BROKER_ADMIN") && status == QLatin1String("ACTIVE");
        // The count still includes the target, since nothing is written yet. With two active
        // admins, demoting the other one sees 2 and passes; the one left then sees 1 and gets
        // LAST_ADMIN, even for its own row.
        if (wasActiveAdmin && !staysActiveAdmin && staff.ActiveAdmins() <= 1)
            return Reply::Error(409, "LAST_ADMIN", "The last active broker admin stays");
        // Compares values, not the presence of fields, so an admin may send its own row back with
        // the same role and status and change only its permissions.
        if (self && (role != target->Role || status != target->Status))
            return Reply::Error(409, "SELF_PROTECTED", "You cannot change your own role or status");
        target->Role = role;
        target->Status = status;
        target->Permissions = permissions;
        // The router refuses a disabled user anyway, but ending the sessions also keeps old
        // cookies from working again once the user is set back to ACTIVE. The own-row rule means
        // this cannot end the caller's session.
        if (status != QLatin1String("ACTIVE"))
            staff.EndSessionsOf(target->Id);
        broker.Office->AddAudit(c.User->Email, QStringLiteral("STAFF_UPDATED"), QStringLiteral("Staff user changed"),
                                QStringLiteral("STAFF"), target->Id, target->Email, TradingBook::NowMs());
        return AdminReply(*target);
    }});
    router.Add({Method::Post, "/api/manage/admins/*/reset-password", StaffFamily::Staff, [&broker](StaffCall& c) {
        StaffUser* target = broker.Accounts.Staff.ById(c.Arg());
        if (!target)
            return Reply::Error(404, "STAFF_NOT_FOUND");
        target->Password = NewStaffPassword();
        // No token is kept, so an admin who resets its own password is signed out too. c.Session
        // may then refer to a removed session and must not be read after this call.
        broker.Accounts.Staff.EndSessionsOf(target->Id);
        broker.Office->AddAudit(c.User->Email, QStringLiteral("STAFF_PASSWORD_RESET"), QStringLiteral("Staff password reset"),
                                QStringLiteral("STAFF"), target->Id, target->Email, TradingBook::NowMs());
        JsonWriter w;
        w.BeginObject().Key("password").String(target->Password).EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Post, "/api/manage/admins/*/reset-2fa", StaffFamily::Staff, [&broker](StaffCall& c) {
        StaffUser* target = broker.Accounts.Staff.ById(c.Arg());
        if (!target)
            return Reply::Error(404, "STAFF_NOT_FOUND");
        // Clearing the active secret turns two-factor off, and clearing the pending one stops a
        // half-finished setup from being confirmed later. The flag set below has to go with them:
        // without it the account would work on its password alone. Sessions stay, but are held to
        // the enrolment routes until a new secret is set.
        target->TwoFactorSecret.clear();
        target->PendingSecret.clear();
        target->BackupCodes.clear();
        target->EnrolmentRequired = true;
        broker.Office->AddAudit(c.User->Email, QStringLiteral("STAFF_2FA_RESET"), QStringLiteral("Staff two-factor reset"),
                                QStringLiteral("STAFF"), target->Id, target->Email, TradingBook::NowMs());
        return Reply::Json("{\"ok\":true}");
    }});
    router.Add({Method::Post, "/api/manage/admins/*/sign-out", StaffFamily::Staff, [&broker](StaffCall& c) {
        StaffUser* target = broker.Accounts.Staff.ById(c.Arg());
        if (!target)
            return Reply::Error(404, "STAFF_NOT_FOUND");
        // The caller's token matters only when admins sign themselves out: with three sessions of
        // their own, two end, the current one lives on and the reply says 2. For another user it
        // matches nothing, and all of that user's sessions end.
        const int ended = broker.Accounts.Staff.EndSessionsOf(target->Id, c.Session->Token);
        return Reply::Json("{\"revokedSessions\":" + QByteArray::number(ended) + "}");
    }});
    router.Add({Method::Get, "/api/manage/permissions", StaffFamily::Staff, [](StaffCall&) {
        JsonWriter w;
        w.BeginObject();
        // The first of each pair becomes the JSON key, so the reply is one object with the arrays
        // "checklist" and "other".
        for (const auto& [name, list] : {std::pair{"checklist", ChecklistPermissions}, std::pair{"other", OtherPermissions}}) {
            w.Key(name).BeginArray();
            for (const auto& [code, label] : list)
                w.BeginObject().Key("key").String(code).Key("label").String(label).EndObject();
            w.EndArray();
        }
        w.EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Get, "/api/manage/admins/*/sign-ins", StaffFamily::Staff, [&broker](StaffCall& c) {
        StaffBook& staff = broker.Accounts.Staff;
        const StaffUser* target = staff.ById(c.Arg());
        if (!target)
            return Reply::Error(404, "STAFF_NOT_FOUND");
        JsonWriter w;
        w.BeginObject().Key("devices").BeginArray();
        // Devices are the sessions still open, while the sign-ins below are history and include
        // failed attempts. The session token is left out because it is the cookie value itself,
        // and anyone who read it could act as that user.
        for (const StaffSession& s : staff.SessionsOf(target->Id))
            w.BeginObject().Key("userAgent").String(s.UserAgent).Key("ip").String(s.Ip).Key("createdAt").String(StaffIso(s.CreatedMs)).EndObject();
        w.EndArray().Key("signIns").BeginArray();
        for (const StaffSignInRecord& r : staff.SignInsOf(target->Id))
            w.BeginObject().Key("at").String(StaffIso(r.AtMs)).Key("ip").String(r.Ip).Key("userAgent").String(r.UserAgent)
                .Key("outcome").String(r.Outcome).EndObject();
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }});
}
