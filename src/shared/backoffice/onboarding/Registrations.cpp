/*
 * Words, filters and builds the menu for portal sign-ups that have no trading account. Chips
 * supplies the keys that Filter understands, so a new chip needs a branch there too.
 */
#include "shared/backoffice/onboarding/Registrations.h"

#include "shared/backoffice/onboarding/ClientsText.h"
#include "shared/backoffice/onboarding/ResendVerificationGate.h"

namespace ondel::backoffice {

QList<std::pair<QString, QString>> RegistrationsText::Chips() {
    return {{QStringLiteral("ALL"), QStringLiteral("ALL")},
            {QStringLiteral("UNVERIFIED"), QStringLiteral("NOT VERIFIED")},
            {QStringLiteral("VERIFIED"), QStringLiteral("VERIFIED")}};
}

// For 5 and 2 the text is "5 WITHOUT AN ACCOUNT · 2 NOT VERIFIED"; for 5 and 0 the second part is
// dropped. A first count of zero gives "NONE" whatever the second is.
QString RegistrationsText::Stat(int withoutAccount, int unverified) {
    if (withoutAccount == 0)
        return QStringLiteral("NONE");
    QString s = QString::number(withoutAccount) + QStringLiteral(" WITHOUT AN ACCOUNT");
    if (unverified != 0)
        s += QStringLiteral(" · ") + QString::number(unverified) + QStringLiteral(" NOT VERIFIED");
    return s;
}

// No chip, ALL and an unknown key all return the full list; the order of rows is kept.
QList<PortalRegistration> RegistrationsText::Filter(const QList<PortalRegistration>& rows, const std::optional<QString>& chip) {
    if (!chip || (*chip != u"UNVERIFIED" && *chip != u"VERIFIED"))
        return rows;
    const bool wantVerified = *chip == u"VERIFIED";
    QList<PortalRegistration> out;
    for (const auto& r : rows)
        if (r.Verified == wantVerified)
            out.append(r);
    return out;
}

EntityMenuDef RegistrationsMenu::Build(const PortalRegistration& registration, bool readOnly) {
    // The resend item is always listed here, and this text tells why it is off. Verified is tested
    // before the status, so a verified but inactive client reads "already verified".
    QString reason;
    if (registration.Verified)
        reason = QStringLiteral("already verified");
    else if (registration.Status == u"ACTIVE")
        reason = ResendVerificationGate::Reason(readOnly, true, registration.Id);
    else
        reason = QStringLiteral("this client is not active");
    EntityMenuDef m;
    m.Header = (registration.FullName.isEmpty() ? registration.Email : registration.FullName) + QStringLiteral(" · ") + registration.Email;
    m.Items.append(ClientsText::Item(QStringLiteral("resendVerify"), ResendVerificationText::Menu, MenuSection::Account, reason));
    return m;
}

}  // namespace ondel::backoffice
