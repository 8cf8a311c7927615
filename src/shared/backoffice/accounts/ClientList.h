#pragma once

#include "shared/backoffice/records/ManageAccount.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// The trading-accounts list: which accounts are the broker's own, its filter chips, empty states and KYC words.
class ClientList {
public:
    static inline const QString All = QStringLiteral("ALL");
    static inline const QString Live = QStringLiteral("LIVE");
    static inline const QString Demo = QStringLiteral("DEMO");
    static inline const QString IdWaiting = QStringLiteral("KYC PENDING");
    static inline const QString NotActive = QStringLiteral("SUSPENDED OR CLOSED");
    static inline const QString Referred = QStringLiteral("REFERRED CLIENTS");
    static inline const QStringList Chips{All, Live, Demo, IdWaiting, NotActive, Referred};
    static inline const QString SystemChip = QStringLiteral("SYSTEM ACCOUNTS");
    static inline const QString GroupChipTip = QStringLiteral("Showing one group's accounts. Click to show every group.");

    // The coverage (hedge) account, or any account of the coverage group (the word compared exactly).
    static bool IsSystem(const ManageAccount& account) { return account.IsCoverage || account.GroupCategory == u"COVERAGE"; }
    static bool IsInternal(const ManageAccount& account) { return account.IsInternal.has_value() && *account.IsInternal; }
    static bool LeftOutOfTotals(const ManageAccount& account) { return IsSystem(account) || IsInternal(account); }
    static bool Selectable(const ManageAccount& account) { return !IsSystem(account); }
    static QString GroupChip(const QString& groupName);

    // The accounts that pass, in input order. A group filter keeps the group's system and internal accounts;
    // the search (trimmed) matches number, name or e-mail ignoring case.
    static QList<ManageAccount> Filter(const QList<ManageAccount>& accounts, const QString& chip, bool includeSystem,
                                       const QString& search, const QString& groupId);
    // The same filter as row indexes into the given list, for a view that shows the rows in place. A long list is
    // filtered through an index made once per list (ahead by Prepare, or at its first filtering).
    static QList<qsizetype> Matching(const QList<ManageAccount>& accounts, const QString& chip, bool includeSystem, const QString& search,
                                     const QString& groupId);
    // Makes a long list's index now (when the list loads), so that the first keystroke finds it made.
    static void Prepare(const QList<ManageAccount>& accounts);
    // Whether one account passes the chip, system and group tests (the search aside).
    static bool PassesChip(const ManageAccount& account, const QString& chip, bool includeSystem, const QString& groupId);

    // "VERIFIED", "NOT VERIFIED", "PENDING", "REJECTED", or the status unchanged; none stays none.
    static std::optional<QString> IdCheckText(const std::optional<QString>& status);
    static QString IdCheckText(const QString& status) { return *IdCheckText(std::optional<QString>(status)); }
    // (title, action text) of an empty list; filtered tells a list emptied by filters from an empty book.
    static std::pair<QString, QString> EmptyState(bool filtered, bool searched);
};

}  // namespace ondel::backoffice
