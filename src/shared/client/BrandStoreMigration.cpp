/*
 * Fills a brand's data folder from the legacy roaming folder, leaving behind what names another
 * brand's host. Migrate drives it: it picks the source, copies it filtered into a staging folder,
 * moves or merges that into place and only then writes the migrated note. File names, folder names
 * and JSON content go through one host test that works relative to the brand's own hosts; other
 * files are judged by name alone. A failed step throws, and Migrate turns the exception into a
 * note and a removed staging folder.
 */
#include "shared/client/BrandStore.h"

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"
#include "shared/io/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <stdexcept>

namespace ondel::client {

namespace {

// A file-system step that failed; the migration notes its type name.
class IOException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const QStringList PlatformLabels{QStringLiteral("www"), QStringLiteral("feeds"), QStringLiteral("feed"),
                                 QStringLiteral("admin"), QStringLiteral("api")};
// Values that belong to the host in LastHost. An account name need not contain a host itself, so
// Clean blanks these on the strength of LastHost.
const QStringList LastHostKeys{QStringLiteral("LastEmail"), QStringLiteral("LastAccount"),
                               QStringLiteral("LastAccountMode"), QStringLiteral("LastServerName")};

// Parent domains of the own hosts, without duplicates: trade.example.net gives example.net.
QStringList OwnDomains(const QStringList& ownHosts) {
    QStringList domains;
    for (const QString& host : ownHosts) {
        const qsizetype dot = host.indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        const QString rest = host.mid(dot + 1);
        // The rest must still contain a dot. An own host example.net would otherwise yield "net",
        // and every host ending in .net would look like a sibling.
        if (rest.contains(QLatin1Char('.')) && !domains.contains(rest))
            domains.append(rest);
    }
    return domains;
}

// Turns a failed write into an exception, so that the migration stops instead of going on with a
// file short.
void WriteText(const QString& path, const QByteArray& bytes) {
    if (!io::WriteWholeFile(path, bytes))
        throw IOException("cannot write " + path.toStdString());
}

// Shared ending of both catch blocks in Migrate. Half-copied staging data is removed and the data
// folder is created, so the app still has a place to write. It does not write the migrated note.
void Failed(const QString& where, const QString& type, const QString& staging, const QString& dataDir) {
    BrandStore::Note(where + QStringLiteral("migration failed (") + type + QStringLiteral("); starting empty"));
    if (QFileInfo::exists(staging))
        QDir(staging).removeRecursively();
    io::MakePrivateFolder(dataDir);
}

}  // namespace

// The order is a priority: LegacySource takes the first folder that exists. The uninstall clean-up
// walks the whole list instead. A slug without an entry has nothing to migrate.
QStringList BrandStore::LegacyFoldersFor(const QString& roaming, const QString& slug) {
    if (slug == QLatin1String("sornettrader"))
        return {io::JoinPath(roaming, QStringLiteral("SornetVurize"))};
    if (slug == QLatin1String("kelmoraglobal"))
        return {io::JoinPath(roaming, QStringLiteral("Kelmora")), io::JoinPath(roaming, QStringLiteral("OndelVurize"))};
    return {};
}

std::optional<QString> BrandStore::LegacySource(const QString& roaming, const QString& slug) {
    for (const QString& folder : LegacyFoldersFor(roaming, slug))
        if (QFileInfo(folder).isDir())
            return folder;
    return std::nullopt;
}

// Both apps' files can lie in one legacy folder, so each app takes its own and leaves the other's.
// CopyBrandData asks this for files at every depth, not for folders.
bool BrandStore::SkipForApp(const QString& fileName, const QString& app) {
    const QString n = fileName.toLower();
    // Left behind for either app: running markers, crash files, adopted copies and dot files.
    if (n.endsWith(QLatin1String("-running.marker")) || n.contains(QLatin1String("-crash-")) ||
        n.contains(QLatin1String(".adopted-")) || n.startsWith(QLatin1Char('.')))
        return true;
    if (app == QLatin1String("terminal"))
        return n.startsWith(QLatin1String("backoffice-"));
    // Settings and journals go to the terminal only; any app other than "terminal" lands here.
    return n.startsWith(QLatin1String("terminal-")) || n == QLatin1String("settings.json") ||
           n == QLatin1String("settings.json.bak") || n.startsWith(QLatin1String("journal-"));
}

// Returns the hosts found in free text, in lower case and in order of appearance, duplicates
// included.
QStringList BrandStore::HostsIn(const QString& text) {
    static const QRegularExpression host(
        QStringLiteral("(?<![a-z0-9-])([a-z0-9](?:[a-z0-9-]*[a-z0-9])?(?:\\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)+\\.[a-z]{2,})(?![a-z0-9-])"),
        QRegularExpression::CaseInsensitiveOption);
    // A name such as settings.json.bak has the shape of a three-label host, so candidates with a
    // known file ending are thrown out.
    static const QRegularExpression fileName(QStringLiteral("\\.(json|bak|log|txt|png|marker|tmp|csv|wav)$"));
    QStringList hosts;
    for (auto it = host.globalMatch(text); it.hasNext();) {
        const QString candidate = it.next().captured(1).toLower();
        if (!fileName.match(candidate).hasMatch())
            hosts.append(candidate);
    }
    return hosts;
}

// Foreign means a sibling: a host under one of our own domains that is neither ours nor a platform
// label. Hosts on unrelated domains do not count, and without any own domain the answer is false.
// Found hosts are in lower case and compared exactly, so ownHosts must be in lower case too.
bool BrandStore::NamesForeignHost(const QString& text, const QStringList& ownHosts) {
    const QStringList domains = OwnDomains(ownHosts);
    for (const QString& h : HostsIn(text)) {
        const QString firstLabel = h.left(h.indexOf(QLatin1Char('.')));
        QString a = h;
        if (firstLabel.contains(QLatin1Char('-'))) {
            a.clear();
            // "feed-trade.example.net" stands for "trade.example.net" when that is one of ours.
            for (qsizetype at = firstLabel.indexOf(QLatin1Char('-')); at >= 0;
                 at = firstLabel.indexOf(QLatin1Char('-'), at + 1)) {
                if (ownHosts.contains(h.mid(at + 1))) {
                    a = h.mid(at + 1);
                    break;
                }
            }
            // No own host follows any dash, so judge what stands after the last one:
            // feed-demo.example.net becomes demo.example.net and is foreign through the label
            // "demo".
            if (a.isEmpty())
                a = h.mid(firstLabel.lastIndexOf(QLatin1Char('-')) + 1);
        }
        if (ownHosts.contains(h) || ownHosts.contains(a))
            continue;
        for (const QString& domain : domains) {
            if (a == domain)
                continue;
            // The dot in front matters: without it myexample.net would pass as part of
            // example.net. For demo.example.net the label is the first 16 - 11 - 1 = 4 characters.
            // A deeper host gives a label with a dot in it, which is no platform label.
            if (a.endsWith(QLatin1Char('.') + domain)) {
                const QString label = a.left(a.size() - domain.size() - 1);
                if (!PlatformLabels.contains(label))
                    return true;
            }
        }
    }
    return false;
}

// Tells whether a file name carries one of our hosts as a whole host, not as a piece of a longer
// one. RemoveOwnEntries deletes what matches here, so loosening either edge check widens what is
// deleted.
bool BrandStore::NameHasOwnHost(const QString& name, const QStringList& ownHosts) {
    static const QRegularExpression extension(QStringLiteral("^\\.(json|bak|log|txt|png|marker|tmp|csv|wav)(\\.|$)"));
    const QString n = name.toLower();
    auto hostChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-'); };
    for (const QString& host : ownHosts) {
        // An empty host would be found at every position in the name.
        if (host.isEmpty())
            continue;
        for (qsizetype at = n.indexOf(host); at >= 0; at = n.indexOf(host, at + 1)) {
            const qsizetype end = at + host.size();
            // A dash may join a prefix ("feed-"), a dot may not: "go.trade.x.net" is another host.
            const bool startOk = at == 0 || !(n[at - 1].isLetterOrNumber() || n[at - 1] == QLatin1Char('.'));
            // After the host may come the end, a dash, a character that cannot belong to a host,
            // or a known file extension. For trade.x.net, "trade.x.net.log" matches, but
            // "trade.x.network" and "trade.x.net.org" do not.
            const bool endOk = end == n.size() || (n[end] != QLatin1Char('.') && !hostChar(n[end])) ||
                               n[end] == QLatin1Char('-') || extension.match(n.mid(end)).hasMatch();
            if (startOk && endOk)
                return true;
        }
    }
    return false;
}

// Writes node to out without foreign hosts, recursing into objects and arrays. A member with a
// foreign name goes with its value, a foreign string value becomes empty so that its key stays,
// and a foreign array item goes whole. dropped is added to, never reset, so the caller must start
// it at 0.
void BrandStore::Clean(const io::JsonElement& node, const QStringList& ownHosts, int& dropped, io::JsonWriter& out) {
    auto foreignText = [&](const io::JsonElement& e) { return e.IsString() && NamesForeignHost(e.String(), ownHosts); };
    if (node.IsObject()) {
        QSet<QString> blanked;
        // Settled before any member is written, because LastHost may come after the values that
        // depend on it. With a foreign LastHost and both LastEmail and LastAccount filled, this
        // counts 2 and the loop below adds 1 for LastHost itself.
        if (node.Has(u"LastHost") && foreignText(node.Get(u"LastHost"))) {
            for (const QString& key : LastHostKeys) {
                const io::JsonElement value = node.Get(key);
                if (value.IsString() && !value.String().isEmpty()) {
                    blanked.insert(key);
                    ++dropped;
                }
            }
        }
        out.BeginObject();
        for (const auto& [name, value] : node.Members()) {
            if (NamesForeignHost(name, ownHosts)) {
                ++dropped;
                continue;
            }
            out.Key(name);
            if (blanked.contains(name)) {
                out.String(QString());
            } else if (foreignText(value)) {
                out.String(QString());
                ++dropped;
            } else if (!value.IsNull()) {
                Clean(value, ownHosts, dropped, out);
            } else {
                out.Null();
            }
        }
        out.EndObject();
    } else if (node.IsArray()) {
        const QList<io::JsonElement> items = node.Items();
        QList<bool> keep(items.size(), true);
        for (qsizetype i = items.size() - 1; i >= 0; --i)
            if (NamesForeignHost(QString::fromUtf8(items[i].ToJson()), ownHosts)) {
                keep[i] = false;
                ++dropped;
            }
        out.BeginArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!keep[i])
                continue;
            if (items[i].IsNull())
                out.Null();
            else
                Clean(items[i], ownHosts, dropped, out);
        }
        out.EndArray();
    } else {
        out.Element(node);
    }
}

