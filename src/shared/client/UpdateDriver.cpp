/*
 * Finds, downloads and installs newer releases of the program from a feed that is either an https
 * address or a local folder. Create settles the source once, and the fetch helpers hide the
 * difference from the rest. CheckForUpdate picks a release from the feed, Download fills a stage
 * folder beside the program folder and writes the install record last, and ApplyStaged checks that
 * stage again and renames it into place, so they run in that order. Errors travel as text, with an
 * empty string for success, and a stop flag ends transfers early.
 */
#include "shared/client/UpdateDriver.h"

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"
#include "shared/io/TlsTrust.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace ondel::client {

namespace {

// Captures major, minor, an optional patch and an optional pre-release; build text after "+" is
// matched but not captured. Each number has at most nine digits, so toInt in Parse cannot
// overflow: 999999999 still fits an int.
const QRegularExpression& VersionPattern() {
    static const QRegularExpression re(QStringLiteral(
        R"(^(0|[1-9]\d{0,8})\.(0|[1-9]\d{0,8})(?:\.(0|[1-9]\d{0,8}))?(?:-([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?(?:\+[0-9A-Za-z.-]+)?$)"));
    return re;
}

// Orders two pre-release texts part by part and answers -1, 0 or 1. An empty text ranks highest,
// because a finished 1.3.0 is newer than 1.3.0-rc.1.
int ComparePreRelease(const QString& a, const QString& b) {
    if (a == b)
        return 0;
    if (a.isEmpty())
        return 1;
    if (b.isEmpty())
        return -1;
    const QStringList pa = a.split(u'.'), pb = b.split(u'.');
    for (int i = 0; i < qMin(pa.size(), pb.size()); ++i) {
        bool na = false, nb = false;
        const qulonglong va = pa[i].toULongLong(&na), vb = pb[i].toULongLong(&nb);
        // Two numeric parts compare by value, so beta.2 comes before beta.10, although "10" sorts
        // before "2" as text.
        if (na && nb) {
            if (va != vb)
                return va < vb ? -1 : 1;
        } else if (na != nb) {
            // A numeric part ranks below a text part: 1.0.0-1 is older than 1.0.0-alpha.
            return na ? -1 : 1;
        } else if (const int c = pa[i].compare(pb[i]); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    // The shared parts are equal here, so the text with more parts is the newer one: rc is older
    // than rc.1.
    return pa.size() == pb.size() ? 0 : (pa.size() < pb.size() ? -1 : 1);
}

struct CurlInit {
    CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// Must run before the first curl_easy_init. The once flag lets checks and downloads on different
// threads arrive together and still initialise libcurl a single time.
void EnsureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { static CurlInit init; });
}

QString Hex(const QByteArray& digest) { return QString::fromLatin1(digest.toHex()); }

// Gives the lower-case hex SHA-256, or an empty string when the file cannot be opened or read. An
// empty string never equals a 64-digit digest, so callers can compare without a separate error
// check. The size is set only on success.
QString HashFile(const QString& path, qint64* size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    if (size)
        *size = f.size();
    return Hex(hash.result());
}

// One GET over libcurl: https only, certificate and host checked, no redirects. `take` sees the body in pieces
// and stops the transfer by answering false.
QString CurlGet(const QByteArray& url, const QString& what, const std::function<bool(const char*, qint64)>& take,
                const std::atomic<bool>& stopped) {
    if (stopped)
        return QStringLiteral("stopped");
    EnsureCurl();
    CURL* e = curl_easy_init();
    if (!e)
        return QStringLiteral("network error: no transfer handle");
    // libcurl writes its detailed message here during the transfer, so the buffer has to outlive
    // the handle's use.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
    // A transfer nobody waits for any more still ends on its own.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 300L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    const QByteArray caFile = io::TlsTrust::CaFile().toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
    // Carries the C++ callback and the handle through libcurl's void pointer. It can live on the
    // stack because curl_easy_perform returns only when the transfer is over.
    struct Sink {
        const std::function<bool(const char*, qint64)>* Take;
        long Status = 0;
        CURL* Easy;
    } sink{&take, 0, e};
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    // Called about once a second even while nothing arrives, so a stop ends a stalled transfer too.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &stopped);
    // A non-zero answer aborts the transfer. The unary plus turns the lambda into a plain function
    // pointer, which the variadic curl_easy_setopt needs.
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
        return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
    });
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
        auto* s = static_cast<Sink*>(user);
        const size_t n = size * count;
        // The body of an error answer is not the file.
        curl_easy_getinfo(s->Easy, CURLINFO_RESPONSE_CODE, &s->Status);
        // Claiming the bytes as taken lets the transfer finish normally, so the caller gets the
        // HTTP status below and not a write error.
        if (s->Status != 200)
            return n;
        return (*s->Take)(data, qint64(n)) ? n : 0;
    });
    const CURLcode code = curl_easy_perform(e);
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(e);
    // Checked before the result code, because a stop also shows up as an aborted transfer or a
    // write error and would otherwise be reported as one of those.
    if (stopped)
        return QStringLiteral("stopped");
    // The write callback refuses data only when take answers false. With the stop case handled
    // above, that is read as too much data; FetchFile looks at its own disk error first for this
    // reason.
    if (code == CURLE_WRITE_ERROR)
        return QStringLiteral("%1 is larger than announced").arg(what);
    if (code != CURLE_OK) {
        const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
        return code == CURLE_OPERATION_TIMEDOUT ? QStringLiteral("request timed out")
                                                : QStringLiteral("network error: ") + detail;
    }
    // The status is read again after the transfer because an answer with an empty body never
    // reaches the write callback.
    if (status != 200)
        return QStringLiteral("the update server answered %1 for %2").arg(status).arg(what);
    return {};
}

}  // namespace

