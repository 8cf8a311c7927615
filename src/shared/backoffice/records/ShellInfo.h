#pragma once

#include "shared/backoffice/records/BoFields.h"
#include "shared/io/Json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// What the back-office window needs of the broker and the signed-in staff user. Every right here is a
// display hint: the server refuses what the user may not do.
struct ShellInfo {
    QString BrokerName = QStringLiteral("Backoffice");
    QString BrokerLogoUrl;
    QString BrokerPrimaryColor;
    QString AdminEmail;
    QString Role;   // "BROKER_ADMIN", "MANAGER", "SUPPORT"
    int UnreadNotifications = 0;
    bool CanManageFinance = false;
    QString Theme = QStringLiteral("dark");
    std::optional<QStringList> Screens;   // none: every screen
    QStringList Permissions;              // "CLIENT_TRADING", …
    bool ReadOnly = false;
    bool TwoFactorEnabled = false;
    bool TwoFactorSetupRequired = false;
    // Set by the reader.
    std::optional<bool> CrmEnabled;
    bool TwoFactorRequired = true;
    bool PasswordChangeRequired = false;
    QString BrokerAddress;

    // Whether the screen may be opened: any screen without a list, else a code of the list in any case.
    bool Allows(const QString& screen) const;

    BO_RECORD(ShellInfo)
    // Refuses anything but an object.
    static ReadResult<ShellInfo> FromJson(const io::JsonElement& value);
    // The non-empty strings of an array member, in order, duplicates kept; none when it is no array.
    static std::optional<QStringList> Strings(const io::JsonElement& value, QStringView key);
};

}  // namespace ondel::backoffice
