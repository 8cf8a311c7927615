#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ondel::client {

// A release version: major.minor.patch with an optional pre-release tag; build metadata is ignored.
struct UpdateVersion {
    int Major = 0;
    int Minor = 0;
    int Patch = 0;
    QString PreRelease;

    // Leading "v"s are dropped; "1.2" reads as 1.2.0. None for anything else.
    static std::optional<UpdateVersion> Parse(const QString& text);
    QString ToString() const;
    // Semantic-version precedence: a pre-release sorts before its release.
    static int Compare(const UpdateVersion& a, const UpdateVersion& b);
    bool operator==(const UpdateVersion&) const = default;
};

// The installer and updater of this build on Linux. A source is a release feed on the web (https only) or a
// folder; either holds "releases.json" and, per release, a folder named after its version with the release's
// files. The feed lists every file with its size and SHA-256, so the feed is the manifest and comes over the
// same verified channel as the files. A copy is installed when its program folder holds the install record
// "installed-release.json"; a newer release is downloaded beside the program folder, checked, and swapped in
// whole with two renames.
class UpdateDriver {
public:
    static inline const QString FeedFile = QStringLiteral("releases.json");
    static inline const QString InstallFile = QStringLiteral("installed-release.json");
    static constexpr qint64 MaxFeedBytes = 1024 * 1024;
    static constexpr qint64 MaxReleaseBytes = 4LL * 1024 * 1024 * 1024;
    static constexpr int MaxFiles = 20000;

    struct File {
        QString Path;     // relative, '/'-separated
        qint64 Size = 0;
        QByteArray Sha256;   // lower-case hex
        bool Executable = false;
        bool operator==(const File&) const = default;
    };

    struct Release {
        QString Version;   // normalised
        QList<File> Files;
        qint64 TotalBytes() const;
        bool operator==(const Release&) const = default;
    };

    struct CheckResult {
        QString Error;                    // empty on success
        std::optional<Release> Newer;     // none: up to date
    };

    // Percent 0..100 of the bytes of the release received so far.
    using Progress = std::function<void(int percent)>;

    // Fails with a reason for a web source that is not https or a source that names nothing.
    static std::unique_ptr<UpdateDriver> Create(const QString& source, const QString& programFolder, QString* error);

    bool IsWeb() const { return _web; }
    QString ProgramFolder() const { return _program; }
    // The folder a downloaded release waits in until it is applied.
    QString StageFolder() const;

    bool IsInstalled() const;
    QString InstalledVersion() const;

    // Blocking: run them off the UI thread. Setting `stop` ends them within about a second.
    CheckResult CheckForUpdate(const std::atomic<bool>& stop) const;
    // One download at a time: a second waits until the first has ended.
    QString Download(const Release& release, const Progress& progress, const std::atomic<bool>& stop) const;
    // Swaps the staged release in for the program folder; the error, or empty.
    QString ApplyStaged(const Release& release) const;

    // The feed document read into releases; a release with a bad version, path, size or hash voids the feed.
    static std::optional<QList<Release>> ParseFeed(const QByteArray& json, QString* error);
    // A path a release may name: relative, no empty, "." or ".." parts, no backslash, not the install record.
    static bool SafePath(const QString& path);
    static QString WriteInstallRecord(const QString& folder, const QString& version);

private:
    UpdateDriver() = default;
    QString FetchBytes(const QString& relative, qint64 limit, QByteArray& out, const std::atomic<bool>& stop) const;
    QString FetchFile(const QString& relative, const File& file, const QString& target,
                      const std::function<void(qint64)>& received, const std::atomic<bool>& stop) const;
    static QString VerifyFolder(const QString& folder, const Release& release);

    bool _web = false;
    QUrl _feed;          // web: the feed's base, ending in '/'
    QString _folder;     // folder source
    QString _program;
    mutable std::mutex _downloading;
};

}  // namespace ondel::client
