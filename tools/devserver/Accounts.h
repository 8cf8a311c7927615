#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include "Staff.h"

// A trader account of the dev broker. Passwords come from the seed file or the command line only.
// The decimals of a currency's smallest unit: none for the yen and its like, three for the dinars, else two.
int CurrencyDecimals(const QString& currency);

struct Account {
    QString Number;
    QString Password;
    QString Mode = QStringLiteral("DEMO");   // "DEMO" or "LIVE"
    QString Currency = QStringLiteral("USD");
    QString FullName;
    QString Owner;                           // accounts of one owner are linked to each other
    QString TwoFactorCode;                   // empty: no second step
    int Leverage = 100;
    double Balance = 10000;
    double Credit = 0;
    double MarginCallLevel = 100;
    double StopOutLevel = 50;
    QString TradingState = QStringLiteral("open");
};

// Accounts, sign-in sessions, pending second-factor steps and one-time stream tickets.
class AccountBook {
public:
    // Reads {"accounts": [...], "staff": [...]}; false with a reason for an unreadable file or any
    // member of the wrong shape.
    bool LoadSeed(const QString& path, QString& error);
    // One line of standard input: "NUMBER:PASSWORD[:DEMO|LIVE[:2FA-CODE]]".
    bool AddFromLine(const QString& line, QString& error);

    Account* Find(const QString& number);
    const Account* Find(const QString& number) const { return const_cast<AccountBook*>(this)->Find(number); }
    QList<Account*> LinkedTo(const Account& account);
    const QList<Account>& All() const { return _accounts; }

    enum class Check { Ok, Unknown, WrongPassword, Locked };
    Check CheckPassword(const QString& number, const QString& password, qint64 nowMs);

    QString NewSession(const QString& number);
    QString SessionAccount(const QString& token) const;
    void EndSession(const QString& token);
    // Ends every trader session of one account, or of all accounts when number is empty; the number ended.
    int EndSessionsOf(const QString& number) {
        return int(_sessions.removeIf([&number](const auto& it) { return number.isEmpty() || it.value() == number; }));
    }
    // The number of accounts with a trader session.
    int SignedInAccounts() const {
        QSet<QString> numbers;
        for (const QString& number : _sessions)
            numbers.insert(number);
        return int(numbers.size());
    }

    QString NewPendingToken(const QString& number, qint64 nowMs);
    // The account of a pending step and whether the code matched; wrong codes count toward the lock.
    enum class TwoFactor { Ok, UnknownToken, WrongCode, Locked };
    TwoFactor VerifyCode(const QString& pendingToken, const QString& code, qint64 nowMs, QString& number);

    QString NewTicket(const QString& subject, qint64 nowMs);
    // Takes a ticket once: its subject, or empty when unknown, used or expired.
    QString RedeemTicket(const QString& ticket, qint64 nowMs);

    // The back-office staff users and their sessions.
    StaffBook Staff;

    static constexpr int MaxFailures = 5;
    static constexpr qint64 LockMs = 60000;
    static constexpr qint64 TicketLifeMs = 30000;
    static constexpr qint64 PendingLifeMs = 300000;

private:
    struct Failures {
        int Count = 0;
        qint64 LockedUntilMs = 0;
    };
    struct Pending {
        QString Number;
        qint64 ExpiresMs = 0;
        int WrongCodes = 0;
    };
    struct Ticket {
        QString Subject;
        qint64 ExpiresMs = 0;
    };
    bool AddAccount(const Account& account, QString& error);

    QList<Account> _accounts;
    QHash<QString, QString> _sessions;        // token -> account number
    QHash<QString, Pending> _pending;
    QHash<QString, Ticket> _tickets;
    QHash<QString, Failures> _failures;
};