// Returns the text to store, or nullopt when the whole document is one foreign string and nothing
// is left to write.
std::optional<QString> BrandStore::FilterJson(const QString& text, const QStringList& ownHosts, int& dropped) {
    dropped = 0;
    const io::JsonDocument doc = io::JsonDocument::Parse(text);
    // Text that does not parse has no members to filter and comes back unchanged with dropped at
    // 0; the same goes for a null root.
    if (!doc.IsValid())
        return text;
    const io::JsonElement root = doc.Root();
    if (root.IsNull())
        return text;
    if (root.IsString() && NamesForeignHost(root.String(), ownHosts)) {
        dropped = 1;
        return std::nullopt;
    }
    io::JsonWriter out(io::JsonWriter::Layout::Indented);
    Clean(root, ownHosts, dropped, out);
    return QString::fromUtf8(out.Take());
}

// Copies one folder level and recurses, adding to counts across all levels. target should be
// fresh, as Migrate ensures by clearing the staging folder first. Any failure throws and leaves
// the partial copy for Migrate to remove.
void BrandStore::CopyBrandData(const QString& source, const QString& target, const QString& app,
                               const QStringList& ownHosts, MigrationCounts& counts) {
    if (!io::MakePrivateFolder(target))
        throw IOException("cannot create " + target.toStdString());
    const QDir from(source);
    for (const QFileInfo& file : from.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString name = file.fileName();
        if (SkipForApp(name, app))
            continue;
        if (NamesForeignHost(name, ownHosts)) {
            ++counts.DroppedFiles;
            continue;
        }
        const QString to = io::JoinPath(target, name);
        const QString lower = name.toLower();
        if (lower.endsWith(QLatin1String(".json")) || lower.endsWith(QLatin1String(".json.bak"))) {
            QFile f(file.filePath());
            if (!f.open(QIODevice::ReadOnly))
                throw IOException("cannot read " + file.filePath().toStdString());
            int dropped = 0;
            const auto filtered = FilterJson(QString::fromUtf8(f.readAll()), ownHosts, dropped);
            counts.DroppedEntries += dropped;
            // A foreign root string counts twice: once as a dropped entry above and once as a
            // dropped file here.
            if (!filtered) {
                ++counts.DroppedFiles;
                continue;
            }
            WriteText(to, filtered->toUtf8());
            ++counts.Files;
        } else {
            // QFile::copy does not overwrite, so a file already at the destination ends the
            // migration as a failure.
            if (!QFile::copy(file.filePath(), to))
                throw IOException("cannot copy " + file.filePath().toStdString());
            ++counts.Files;
        }
    }
    // Linked folders are not followed: a link back up the tree would never end.
    for (const QFileInfo& dir : from.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        const QString name = dir.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        if (NamesForeignHost(name, ownHosts)) {
            ++counts.DroppedFiles;
            continue;
        }
        CopyBrandData(dir.filePath(), io::JoinPath(target, name), app, ownHosts, counts);
    }
}

