/*
 * Builds the names under which sign-ins are stored and passes reads, writes and deletions to one
 * replaceable backend. Save, Load, Delete and ClearAll work in the scope of the running brand and
 * application, while MigrateLegacy and DeleteAll are told their scope and backend. Legacy names
 * carry no brand, so those two tell entries apart by the host inside the key. CredentialStore is a
 * thin front that adds the session key format.
 */
#include "shared/client/BrandCredentials.h"

#include "shared/client/BrandStore.h"
#include "shared/client/SecretServiceCredentialBackend.h"

#include <mutex>

namespace ondel::client {

namespace {

// Guards the pointer, not the calls made on the backend behind it.
std::mutex backendLock;

std::shared_ptr<ICredentialBackend>& TheBackend() {
    // Never freed, so the backend can still be reached while other statics are destroyed at exit.
    static auto* backend = new std::shared_ptr<ICredentialBackend>(std::make_shared<SecretServiceCredentialBackend>());
    return *backend;
}

}  // namespace

QString BrandCredentials::Prefix(const QString& slug, const QString& app) {
    // The closing colon matters for List: "ondel:acme:terminal:" can't match the entries of an
    // application whose name merely starts with "terminal".
    return QStringLiteral("ondel:") + slug.toLower() + QLatin1Char(':') + app + QLatin1Char(':');
}

QString BrandCredentials::Target(const QString& slug, const QString& app, const QString& key) {
    return Prefix(slug, app) + NormalizeKey(key);
}

QString BrandCredentials::LegacyPrefix(const QString& app) {
    return app == QLatin1String("backoffice") ? QStringLiteral("OnDelBackofficeNative:")
                                                 : QStringLiteral("OnDelVurizeNative:");
}

// Makes different spellings of a key meet in one entry: " Trade.x.net|AbC " becomes
// "trade.x.net|AbC". Without a bar the whole key is lower-cased.
QString BrandCredentials::NormalizeKey(const QString& key) {
    const QString k = key.trimmed();
    const qsizetype bar = k.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return k.toLower();
    // Host names are case-free; account numbers keep their case.
    return k.left(bar).toLower() + k.mid(bar);
}

// "Session:Trade.x.net|42" and "trade.x.net" both give "trade.x.net". The result is lower case, so
// the host lists it is compared with must be too.
QString BrandCredentials::HostOf(const QString& key) {
    QString k = key.trimmed();
    if (k.size() > 7 && k.startsWith(QLatin1String("session:"), Qt::CaseInsensitive))
        k = k.mid(8);
    const qsizetype bar = k.indexOf(QLatin1Char('|'));
    if (bar >= 0)
        k.truncate(bar);
    return k.toLower();
}

QString BrandCredentials::Comment(const QString& slug, const QString& app) {
    return slug + QLatin1Char(' ') + app + QStringLiteral(" sign-in");
}

// Asking for the application fixes it for the process, so BrandStore::SetApp has to come before
// the first use of saved sign-ins.
BrandCredentials::Scope BrandCredentials::Current() { return {BrandStore::Identity().Slug, BrandStore::App()}; }

std::shared_ptr<ICredentialBackend> BrandCredentials::Backend() {
    std::lock_guard guard(backendLock);
    // Returns a copy of the shared pointer, which keeps a backend alive for a running call even if
    // SetBackend replaces it meanwhile.
    return TheBackend();
}

void BrandCredentials::SetBackend(std::shared_ptr<ICredentialBackend> backend) {
    std::lock_guard guard(backendLock);
    TheBackend() = std::move(backend);
}

bool BrandCredentials::Save(const QString& key, const QString& user, const QString& secret) {
    const Scope s = Current();
    return Backend()->Write(Target(s.Slug, s.App, key), user, secret, Comment(s.Slug, s.App));
}

CredentialRead BrandCredentials::Load(const QString& key) {
    const Scope s = Current();
    return Backend()->Read(Target(s.Slug, s.App, key));
}

void BrandCredentials::Delete(const QString& key) {
    const Scope s = Current();
    Backend()->Delete(Target(s.Slug, s.App, key));
}

int BrandCredentials::ClearAll() {
    const Scope s = Current();
    // One backend is held for listing and deleting, so a swap in between can't mix two stores.
    const auto backend = Backend();
    int deleted = 0;
    for (const QString& target : backend->List(Prefix(s.Slug, s.App)))
        if (backend->Delete(target))
            ++deleted;
    return deleted;
}

int BrandCredentials::MigrateLegacy(ICredentialBackend& backend, const QString& slug, const QString& app,
                                    const QStringList& ownHosts) {
    if (slug == BrandStore::DevSlug || ownHosts.isEmpty())
        return 0;
    const QString legacy = LegacyPrefix(app);
    int moved = 0;
    for (const QString& target : backend.List(legacy)) {
        const QString oldKey = target.mid(legacy.size());
        if (!ownHosts.contains(HostOf(oldKey)))
            continue;
        const QString newTarget = Prefix(slug, app) + NormalizeKey(oldKey);
        // An entry already saved under the new name wins, so a repeated run neither overwrites a
        // newer session nor counts it again.
        if (backend.Read(newTarget).Found)
            continue;
        const CredentialRead old = backend.Read(target);
        // The legacy entry stays where it is. "OnDelVurizeNative:session:Trade.x.net|AbC" is
        // copied to "ondel:acme:terminal:session:trade.x.net|AbC" for slug "acme".
        if (old.Found && backend.Write(newTarget, old.User, old.Secret, Comment(slug, app)))
            ++moved;
    }
    return moved;
}

int BrandCredentials::DeleteAll(ICredentialBackend& backend, const QString& slug, const QString& app,
                                const QStringList& ownHosts) {
    int deleted = 0;
    for (const QString& target : backend.List(Prefix(slug, app)))
        if (backend.Delete(target))
            ++deleted;
    const QString legacy = LegacyPrefix(app);
    // The host test comes first, so another brand's legacy entry is never passed to Delete.
    for (const QString& target : backend.List(legacy))
        if (ownHosts.contains(HostOf(target.mid(legacy.size()))) && backend.Delete(target))
            ++deleted;
    return deleted;
}

QString CredentialStore::SessionKey(const QString& host, const QString& account) {
    // The account keeps its case, and NormalizeKey leaves the finished key unchanged.
    return QStringLiteral("session:") + host.trimmed().toLower() + QLatin1Char('|') + account.trimmed();
}

bool CredentialStore::Save(const QString& key, const QString& user, const QString& secret) {
    return BrandCredentials::Save(key, user, secret);
}

CredentialRead CredentialStore::Load(const QString& key) { return BrandCredentials::Load(key); }

void CredentialStore::Delete(const QString& key) { BrandCredentials::Delete(key); }

bool CredentialStore::Exists(const QString& key) { return Load(key).Found; }

int CredentialStore::ClearAll() { return BrandCredentials::ClearAll(); }

}  // namespace ondel::client
