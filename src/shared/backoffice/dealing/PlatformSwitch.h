#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The emergency screen's actions: the platform-wide halt and close-only switches, a group's halt and close-only,
// a symbol's enabling and the sign-out of every client. All run the same way: an action counts as done only when
// the server took it, or its answer said nothing, and a re-read shows the new state; a refusal or a re-read that
// shows the old state reads "FAILED · " with the reason. A re-read that fails is made once more; when that fails too
// the outcome is not known (Unknown, or Unread after an answer that took it), never failed. The state shown stays
// what the server last said.
class PlatformSwitch {
public:
    struct Run {
        bool Done = false;
        QString Text;
        std::optional<bool> Now;  // the switch as the re-read shows it; none when it could not be read
        bool operator==(const Run&) const = default;
    };
    static inline const QString NotShown = QStringLiteral("the server did not show the change");
    // The incident a sign-out of every client leaves in the log.
    static inline const QString SignOutKind = QStringLiteral("SIGN_OUT_CLIENTS");
    // A sign-out whose answer was lost, shown by the incident log: done, but the answer's counts were lost with it.
    static inline const QString SignedOutUncounted =
        QStringLiteral("all clients signed out (the answer was lost, so how many is not known)");
    // The answer said nothing and the state could not be read again: the switch may or may not have moved.
    static inline const QString Unknown =
        QStringLiteral("Sent, but the answer was lost and the state could not be read again. Refresh it before switching again.");
    // The server took it, but the state could not be read again to show that it changed.
    static inline const QString Unread =
        QStringLiteral("Sent and taken, but the state could not be read again to show it. Refresh it before switching again.");

    static QCoro::Task<Run> HaltAsync(BackOfficeClient& client, bool halt);
    static QCoro::Task<Run> CloseOnlyAsync(BackOfficeClient& client, bool on);
    // Worded by the group's status as re-read ("TRADING HALTED", "CLOSE-ONLY", "TRADING").
    static QCoro::Task<Run> GroupHaltAsync(BackOfficeClient& client, QString groupId, bool halt, QString reason);
    static QCoro::Task<Run> GroupCloseOnlyAsync(BackOfficeClient& client, QString groupId, bool on, QString reason);
    // The id is the broker symbol's (a symbol id is taken too); worded "ENABLED" or "DISABLED" as re-read.
    static QCoro::Task<Run> SymbolAsync(BackOfficeClient& client, QString symbolId, bool enable);
    // Now tells whether the incident log shows the sign-out the answer names, or after a lost answer one that this
    // staff member started since the send (none when neither can be read); worded by the answer's counts.
    static QCoro::Task<Run> SignOutAllAsync(BackOfficeClient& client, QString confirmation, std::optional<QString> reason);

    // The word typed to confirm the sign-out of every client. With the shell's broker address it comes from
    // that and nothing is sent; otherwise the server is asked with an empty confirmation, which it refuses with
    // the word it expects, and the client's own host stands in when it names none.
    static QCoro::Task<QString> SignOutWordAsync(BackOfficeClient& client, QString brokerAddress);
};

}  // namespace ondel::backoffice
