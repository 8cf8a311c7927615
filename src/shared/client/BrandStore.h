#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ondel::client {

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
