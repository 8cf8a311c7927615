/*
 * Decides which folder holds the running brand's data, prepares it once per process and collects
 * the notes made on the way. AppDataFolder::Dir drives this: Identity and App name the brand and
 * application, RootFor picks a root whose stamp fits, and Resolve adds the application's folder
 * and runs the migration step if one is due. Notes queue up until Startup supplies a sink; Startup
 * then resolves the folder and runs the sign-in carry-over. SetApp and SetMigrationStep therefore
 * have to be called before the folder is first asked for, and SetCarryOverStep before Startup.
 */
#include "shared/client/BrandStore.h"

#include "shared/client/ClientIdentity.h"
#include "shared/io/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace ondel::client {

namespace {

// The lock covers both the queue and the sink. While sink is empty, every note goes to pending.
struct Notes {
    std::mutex lock;
    QStringList pending;
    BrandStore::LogSink sink;
};

Notes& TheNotes() {
    static Notes notes;
    return notes;
}

// Steps are copied out under the lock and run after it is released, so a step may take as long as
// it needs without blocking the setters.
struct Steps {
    std::mutex lock;
    BrandStore::MigrationStep migrate;
    BrandStore::CarryOverStep carryOver;
};

Steps& TheSteps() {
    static Steps steps;
    return steps;
}

std::mutex appLock;
QString appOverride;
// Set by the first App() call; from then on the name can't change, since folders and credential
// names are built from it.
bool appFixed = false;

std::once_flag dirOnce;
QString resolvedDir;
// Notes written while the folder is being resolved wait: a log sink may itself need the folder.
thread_local bool resolving = false;

QString MainModuleName() {
    // Follows the system's link to the running binary, so starting through a symlink still gives
    // the real file name.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).fileName();
}

QString HomeBased(const char* variable, const char* fallback) {
    const QString value = qEnvironmentVariable(variable);
    // A relative value is treated as unset; otherwise the data folder would depend on the working
    // directory.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return io::JoinPath(QDir::homePath(), QString::fromLatin1(fallback));
}

// Reads a stamp: trimmed and lower-cased; a file that can't be read fails the step.
bool ReadStamp(const QString& path, QString& owner, QString& failure) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("IOException (%1)").arg(f.errorString());
        return false;
    }
    // Lower-cased because RootFor compares it with a slug that IdentityFor has lower-cased.
    owner = QString::fromUtf8(f.read(4096)).trimmed().toLower();
    return true;
}

}  // namespace

BrandStore::StoreIdentity BrandStore::IdentityFor(bool hasBrand, const QString& name, const QString& slug,
                                                  const QString& defaultHost) {
    // A brand without a slug counts as no brand: it gets the development key and slug, with no own
    // hosts, so MigrateLegacy does nothing for it.
    if (!hasBrand || slug.isEmpty())
        return StoreIdentity{DevKey, DevSlug, QString(), {}};
    return StoreIdentity{KeyFor(name), slug.toLower(), name, OwnHosts(slug, defaultHost)};
}

BrandStore::StoreIdentity BrandStore::Identity() {
    static const StoreIdentity identity = [] {
        const auto& brand = ClientIdentity::Current();
        return brand ? IdentityFor(true, brand->Name, brand->Slug, brand->DefaultHost)
                     : IdentityFor(false, QString(), QString(), QString());
    }();
    return identity;
}

QString BrandStore::App() {
    std::lock_guard guard(appLock);
    if (!appFixed) {
        // Detection by file name runs only if SetApp gave nothing; an empty name passed to SetApp
        // leaves it on.
        if (appOverride.isEmpty())
            appOverride = MainModuleName().contains(QLatin1String("Backoffice"), Qt::CaseInsensitive)
                              ? QStringLiteral("backoffice")
                              : QStringLiteral("terminal");
        appFixed = true;
    }
    return appOverride;
}

void BrandStore::SetApp(const QString& app) {
    std::lock_guard guard(appLock);
    if (!appFixed)
        appOverride = app;
}

// A harness run skips both one-time steps: Dir asks Resolve not to migrate, and Startup returns
// before the sign-in carry-over.
bool BrandStore::HarnessRun() {
    return !qEnvironmentVariable("ONDEL_SETTINGS_DIR").isEmpty() ||
           qEnvironmentVariable("ONDEL_BO_NO_PERSIST") == QLatin1String("1");
}

// Keeps letters and digits only, so "Acme & Co. 2" becomes the folder name "AcmeCo2". Different
// brands can end up with the same key, which is why RootFor checks the stamp.
QString BrandStore::KeyFor(const QString& name) {
    QString key;
    for (const QChar c : name)
        if (c.isLetterOrNumber())
            key.append(c);
    return key.isEmpty() ? DevKey : key;
}