// Accepts leading "v" letters and a missing patch, and drops build text: "v1.2+abc" becomes 1.2.0.
// Anything else that does not fit the pattern gives nullopt.
std::optional<UpdateVersion> UpdateVersion::Parse(const QString& text) {
    QString t = text.trimmed();
    while (t.startsWith(u'v') || t.startsWith(u'V'))
        t.remove(0, 1);
    const auto m = VersionPattern().match(t);
    if (!m.hasMatch())
        return std::nullopt;
    UpdateVersion v;
    v.Major = m.captured(1).toInt();
    v.Minor = m.captured(2).toInt();
    v.Patch = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    v.PreRelease = m.captured(4);
    return v;
}

// Writes all three numbers, so the result is the normal form that Parse accepts again. Feed
// versions are kept in this form and also name the release's folder at the source: "1.2" is
// fetched from "1.2.0/".
QString UpdateVersion::ToString() const {
    QString s = QStringLiteral("%1.%2.%3").arg(Major).arg(Minor).arg(Patch);
    if (!PreRelease.isEmpty())
        s += u'-' + PreRelease;
    return s;
}

int UpdateVersion::Compare(const UpdateVersion& a, const UpdateVersion& b) {
    // The first differing number decides, from major down to patch; the pre-release counts only
    // when all three are equal.
    for (auto [x, y] : {std::pair{a.Major, b.Major}, std::pair{a.Minor, b.Minor}, std::pair{a.Patch, b.Patch}}) {
        if (x != y)
            return x < y ? -1 : 1;
    }
    return ComparePreRelease(a.PreRelease, b.PreRelease);
}

qint64 UpdateDriver::Release::TotalBytes() const {
    qint64 total = 0;
    for (const File& f : Files)
        total += f.Size;
    return total;
}

std::unique_ptr<UpdateDriver> UpdateDriver::Create(const QString& source, const QString& programFolder,
                                                   QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::unique_ptr<UpdateDriver>();
    };
    const QString s = source.trimmed();
    std::unique_ptr<UpdateDriver> d(new UpdateDriver());
    // cleanPath drops a trailing slash. StageFolder and ApplyStaged take the last path part as the
    // folder's name, and "/opt/app/" would give them an empty one.
    d->_program = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    if (s.size() >= 4 && s.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        QUrl url(s, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return fail(QStringLiteral("the update feed address is not valid"));
        // Releases are code: only a verified channel may bring them.
        if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("the update feed must use https"));
        // Files are addressed by resolving relative paths against this URL, so it has to be a
        // plain base.
        if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
            return fail(QStringLiteral("the update feed address may not carry a user, query or fragment"));
        url.setScheme(QStringLiteral("https"));
        QString path = url.path();
        // Without the final slash, resolving a relative path replaces the last segment:
        // "rel/1.2.0/x" against "/app" gives "/rel/1.2.0/x", against "/app/" it gives
        // "/app/rel/1.2.0/x".
        if (!path.endsWith(u'/'))
            url.setPath(path + u'/');
        d->_web = true;
        d->_feed = url;
    } else {
        d->_folder = QDir::cleanPath(QFileInfo(s).absoluteFilePath());
    }
    return d;
}

