/*
 * Holds the dev server's accounts and the state of signing in: failure counts, sessions, pending
 * two-factor steps and stream tickets. Accounts come from a JSON seed file or from a
 * colon-separated line, and both ways end in AddAccount, which keeps the numbers unique. A sign-in
 * runs CheckPassword, then NewPendingToken and VerifyCode if the account has a code, then
 * NewSession. Callers pass in the current time in milliseconds, so locks and expiries follow the
 * caller's clock.
 */
#include "Accounts.h"
#include "Secrets.h"

#include "shared/io/Json.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <cmath>

// The code is trimmed and compared in upper case; a code in neither list, an empty one included,
// has 2 decimals. So " jpy" gives 0, "KWD" gives 3 and "EUR" gives 2.
int CurrencyDecimals(const QString& currency) {
    static const QStringList none{"BIF", "CLP", "DJF", "GNF", "ISK", "JPY", "KMF", "KRW", "PYG", "RWF", "UGX", "UYI",
                                  "VND", "VUV", "XAF", "XOF", "XPF"};
    static const QStringList three{"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
    const QString code = currency.trimmed().toUpper();
    return none.contains(code) ? 0 : three.contains(code) ? 3 : 2;
}

using ondel::io::JsonElement;

// On false the book is unchanged and `error` says why. Only the number and password are checked
// here; mode and leverage are the callers' part.
bool AccountBook::AddAccount(const Account& account, QString& error) {
    if (account.Number.isEmpty() || account.Password.isEmpty()) {
        error = QStringLiteral("an account needs a number and a password");
        return false;
    }
    if (Find(account.Number)) {
        error = QStringLiteral("account %1 is given twice").arg(account.Number);
        return false;
    }
    // Appending may move the accounts, so a pointer taken from Find or LinkedTo earlier must not
    // be used afterwards.
    _accounts.append(account);
    return true;
}

namespace {

// Each member of a seed row must have its documented type; a row of the wrong shape is refused whole.
bool StringArray(const JsonElement& v) {
    if (!v.IsArray())
        return false;
    for (const JsonElement& item : v.Items())
        if (!item.IsString())
            return false;
    return true;
}

QStringList Strings(const JsonElement& v) {
    QStringList out;
    for (const JsonElement& item : v.Items())
        out << item.String();
    return out;
}

// `members` maps each allowed name to a kind: s a string, b a switch, a a list of strings, n a
// finite number, i a whole number. Only members present in the row are checked; a missing one
// passes and is left to the caller's defaults or checks.
bool RowShape(const JsonElement& row, const QHash<QString, char>& members, const QString& where, QString& error) {
    if (!row.IsObject()) {
        error = where + QStringLiteral(" is not an object");
        return false;
    }
    for (const QString& name : row.Names()) {
        // A name not in the table gives 0, which fits no kind, so a misspelt member is refused
        // instead of being silently ignored.
        const char kind = members.value(name, 0);
        const JsonElement v = row[name];
        const bool ok = kind == 's'   ? v.IsString()
                        : kind == 'b' ? v.Kind() == ondel::io::JsonKind::True || v.Kind() == ondel::io::JsonKind::False
                        : kind == 'a' ? StringArray(v)
                        : kind == 'n' ? v.IsNumber() && v.Double() && std::isfinite(*v.Double())
                        : kind == 'i' ? v.Int64().has_value()
                                      : false;
        if (!ok) {
            error = kind == 0 ? QStringLiteral("%1 has an unknown member \"%2\"").arg(where, name)
                              : QStringLiteral("%1: \"%2\" is not a %3").arg(where, name,
                                    kind == 's' ? QStringLiteral("string") : kind == 'i' ? QStringLiteral("whole number")
                                                                                       : QStringLiteral("finite number"));
            return false;
        }
    }
    return true;
}

}  // namespace

// Stops at the first bad row. Rows are added as they are read, accounts before staff, so after a
// false return the earlier rows are already in the book.
bool AccountBook::LoadSeed(const QString& path, QString& error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the seed file %1: %2").arg(path, f.errorString());
        return false;
    }
    const auto doc = ondel::io::JsonDocument::Parse(f.readAll());
    if (!doc.IsValid() || !doc.Root().IsObject()) {
        error = QStringLiteral("the seed file %1 is not a JSON object (is it complete?)").arg(path);
        return false;
    }
    const JsonElement root = doc.Root();
    // Looks only at the members that are there, so a file with just one of the two lists passes.
    for (const QString& name : root.Names()) {
        if (name != QLatin1String("accounts") && name != QLatin1String("staff")) {
            error = QStringLiteral("the seed file %1 has an unknown member \"%2\" (expected \"accounts\" and \"staff\")").arg(path, name);
            return false;
        }
        if (!root[name].IsArray()) {
            error = QStringLiteral("the seed file %1: \"%2\" is not an array").arg(path, name);
            return false;
        }
    }
    static const QHash<QString, char> accountMembers = {
        {"accountNumber", 's'}, {"password", 's'}, {"accountMode", 's'}, {"currency", 's'}, {"fullName", 's'},
        {"owner", 's'}, {"twoFactorCode", 's'}, {"leverage", 'i'}, {"balance", 'n'}, {"credit", 'n'},
        {"tradingState", 's'}};
    int index = 0;
    for (const JsonElement& row : root["accounts"].Items()) {
        // Raised before use, so the rows in messages count from 1.
        const QString where = QStringLiteral("the seed file %1: account %2").arg(path).arg(++index);
        if (!RowShape(row, accountMembers, where, error))
            return false;
        Account a;
        a.Number = row["accountNumber"].String();
        a.Password = row["password"].String();
        // Mode, currency and trading state are set only when given; otherwise the defaults of
        // Account stay.
        if (row["accountMode"].IsString())
            a.Mode = row["accountMode"].String().toUpper();
        if (row["currency"].IsString())
            a.Currency = row["currency"].String();
        a.FullName = row["fullName"].String();
        a.Owner = row["owner"].String();
        a.TwoFactorCode = row["twoFactorCode"].String();
        a.Leverage = int(row["leverage"].Int64().value_or(a.Leverage));
        a.Balance = row["balance"].Double().value_or(a.Balance);
        a.Credit = row["credit"].Double().value_or(0);
        if (row["tradingState"].IsString())
            a.TradingState = row["tradingState"].String();
        // Tested after the upper-casing, so "demo" in the file is accepted.
        if (a.Mode != QLatin1String("DEMO") && a.Mode != QLatin1String("LIVE")) {
            error = where + QStringLiteral(": accountMode is DEMO or LIVE");
            return false;
        }
        if (a.Leverage <= 0) {
            error = where + QStringLiteral(": leverage is a whole number above 0");
            return false;
        }
        if (!AddAccount(a, error)) {
            // AddAccount has put its own text in `error`; the row's place goes in front, as in
            // "...: account 2: account 1001 is given twice".
            error = where + QStringLiteral(": ") + error;
            return false;
        }
    }
    index = 0;
    for (const JsonElement& row : root["staff"].Items()) {
        const QString where = QStringLiteral("the seed file %1: staff user %2").arg(path).arg(++index);
        if (!RowShape(row, {{"id", 's'}, {"email", 's'}, {"password", 's'}, {"role", 's'}, {"permissions", 'a'},
                            {"readOnly", 'b'}, {"accounts", 'a'}, {"status", 's'}, {"twoFactorSecret", 's'},
                            {"backupCodes", 'a'}, {"enrolmentRequired", 'b'}},
                      where, error))
            return false;
        StaffUser s;
        s.Id = row["id"].String();
        s.Email = row["email"].String();
        s.Password = row["password"].String();
        s.Role = row["role"].String();
        if (row["status"].IsString())
            s.Status = row["status"].String();
        s.TwoFactorSecret = StaffBook::FromBase32(row["twoFactorSecret"].String());
        // A secret that was given but decodes to nothing is taken as bad Base32; a user without a
        // secret passes with an empty one.
        if (!row["twoFactorSecret"].String().isEmpty() && s.TwoFactorSecret.isEmpty()) {
            error = where + QStringLiteral(": twoFactorSecret is not Base32");
            return false;
        }
        s.BackupCodes = Strings(row["backupCodes"]);
        // Anything but a literal true, a missing member included, leaves the switch off.
        s.EnrolmentRequired = row["enrolmentRequired"].Kind() == ondel::io::JsonKind::True;
        s.Permissions = Strings(row["permissions"]);
        s.ReadOnly = row["readOnly"].Kind() == ondel::io::JsonKind::True;
        // Unlike the permissions, this is set only when the list is given: a missing list keeps
        // the default of StaffUser, an empty one sets an empty list.
        if (row["accounts"].IsArray())
            s.Accounts = Strings(row["accounts"]);
        if (s.Email.isEmpty() || s.Password.isEmpty()) {
            error = where + QStringLiteral(" needs an e-mail and a password");
            return false;
        }
        if (!Staff.Add(s, error)) {
            error = where + QStringLiteral(": ") + error;
            return false;
        }
    }
    return true;
}

