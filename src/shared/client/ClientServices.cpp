/*
 * Hands BrandStore two callbacks and migrates nothing itself. The first drops its leading argument
 * and forwards the rest to BrandStore::Migrate; the second looks up the credentials backend when
 * it runs, not at Install.
 */
#include "shared/client/ClientServices.h"

#include "shared/client/BrandCredentials.h"
#include "shared/client/BrandStore.h"

namespace ondel::client {

void ClientServices::Install() {
    BrandStore::SetMigrationStep([](const QString&, const QString& roaming, const QString& dataDir,
                                    const BrandStore::StoreIdentity& identity, const QString& app) {
        BrandStore::Migrate(roaming, dataDir, identity, app);
    });
    BrandStore::SetCarryOverStep([](const QString& slug, const QString& app, const QStringList& ownHosts) {
        return BrandCredentials::MigrateLegacy(*BrandCredentials::Backend(), slug, app, ownHosts);
    });
}

}  // namespace ondel::client