// A hidden sibling of the program folder: "/opt/app" gives "/opt/.app.update". Sharing the parent
// lets ApplyStaged swap the folders by renaming them, without copying files.
QString UpdateDriver::StageFolder() const {
    const QFileInfo program(_program);
    return program.absolutePath() + QStringLiteral("/.") + program.fileName() + QStringLiteral(".update");
}

bool UpdateDriver::IsInstalled() const { return !InstalledVersion().isEmpty(); }

// Reads the version from the install record and returns it in normal form. A missing file or an
// invalid version gives an empty string, which IsInstalled takes as not installed.
QString UpdateDriver::InstalledVersion() const {
    QFile f(_program + u'/' + InstallFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const io::JsonElement root = io::ParseJson(f.read(64 * 1024));
    const auto v = UpdateVersion::Parse(root["version"].String());
    return v ? v->ToString() : QString();
}

// Decides whether a feed path may be joined to the stage folder. Empty, "." and ".." parts are
// refused, so "a/../../b" cannot climb out and "a//b" cannot be a second spelling of "a/b".
bool UpdateDriver::SafePath(const QString& path) {
    if (path.isEmpty() || path.size() > 1024 || path.startsWith(u'/') || path.contains(u'\\') || path.contains(QChar(0)))
        return false;
    const QStringList parts = path.split(u'/');
    for (const QString& p : parts) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return false;
        for (const QChar c : p) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return false;
        }
    }
    // The install record is written by Download itself, so a release may not list a file of that
    // name at its top level, in whatever case.
    return path.compare(InstallFile, Qt::CaseInsensitive) != 0;
}

// Turns the feed into releases, all or nothing: one bad entry rejects the whole feed and sets the
// error. The later steps rely on the versions, paths, sizes and hashes having passed these checks.
std::optional<QList<UpdateDriver::Release>> UpdateDriver::ParseFeed(const QByteArray& json, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = QStringLiteral("bad release feed: ") + why;
        return std::nullopt;
    };
    const io::JsonDocument doc = io::JsonDocument::Parse(json);
    if (!doc.IsValid())
        return fail(QStringLiteral("not JSON"));
    const io::JsonElement releases = doc.Root()["releases"];
    if (!releases.IsArray())
        return fail(QStringLiteral("no \"releases\" list"));
    static const QRegularExpression sha(QStringLiteral("^[0-9a-fA-F]{64}$"));
    QList<Release> out;
    for (const io::JsonElement& r : releases.Items()) {
        const auto version = UpdateVersion::Parse(r["version"].String());
        if (!version)
            return fail(QStringLiteral("a release without a valid version"));
        Release release;
        release.Version = version->ToString();
        const io::JsonElement files = r["files"];
        if (!files.IsArray() || files.Size() == 0 || files.Size() > MaxFiles)
            return fail(QStringLiteral("release %1 lists no files").arg(release.Version));
        QSet<QString> seen;
        for (const io::JsonElement& f : files.Items()) {
            File file;
            file.Path = f["path"].String();
            const auto size = f["size"].Int64();
            // Lower case, because the computed digests it is compared with are lower-case hex.
            file.Sha256 = f["sha256"].String().toLatin1().toLower();
            file.Executable = f["executable"].Bool().value_or(false);
            // Repeats are found without regard to case, so "Readme" and "README" cannot both be
            // listed and overwrite each other on a file system that ignores case.
            if (!SafePath(file.Path) || seen.contains(file.Path.toLower()))
                return fail(QStringLiteral("release %1 names an unsafe or repeated path").arg(release.Version));
            if (!size || *size < 0 || !sha.match(QString::fromLatin1(file.Sha256)).hasMatch())
                return fail(QStringLiteral("release %1 has a file without size or SHA-256").arg(release.Version));
            file.Size = *size;
            seen.insert(file.Path.toLower());
            release.Files.append(file);
        }
        if (release.TotalBytes() > MaxReleaseBytes)
            return fail(QStringLiteral("release %1 is too large").arg(release.Version));
        out.append(release);
    }
    return out;
}

// Reads a small file whole into memory, refusing more than limit bytes. A folder file is measured
// before reading; a web body is counted as it arrives, since its length is not known beforehand.
QString UpdateDriver::FetchBytes(const QString& relative, qint64 limit, QByteArray& out, const std::atomic<bool>& stop) const {
    if (!_web) {
        QFile f(_folder + u'/' + relative);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString());
        if (f.size() > limit)
            return QStringLiteral("%1 is too large").arg(relative);
        out = f.readAll();
        return {};
    }
    out.clear();
    return CurlGet(_feed.resolved(QUrl(relative)).toEncoded(), relative, [&](const char* data, qint64 n) {
        if (stop || out.size() + n > limit)
            return false;
        out.append(data, n);
        return true;
    }, stop);
}