QStringList BrandStore::OwnHosts(const QString& slug, const QString& defaultHost) {
    QStringList hosts;
    auto add = [&hosts](const QString& host) {
        const QString h = host.trimmed().toLower();
        if (!h.isEmpty() && !hosts.contains(h))
            hosts.append(h);
    };
    add(defaultHost);
    // Swaps the first label for the slug: "trade.x.net" with slug "acme" also gives "acme.x.net".
    // The search starts at 1 so that a leading dot isn't taken; a host without a dot, such as
    // "localhost", adds nothing more.
    const qsizetype dot = defaultHost.indexOf(QLatin1Char('.'), 1);
    if (!slug.isEmpty() && dot > 0)
        add(slug + defaultHost.mid(dot));
    return hosts;
}

QString BrandStore::LocalAppData() { return HomeBased("XDG_DATA_HOME", ".local/share"); }
QString BrandStore::RoamingAppData() { return HomeBased("XDG_CONFIG_HOME", ".config"); }

QString BrandStore::AppDir() { return AppDataFolder::Dir(); }

void BrandStore::Note(const QString& line) {
    LogSink sink;
    {
        std::lock_guard guard(TheNotes().lock);
        if (!TheNotes().sink || resolving) {
            TheNotes().pending.append(line);
            return;
        }
        // Copied so that the call happens outside the lock; a sink that notes again would
        // otherwise block on it.
        sink = TheNotes().sink;
    }
    try {
        // A failing sink must not break the work being noted, so its exceptions end here.
        sink(line);
    } catch (...) {
    }
}

QStringList BrandStore::PendingLines() {
    std::lock_guard guard(TheNotes().lock);
    return TheNotes().pending;
}

void BrandStore::Startup(LogSink log) {
    // The sink is called outside the lock, as it may note again; notes that arrive while a batch is
    // handed over wait for the next round, so every line goes out once and in order.
    for (;;) {
        QStringList lines;
        {
            std::lock_guard guard(TheNotes().lock);
            if (TheNotes().pending.isEmpty()) {
                // Installed under the same lock that found the queue empty, so no note can slip in
                // between and be left behind.
                TheNotes().sink = log;
                break;
            }
            lines.swap(TheNotes().pending);
        }
        for (const QString& line : lines) {
            try {
                if (log)
                    log(line);
            } catch (...) {
            }
        }
    }

    // Forces the folder to be resolved now that a sink exists. Notes made by this thread meanwhile
    // were still queued, and the block below hands them over.
    AppDataFolder::Dir();
    QStringList heldBack;
    LogSink sink;
    {
        std::lock_guard guard(TheNotes().lock);
        heldBack.swap(TheNotes().pending);
        sink = TheNotes().sink;
    }
    for (const QString& line : heldBack) {
        try {
            if (sink)
                sink(line);
        } catch (...) {
        }
    }
    if (HarnessRun())
        return;

    const auto identity = Identity();
    CarryOverStep carry;
    {
        std::lock_guard guard(TheSteps().lock);
        carry = TheSteps().carryOver;
    }
    if (!carry)
        return;
    const QString where = QStringLiteral("brand store %1/%2: ").arg(identity.Slug, App());
    try {
        const int moved = carry(identity.Slug, App(), identity.OwnHosts);
        // Nothing moved is the normal case on later starts and leaves no note.
        if (moved > 0)
            Note(where + QStringLiteral("%1 saved sign-ins carried over").arg(moved));
    } catch (const std::exception& e) {
        Note(where + QStringLiteral("sign-in carry-over failed (%1)").arg(QString::fromLatin1(typeid(e).name())));
    } catch (...) {
        Note(where + QStringLiteral("sign-in carry-over failed (unknown)"));
    }
}

