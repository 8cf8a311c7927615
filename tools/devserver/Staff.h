#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A back-office staff user of the dev broker. Passwords, two-factor secrets and backup codes never leave
// this book except as the answers of the routes that hand them to their owner.
struct StaffUser {
    QString Id;
    QString Email;
    QString Password;
    QString Role;                 // "BROKER_ADMIN", "MANAGER", "SUPPORT"
    QString Status = QStringLiteral("ACTIVE");   // "ACTIVE" or "DISABLED"
    QStringList Permissions;      // the dev server's own codes, e.g. "CLIENT_TRADING"; compared in any case
    bool ReadOnly = false;
    std::optional<QStringList> Accounts;   // the account numbers in scope; none: every account
    QByteArray TwoFactorSecret;   // raw key bytes; empty: two-factor is off
    QByteArray PendingSecret;     // a setup not yet confirmed
    bool EnrolmentRequired = false;   // must set up two-factor before anything but its own account
    QStringList BackupCodes;      // unused one-time codes
    qint64 CreatedMs = 0;
    qint64 LastLoginMs = 0;

    bool TwoFactorEnabled() const { return !TwoFactorSecret.isEmpty(); }
    bool Has(const QString& permission) const { return Permissions.contains(permission, Qt::CaseInsensitive); }
    bool IsRole(const char* role) const { return Role.compare(QLatin1String(role), Qt::CaseInsensitive) == 0; }
    // An admin who can administer: active and not read-only (a read-only admin changes nothing).
    bool ActiveAdmin() const { return IsRole("BROKER_ADMIN") && Status == QLatin1String("ACTIVE") && !ReadOnly; }
};

// One signed-in staff session. The token is the cookie value; Id is the handle the owner revokes it by.
struct StaffSession {
    QString Token;
    QString Id;
    QString UserId;
    QString UserAgent;
    QString Ip;
    qint64 CreatedMs = 0;
};

struct StaffSignInRecord {
    qint64 AtMs = 0;
    QString Ip;
    QString UserAgent;
    QString Outcome;   // "SUCCESS", "WRONG_PASSWORD", "WRONG_CODE", "LOCKED"
};

// Staff users, their sessions, pending second steps, lock counters and sign-in history.
class StaffBook {
public:
    static constexpr int MaxFailures = 5;
    static constexpr qint64 LockMs = 60000;
    static constexpr qint64 PendingLifeMs = 300000;
    static constexpr int BackupCodeCount = 8;

    // Adds a seeded user; false with a reason for a repeated e-mail or id.
    bool Add(StaffUser user, QString& error);
    StaffUser* ById(const QString& id);
    StaffUser* ByEmail(const QString& email);
    QList<StaffUser>& Users() { return _users; }
    // The active admins who are not read-only.
    int ActiveAdmins() const;

    // The user whose password matches, else none (the caller counts the failure).
    StaffUser* CheckPassword(const QString& email, const QString& password);
    bool Locked(const QString& email, qint64 nowMs) const;
    // Counts one failure; true when this one locks the user.
    bool Fail(const QString& email, qint64 nowMs);
    void ClearFailures(const QString& email) { _failures.remove(email.toLower()); }
    qint64 LockedUntil(const QString& email) const { return _failures.value(email.toLower()).LockedUntilMs; }

    StaffSession& NewSession(const StaffUser& user, const QString& userAgent, const QString& ip, qint64 nowMs);
    StaffSession* Session(const QString& token);
    QList<StaffSession> SessionsOf(const QString& userId) const;
    // Ends sessions of the user; keep: a token left alive (the caller's own). The number ended.
    int EndSessionsOf(const QString& userId, const QString& keep = {});
    bool EndSessionById(const QString& userId, const QString& sessionId);
    void EndSession(const QString& token) { _sessions.remove(token); }

    QString NewPending(const QString& userId, qint64 nowMs);
    // The user of a pending step still alive, or empty.
    QString PendingUser(const QString& token, qint64 nowMs) const;
    void EndPending(const QString& token) { _pending.remove(token); }

    void Record(const QString& userId, StaffSignInRecord record);
    QList<StaffSignInRecord> SignInsOf(const QString& userId) const { return _signIns.value(userId); }

    // A six-digit code of the RFC 6238 authenticator (HMAC-SHA1, 30 s steps) at a time step.
    static QString Totp(const QByteArray& key, qint64 step);
    // Whether a code matches the key now, one step either side allowed for clock drift.
    static bool CodeMatches(const QByteArray& key, const QString& code, qint64 nowMs);
    static QString Base32(const QByteArray& bytes);
    static QByteArray FromBase32(const QString& text);
    // Takes a backup code once; false when it is unknown or used.
    static bool TakeBackupCode(StaffUser& user, const QString& code);
    static QStringList NewBackupCodes();

private:
    struct Failures {
        int Count = 0;
        qint64 LockedUntilMs = 0;
    };
    struct Pending {
        QString UserId;
        qint64 ExpiresMs = 0;
    };
    QList<StaffUser> _users;
    QHash<QString, StaffSession> _sessions;            // by token
    QHash<QString, Pending> _pending;
    QHash<QString, Failures> _failures;                // by lower-case e-mail
    QHash<QString, QList<StaffSignInRecord>> _signIns; // by user id
};
