/*
 * Holds the staff users with their failed sign-ins, sessions, pending tokens and sign-in history,
 * and computes and checks one-time and backup codes. The methods mostly meet through shared maps:
 * Locked reads what Fail writes, PendingUser what NewPending stores, and the session methods work
 * on what NewSession inserts. The caller decides the order of the sign-in steps and passes in the
 * time, as no clock is read here. Failures are kept under the lower-case email, sessions and
 * pending entries under their random token.
 */
#include "Staff.h"

#include "Secrets.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

// A user without an id gets one from the list's size, so the third becomes "stf-3". An email that
// differs only in case counts as a duplicate; the list is then unchanged and error is set.
bool StaffBook::Add(StaffUser user, QString& error) {
    if (user.Id.isEmpty())
        user.Id = QStringLiteral("stf-%1").arg(_users.size() + 1);
    for (const StaffUser& s : _users) {
        if (s.Email.compare(user.Email, Qt::CaseInsensitive) == 0 || s.Id == user.Id) {
            error = QStringLiteral("staff user %1 is given twice").arg(user.Email);
            return false;
        }
    }
    _users.append(std::move(user));
    return true;
}

// The pointer leads into the list itself, so changes through it stick, but a later Add may move
// the entries and leave it dangling.
StaffUser* StaffBook::ById(const QString& id) {
    for (StaffUser& s : _users)
        if (s.Id == id)
            return &s;
    return nullptr;
}

