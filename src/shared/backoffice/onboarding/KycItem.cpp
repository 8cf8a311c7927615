/*
 * Brings in-app and client portal checks into one KycItem, so that lists and decisions can handle
 * both alike. InApp records the origin and steers the texts for documents, level and grant.
 * KycText adds the wording of tabs, filters and titles.
 */
#include "shared/backoffice/onboarding/KycItem.h"

namespace ondel::backoffice {

QString KycItem::Documents() const {
    // An in-app check is described with front and back without looking at the files; only the
    // address proof depends on the record. A passport with proof reads "PASSPORT · FRONT · BACK ·
    // ADDRESS" in-app and "PASSPORT · ADDRESS" from the portal.
    if (InApp)
        return DocumentType + (HasAddressProof ? QStringLiteral(" · FRONT · BACK · ADDRESS") : QStringLiteral(" · FRONT · BACK"));
    return HasAddressProof ? DocumentType + QStringLiteral(" · ADDRESS") : DocumentType;
}

QString KycItem::Level() const { return InApp ? KycText::InAppLevel : KycText::PortalLevel; }

QString KycItem::Grant() const { return InApp ? KycText::InAppGrant : KycText::PortalGrant; }

// Email and the client fields keep their defaults here, so code that shows an address must cope
// with an empty one.
KycItem KycItem::Of(const KycRequest& r) {
    KycItem k;
    k.Id = r.Id;
    k.InApp = true;
    k.Status = r.Status;
    k.AccountNumber = r.AccountNumber;
    k.Name = r.AccountFullName;
    k.Country = r.AccountCountry;
    k.DocumentType = r.DocumentType;
    k.HasAddressProof = r.HasAddressProof;
    k.CreatedAt = r.CreatedAt;
    return k;
}

// AccountNumber stays empty for a portal check. DocTitle relies on an empty account to choose its
// portal title, so filling it here would change that title.
KycItem KycItem::Of(const ClientKycRequest& r) {
    KycItem k;
    k.Id = r.Id;
    k.InApp = false;
    k.Status = r.Status;
    k.Name = r.ClientFullName;
    k.Email = r.ClientEmail;
    k.Country = r.ClientCountry;
    k.DocumentType = r.DocumentType;
    k.HasAddressProof = r.HasAddressProof;
    k.CreatedAt = r.CreatedAt;
    k.ClientId = r.ClientId;
    k.ClientEmailVerified = r.ClientEmailVerified;
    return k;
}

QList<std::pair<QString, QString>> KycText::Chips() {
    // The first text of each pair is the status as the server spells it, or "ALL", and the second
    // is the label. They differ for "APPROVED", so filter by the first.
    return {{QStringLiteral("PENDING"), QStringLiteral("PENDING")},
            {QStringLiteral("APPROVED"), QStringLiteral("VERIFIED")},
            {QStringLiteral("REJECTED"), QStringLiteral("REJECTED")},
            {QStringLiteral("ALL"), QStringLiteral("ALL")}};
}

QString KycText::DefaultTab(int inAppPending, bool portal) {
    // Opens the portal tab only if no in-app check waits and the portal is there. Without the
    // portal the result is the in-app tab, even with nothing pending.
    return inAppPending <= 0 && portal ? QStringLiteral("CLIENT PORTAL") : QStringLiteral("IN-APP");
}

QString KycText::Tab(bool inApp, int count) {
    return (inApp ? QStringLiteral("IN-APP") : QStringLiteral("CLIENT PORTAL")) + QStringLiteral(" · ") + QString::number(count);
}

QString KycText::StatusWord(const QString& status) {
    if (status == u"APPROVED")
        return QStringLiteral("VERIFIED");
    // An empty status and "NONE" both mean that no check was decided or sent. Other words, such as
    // "PENDING" and "REJECTED", pass through unchanged.
    if (status.isEmpty() || status == u"NONE")
        return QStringLiteral("NOT VERIFIED");
    return status;
}

QString KycText::Stat(int pending) {
    return pending == 0 ? QStringLiteral("NOTHING PENDING") : QString::number(pending) + QStringLiteral(" PENDING");
}

QString KycText::DocTitle(const QString& account, const QString& name) {
    if (!account.isEmpty())
        return QStringLiteral("DOCUMENTS · ") + account + QStringLiteral(" · ") + name.toUpper();
    return QStringLiteral("DOCUMENTS · ") + name.toUpper() + QStringLiteral(" · CLIENT PORTAL");
}

QString KycText::RejectManyTitle(int count) {
    // A single check uses the ordinary title, and three give "REJECT 3 KYC".
    return count == 1 ? RejectTitle : QStringLiteral("REJECT ") + QString::number(count) + QStringLiteral(" KYC");
}

}  // namespace ondel::backoffice