// "1001:pw:live:123456" gives a LIVE account with a code, and "1001:pw" keeps the default mode.
// The colon always separates, so a password given this way cannot contain one. A mode left empty,
// as in "1001:pw:", is refused, and AddAccount catches an empty number or password.
bool AccountBook::AddFromLine(const QString& line, QString& error) {
    const QStringList parts = line.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 4) {
        error = QStringLiteral("an account line is NUMBER:PASSWORD[:DEMO|LIVE[:2FA-CODE]]");
        return false;
    }
    Account a;
    a.Number = parts[0];
    a.Password = parts[1];
    if (parts.size() > 2)
        a.Mode = parts[2].toUpper();
    if (parts.size() > 3)
        a.TwoFactorCode = parts[3];
    if (a.Mode != QLatin1String("DEMO") && a.Mode != QLatin1String("LIVE")) {
        error = QStringLiteral("an account mode is DEMO or LIVE");
        return false;
    }
    return AddAccount(a, error);
}

// Matches the number exactly, without trimming, and returns null when there is none. The pointer
// leads into the book itself, so changes made through it last.
Account* AccountBook::Find(const QString& number) {
    for (Account& a : _accounts)
        if (a.Number == number)
            return &a;
    return nullptr;
}

QList<Account*> AccountBook::LinkedTo(const Account& account) {
    QList<Account*> out;
    // Without this, all accounts with no owner would count as linked to each other.
    if (account.Owner.isEmpty())
        return out;
    for (Account& a : _accounts)
        if (a.Owner == account.Owner && a.Number != account.Number)
            out.append(&a);
    return out;
}

