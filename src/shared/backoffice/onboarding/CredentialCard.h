#pragma once

#include "shared/backoffice/onboarding/PasswordResetOutcome.h"

#include <QDebug>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// One line of login details; a secret value is a password, shown masked until revealed and printed masked.
struct CredentialRow {
    QString Label;
    QString Value;
    bool Secret = false;

    bool operator==(const CredentialRow&) const = default;
};

// The card that shows new login details once. Nothing of it is stored.
struct CredentialCardSpec {
    QString Title;
    QString Subtitle;
    QList<CredentialRow> Rows;
    QString HeadLine;
    bool HeadOk = false;
    bool Hidden = false;
    QString Note;

    bool operator==(const CredentialCardSpec&) const = default;
};

QDebug operator<<(QDebug d, const CredentialRow& row);

class CredentialText {
public:
    static inline const QString CopyAll = QStringLiteral("COPY ALL DETAILS");
    static inline const QString ShowPassword = QStringLiteral("SHOW PASSWORD");
    static inline const QString Done = QStringLiteral("DONE");
    static inline const QString Show = QStringLiteral("Show");
    static inline const QString Hide = QStringLiteral("Hide");
    static inline const QString ResetTitle = QStringLiteral("PASSWORD RESET");
    static inline const QString SetTitle = QStringLiteral("PASSWORD SET");
    static inline const QString NewAccountTitle = QStringLiteral("NEW ACCOUNT");
    static inline const QString NewStaffTitle = QStringLiteral("NEW STAFF");
    static inline const QString StaffResetTitle = QStringLiteral("STAFF PASSWORD RESET");

    static QList<CredentialRow> AccountRows(const QString& account, const QString& name, const QString& group, const QString& type,
                                            const QString& server, const QString& webLogin, const QString& password);
    static QString GroupLine(const QString& group, const QString& type);
    static QString WebLoginUrl(const QString& host);
    static CredentialCardSpec NewAccount(const QString& account, const QString& name, const QString& group, const QString& type,
                                         const QString& server, const QString& webLogin, const QString& password, const QString& note);
    static CredentialCardSpec Password(const PasswordResetOutcome& outcome, const QString& password, const QString& account,
                                       const QString& name, const QString& group, const QString& type, const QString& server,
                                       const QString& webLogin, bool set);
    static CredentialCardSpec Staff(bool isNew, const QString& email, const QString& role, const QString& server, const QString& password);
    static QString SentTo(const QString& address);
    static QString NotEmailed(const PasswordResetOutcome& outcome);
    // Every detail in clear, for the explicit copy: lines end with CR LF, no break at the end.
    static QString CopyBlock(const CredentialCardSpec& card, const QString& heading);
};

class PasswordRule {
public:
    static inline const QString Text = QStringLiteral("Use at least 8 characters with letters and digits.");
    // 8 to 128 characters (code points), at least one letter and one digit of any script.
    static bool Ok(const QString& password);
    static QString Hint(const QString& password);
    static std::optional<QString> Validate(const QString& password, const QString& confirmation);
};

class PhoneInput {
public:
    static constexpr int MinDigits = 8;
    static constexpr int MaxDigits = 15;
    static inline const QString Placeholder = QStringLiteral("+44 7700 900123");
    static inline const QString BadShape = QStringLiteral("Phone: digits only, with the country code, 8 to 15 digits (e.g. +44 7700 900123).");

    static QString Digits(const QString& text);
    static QString Normalize(const QString& text);
    static QString Check(const std::optional<QString>& text);
    // (new text, new auto-filled text): the prefix replaces the field only while it holds nothing of the user's.
    static std::pair<QString, QString> OnCountryChanged(const QString& current, const QString& lastAuto, const QString& prefix);
    static bool IsOnlyAuto(const QString& current, const QString& autoText);
};

}  // namespace ondel::backoffice
