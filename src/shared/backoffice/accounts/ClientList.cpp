#include "shared/backoffice/accounts/ClientList.h"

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

QList<ManageAccount> ClientList::Filter(const QList<ManageAccount>& accounts, const QString& chip, bool includeSystem,
                                        const QString& search, const QString& groupId) {
    const QString needle = search.trimmed();
    QList<ManageAccount> out;
    for (const ManageAccount& a : accounts) {
        if (!PassesChip(a, chip, includeSystem, groupId))
            continue;
        if (!needle.isEmpty() && !a.AccountNumber.contains(needle, Qt::CaseInsensitive) &&
            !a.FullName.contains(needle, Qt::CaseInsensitive) && !a.Email.contains(needle, Qt::CaseInsensitive))
            continue;
        out.append(a);
    }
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
