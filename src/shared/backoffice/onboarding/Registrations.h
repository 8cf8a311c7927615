/*
 * Declares the texts, chip filter and row menu of the registrations screen, working on
 * PortalRegistration records handed in by the caller.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/KycRequest.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// Wording of the registrations screen: portal sign-ups without a trading account.
class RegistrationsText {
public:
    static inline const QString Title = QStringLiteral("REGISTRATIONS");
    static inline const QString Signed = QStringLiteral("SIGNED UP (UTC)");
    static inline const QString Name = QStringLiteral("NAME");
    static inline const QString Email = QStringLiteral("E-MAIL");
    static inline const QString Verified = QStringLiteral("E-MAIL STATUS");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Country = QStringLiteral("COUNTRY");
    static inline const QString VerifiedYes = QStringLiteral("VERIFIED");
    static inline const QString VerifiedNo = QStringLiteral("NOT VERIFIED");
    static inline const QString Empty = QStringLiteral("No sign-ups without a trading account");

    // Pairs of filter key and label; the keys are what Filter expects.
    static QList<std::pair<QString, QString>> Chips();
    // unverified is the part of withoutAccount whose e-mail is not confirmed; it is mentioned only
    // when it is not zero.
    static QString Stat(int withoutAccount, int unverified);
    // An unset chip filters nothing.
    static QList<PortalRegistration> Filter(const QList<PortalRegistration>& rows, const std::optional<QString>& chip);
};

// The row menu of a sign-up, whose one action is the resend of the verification e-mail.
class RegistrationsMenu {
public:
    // The item stays in the menu when it cannot be used, carrying the reason.
    static EntityMenuDef Build(const PortalRegistration& registration, bool readOnly);
};

}  // namespace ondel::backoffice
