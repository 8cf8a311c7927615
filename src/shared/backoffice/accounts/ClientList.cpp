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

QList<qsizetype> ClientList::Matching(const QList<ManageAccount>& accounts, const QString& chip, bool includeSystem, const QString& search,
                                     const QString& groupId) {
    const QString needle = search.trimmed();
    // One case-folding matcher for the whole list: a keystroke filters every account again.
    const QStringMatcher matcher(needle, Qt::CaseInsensitive);
    QList<qsizetype> out;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const ManageAccount& a = accounts[i];
        if (!PassesChip(a, chip, includeSystem, groupId))
            continue;
        if (!needle.isEmpty() && matcher.indexIn(a.AccountNumber) < 0 && matcher.indexIn(a.FullName) < 0 && matcher.indexIn(a.Email) < 0)
            continue;
        out.append(i);
    }
    return out;
}

namespace {

// Below this many accounts a keystroke scans the records themselves.
constexpr qsizetype IndexedFrom = 1000;

// The last long list filtered and its index: staff type into one list, so each keystroke after the first scans
// the prepared index. The copy kept here shares the caller's list, so any change to that list parts the two
// and the index is made again.
struct ClientListIndexCache {
    std::mutex Gate;
    QList<ManageAccount> Of;
    std::shared_ptr<const ClientListIndex> Index;
};

std::shared_ptr<const ClientListIndex> IndexOf(const QList<ManageAccount>& accounts) {
    static ClientListIndexCache cache;
    std::lock_guard lock(cache.Gate);
    if (!cache.Index || cache.Of.constData() != accounts.constData() || cache.Of.size() != accounts.size()) {
        cache.Index = std::make_shared<const ClientListIndex>(accounts);
        cache.Of = accounts;
    }
    return cache.Index;
}

}  // namespace

QList<ManageAccount> ClientList::Filter(const QList<ManageAccount>& accounts, const QString& chip, bool includeSystem,
                                        const QString& search, const QString& groupId) {
    const QList<qsizetype> rows = accounts.size() >= IndexedFrom ? IndexOf(accounts)->Matching(chip, includeSystem, search, groupId)
                                                                 : Matching(accounts, chip, includeSystem, search, groupId);
    QList<ManageAccount> out;
    out.reserve(rows.size());
    for (const qsizetype i : rows)
        out.append(accounts[i]);
    return out;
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
