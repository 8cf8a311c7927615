/*
 * Handles staff sign-in and each staff user's own two-factor setup, password and sessions. Sign-in
 * takes one step or two: a correct password leads straight to SignedIn, or to a pending token that
 * verify-2fa exchanges for a session once the code fits. Two-factor setup also has two steps,
 * since a new secret stays pending until confirm sees a code made from it. Wrong passwords and
 * codes are counted per email through Wrong, so failures at different routes add up to the same
 * lock.
 */
#include "BackOffice.h"
#include "Broker.h"
#include "Secrets.h"
#include "StaffGate.h"

#include "shared/io/JsonWriter.h"

#include <QRandomGenerator>
#include <QUrl>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonWriter;

// Staff sign-in with a second factor, the staff user's own two-factor state, password and sessions.
namespace {

// A 1×1 picture standing in for the enrolment QR code: the client only shows it.
constexpr const char* QrPlaceholder =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";
constexpr int MinPasswordLength = 10;
constexpr const char* BrokerId = "brk-dev";

QString Agent(const Call& call) { return QString::fromLatin1(call.Header("User-Agent")); }
QString Ip(const Call& call) { return call.Request.remoteAddress().toString(); }

Reply Locked(const StaffBook& staff, const QString& email, qint64 now) {
    // Rounds up to whole seconds, so a client that waits as told does not come back early: 1500 ms
    // left gives 2, and 2000 ms also gives 2. The minimum of 1 covers a lock that runs out at this
    // very moment.
    const qint64 seconds = std::max<qint64>(1, (staff.LockedUntil(email) - now + 999) / 1000);
    JsonWriter w;
    w.BeginObject().Key("error").String("TOO_MANY_ATTEMPTS").Key("retryAfterSeconds").Int(seconds).EndObject();
    return Reply::Json(w.Take(), 429).With("Retry-After", QByteArray::number(seconds));
}

// One more wrong password or code: 429 when it locks the user, else the refusal given.
Reply Wrong(StaffBook& staff, const QString& email, qint64 now, int status, const char* code) {
    // Fail both counts the attempt and reports a lock, so call Wrong exactly once per failed
    // attempt.
    if (staff.Fail(email, now))
        return Locked(staff, email, now);
    return Reply::Error(status, QString::fromLatin1(code));
}

// HttpOnly keeps the token from page scripts, and SameSite=Strict keeps the browser from sending
// it with requests from other sites.
QByteArray SessionCookie(const QString& token, bool remember) {
    QByteArray c = QByteArray(Broker::StaffCookie) + '=' + token.toLatin1() + "; Path=/; Secure; HttpOnly; SameSite=Strict";
    // 2,592,000 seconds are 30 days. Without Max-Age the cookie lasts only for the browser
    // session.
    if (remember)
        c += "; Max-Age=2592000";
    return c;
}

// The last step of both sign-in paths; call it only when every factor has been checked, because it
// opens the session and hands out the cookie. It also clears the failure count, so earlier
// mistakes do not count toward a later lock.
Reply SignedIn(Broker& broker, StaffUser& user, const Call& call, bool remember) {
    StaffBook& staff = broker.Accounts.Staff;
    const qint64 now = TradingBook::NowMs();
    const StaffSession& session = staff.NewSession(user, Agent(call), Ip(call), now);
    staff.ClearFailures(user.Email);
    staff.Record(user.Id, {now, Ip(call), Agent(call), QStringLiteral("SUCCESS")});
    user.LastLoginMs = now;
    JsonWriter w;
    w.BeginObject().Key("id").String(user.Id).Key("email").String(user.Email).Key("role").String(user.Role);
    // Asks the client to start enrolment only while the user must have a second factor and has
    // none yet.
    w.Key("brokerId").String(BrokerId).Key("twoFactorSetupRequired").Bool(user.EnrolmentRequired && !user.TwoFactorEnabled());
    w.EndObject();
    return Reply::Json(w.Take()).With("Set-Cookie", SessionCookie(session.Token, remember));
}

// A missing value, or one that is not a boolean, counts as false.
bool Remember(const Call& call) { return call.Body["remember"].Bool().value_or(false); }

}  // namespace

