#pragma once

#include "shared/client/ICredentialBackend.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace ondel::client {

// Saved sign-ins under names that carry the brand's slug and the application, so that two brands, or the
// terminal and the back office, never see each other's entries. The secret is a session cookie, never a password.
class BrandCredentials {
public:
    struct Scope {
        QString Slug;
        QString App;
    };

    static QString Prefix(const QString& slug, const QString& app);
    static QString Target(const QString& slug, const QString& app, const QString& key);
    static QString LegacyPrefix(const QString& app);
    static QString NormalizeKey(const QString& key);
    static QString HostOf(const QString& key);
    static QString Comment(const QString& slug, const QString& app);

    static Scope Current();
    static std::shared_ptr<ICredentialBackend> Backend();
    static void SetBackend(std::shared_ptr<ICredentialBackend> backend);

    static bool Save(const QString& key, const QString& user, const QString& secret);
    static CredentialRead Load(const QString& key);
    static void Delete(const QString& key);
    static int ClearAll();

    static int MigrateLegacy(ICredentialBackend& backend, const QString& slug, const QString& app,
                             const QStringList& ownHosts);
    static int DeleteAll(ICredentialBackend& backend, const QString& slug, const QString& app,
                         const QStringList& ownHosts);
};

// The keys of remembered sessions.
class CredentialStore {
public:
    static QString SessionKey(const QString& host, const QString& account);
    static bool Save(const QString& key, const QString& user, const QString& secret);
    static CredentialRead Load(const QString& key);
    static void Delete(const QString& key);
    static bool Exists(const QString& key);
    static int ClearAll();
};

}  // namespace ondel::client
