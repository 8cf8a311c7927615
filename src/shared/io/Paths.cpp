#include "shared/io/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace ondel::io {

QString ExecutableDir() {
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

}  // namespace ondel::io