void RegisterStaffSignInRoutes(StaffRouter& router, Broker& broker) {
    router.Add({Method::Post, "/api/manage/login", StaffFamily::Open, [&broker](StaffCall& c) {
        StaffBook& staff = broker.Accounts.Staff;
        const qint64 now = TradingBook::NowMs();
        const QString email = c.Http.Body["email"].String().trimmed();
        if (email.isEmpty())
            return StaffFieldError(QStringLiteral("email"), QStringLiteral("is required"));
        // Tested before the password, so during a lock even the right password is refused and the
        // answer does not reveal that it was right.
        if (staff.Locked(email, now))
            return Locked(staff, email, now);
        StaffUser* user = staff.CheckPassword(email, c.Http.Body["password"].String());
        if (!user) {
            // Only a known user has a history to write to. An unknown email still goes through
            // Wrong below, so it gets the same refusal and is counted in the same way.
            if (StaffUser* known = staff.ByEmail(email))
                staff.Record(known->Id, {now, Ip(c.Http), Agent(c.Http), QStringLiteral("WRONG_PASSWORD")});
            return Wrong(staff, email, now, 401, "INVALID_CREDENTIALS");
        }
        // Comes after the password check, so only someone who knows the password learns that the
        // account is disabled.
        if (user->Status != QLatin1String("ACTIVE"))
            return Reply::Error(403, "ACCOUNT_DISABLED", "This staff account is disabled");
        // The password alone yields just a pending token, with no session and no cookie. The
        // failure count is not cleared on this branch; that waits for SignedIn after the code.
        if (user->TwoFactorEnabled()) {
            JsonWriter w;
            w.BeginObject().Key("requiresTwoFactor").Bool(true).Key("pendingToken").String(staff.NewPending(user->Id, now)).EndObject();
            return Reply::Json(w.Take());
        }
        return SignedIn(broker, *user, c.Http, Remember(c.Http));
    }});
    router.Add({Method::Post, "/api/manage/login/verify-2fa", StaffFamily::Open, [&broker](StaffCall& c) {
        StaffBook& staff = broker.Accounts.Staff;
        const qint64 now = TradingBook::NowMs();
        const QString token = c.Http.Body["pendingToken"].String();
        StaffUser* user = staff.ById(staff.PendingUser(token, now));
        if (!user)
            return Reply::Error(401, "INVALID_PENDING_TOKEN", "Sign in again");
        // Wrong codes count toward the lock as well, so it is tested again here: the user may have
        // been locked since the password step.
        if (staff.Locked(user->Email, now))
            return Locked(staff, user->Email, now);
        // The mere presence of backupCode selects this way, and a code sent along with it is then
        // ignored.
        const bool backup = !c.Http.Body["backupCode"].IsUndefined();
        const bool ok = backup ? StaffBook::TakeBackupCode(*user, c.Http.Body["backupCode"].String())
                               : StaffBook::CodeMatches(user->TwoFactorSecret, c.Http.Body["code"].String(), now);
        if (!ok) {
            staff.Record(user->Id, {now, Ip(c.Http), Agent(c.Http), QStringLiteral("WRONG_CODE")});
            return Wrong(staff, user->Email, now, 401, "INVALID_CODE");
        }
        // Ended only on success, so after a mistyped code the client can try again with the same
        // token while PendingUser still accepts it.
        staff.EndPending(token);
        return SignedIn(broker, *user, c.Http, Remember(c.Http));
    }});
    // Always the same answer, so that nobody learns which addresses are staff.
    router.Add({Method::Post, "/api/admin/forgot-password", StaffFamily::Open, [](StaffCall&) {
        return Reply::Json("{\"ok\":true}");
    }});

    router.Add({Method::Get, "/api/admin/two-factor/status", StaffFamily::Own, [](StaffCall& c) {
        JsonWriter w;
        w.BeginObject().Key("enabled").Bool(c.User->TwoFactorEnabled());
        w.Key("unusedBackupCodes").Int(c.User->BackupCodes.size()).EndObject();
        return Reply::Json(w.Take());
    }, true});
    router.Add({Method::Post, "/api/admin/two-factor/setup", StaffFamily::Own, [&broker](StaffCall& c) {
        StaffUser& user = *c.User;
        const ondel::io::JsonElement password = c.Http.Body["password"];
        // Replacing a working authenticator needs the password; a first setup may confirm it too.
        if ((user.TwoFactorEnabled() || !password.IsUndefined()) && !SameSecret(user.Password, password.String()))
            return Wrong(broker.Accounts.Staff, user.Email, TradingBook::NowMs(), 401, "INVALID_CREDENTIALS");
        // Kept apart from TwoFactorSecret, so a working authenticator stays valid until confirm; a
        // repeated setup replaces the pending secret. At most 20 characters are kept, one byte
        // each, and 20 bytes are 160 bits, which Base32 writes as 32 characters without padding.
        user.PendingSecret = RandomToken(20).left(20).toLatin1();
        const QString secret = StaffBook::Base32(user.PendingSecret);
        const QString label = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Ondel Dev:") + user.Email));
        JsonWriter w;
        w.BeginObject().Key("secret").String(secret);
        // Both values go into one arg call. With chained calls, a plus sign in the email, encoded
        // as %2B, would be read as the marker %2 and replaced by the secret. The %20 in the
        // pattern survives because only the two lowest markers receive values.
        w.Key("uri").String(QStringLiteral("otpauth://totp/%1?secret=%2&issuer=Ondel%20Dev&digits=6&period=30").arg(label, secret));
        w.Key("qrCodeDataUri").String(QrPlaceholder).EndObject();
        return Reply::Json(w.Take());
    }, true});
    router.Add({Method::Post, "/api/admin/two-factor/confirm", StaffFamily::Own, [&broker](StaffCall& c) {
        StaffUser& user = *c.User;
        const qint64 now = TradingBook::NowMs();
        if (user.PendingSecret.isEmpty())
            return Reply::Error(409, "NO_SETUP_STARTED", "Start the two-factor setup first");
        if (broker.Accounts.Staff.Locked(user.Email, now))
            return Locked(broker.Accounts.Staff, user.Email, now);
        // Checked against the pending secret, which proves that the new authenticator was set up
        // correctly before sign-in depends on it.
        if (!StaffBook::CodeMatches(user.PendingSecret, c.Http.Body["code"].String(), now))
            return Wrong(broker.Accounts.Staff, user.Email, now, 400, "INVALID_CODE");
        // Activates the secret and empties the pending one in a single step, so a second confirm
        // gets the 409 above.
        user.TwoFactorSecret = std::exchange(user.PendingSecret, QByteArray());
        user.BackupCodes = StaffBook::NewBackupCodes();
        broker.Office->AddAudit(user.Email, QStringLiteral("TWO_FACTOR_ENABLED"), QStringLiteral("Two-factor sign-in on"),
                                QStringLiteral("STAFF"), user.Id, user.Email, now);
        JsonWriter w;
        // Status reports only how many codes there are, so the client has to show them to the user
        // from this reply.
        w.BeginObject().Key("backupCodes").BeginArray();
        for (const QString& code : user.BackupCodes)
            w.String(code);
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }, true});
    router.Add({Method::Post, "/api/admin/two-factor/disable", StaffFamily::Own, [&broker](StaffCall& c) {
        StaffUser& user = *c.User;
        const qint64 now = TradingBook::NowMs();
        // A signed-in session is not enough to remove the second factor; the password is asked for
        // again.
        if (!SameSecret(user.Password, c.Http.Body["password"].String()))
            return Wrong(broker.Accounts.Staff, user.Email, now, 401, "INVALID_CREDENTIALS");
        // All three go together: a pending secret left behind could still be confirmed without a
        // new setup, and old backup codes would outlive the authenticator they belong to.
        user.TwoFactorSecret.clear();
        user.PendingSecret.clear();
        user.BackupCodes.clear();
        broker.Office->AddAudit(user.Email, QStringLiteral("TWO_FACTOR_DISABLED"), QStringLiteral("Two-factor sign-in off"),
                                QStringLiteral("STAFF"), user.Id, user.Email, now);
        return Reply::Json("{\"ok\":true}");
    }, true});
    router.Add({Method::Post, "/api/admin/change-password", StaffFamily::Own, [&broker](StaffCall& c) {
        StaffUser& user = *c.User;
        StaffBook& staff = broker.Accounts.Staff;
        const qint64 now = TradingBook::NowMs();
        if (staff.Locked(user.Email, now))
            return Locked(staff, user.Email, now);
        if (!SameSecret(user.Password, c.Http.Body["currentPassword"].String()))
            return Wrong(staff, user.Email, now, 401, "INVALID_CREDENTIALS");
        const QString next = c.Http.Body["newPassword"].String();
        // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji,
        // counts as two.
        if (next.size() < MinPasswordLength)
            return StaffFieldError(QStringLiteral("newPassword"), QStringLiteral("at least %1 characters").arg(MinPasswordLength));
        if (next == user.Password)
            return StaffFieldError(QStringLiteral("newPassword"), QStringLiteral("must differ from the current password"));
        // Reached only after every check has passed, so a refused change leaves both the password
        // and the sessions as they were.
        user.Password = next;
        const int revoked = staff.EndSessionsOf(user.Id, c.Session->Token);
        broker.Office->AddAudit(user.Email, QStringLiteral("PASSWORD_CHANGED"), QStringLiteral("Password changed"),
                                QStringLiteral("STAFF"), user.Id, user.Email, now);
        return Reply::Json("{\"revokedSessions\":" + QByteArray::number(revoked) + "}");
    }});
    router.Add({Method::Get, "/api/admin/sessions", StaffFamily::Own, [&broker](StaffCall& c) {
        JsonWriter w;
        w.BeginArray();
        for (const StaffSession& s : broker.Accounts.Staff.SessionsOf(c.User->Id)) {
            w.BeginObject().Key("sessionId").String(s.Id).Key("userAgent").String(s.UserAgent).Key("ip").String(s.Ip);
            // The token is only compared here and never sent; the client gets the session id,
            // which the delete route below takes.
            w.Key("createdAt").String(StaffIso(s.CreatedMs)).Key("current").Bool(s.Token == c.Session->Token).EndObject();
        }
        w.EndArray();
        return Reply::Json(w.Take());
    }, true});
    router.Add({Method::Delete, "/api/admin/sessions/*", StaffFamily::Own, [&broker](StaffCall& c) {
        // The caller's user id goes with the session id, so the lookup can be held to the caller's
        // own sessions.
        if (!broker.Accounts.Staff.EndSessionById(c.User->Id, c.Arg()))
            return Reply::Error(404, "SESSION_NOT_FOUND");
        return Reply::Json("{\"ok\":true}");
    }, true});
    router.Add({Method::Post, "/api/admin/logout", StaffFamily::Own, [&broker](StaffCall& c) {
        // Ending the session on the server is what signs the user out, since a copy of the cookie
        // could still be sent. Max-Age=0 then makes the browser drop its cookie, which works only
        // with the same name and path as in SessionCookie.
        broker.Accounts.Staff.EndSession(c.Session->Token);
        return Reply::Json("{\"ok\":true}").With(
            "Set-Cookie", QByteArray(Broker::StaffCookie) + "=; Path=/; Secure; HttpOnly; Max-Age=0");
    }, true});
}
