/*
 * Keeps credentials in a map whose key is the lower-cased target, so a write, read or delete finds
 * an entry whatever the case of its target.
 */
#include "shared/client/MemoryCredentialBackend.h"

namespace ondel::client {

bool MemoryCredentialBackend::Write(const QString& target, const QString& user, const QString& secret, const QString&) {
    _entries.insert(target.toLower(), Entry{target, user, secret});
    return true;
}

CredentialRead MemoryCredentialBackend::Read(const QString& target) {
    const auto it = _entries.constFind(target.toLower());
    if (it == _entries.cend())
        return {};
    return {true, it->User, it->Secret};
}

bool MemoryCredentialBackend::Delete(const QString& target) { return _entries.remove(target.toLower()) > 0; }

QStringList MemoryCredentialBackend::List(const QString& prefix) {
    QStringList out;
    // Gives targets in the case of their last Write; an empty prefix matches every entry.
    for (const Entry& e : _entries)
        if (e.Target.startsWith(prefix, Qt::CaseInsensitive))
            out.append(e.Target);
    return out;
}

}  // namespace ondel::client
