/*
 * Picks the accounts known for one host out of maps keyed by "host|account" and puts them in the
 * order they are offered. For filters by the host part and drops repeats before it sorts, and
 * Label makes the text for one entry.
 */
#include "shared/client/SavedAccounts.h"

#include <QLocale>

#include <algorithm>
#include <optional>

namespace ondel::client {

QString SavedAccount::Label() const {
    QStringList parts;
    // Fields of spaces alone are left out: plan "Pro", a blank name and account "1001" give "Pro ·
    // 1001".
    for (const QString& v : {Plan, Name, Account})
        if (const QString t = v.trimmed(); !t.isEmpty())
            parts.append(t);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QList<SavedAccount> SavedAccounts::For(const QMap<QString, QString>& accountServers, const QString& host,
                                       const RememberedTest& remembered, const QString& lastAccount,
                                       const QMap<QString, QString>& plans, const QMap<QString, QString>& names) {
    const QString h = host.trimmed().toLower();
    if (h.isEmpty())
        return {};
    const QString lead = h + QLatin1Char('|');
    QList<SavedAccount> out;
    for (auto it = accountServers.cbegin(); it != accountServers.cend(); ++it) {
        if (!it.key().startsWith(lead, Qt::CaseInsensitive))
            continue;
        const QString account = it.key().mid(lead.size()).trimmed();
        // Keys that differ just in the case of the host, such as "Demo|12" and "demo|12", give one
        // account; the first in map order is kept.
        if (account.isEmpty() ||
            std::any_of(out.cbegin(), out.cend(), [&](const SavedAccount& a) { return a.Account == account; }))
            continue;
        // Plans and names are looked up by the key as stored, so their maps must use the same
        // spelling. The remembered test gets the lower-cased host.
        out.append({account, it.value().trimmed(), remembered ? remembered(h, account) : false,
                    plans.value(it.key()).trimmed(), names.value(it.key()).trimmed()});
    }
    const QString last = lastAccount.trimmed();
    auto number = [](const QString& account) -> std::optional<qlonglong> {
        bool ok = false;
        const qlonglong n = QLocale().toLongLong(account.trimmed(), &ok);
        return ok ? std::optional(n) : std::nullopt;
    };
    // The last used account leads, then numbers by value, then other names by text. So 99 comes
    // before 100, which a text order would reverse. Equal numbers written differently fall through
    // to the text comparison.
    std::stable_sort(out.begin(), out.end(), [&](const SavedAccount& a, const SavedAccount& b) {
        const bool aLast = a.Account == last, bLast = b.Account == last;
        if (aLast != bLast)
            return aLast;
        const auto na = number(a.Account), nb = number(b.Account);
        if (na.has_value() != nb.has_value())
            return na.has_value();
        if (na && *na != *nb)
            return *na < *nb;
        return a.Account < b.Account;
    });
    return out;
}

}  // namespace ondel::client
