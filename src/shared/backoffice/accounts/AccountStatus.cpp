/*
 * Decides which accounts a change to a target status applies to and gives the words shown for it.
 * BulkRun splits a selection by Applies. The wording methods test for suspended and closed, and
 * treat any other target as active.
 */
#include "shared/backoffice/accounts/AccountStatus.h"

#include <algorithm>

namespace ondel::backoffice {

bool AccountStatus::Applies(const ManageAccount& account, const QString& target) {
    if (target == Suspended)
        return account.Status == Active;
    return account.Status != target;
}

QString AccountStatus::Verb(const QString& target, const QList<ManageAccount>& accounts) {
    if (target == Suspended)
        return QStringLiteral("SUSPEND");
    if (target == Closed)
        return QStringLiteral("CLOSE");
    // all_of is true for an empty list, so without the first test no accounts would read REOPEN.
    const bool allClosed = !accounts.isEmpty() &&
                           std::all_of(accounts.cbegin(), accounts.cend(), [](const ManageAccount& a) { return a.Status == Closed; });
    return allClosed ? QStringLiteral("REOPEN") : QStringLiteral("ACTIVATE");
}

QString AccountStatus::After(const QString& target) {
    if (target == Suspended)
        return QStringLiteral("suspended");
    if (target == Closed)
        return QStringLiteral("closed");
    return QStringLiteral("active");
}

QString AccountStatus::Already(const QString& target) {
    // The accounts a suspension leaves out may be closed as well as suspended, so the wording
    // covers both.
    if (target == Suspended)
        return QStringLiteral("not active");
    if (target == Closed)
        return QStringLiteral("closed");
    return QStringLiteral("active");
}

QString AccountStatus::NothingToDo(const QString& target) { return QStringLiteral("The selected accounts are already ") + Already(target); }

}  // namespace ondel::backoffice