StaffUser* StaffBook::ByEmail(const QString& email) {
    for (StaffUser& s : _users)
        if (s.Email.compare(email, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

int StaffBook::ActiveAdmins() const {
    int n = 0;
    for (const StaffUser& s : _users)
        n += s.ActiveAdmin() ? 1 : 0;
    return n;
}

// An unknown email and a wrong password both give null. The lock is neither read nor changed here;
// that is left to Locked and Fail.
StaffUser* StaffBook::CheckPassword(const QString& email, const QString& password) {
    StaffUser* s = ByEmail(email);
    return s && SameSecret(s->Password, password) ? s : nullptr;
}

bool StaffBook::Locked(const QString& email, qint64 nowMs) const {
    return _failures.value(email.toLower()).LockedUntilMs > nowMs;
}

// Returns true when the address is locked by this failure. Further failures during a lock push its
// end forward.
bool StaffBook::Fail(const QString& email, qint64 nowMs) {
    Failures& f = _failures[email.toLower()];
    // A lock that has run out wipes the old count, otherwise the next single failure would lock
    // again at once.
    if (f.LockedUntilMs && f.LockedUntilMs <= nowMs)
        f = Failures();
    if (++f.Count < MaxFailures)
        return false;
    f.LockedUntilMs = nowMs + LockMs;
    return true;
}

// The session gets an Id besides its token, so it can be named, as in EndSessionById, without
// giving the token away.
StaffSession& StaffBook::NewSession(const StaffUser& user, const QString& userAgent, const QString& ip, qint64 nowMs) {
    StaffSession s{RandomToken(), QStringLiteral("ses-") + RandomToken(8), user.Id, userAgent, ip, nowMs};
    return *_sessions.insert(s.Token, s);
}

StaffSession* StaffBook::Session(const QString& token) {
    const auto it = _sessions.find(token);
    return it == _sessions.end() ? nullptr : &*it;
}

QList<StaffSession> StaffBook::SessionsOf(const QString& userId) const {
    QList<StaffSession> out;
    for (const StaffSession& s : _sessions)
        if (s.UserId == userId)
            out.append(s);
    // The map is keyed by random tokens, so its order says nothing. Oldest come first, and the Id
    // settles equal times to keep the order steady.
    std::sort(out.begin(), out.end(), [](const StaffSession& a, const StaffSession& b) {
        return a.CreatedMs != b.CreatedMs ? a.CreatedMs < b.CreatedMs : a.Id < b.Id;
    });
    return out;
}

// Here keep is a token, not a session Id. Returns how many sessions were ended.
int StaffBook::EndSessionsOf(const QString& userId, const QString& keep) {
    int n = 0;
    for (auto it = _sessions.begin(); it != _sessions.end();) {
        if (it->UserId == userId && it.key() != keep) {
            // Erasing returns the next entry, so the iterator is advanced only in the other
            // branch.
            it = _sessions.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

bool StaffBook::EndSessionById(const QString& userId, const QString& sessionId) {
    for (auto it = _sessions.begin(); it != _sessions.end(); ++it) {
        // The owner must match too, so a session Id of another user ends nothing.
        if (it->UserId == userId && it->Id == sessionId) {
            _sessions.erase(it);
            return true;
        }
    }
    return false;
}

QString StaffBook::NewPending(const QString& userId, qint64 nowMs) {
    const QString token = RandomToken();
    _pending.insert(token, Pending{userId, nowMs + PendingLifeMs});
    return token;
}

QString StaffBook::PendingUser(const QString& token, qint64 nowMs) const {
    const auto it = _pending.constFind(token);
    // A token still counts at the exact millisecond of its expiry. Unknown and expired tokens both
    // give an empty text.
    return it == _pending.cend() || it->ExpiresMs < nowMs ? QString() : it->UserId;
}

void StaffBook::Record(const QString& userId, StaffSignInRecord record) {
    QList<StaffSignInRecord>& list = _signIns[userId];
    list.prepend(std::move(record));
    // Newest come first. One is added per call, so dropping one is enough to hold the list at 50.
    if (list.size() > 50)
        list.removeLast();
}

QString StaffBook::Totp(const QByteArray& key, qint64 step) {
    QByteArray counter(8, '\0');
    qToBigEndian<quint64>(quint64(step), counter.data());
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    // The low four bits give 0 to 15, and a SHA-1 result has 20 bytes, so the four bytes read from
    // there stay inside it.
    const int offset = mac[mac.size() - 1] & 0x0f;
    // The top bit is masked off, which leaves a 31-bit number with no question of sign.
    const quint32 binary = (quint32(uchar(mac[offset]) & 0x7f) << 24) | (quint32(uchar(mac[offset + 1])) << 16) |
                           (quint32(uchar(mac[offset + 2])) << 8) | quint32(uchar(mac[offset + 3]));
    // Padded to six digits, so 1234 becomes "001234" and has the length CodeMatches demands.
    return QStringLiteral("%1").arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}

bool StaffBook::CodeMatches(const QByteArray& key, const QString& code, qint64 nowMs) {
    if (key.isEmpty() || code.size() != 6)
        return false;
    // Steps last 30 seconds and one on either side is accepted for clocks that differ. At 95000 ms
    // the step is 3, and codes for 2, 3 and 4 match.
    const qint64 step = nowMs / 30000;
    bool match = false;
    // All three steps are compared even after a match.
    for (qint64 s = step - 1; s <= step + 1; ++s)
        match |= SameSecret(Totp(key, s), code);
    return match;
}

QString StaffBook::Base32(const QByteArray& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        buffer = (buffer << 8) | uchar(c);
        bits += 8;
        // Takes five bits at a time from the top; at most four wait for the next byte. Bits
        // already used stay in the buffer and are masked off by 31.
        while (bits >= 5) {
            out += QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    // Left-over bits are filled with zeros on the right and no "=" is added: the byte 0x66 gives
    // 12 and 24, which is "MY".
    if (bits > 0)
        out += QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]);
    return out;
}

// Reverses Base32: "MY" gives 12 and 24, ten bits in all, of which the first eight are 0x66 and
// the last two are dropped. Lower case, spaces and "=" are accepted; any other character gives an
// empty result, which CodeMatches refuses as a key.
QByteArray StaffBook::FromBase32(const QString& text) {
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text.toUpper()) {
        int v = -1;
        if (c >= u'A' && c <= u'Z')
            v = c.unicode() - u'A';
        else if (c >= u'2' && c <= u'7')
            v = c.unicode() - u'2' + 26;
        else if (c == u'=' || c == u' ')
            continue;
        if (v < 0)
            return {};
        buffer = (buffer << 5) | quint32(v);
        bits += 5;
        if (bits >= 8) {
            out += char((buffer >> (bits - 8)) & 0xff);
            bits -= 8;
        }
    }
    return out;
}

// A code works once, as it is removed from the user on a match.
bool StaffBook::TakeBackupCode(StaffUser& user, const QString& code) {
    for (qsizetype i = 0; i < user.BackupCodes.size(); ++i) {
        if (SameSecret(user.BackupCodes[i], code.trimmed())) {
            user.BackupCodes.removeAt(i);
            return true;
        }
    }
    return false;
}

QStringList StaffBook::NewBackupCodes() {
    QStringList codes;
    // Each half is the first four of eight hex digits, giving codes of the form "1a2b-3c4d".
    for (int i = 0; i < BackupCodeCount; ++i)
        codes.append(RandomToken(4).left(4) + u'-' + RandomToken(4).left(4));
    return codes;
}
