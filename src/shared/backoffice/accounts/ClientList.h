#pragma once

#include "shared/backoffice/records/ManageAccount.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <iterator>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// The accounts a filter passed, in input order, read in place: the list they came from (shared, never copied
// record by record) and the rows that passed.
class ClientListMatches {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ManageAccount;
        using difference_type = qsizetype;
        using pointer = const ManageAccount*;
        using reference = const ManageAccount&;
        const_iterator() = default;
        const_iterator(const ManageAccount* records, const qsizetype* row) : _records(records), _row(row) {}
        reference operator*() const { return _records[*_row]; }
        pointer operator->() const { return &_records[*_row]; }
        reference operator[](difference_type n) const { return _records[_row[n]]; }
        const_iterator& operator++() { ++_row; return *this; }
        const_iterator operator++(int) { auto was = *this; ++_row; return was; }
        const_iterator& operator--() { --_row; return *this; }
        const_iterator operator--(int) { auto was = *this; --_row; return was; }
        const_iterator& operator+=(difference_type n) { _row += n; return *this; }
        const_iterator& operator-=(difference_type n) { _row -= n; return *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a._row - b._row; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a._row == b._row; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a._row <=> b._row; }

    private:
        const ManageAccount* _records = nullptr;
        const qsizetype* _row = nullptr;
    };
    using value_type = ManageAccount;
    using size_type = qsizetype;

    ClientListMatches() = default;
    ClientListMatches(QList<ManageAccount> accounts, QList<qsizetype> rows) : _accounts(std::move(accounts)), _rows(std::move(rows)) {}

    qsizetype size() const { return _rows.size(); }
    bool isEmpty() const { return _rows.isEmpty(); }
    const ManageAccount& at(qsizetype i) const { return _accounts.at(_rows.at(i)); }
    const ManageAccount& operator[](qsizetype i) const { return at(i); }
    const ManageAccount& first() const { return at(0); }
    const_iterator begin() const { return {_accounts.constData(), _rows.constData()}; }
    const_iterator end() const { return {_accounts.constData(), _rows.constData() + _rows.size()}; }
    // The passing rows as indexes into the filtered list.
    const QList<qsizetype>& Rows() const { return _rows; }
    // A list of its own, for a caller that keeps or changes the records.
    QList<ManageAccount> ToList() const { return {begin(), end()}; }

private:
    QList<ManageAccount> _accounts;
    QList<qsizetype> _rows;
};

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

    // The accounts that pass, in input order, read in place. A group filter keeps the group's system and internal
    // accounts; the search (trimmed) matches number, name or e-mail ignoring case.
    static ClientListMatches Filter(const QList<ManageAccount>& accounts, const QString& chip, bool includeSystem,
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
