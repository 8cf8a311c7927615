#pragma once

#include "shared/backoffice/records/RecordEquality.h"
#include "shared/io/Json.h"

#include <QByteArray>
#include <QString>

#include <iosfwd>
#include <optional>

class QDebug;

namespace ondel::backoffice {

// The outcome of an accepted staff sign-in step. PendingToken is a credential: every text form of this
// record (debug stream, test printer) shows whether it is set, never its value.
struct ManageLoginOutcome {
    bool RequiresTwoFactor = false;
    QString PendingToken;
    QString Id;
    QString Email;
    QString Role;
    QString BrokerId;
    bool TwoFactorSetupRequired = false;

    BO_RECORD(ManageLoginOutcome)
    // Reads the answer of either sign-in step. While a second factor is pending only the token counts and the
    // e-mail is the one typed; once signed in, an answer without "email" gives the typed one.
    static ManageLoginOutcome Outcome(const io::JsonElement& answer, const QString& email);
};

// The signed-in staff user's two-factor state.
struct AdminTwoFactorStatus {
    bool Enabled = false;
    int UnusedBackupCodes = 0;

    BO_RECORD(AdminTwoFactorStatus)
};

// Enrolment material of an authenticator app. Secret, Uri and QrPng all carry the shared secret: no text form
// of this record shows any of them.
struct TwoFactorSetup {
    QString Secret;
    QString Uri;
    std::optional<QByteArray> QrPng;

    BO_RECORD(TwoFactorSetup)
    // The PNG of a "data:image/png;base64," URI (prefix in any case); nothing for another type or bad Base64.
    static std::optional<QByteArray> PngFromDataUri(const QString& text);
};

QDebug operator<<(QDebug out, const ManageLoginOutcome& outcome);
QDebug operator<<(QDebug out, const TwoFactorSetup& setup);
void PrintTo(const ManageLoginOutcome& outcome, std::ostream* os);
void PrintTo(const TwoFactorSetup& setup, std::ostream* os);

// One open session of the signed-in staff user. SessionId is the server's handle for revoking it, not a cookie.
struct AdminSessionRow {
    QString SessionId;
    QString UserAgent;
    QString Ip;
    QString CreatedAt;
    bool Current = false;

    BO_RECORD(AdminSessionRow)
    static AdminSessionRow FromJson(const io::JsonElement& value);
};

}  // namespace ondel::backoffice
