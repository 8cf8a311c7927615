#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/StaffSession.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <utility>

namespace ondel::backoffice {

// Wording of one's own security screen.
class SecText {
public:
    static inline const QString Device = QStringLiteral("DEVICE");
    static inline const QString Ip = QStringLiteral("IP ADDRESS");
    static inline const QString Since = QStringLiteral("SIGNED IN (UTC)");
    static inline const QString This = QStringLiteral("THIS DEVICE");
    static inline const QString ThisReason = QStringLiteral("this device: use Sign out");
    static inline const QString OptionalStatus = QStringLiteral("OPTIONAL FOR YOUR BROKER");

    static QString Stat(int sessions);
    static QString PolicyValue(bool required);
    static QString SetUpValue(bool setUp);
    static QString TwoFactorNote(bool required, bool setUp);
    static QStringList TwoFactorButtons(bool required, bool setUp);
};

class SecMenu {
public:
    struct Plan {
        QList<AdminSessionRow> Take;
        int Skipped = 0;
        bool operator==(const Plan&) const = default;
    };
    static EntityMenuDef Build(const AdminSessionRow& row, const QString& deviceText);
    static PickerModel CopyItems(const AdminSessionRow& row, const QString& deviceText);
    // The current session is never signed out in bulk.
    static Plan RevokePlan(const QList<AdminSessionRow>& rows);
};

// The sign-in history's columns.
class SignInText95 {
public:
    static inline const QStringList Headers{QStringLiteral("DATE"), QStringLiteral("TIME (UTC)"), QStringLiteral("IP"), QStringLiteral("PLATFORM")};
    // ("d MMM", "HH:mm:ss") in UTC; the text itself and an empty time when it is no date-time.
    static std::pair<QString, QString> Split(const QString& time);
};

// A readable device from a browser's or one of our applications' user-agent text.
class DeviceText {
public:
    static const QRegularExpression& Build();
    static const QRegularExpression& Mobile();
    static QString Platform(const QString& userAgent);
};

}  // namespace ondel::backoffice
