/*
 * Starts the uninstaller and removes what a brand's app leaves behind: data folders, sign-in
 * entries and legacy data. The user's choice to keep data travels as a marker file, which the
 * clean-up looks for first and consumes. Folders under the local root are deleted only when the
 * stamp there names this brand, and whatever both apps share stays while the other app is
 * installed. Deletion failures stop the clean-up, and the counts reached so far go to the log.
 */
#include "shared/client/BrandStore.h"

#include "shared/client/BrandCredentials.h"
#include "shared/io/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace ondel::client {

namespace {

class UninstallIOException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Anything but "terminal" is treated as the back office, so the pair is closed under this
// function.
QString OtherApp(const QString& app) {
    return app == QLatin1String("terminal") ? QStringLiteral("backoffice") : QStringLiteral("terminal");
}

void RemoveFolder(const QString& path) {
    if (!QDir(path).removeRecursively())
        throw UninstallIOException("cannot remove " + path.toStdString());
}

}  // namespace

// For key "Abc" the back office gets AbcBackofficeNative and any other app AbcVurizeNative.
// CleanUp also uses this path to find out whether the other app is installed.
QString BrandStore::InstallDirFor(const QString& local, const QString& key, const QString& app) {
    return io::JoinPath(local, key + (app == QLatin1String("backoffice") ? QStringLiteral("BackofficeNative")
                                                                         : QStringLiteral("VurizeNative")));
}

// The marker lies in the root that both apps share, so the app name is part of the file name and
// each app keeps its own choice.
QString BrandStore::KeepDataPath(const QString& local, const QString& key, const QString& app) {
    return io::JoinPath(io::JoinPath(local, key), app + KeepDataFile);
}

QString BrandStore::UninstallLogPath(const QString& slug, const QString& app) {
    // The user's own cache folder, not the shared /tmp, where anyone could plant a link under this fixed name.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty())
        folder = io::JoinPath(QDir::homePath(), QStringLiteral(".cache"));
    return io::JoinPath(folder, QStringLiteral("ondel-uninstall-") + slug + QLatin1Char('-') + app +
                                    QStringLiteral(".log"));
}

// Looks at the last path component only, ignoring case.
bool BrandStore::IsSharedLegacyFolder(const QString& path) {
    return QFileInfo(path).fileName().compare(DevKey, Qt::CaseInsensitive) == 0;
}

// Appends a UTC-stamped line and hands the text back whether or not it could be written, so
// callers can return the result directly. An empty path means no log.
QString BrandStore::Write(const QString& path, const QString& text) {
    if (path.isEmpty())
        return text;
    io::MakePrivateFolder(QFileInfo(path).absolutePath());
    QFile f(path);
    if (io::OpenPrivate(f, QIODevice::WriteOnly | QIODevice::Append))
        f.write((QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                 QStringLiteral(" UTC  ") + text + QStringLiteral("\r\n"))
                    .toUtf8());
    return text;
}

// Returns true with an empty text once the uninstaller is running, otherwise false with a message
// for the user.
std::pair<bool, QString> BrandStore::StartUninstall(bool deleteData) {
    const StoreIdentity identity = Identity();
    const QString local = LocalAppData();
    const QString installDir = InstallDirFor(local, identity.Key, App());
    const QString updater = io::JoinPath(installDir, UpdaterFile);
    // Checked before anything is touched: a dev build or a folder without the updater must not
    // lose data or gain a marker.
    if (identity.Slug == DevSlug || !QFileInfo::exists(updater))
        return {false, QStringLiteral("This copy is not installed.")};
    try {
        const QString marker = KeepDataPath(local, identity.Key, App());
        if (deleteData) {
            // A marker left from an earlier choice has to go first, since CleanUpThisBuild would
            // see it and keep the data.
            if (QFileInfo::exists(marker) && !QFile::remove(marker))
                throw UninstallIOException("the keep-data marker cannot be removed");
            CleanUpThisBuild();
        } else {
            io::MakePrivateFolder(QFileInfo(marker).absolutePath());
            QFile f(marker);
            // All four bytes must be written, or the start is given up before the uninstaller
            // runs.
            if (!io::OpenPrivate(f, QIODevice::WriteOnly | QIODevice::Truncate) || f.write("keep") != 4)
                throw UninstallIOException("the keep-data marker cannot be written");
        }
        // Started directly with its argument, never through a shell.
        if (!QProcess::startDetached(updater, {QStringLiteral("uninstall")}, installDir))
            throw UninstallIOException("the uninstaller cannot be started");
        return {true, QString()};
    } catch (const std::exception& e) {
        return {false, QStringLiteral("The uninstaller did not start: ") + QString::fromUtf8(e.what())};
    }
}

