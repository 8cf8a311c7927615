#include "shared/io/SafeJsonFile.h"

#include "shared/io/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <typeinfo>
#include <unistd.h>

namespace ondel::io {

namespace {

QString Errno(const char* what, const QString& path) {
    return QStringLiteral("%1 '%2': %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Writes all bytes with the given mode and flushes them to the disk before the file is closed.
bool WriteDurably(const QString& path, const QByteArray& bytes, mode_t mode, QString& error) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        error = Errno("cannot create", path);
        return false;
    }
    // A leftover temporary file keeps its old mode through O_CREAT; the mode is set either way.
    if (::fchmod(fd, mode) != 0) {
        error = Errno("cannot set the mode of", path);
        ::close(fd);
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = Errno("cannot write", path);
            ::close(fd);
            return false;
        }
        done += n;
    }
    if (::fsync(fd) != 0) {
        error = Errno("cannot flush", path);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = Errno("cannot close", path);
        return false;
    }
    return true;
}

void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool RenameNoReplace(const QString& from, const QString& to, QString& error) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // File systems without the flag: a hard link fails on an existing target just the same.
        if (::link(a.constData(), b.constData()) == 0) {
            ::unlink(a.constData());
            return true;
        }
    }
    error = Errno("cannot move into place", to);
    return false;
}

bool RenameOver(const QString& from, const QString& to, QString& error) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    error = Errno("cannot replace", to);
    return false;
}

// The previous content becomes the ".bak" while the target never stops existing.
bool KeepBackup(const QString& path, QString& error) {
    const QString backup = path + QStringLiteral(".bak");
    const QString staging = backup + QStringLiteral(".new");
    const QByteArray p = QFile::encodeName(path), s = QFile::encodeName(staging);
    ::unlink(s.constData());
    if (::link(p.constData(), s.constData()) != 0) {
        if (!QFile::copy(path, staging)) {
            error = Errno("cannot keep a backup of", path);
            return false;
        }
    }
    return RenameOver(staging, backup, error);
}

}  // namespace

SafeJsonFile::SaveResult SafeJsonFile::Save(const QString& path, const QString& content, bool keepBackup) {
    const QString temp = path + QStringLiteral(".tmp");
    QString error;
    auto fail = [&] {
        ::unlink(QFile::encodeName(temp).constData());
        return SaveResult{false, error};
    };

    const QString folder = QFileInfo(path).path();
    if (!folder.isEmpty() && !MakePrivateFolder(folder)) {
        error = QStringLiteral("cannot create the folder '%1'").arg(folder);
        return SaveResult{false, error};
    }
    const QFileInfo target(path);
    const bool exists = target.exists();
    if (exists && target.isDir()) {
        error = QStringLiteral("'%1' is a folder").arg(path);
        return SaveResult{false, error};
    }
    // A file made read-only (no write bit for its owner) is not replaced behind the user's back,
    // even when the process could (root).
    if (exists && (!(target.permissions() & QFile::WriteOwner) || !target.isWritable())) {
        error = QStringLiteral("'%1' is read-only").arg(path);
        return SaveResult{false, error};
    }
    // A new file is its owner's only; a save keeps the mode the file already has.
    mode_t mode = 0600;
    struct stat st {};
    if (exists && ::stat(QFile::encodeName(path).constData(), &st) == 0)
        mode = st.st_mode & 07777;
    if (!WriteDurably(temp, content.toUtf8(), mode, error))
        return fail();

    if (!exists) {
        if (!RenameNoReplace(temp, path, error))
            return fail();
    } else {
        if (keepBackup && !KeepBackup(path, error))
            return fail();
        if (!RenameOver(temp, path, error))
            return fail();
    }
    SyncFolder(folder);
    return SaveResult{true, QString()};
}

bool SafeJsonFile::Exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool SafeJsonFile::ReadText(const QString& path, QString& text, QString& failure) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("FileReadError");
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        failure = QStringLiteral("FileReadError");
        return false;
    }
    text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    return true;
}

QString SafeJsonFile::FailureName(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                    std::free);
        return status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(typeid(e).name());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void SafeJsonFile::RestoreFromBackup(const QString& path) {
    const QString backup = path + QStringLiteral(".bak");
    if (Exists(path)) {
        const QString corrupt = path + QStringLiteral(".corrupt");
        QFile::remove(corrupt);
        QFile::rename(path, corrupt);
    }
    // Copy through a temporary name so the restored file appears whole or not at all.
    const QString temp = path + QStringLiteral(".tmp");
    QFile::remove(temp);
    if (QFile::copy(backup, temp)) {
        // The backup's own mode: a private file never comes back readable by others.
        QFile(temp).setPermissions(QFileInfo(backup).permissions() | QFile::WriteOwner);
        QString ignored;
        if (!RenameOver(temp, path, ignored))
            QFile::remove(temp);
    }
}

}  // namespace ondel::io