UpdateDriver::CheckResult UpdateDriver::CheckForUpdate(const std::atomic<bool>& stop) const {
    CheckResult result;
    QByteArray json;
    result.Error = FetchBytes(FeedFile, MaxFeedBytes, json, stop);
    if (!result.Error.isEmpty())
        return result;
    const auto releases = ParseFeed(json, &result.Error);
    if (!releases)
        return result;
    const auto current = UpdateVersion::Parse(InstalledVersion());
    if (!current) {
        result.Error = QStringLiteral("this copy has no installed version");
        return result;
    }
    // Only a release newer than the one installed: never a downgrade.
    std::optional<UpdateVersion> best;
    for (const Release& r : *releases) {
        // The dereference relies on ParseFeed, which stored the version as ToString wrote it, so
        // it parses again.
        const UpdateVersion v = *UpdateVersion::Parse(r.Version);
        if (UpdateVersion::Compare(v, *current) > 0 && (!best || UpdateVersion::Compare(v, *best) > 0)) {
            best = v;
            result.Newer = r;
        }
    }
    return result;
}

// Streams one file to target while hashing it, then checks length and digest. On failure a partial
// file can remain; Download removes the whole stage folder in that case.
QString UpdateDriver::FetchFile(const QString& relative, const File& file, const QString& target,
                                const std::function<void(qint64)>& received, const std::atomic<bool>& stop) const {
    QFile out(target);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 got = 0;
    QString error;
    auto take = [&](const char* data, qint64 n) {
        // Tested before writing, so no more than the announced size reaches the disk.
        if (stop || got + n > file.Size)
            return false;
        // A disk failure is noted in error, which tells it apart from a stop or an oversized file;
        // all three answer false.
        if (out.write(data, n) != n) {
            error = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
            return false;
        }
        hash.addData(QByteArrayView(data, n));
        got += n;
        received(got);
        return true;
    };
    if (!_web) {
        QFile in(_folder + u'/' + relative);
        if (!in.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1: %2").arg(in.fileName(), in.errorString());
        QByteArray chunk(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 n = in.read(chunk.data(), chunk.size());
            if (n < 0)
                return QStringLiteral("cannot read %1: %2").arg(in.fileName(), in.errorString());
            if (n == 0)
                break;
            if (!take(chunk.constData(), n))
                return !error.isEmpty() ? error : stop ? QStringLiteral("stopped")
                                                            : QStringLiteral("%1 is larger than announced").arg(file.Path);
        }
    } else {
        const QString fetched = CurlGet(_feed.resolved(QUrl(relative)).toEncoded(), file.Path, take, stop);
        // The disk error goes first, because CurlGet reports a refused write as a file larger than
        // announced.
        if (!error.isEmpty())
            return error;
        if (!fetched.isEmpty())
            return fetched;
    }
    // Buffered data may fail to reach the file only now, when the disk is full for example, so
    // this is checked before the file counts as written.
    if (!out.flush())
        return QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
    out.close();
    // The length check also catches a body that ended early, which take cannot notice.
    if (got != file.Size || Hex(hash.result()) != QString::fromLatin1(file.Sha256))
        return QStringLiteral("%1 does not match its SHA-256 in the release feed").arg(file.Path);
    if (file.Executable)
        out.setPermissions(out.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    return {};
}

// Fills the stage folder from scratch, one download at a time under the lock. Any failure after
// the folder is made removes it again, so a partial download is not resumed.
QString UpdateDriver::Download(const Release& release, const Progress& progress, const std::atomic<bool>& stop) const {
    std::lock_guard hold(_downloading);
    const QString stage = StageFolder();
    QDir(stage).removeRecursively();
    if (!QDir().mkpath(stage))
        return QStringLiteral("cannot create %1").arg(stage);
    // At least 1, so that a release made only of empty files does not divide by zero.
    const qint64 total = qMax<qint64>(1, release.TotalBytes());
    qint64 done = 0;
    int lastPercent = -1;
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (const File& file : release.Files) {
        // Each part is encoded by itself so that the slashes survive: "a b/c#.txt" becomes
        // "a%20b/c%23.txt". A folder source uses the plain path, as there the encoded name would
        // be a different file.
        QString relative = release.Version;
        for (const QString& part : file.Path.split(u'/'))
            relative += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(part));
        const QString source = _web ? relative : release.Version + u'/' + file.Path;
        // Progress counts the finished files plus the current one. With files of 300 and 100
        // bytes, 50 bytes into the second gives 350 * 100 / 400 = 87.
        const QString error = FetchFile(source, file, stage + u'/' + file.Path, [&](qint64 got) {
            // A slow download still reports now and then, so that it does not look stalled.
            const int percent = int((done + got) * 100 / total);
            if (progress && (percent != lastPercent || sinceReport.elapsed() >= 2000)) {
                sinceReport.restart();
                lastPercent = percent;
                progress(percent);
            }
        }, stop);
        if (!error.isEmpty()) {
            QDir(stage).removeRecursively();
            return error;
        }
        done += file.Size;
    }
    // Written last: ApplyStaged finds the staged version through this record, so a stage without
    // it is not taken for a complete download.
    const QString error = WriteInstallRecord(stage, release.Version);
    if (!error.isEmpty()) {
        QDir(stage).removeRecursively();
        return error;
    }
    // Empty files cause no report of their own, so the final 100 may still be due.
    if (progress && lastPercent != 100)
        progress(100);
    return {};
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a half-written record
// never appears under the final name.
QString UpdateDriver::WriteInstallRecord(const QString& folder, const QString& version) {
    QSaveFile f(folder + u'/' + InstallFile);
    io::JsonWriter w;
    w.BeginObject().Key("version").String(version).EndObject();
    if (!f.open(QIODevice::WriteOnly) || f.write(w.Take()) < 0 || !f.commit())
        return QStringLiteral("cannot write the install record: ") + f.errorString();
    return {};
}

// Hashes the staged files again, since time may pass between Download and ApplyStaged. A file that
// is gone or unreadable gives an empty hash and fails as well.
QString UpdateDriver::VerifyFolder(const QString& folder, const Release& release) {
    for (const File& file : release.Files) {
        qint64 size = -1;
        if (HashFile(folder + u'/' + file.Path, &size) != QString::fromLatin1(file.Sha256) || size != file.Size)
            return QStringLiteral("%1 changed after it was downloaded").arg(file.Path);
    }
    return {};
}

// Replaces the program folder with the stage by two renames. All checks come first, so a refused
// release leaves the program folder untouched.
QString UpdateDriver::ApplyStaged(const Release& release) const {
    const QString stage = StageFolder();
    const auto staged = UpdateVersion::Parse(
        io::ParseJson([&] {
            QFile f(stage + u'/' + InstallFile);
            return f.open(QIODevice::ReadOnly) ? f.read(64 * 1024) : QByteArray();
        }())["version"].String());
    const auto installed = UpdateVersion::Parse(InstalledVersion());
    const auto wanted = UpdateVersion::Parse(release.Version);
    // The stage may hold another release than the one asked for, for example from an earlier
    // download.
    if (!staged || !wanted || *staged != *wanted)
        return QStringLiteral("no downloaded release to install");
    if (!installed || UpdateVersion::Compare(*staged, *installed) <= 0)
        return QStringLiteral("the downloaded release is not newer than the installed one");
    if (QString error = VerifyFolder(stage, release); !error.isEmpty())
        return error;
    const QFileInfo program(_program);
    const QString previous = program.absolutePath() + QStringLiteral("/.") + program.fileName() + QStringLiteral(".previous");
    // A leftover from an earlier run has to go, because a folder cannot be renamed onto one that
    // is not empty.
    QDir(previous).removeRecursively();
    const QByteArray from = QFile::encodeName(_program), aside = QFile::encodeName(previous),
                     in = QFile::encodeName(stage);
    if (std::rename(from.constData(), aside.constData()) != 0)
        return QStringLiteral("cannot move the program folder aside: ") + QString::fromLocal8Bit(strerror(errno));
    if (std::rename(in.constData(), from.constData()) != 0) {
        // The reason is saved before the old folder is renamed back, since that call can change
        // errno.
        const QString why = QString::fromLocal8Bit(strerror(errno));
        std::rename(aside.constData(), from.constData());
        return QStringLiteral("cannot move the new release in: ") + why;
    }
    // The old release is kept until the new one is in place, because the way back above needs it.
    QDir(previous).removeRecursively();
    return {};
}

}  // namespace ondel::client
