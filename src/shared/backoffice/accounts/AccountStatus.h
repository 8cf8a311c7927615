#pragma once

#include "shared/backoffice/records/ManageAccount.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// The three account statuses, which accounts a change of status applies to, and its wording.
class AccountStatus {
public:
    static inline const QString Active = QStringLiteral("ACTIVE");
    static inline const QString Suspended = QStringLiteral("SUSPENDED");
    static inline const QString Closed = QStringLiteral("CLOSED");
    static inline const QString LeavingNote = QStringLiteral(
        "The client is signed out everywhere at once and cannot sign in until the account is active again. Open positions "
        "and the balance are not touched.");

    // Only an active account can be suspended; any other change applies to accounts not already in the target.
    static bool Applies(const ManageAccount& account, const QString& target);
    static QString Verb(const QString& target, const QList<ManageAccount>& accounts);
    static QString After(const QString& target);
    static QString Already(const QString& target);
    static QString NothingToDo(const QString& target);
};

}  // namespace ondel::backoffice
