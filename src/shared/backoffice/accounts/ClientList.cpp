#include "shared/backoffice/accounts/ClientList.h"

#include "shared/backoffice/accounts/ClientListIndex.h"

#include <QStringMatcher>

#include <memory>
#include <mutex>

namespace ondel::backoffice {

QString ClientList::GroupChip(const QString& groupName) {
    return QStringLiteral("GROUP: ") + groupName.toUpper() + QStringLiteral(" \u2715");
}

bool ClientList::PassesChip(const ManageAccount& a, const QString& chip, bool includeSystem, const QString& groupId) {
    if (!groupId.isEmpty()) {
        if (a.GroupId != groupId)
            return false;
    } else if (!includeSystem && (IsSystem(a) || IsInternal(a))) {
        return false;
    }
    if (chip == Live)
        return a.AccountMode == Live;
    if (chip == Demo)
        return a.AccountMode == Demo;
    if (chip == IdWaiting)
        return a.KycStatus == u"PENDING";
    if (chip == NotActive)
        return a.Status != u"ACTIVE";
    if (chip == Referred)
        return a.HasIbLink;
    return true;
}

namespace {

// Below this many accounts a keystroke scans the records themselves.
constexpr qsizetype IndexedFrom = 1000;

// The records' own scan, for short lists.
QList<qsizetype> ScanRecords(const QList<ManageAccount>& accounts, const QString& chip, bool includeSystem, const QString& search,
                             const QString& groupId) {
    const QString needle = search.trimmed();
    // One case-folding matcher for the whole list: a keystroke filters every account again.
    const QStringMatcher matcher(needle, Qt::CaseInsensitive);
    QList<qsizetype> out;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const ManageAccount& a = accounts[i];
        if (!ClientList::PassesChip(a, chip, includeSystem, groupId))
            continue;
        if (!needle.isEmpty() && matcher.indexIn(a.AccountNumber) < 0 && matcher.indexIn(a.FullName) < 0 && matcher.indexIn(a.Email) < 0)
            continue;
        out.append(i);
    }
    return out;
}

// The last long lists prepared or filtered, each with its index: staff type into one list, so every keystroke
// scans a prepared index. A copy kept here shares the caller's list, so any change to that list parts the two
// and the index is made again. Two are kept: the accounts screen's list and one other reader's (the live book).
struct ClientListIndexCache {
    struct Entry {
        QList<ManageAccount> Of;
        std::shared_ptr<const ClientListIndex> Index;
    };
    std::mutex Gate;
    Entry Recent[2];
};

ClientListIndexCache& IndexCache() {
    static ClientListIndexCache cache;
    return cache;
}

bool IndexedFor(const ClientListIndexCache::Entry& e, const QList<ManageAccount>& accounts) {
    return e.Index && e.Of.constData() == accounts.constData() && e.Of.size() == accounts.size();
}

std::shared_ptr<const ClientListIndex> IndexOf(const QList<ManageAccount>& accounts) {
    ClientListIndexCache& cache = IndexCache();
    {
        std::lock_guard lock(cache.Gate);
        if (IndexedFor(cache.Recent[0], accounts))
            return cache.Recent[0].Index;
        if (IndexedFor(cache.Recent[1], accounts)) {
            std::swap(cache.Recent[0], cache.Recent[1]);
            return cache.Recent[0].Index;
        }
    }
    // Built outside the lock: a second list being prepared elsewhere does not wait for this one.
    auto index = std::make_shared<const ClientListIndex>(accounts);
    ClientListIndexCache::Entry fresh{accounts, index};
    std::lock_guard lock(cache.Gate);
    std::swap(cache.Recent[1], cache.Recent[0]);
    std::swap(cache.Recent[0], fresh);
    return index;
}

}  // namespace

void ClientList::Prepare(const QList<ManageAccount>& accounts) {
    if (accounts.size() >= IndexedFrom)
        (void)IndexOf(accounts);
}

QList<qsizetype> ClientList::Matching(const QList<ManageAccount>& accounts, const QString& chip, bool includeSystem, const QString& search,
                                     const QString& groupId) {
    if (accounts.size() >= IndexedFrom)
        return IndexOf(accounts)->Matching(chip, includeSystem, search, groupId);
    return ScanRecords(accounts, chip, includeSystem, search, groupId);
}

ClientListMatches ClientList::Filter(const QList<ManageAccount>& accounts, const QString& chip, bool includeSystem,
                                     const QString& search, const QString& groupId) {
    // Each record stays where it is: 60,000 copied matches cost a third of a keystroke on a long list.
    return {accounts, Matching(accounts, chip, includeSystem, search, groupId)};
}

std::optional<QString> ClientList::IdCheckText(const std::optional<QString>& status) {
    if (!status)
        return std::nullopt;
    const QString& s = *status;
    if (s == u"APPROVED" || s == u"VERIFIED")
        return QStringLiteral("VERIFIED");
    if (s.isEmpty() || s == u"NONE")
        return QStringLiteral("NOT VERIFIED");
    return s;
}

std::pair<QString, QString> ClientList::EmptyState(bool filtered, bool searched) {
    if (filtered || searched)
        return {QStringLiteral("No accounts match these filters"), QStringLiteral("Clear filters")};
    return {QStringLiteral("No client accounts yet"), QStringLiteral("Add account")};
}

}  // namespace ondel::backoffice
