/*
 * Locates the program's folder, joins paths, and creates folders and files that are private to
 * their owner. Modes are given at creation, so nothing made here is readable by others even
 * briefly.
 */
#include "shared/io/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

namespace ondel::io {

QString ExecutableDir() {
    // An empty canonical path means the link could not be resolved, and the current folder stands
    // in. The static keeps the first answer, whatever the current folder becomes later.
    static const QString dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().isEmpty()
                                   ? QDir::currentPath()
                                   : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    return dir;
}

QString JoinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool MakePrivateFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    QStringList missing;
    // Collects the missing folders parent first, because mkdir makes one level at a time: with
    // only /a present, /a/b/c gives /a/b, then /a/b/c.
    for (QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); !QFileInfo(at).exists();) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        // The root is its own parent, which would otherwise loop forever.
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString& folder : missing)
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    // EEXIST also comes from a plain file of that name, so the result is checked here.
    return QFileInfo(path).isDir();
}

bool OpenPrivate(QFile& file, QIODevice::OpenMode mode) { return file.open(mode, PrivateFileMode); }

bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo before(path);
    const QFile::Permissions mode = before.exists() ? before.permissions() : PrivateFileMode;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Set on the temporary copy, so the file never appears with another mode.
    f.setPermissions(mode);
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

}  // namespace ondel::io
