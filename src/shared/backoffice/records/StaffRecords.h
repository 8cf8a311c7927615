#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// The signed-in staff member as the back office's shell describes them.
struct ShellInfo {
    QString Role;
    std::optional<QStringList> Permissions;
    bool ReadOnly = false;

    bool operator==(const ShellInfo&) const = default;
};

}  // namespace ondel::backoffice
