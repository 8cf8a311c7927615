#pragma once

#include "shared/api/records/TradingState.h"
#include "shared/io/Json.h"

#include <QString>

namespace ondel::api {

// The signed-in account. Besides its plain fields it keeps the whole answer, from which credit, margin
// levels, trading state and restriction are read on every access, so they follow the last account answer.
struct AccountInfo {
    QString AccountNumber;
    double Balance = 0;
    int Leverage = 100;
    QString Currency = QStringLiteral("USD");
    bool TwoFactorEnabled = false;
    io::JsonElement Raw;     // keeps its parsed document alive

    // "credit" only when sent as decimal text; 0 otherwise.
    double Credit() const;
    double StopOutLevel() const;
    double MarginCallLevel() const;
    ondel::api::TradingState TradingState() const;
    SideMode TradingRestriction() const;

    bool operator==(const AccountInfo&) const = default;

    static AccountInfo FromJson(const io::JsonElement& account);
};

// Another account of the same sign-in.
struct LinkedAccount {
    QString AccountNumber;
    QString AccountMode;                 // upper case
    QString Currency;
    std::optional<double> Balance;
    QString Plan;
    QString FullName;                    // trimmed

    bool IsDemo() const { return AccountMode == u"DEMO"; }
    // Plan, name and number joined by " · ", empty parts left out.
    QString Label() const;

    bool operator==(const LinkedAccount&) const = default;

    // A bare array, or the "accounts" array of an object; items that are not objects or lack a text
    // "accountNumber" are dropped.
    static QList<LinkedAccount> ListFromJson(const io::JsonElement& answer);
};

// What a sign-in step said: a second factor is needed, or the account is signed in and in which mode.
struct LoginOutcome {
    bool RequiresTwoFactor = false;
    QString PendingToken;
    QString AccountNumber;
    QString AccountMode;

    bool operator==(const LoginOutcome&) const = default;
};

}  // namespace ondel::api
