#pragma once

#include <QString>

namespace ondel::io {

// The folder of the running executable, without needing an application object.
QString ExecutableDir();

// Joins a folder and a name with one separator.
QString JoinPath(const QString& folder, const QString& name);

}  // namespace ondel::io