// Failures are counted per number given, also for numbers no account has, so those lock in the
// same way. During a lock even the right password gets Locked, and the attempt is not counted.
AccountBook::Check AccountBook::CheckPassword(const QString& number, const QString& password, qint64 nowMs) {
    Failures& f = _failures[number];
    // The lock is over once the clock reaches its end: locked until 60000, an attempt at 59999 is
    // refused and one at 60000 is checked.
    if (f.LockedUntilMs > nowMs)
        return Check::Locked;
    const Account* a = Find(number);
    if (a && SameSecret(a->Password, password)) {
        // A right password wipes the earlier failures, so only failures since the last success add
        // up.
        f = {};
        return Check::Ok;
    }
    // The failure that reaches the limit starts the lock but still reports a wrong password or
    // unknown number; the next attempt gets Locked. The count restarts at 0, so the full number of
    // tries is there again after the lock.
    if (++f.Count >= MaxFailures) {
        f.Count = 0;
        f.LockedUntilMs = nowMs + LockMs;
    }
    return a ? Check::WrongPassword : Check::Unknown;
}

// Each sign-in gets its own token, so one account can have several sessions side by side. They
// carry no expiry and last until EndSession.
QString AccountBook::NewSession(const QString& number) {
    const QString token = RandomToken();
    _sessions.insert(token, number);
    return token;
}

// An empty result means no session, for an empty token as for an unknown one.
QString AccountBook::SessionAccount(const QString& token) const { return token.isEmpty() ? QString() : _sessions.value(token); }

void AccountBook::EndSession(const QString& token) { _sessions.remove(token); }

// Call only after the password was accepted: the token stands for that passed step. It starts with
// no wrong codes.
QString AccountBook::NewPendingToken(const QString& number, qint64 nowMs) {
    const QString token = RandomToken();
    _pending.insert(token, {number, nowMs + PendingLifeMs, 0});
    return token;
}

// Writes `number` only on Ok. A wrong code leaves the step open for another try until the limit;
// every other outcome leaves no pending step behind.
AccountBook::TwoFactor AccountBook::VerifyCode(const QString& pendingToken, const QString& code, qint64 nowMs,
                                               QString& number) {
    auto it = _pending.find(pendingToken);
    if (it == _pending.end() || it->ExpiresMs < nowMs) {
        if (it != _pending.end())
            _pending.erase(it);
        return TwoFactor::UnknownToken;
    }
    // The step keeps the number and not a pointer, so the account is looked up afresh.
    const Account* a = Find(it->Number);
    if (!a) {
        _pending.erase(it);
        return TwoFactor::UnknownToken;
    }
    if (!SameSecret(a->TwoFactorCode, code)) {
        // Too many wrong codes spend the pending step: the trader signs in again.
        if (++it->WrongCodes >= MaxFailures) {
            _pending.erase(it);
            return TwoFactor::Locked;
        }
        return TwoFactor::WrongCode;
    }
    // Copied before the erase, which ends the life of the entry `it` points to. Erasing makes the
    // token good for one success only.
    number = it->Number;
    _pending.erase(it);
    return TwoFactor::Ok;
}

// RedeemTicket later gives back `subject`, which is the account number when the ws-ticket route
// asks.
QString AccountBook::NewTicket(const QString& subject, qint64 nowMs) {
    // Drop expired tickets so a client that never connects cannot grow the table.
    for (auto it = _tickets.begin(); it != _tickets.end();)
        it = it->ExpiresMs < nowMs ? _tickets.erase(it) : std::next(it);
    const QString ticket = RandomToken();
    _tickets.insert(ticket, {subject, nowMs + TicketLifeMs});
    return ticket;
}

// An empty result means refused: unknown, already used or expired. The ticket is removed before
// its expiry is looked at, so it works at most once and an expired one is cleared too.
QString AccountBook::RedeemTicket(const QString& ticket, qint64 nowMs) {
    const auto it = _tickets.find(ticket);
    if (it == _tickets.end())
        return {};
    // A copy, because the entry is gone after the erase while its expiry and subject are still
    // needed.
    const Ticket t = *it;
    _tickets.erase(it);
    return t.ExpiresMs < nowMs ? QString() : t.Subject;
}
