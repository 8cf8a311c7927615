#pragma once

#include <QString>

#include <optional>

namespace ondel::app {

// What the session controller asks of one sign-in card; the sign-in controller only reads it.
struct LoginOptions {
    std::optional<QString> Account;      // the account to put in the form; the last account when absent
    std::optional<QString> ServerKind;   // "LIVE" or "DEMO" to preselect
    std::optional<QString> ServerName;   // the server name to preselect
    bool NoResume = false;               // do not offer the session remembered for the last host
    bool IsSwitch = false;               // another account while the current session stays live
    bool IsExpired = false;              // the card follows a lost session
    QString CurrentAccount;              // the account that stays signed in when a switch is cancelled
    QString Notice;                      // the card's first status line
    QString Reason;                      // the card's first error line

    bool operator==(const LoginOptions&) const = default;
};

}  // namespace ondel::app