// Moves staged files into an existing data folder. Files whose names are already taken stay in
// source, and the caller deletes them along with it.
void BrandStore::MergeInto(const QString& source, const QString& target) {
    if (!io::MakePrivateFolder(target))
        throw IOException("cannot create " + target.toStdString());
    const QDir from(source);
    for (const QFileInfo& file : from.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString to = io::JoinPath(target, file.fileName());
        if (QFileInfo::exists(to))
            continue;   // the data folder's own copy wins
        if (!QFile::rename(file.filePath(), to))
            throw IOException("cannot move " + file.filePath().toStdString());
    }
    for (const QFileInfo& dir : from.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        MergeInto(dir.filePath(), io::JoinPath(target, dir.fileName()));
}

void BrandStore::WriteMigrated(const QString& folder, const QString& source) {
    const QString text = QStringLiteral("source: ") + source + QStringLiteral("\r\ndate (UTC): ") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         QStringLiteral("\r\n");
    WriteText(io::JoinPath(folder, MigratedFile), text.toUtf8());
}

// Runs the whole migration and reports through Note instead of throwing to the caller.
void BrandStore::Migrate(const QString& roaming, const QString& dataDir, const StoreIdentity& identity,
                         const QString& app) {
    const QString where = QStringLiteral("brand store ") + identity.Slug + QLatin1Char('/') + app + QStringLiteral(": ");
    // A sibling of the data folder, so that putting the finished copy in place is a single rename
    // within one parent folder.
    const QString staging = dataDir + QStringLiteral(".migrating");
    try {
        const auto source = LegacySource(roaming, identity.Slug);
        if (!source) {
            // Nothing to migrate still leaves a note, with "none" as the source. If the folder
            // could not be created, the write below fails and throws.
            io::MakePrivateFolder(dataDir);
            WriteMigrated(dataDir, QStringLiteral("none"));
            return;
        }
        // An interrupted run may have left a staging folder; its files would make the copy fail
        // and mix old results with new.
        if (QFileInfo::exists(staging) && !QDir(staging).removeRecursively())
            throw IOException("cannot remove " + staging.toStdString());
        MigrationCounts counts;
        CopyBrandData(*source, staging, app, identity.OwnHosts, counts);
        // A folder cannot simply be renamed over an existing data folder, so its contents are
        // merged in instead.
        if (QFileInfo(dataDir).isDir()) {
            MergeInto(staging, dataDir);
            QDir(staging).removeRecursively();
        } else if (!QDir().rename(staging, dataDir)) {
            throw IOException("cannot rename " + staging.toStdString());
        }
        // Written after the data is in place, so a copy or move that failed never leaves a note
        // naming its source.
        WriteMigrated(dataDir, *source);
        Note(where + QStringLiteral("migrated from %1: %2 files, %3 files and %4 entries of other brands dropped")
                         .arg(*source)
                         .arg(counts.Files)
                         .arg(counts.DroppedFiles)
                         .arg(counts.DroppedEntries));
    } catch (const std::exception& e) {
        // Only the type is noted; the message, which holds full paths, is left out. typeid looks
        // at the thrown object's real type because std::exception is polymorphic.
        const QString type = dynamic_cast<const IOException*>(&e) ? QStringLiteral("IOException")
                                                                   : QString::fromLatin1(typeid(e).name());
        Failed(where, type, staging, dataDir);
    } catch (...) {
        Failed(where, QStringLiteral("unknown"), staging, dataDir);
    }
}

}  // namespace ondel::client