// Uses local/key unless its stamp names another slug, then local/key-slug: with key "AcmeCo" and
// slug "acme", a folder stamped "other" leads to "AcmeCo-acme". The slug must be lower case, as
// stamps are read that way.
QString BrandStore::RootFor(const QString& local, const QString& key, const QString& slug) {
    QString root = io::JoinPath(local, key);
    QString failure;
    // Captures by reference, so the note and the result name whichever root is in hand at the time
    // of the call.
    auto fail = [&]() {
        Note(QStringLiteral("brand store %1: %2").arg(root, failure));
        return root;
    };

    const QString stamp = io::JoinPath(root, MarkerFile);
    if (QFileInfo::exists(stamp)) {
        QString owner;
        if (!ReadStamp(stamp, owner, failure))
            return fail();
        // An empty stamp claims the folder for nobody, so it is used as if it were our own.
        if (!owner.isEmpty() && owner != slug) {
            Note(QStringLiteral("brand store %1 belongs to '%2', not '%3': not read").arg(root, owner, slug));
            root = io::JoinPath(local, key + QLatin1Char('-') + slug);
            const QString second = io::JoinPath(root, MarkerFile);
            if (QFileInfo::exists(second)) {
                QString other;
                if (!ReadStamp(second, other, failure))
                    return fail();
                if (!other.isEmpty() && other != slug) {
                    failure = QStringLiteral("no usable brand store");
                    return fail();
                }
            }
        }
    }
    if (!io::MakePrivateFolder(root)) {
        failure = QStringLiteral("IOException (cannot create the folder)");
        return fail();
    }
    // Earlier versions made the folder readable by everyone; it holds journals, sessions and logs.
    QFile::setPermissions(root, io::PrivateFolderMode);
    const QString ownStamp = io::JoinPath(root, MarkerFile);
    // Written only when absent: the first brand to use a folder claims it, and later starts leave
    // the stamp alone.
    if (!QFileInfo::exists(ownStamp) && !io::WriteWholeFile(ownStamp, slug.toUtf8())) {
        failure = QStringLiteral("IOException (cannot write the stamp)");
        return fail();
    }
    return root;
}

QString BrandStore::Resolve(const QString& local, const QString& roaming, const StoreIdentity& identity,
                            const QString& app, bool migrate) {
    const QString root = RootFor(local, identity.Key, identity.Slug);
    // Terminal and back office share the brand's root but each has its own folder below it.
    const QString dataDir = io::JoinPath(root, app);
    if (!migrate || identity.Slug == DevSlug) {
        if (!io::MakePrivateFolder(dataDir))
            Note(QStringLiteral("brand store %1: the data folder cannot be created").arg(dataDir));
        QFile::setPermissions(dataDir, io::PrivateFolderMode);
        return dataDir;
    }
    // The marker makes the migration a one-time step. It is written by the step itself, so without
    // an installed step the question comes up again on the next start.
    if (!QFileInfo::exists(io::JoinPath(dataDir, MigratedFile))) {
        MigrationStep step;
        {
            std::lock_guard guard(TheSteps().lock);
            step = TheSteps().migrate;
        }
        if (step) {
            step(local, roaming, dataDir, identity, app);
        } else if (!io::MakePrivateFolder(dataDir)) {
            Note(QStringLiteral("brand store %1: the data folder cannot be created").arg(dataDir));
        }
    }
    // The step is responsible for creating the folder, so its existence is checked before the
    // permissions are tightened.
    if (QFileInfo(dataDir).isDir())
        QFile::setPermissions(dataDir, io::PrivateFolderMode);
    return dataDir;
}

void BrandStore::SetMigrationStep(MigrationStep step) {
    std::lock_guard guard(TheSteps().lock);
    TheSteps().migrate = std::move(step);
}

void BrandStore::SetCarryOverStep(CarryOverStep step) {
    std::lock_guard guard(TheSteps().lock);
    TheSteps().carryOver = std::move(step);
}

void BrandStore::ResetNotesForTest() {
    std::lock_guard guard(TheNotes().lock);
    TheNotes().pending.clear();
    TheNotes().sink = nullptr;
}

QString AppDataFolder::Dir() {
    std::call_once(dirOnce, [] {
        // A sink that asked for the folder at this point would re-enter call_once on the same flag
        // and hang, so this thread's notes are held back. The migration step runs in here as well
        // and must use the dataDir it is given instead of calling Dir.
        resolving = true;
        resolvedDir = BrandStore::Resolve(BrandStore::LocalAppData(), BrandStore::RoamingAppData(),
                                          BrandStore::Identity(), BrandStore::App(), !BrandStore::HarnessRun());
        resolving = false;
    });
    return resolvedDir;
}

QString AppDataFolder::FilePath(const QString& name) { return io::JoinPath(Dir(), name); }

QString AppDataFolder::FolderName(const QString& name) {
    QString out;
    for (const QChar c : name)
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out.append(c);
    // Trimmed after filtering, since dropped characters can expose a space: "Acme (*)" is "Acme "
    // at this point. Dots and slashes never get through, so the result is a single folder name.
    out = out.trimmed();
    return out.isEmpty() ? Fallback : out;
}

QString AppDataFolder::BrandFolderName() {
    const auto& brand = ClientIdentity::Current();
    // Without a brand the empty name leads to Fallback.
    return FolderName(brand ? brand->Name : QString());
}

}  // namespace ondel::client
