#pragma once

#include "shared/io/Json.h"

#include <QDebug>
#include <QString>

namespace ondel::backoffice {

// What a staff password reset of a trader account did. The new password is shown once, in the result card:
// it never goes to a toast, a log or debug text.
struct PasswordResetOutcome {
    bool Emailed = false;
    QString To;
    QString Password;
    bool EmailFallback = false;
    QString NotEmailedReason;
    bool ReasonKnown = false;   // the answer carried "notEmailedReason" at all

    bool operator==(const PasswordResetOutcome&) const = default;

    static PasswordResetOutcome From(const io::JsonElement& answer);
    QString Message(const QString& account) const;
    QString Toast(const QString& account) const;
};

// The password prints masked.
QDebug operator<<(QDebug d, const PasswordResetOutcome& o);

}  // namespace ondel::backoffice
