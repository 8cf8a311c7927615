#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ondel::io {
class JsonElement;
class JsonWriter;
}  // namespace ondel::io

namespace ondel::client {

class ICredentialBackend;

// The per-brand data folder: which folder it is, its ".brand" stamp, and start-up notes.
class BrandStore {
public:
    static inline const QString DevKey = QStringLiteral("OndelVurize");
    static inline const QString DevSlug = QStringLiteral("dev");
    static inline const QString MarkerFile = QStringLiteral(".brand");
    static inline const QString MigratedFile = QStringLiteral(".migrated");
    static inline const QString KeepDataFile = QStringLiteral(".keep-data-on-uninstall");

    struct StoreIdentity {
        QString Key;
        QString Slug;
        QString Name;
        QStringList OwnHosts;
        bool operator==(const StoreIdentity&) const = default;
    };

    using LogSink = std::function<void(const QString&)>;
    // The one-time move of a legacy folder's data into a new data folder; writes the ".migrated" marker.
    using MigrationStep = std::function<void(const QString& local, const QString& roaming, const QString& dataDir,
                                             const StoreIdentity& identity, const QString& app)>;
    // Carries earlier versions' saved sign-ins over to this brand; gives how many moved.
    using CarryOverStep = std::function<int(const QString& slug, const QString& app, const QStringList& ownHosts)>;

    static StoreIdentity Identity();
    static StoreIdentity IdentityFor(bool hasBrand, const QString& name, const QString& slug, const QString& defaultHost);
    static QString App();
    static void SetApp(const QString& app);   // before first use only
    static bool HarnessRun();
    static QString KeyFor(const QString& name);
    static QStringList OwnHosts(const QString& slug, const QString& defaultHost);

    static QString LocalAppData();
    static QString RoamingAppData();
    static QString AppDir();

    static void Note(const QString& line);
    static QStringList PendingLines();
    static void Startup(LogSink log);

    static QString RootFor(const QString& local, const QString& key, const QString& slug);
    static QString Resolve(const QString& local, const QString& roaming, const StoreIdentity& identity,
                           const QString& app, bool migrate);

    // Installed by the services that own these steps; without them the steps do nothing.
    static void SetMigrationStep(MigrationStep step);
    static void SetCarryOverStep(CarryOverStep step);

    // For tests: forget the sink and pending notes.
    static void ResetNotesForTest();

    // The one-time migration of a legacy folder (BrandStoreMigration.cpp).
    struct MigrationCounts {
        int Files = 0;
        int DroppedFiles = 0;
        int DroppedEntries = 0;
        bool operator==(const MigrationCounts&) const = default;
    };
    static QStringList LegacyFoldersFor(const QString& roaming, const QString& slug);
    static std::optional<QString> LegacySource(const QString& roaming, const QString& slug);
    static bool SkipForApp(const QString& fileName, const QString& app);
    static QStringList HostsIn(const QString& text);
    static bool NamesForeignHost(const QString& text, const QStringList& ownHosts);
    // A file or folder name that names one of the own hosts on its own ("journal-trade.x.net-7.json",
    // "trade.x.net"), not as part of a longer host.
    static bool NameHasOwnHost(const QString& name, const QStringList& ownHosts);
    // Removes the files and folders named by an own host from a folder every brand shares; gives how many.
    static int RemoveOwnEntries(const QString& folder, const QStringList& ownHosts);
    // The filtered text, or none when the whole file is to be dropped.
    static std::optional<QString> FilterJson(const QString& text, const QStringList& ownHosts, int& dropped);
    static void Clean(const io::JsonElement& node, const QStringList& ownHosts, int& dropped, io::JsonWriter& out);
    static void CopyBrandData(const QString& source, const QString& target, const QString& app,
                              const QStringList& ownHosts, MigrationCounts& counts);
    static void MergeInto(const QString& source, const QString& target);
    static void WriteMigrated(const QString& folder, const QString& source);
    static void Migrate(const QString& roaming, const QString& dataDir, const StoreIdentity& identity,
                        const QString& app);

    // Uninstall and clean-up of this brand's data (BrandStoreUninstall.cpp).
    static inline const QString UpdaterFile = QStringLiteral("Update.exe");
    static QString InstallDirFor(const QString& local, const QString& key, const QString& app);
    static QString KeepDataPath(const QString& local, const QString& key, const QString& app);
    static QString UninstallLogPath(const QString& slug, const QString& app);
    // The unbranded product's legacy folder holds the data of every brand: it is never removed whole.
    static bool IsSharedLegacyFolder(const QString& path);
    static std::pair<bool, QString> StartUninstall(bool deleteData);
    static QString CleanUpThisBuild(std::shared_ptr<ICredentialBackend> credentials = nullptr);
    static QString CleanUp(const QString& local, const QString& roaming, const QString& key, const QString& slug,
                           const QString& app, const QStringList& ownHosts, const QString& name,
                           ICredentialBackend& credentials, const QString& logPath);
    static QString Write(const QString& path, const QString& text);
};

// The data folder as the rest of the system sees it.
class AppDataFolder {
public:
    static inline const QString Fallback = QStringLiteral("OndelVurize");

    static QString Dir();
    static QString FilePath(const QString& name);
    static QString FolderName(const QString& name);
    static QString BrandFolderName();
};

}  // namespace ondel::client
