#include "shared/charting/ChartStoreFile.h"

#include "shared/io/BackgroundFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <mutex>
#include <optional>

namespace ondel::charting {

namespace {

struct StoreFileHooks {
    std::mutex Lock;
    ChartStoreFile::Notice Notice;
    std::function<QDateTime()> Clock;
    QSet<QString> Told;
};

StoreFileHooks& StoreHooks() {
    static StoreFileHooks hooks;
    return hooks;
}

// The whole file, or none when it cannot be opened or read.
std::optional<QByteArray> ReadWhole(const QString& path, QString& why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        why = f.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool ParsesBackup(const QString& path, const ChartStoreFile::Parse& parse) {
    const QString backup = path + QStringLiteral(".bak");
    if (!QFileInfo(backup).isFile())
        return false;
    QString why;
    const auto text = ReadWhole(backup, why);
    return text && parse(*text);
}

}  // namespace

void ChartStoreFile::SetNotice(Notice notice) {
    std::lock_guard lock(StoreHooks().Lock);
    StoreHooks().Notice = std::move(notice);
}

void ChartStoreFile::SetClock(std::function<QDateTime()> utcNow) {
    std::lock_guard lock(StoreHooks().Lock);
    StoreHooks().Clock = std::move(utcNow);
}

void ChartStoreFile::Tell(const QString& path, const QString& text, bool oncePerPath) {
    Notice notice;
    {
        std::lock_guard lock(StoreHooks().Lock);
        // A file that stays unreadable is met on every read; one set aside is a new event each time.
        if (oncePerPath && StoreHooks().Told.contains(path))
            return;
        if (oncePerPath)
            StoreHooks().Told.insert(path);
        notice = StoreHooks().Notice;
    }
    if (notice)
        notice(text);
}

QString ChartStoreFile::DamagedPath(const QString& path, const QDateTime& utc) {
    const QString base = path + QStringLiteral(".damaged-") + utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + u'-' + QString::number(n);
    return candidate;
}

ChartStoreFile::Outcome ChartStoreFile::Load(const QString& path, const Parse& parse) {
    const QFileInfo info(path);
    if (!info.exists())
        return ParsesBackup(path, parse) ? Outcome::Backup : Outcome::Missing;
    QString why;
    if (info.isFile()) {
        if (const auto text = ReadWhole(path, why)) {
            // An empty file beside a backup is a write cut short, as a truncated one is: the backup is read.
            const bool cutShort = text->trimmed().isEmpty() && QFileInfo(path + QStringLiteral(".bak")).size() > 0;
            if (!cutShort && parse(*text))
                return Outcome::Primary;
            why = cutShort ? QStringLiteral("empty") : QStringLiteral("not valid");
        }
    } else {
        why = QStringLiteral("not a file");
    }
    const QString name = info.fileName();
    QDateTime now;
    {
        std::lock_guard lock(StoreHooks().Lock);
        now = StoreHooks().Clock ? StoreHooks().Clock() : QDateTime::currentDateTimeUtc();
    }
    const QString aside = DamagedPath(path, now);
    // Moved first: the next save (which keeps a ".bak" of what it replaces) must not bury the sound backup under
    // the damaged text, nor write over the damaged file itself.
    if (!QFile::rename(path, aside)) {
        Tell(path, name + QStringLiteral(" could not be read (") + why +
                       QStringLiteral(") nor set aside; changes to it are not saved until it can be read"),
             true);
        return Outcome::Failed;
    }
    const QString kept = QFileInfo(aside).fileName();
    if (ParsesBackup(path, parse)) {
        Tell(path, name + QStringLiteral(" could not be read (") + why +
                       QStringLiteral("); restored from the backup copy, the damaged file is kept as ") + kept,
             false);
        return Outcome::Backup;
    }
    Tell(path, name + QStringLiteral(" could not be read (") + why + QStringLiteral("); started empty, the damaged file is kept as ") +
                   kept,
         false);
    return Outcome::SetAside;
}

void ChartStoreFile::Save(const QString& path, const QByteArray& text) {
    if (path.isEmpty())
        return;
    io::BackgroundFileWriter::Shared().Enqueue(path, QString::fromUtf8(text), true);
}

}  // namespace ondel::charting