// Gathers this build's identity and paths for CleanUp. Without a passed backend it uses the one
// from BrandCredentials.
QString BrandStore::CleanUpThisBuild(std::shared_ptr<ICredentialBackend> credentials) {
    const StoreIdentity identity = Identity();
    const QString app = App();
    const QString local = LocalAppData();
    const QString logPath = UninstallLogPath(identity.Slug, app);
    const QString marker = KeepDataPath(local, identity.Key, app);
    // The marker must be read before CleanUp, which may delete the root it lies in. It is removed
    // once used, so it speaks for one uninstall only.
    if (QFileInfo::exists(marker)) {
        QFile::remove(marker);
        return Write(logPath, identity.Slug + QLatin1Char('/') + app + QStringLiteral(": user data kept (box unticked)"));
    }
    if (!credentials)
        credentials = BrandCredentials::Backend();
    return CleanUp(local, RoamingAppData(), identity.Key, identity.Slug, app, identity.OwnHosts, identity.Name,
                   *credentials, logPath);
}

// Deletes entries whose names carry an own host and searches the remaining folders. A matching
// folder goes whole and counts as 1, whatever it holds.
int BrandStore::RemoveOwnEntries(const QString& folder, const QStringList& ownHosts) {
    int removed = 0;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        if (NameHasOwnHost(entry.fileName(), ownHosts)) {
            // A link is removed as a link and never entered, so what it points to outside this
            // folder stays.
            const bool ok = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                : QFile::remove(entry.filePath());
            if (!ok)
                throw UninstallIOException("cannot remove " + entry.filePath().toStdString());
            ++removed;
        } else if (entry.isDir() && !entry.isSymLink()) {
            removed += RemoveOwnEntries(entry.filePath(), ownHosts);
        }
    }
    return removed;
}

// Removes local data, sign-in entries and, when the other app is gone, the shared root and legacy
// folders. The returned text is the logged one, except for a dev build, which returns before
// logging.
QString BrandStore::CleanUp(const QString& local, const QString& roaming, const QString& key, const QString& slug,
                            const QString& app, const QStringList& ownHosts, const QString&,
                            ICredentialBackend& credentials, const QString& logPath) {
    if (slug == DevSlug)
        return QStringLiteral("dev build: nothing removed");
    const QString who = slug + QLatin1Char('/') + app;
    int folders = 0;
    int entries = 0;
    try {
        const QString root = io::JoinPath(local, key);
        QString owner;
        const QString stamp = io::JoinPath(root, MarkerFile);
        if (QFileInfo::exists(stamp)) {
            QFile f(stamp);
            if (!f.open(QIODevice::ReadOnly))
                throw UninstallIOException("cannot read the stamp");
            // The stamp names the brand that owns the root. It is lowered in case before the
            // comparison, so slug must be in lower case; without a stamp the local folders stay.
            owner = QString::fromUtf8(f.read(4096)).trimmed().toLower();
        }
        const QString dataDir = io::JoinPath(root, app);
        if (owner == slug && QFileInfo(dataDir).isDir()) {
            RemoveFolder(dataDir);
            folders = 1;
        }
        entries = BrandCredentials::DeleteAll(credentials, slug, app, ownHosts);
        // The root and the legacy folders serve both apps, so the last one to be uninstalled
        // removes them.
        if (!QFileInfo::exists(InstallDirFor(local, key, OtherApp(app)))) {
            if (owner == slug && QFileInfo(root).isDir()) {
                RemoveFolder(root);
                // The app's data folder, if removed, has already counted 1, so the root makes it
                // 2; otherwise the root is the first.
                folders = folders == 1 ? 2 : 1;
            }
            for (const QString& legacy : LegacyFoldersFor(roaming, slug)) {
                if (!QFileInfo(legacy).isDir())
                    continue;
                // Every brand's data lives in the shared folder: only what names this brand's hosts goes.
                if (IsSharedLegacyFolder(legacy)) {
                    RemoveOwnEntries(legacy, ownHosts);
                    continue;
                }
                RemoveFolder(legacy);
                ++folders;
            }
        }
        return Write(logPath, who + QStringLiteral(": removed %1 folders and %2 sign-in entries").arg(folders).arg(entries));
    } catch (const std::exception& e) {
        // Logged under the same short name the migration uses. entries is set only when DeleteAll
        // returns, so it reads 0 if that call threw.
        const QString type = dynamic_cast<const UninstallIOException*>(&e) ? QStringLiteral("IOException")
                                                                   : QString::fromLatin1(typeid(e).name());
        return Write(logPath, who + QStringLiteral(": clean-up stopped (%1) after %2 folders, %3 sign-in entries")
                                        .arg(type)
                                        .arg(folders)
                                        .arg(entries));
    }
}

}  // namespace ondel::client
