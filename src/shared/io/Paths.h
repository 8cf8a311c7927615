#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ondel::io {

// The folder of the running executable, without needing an application object.
QString ExecutableDir();

// Joins a folder and a name with one separator.
QString JoinPath(const QString& folder, const QString& name);

// The data folder holds journals, saved sessions, crash reports and logs: only its owner may read them.
inline constexpr QFile::Permissions PrivateFileMode = QFile::ReadOwner | QFile::WriteOwner;
inline constexpr QFile::Permissions PrivateFolderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Creates the folder and any missing parent, each one made here readable by its owner only (0700).
// Folders that already exist keep their mode.
bool MakePrivateFolder(const QString& path);
// Opens the file; one it creates is readable by its owner only (0600).
bool OpenPrivate(QFile& file, QIODevice::OpenMode mode);
// Replaces the whole file at once: a new file is its owner's only, an existing one keeps its mode.
bool WriteWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace ondel::io
