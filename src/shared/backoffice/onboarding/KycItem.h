/*
 * Brings two kinds of KYC request into one row type, so that menus, copy picker and bulk plans
 * handle a single shape. Each Of overload converts one source record, and InApp keeps which of the
 * two queues the row came from. KycText holds the screen's fixed labels next to the functions that
 * word counts, tabs and titles.
 */
#pragma once

#include "shared/backoffice/records/KycRequest.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// One row of the KYC screen over both queues: in-app checks of a trading account and client-portal checks.
struct KycItem {
    QString Id;
    // Picks the wording of the menu header, and a true value keeps the verification resend out of
    // the row menu.
    bool InApp = false;
    QString Status;
    // When this is empty, the copy picker offers the e-mail in its place.
    QString AccountNumber;
    QString Name;
    QString Email;
    QString Country;
    QString DocumentType;
    bool HasAddressProof = false;
    QString CreatedAt;
    QString ClientId;
    // Has three states: no value means not known. The resend gate acts on an explicit false alone,
    // so an unknown must stay unset and not become false.
    std::optional<bool> ClientEmailVerified;

    // Compares member by member, so a field added later takes part without further code.
    bool operator==(const KycItem&) const = default;

    QString Documents() const;
    QString Level() const;
    // The level an approval grants.
    QString Grant() const;

    static KycItem Of(const KycRequest& r);
    static KycItem Of(const ClientKycRequest& r);
};

// Wording and statistics of the KYC screen.
class KycText {
public:
    static inline const QString Title = QStringLiteral("KYC");
    static inline const QString DocTitleEmpty = QStringLiteral("SELECT A CHECK");
    static inline const QString Check = QStringLiteral("ACCOUNT");
    static inline const QString Client = QStringLiteral("CLIENT");
    static inline const QString Country = QStringLiteral("COUNTRY");
    static inline const QString Level = QStringLiteral("KYC LEVEL");
    static inline const QString Documents = QStringLiteral("DOCUMENTS");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Waiting = QStringLiteral("PENDING FOR");
    static inline const QString InAppLevel = QStringLiteral("L1 · ID");
    static inline const QString PortalLevel = QStringLiteral("L2 · SUITABILITY");
    static inline const QString InAppGrant = QStringLiteral("L1 · IDENTITY");
    static inline const QString PortalGrant = QStringLiteral("L2 · SUITABILITY");
    static inline const QString ApproveTitle = QStringLiteral("APPROVE KYC");
    static inline const QString RejectTitle = QStringLiteral("REJECT KYC");
    static inline const QString ReasonField = QStringLiteral("REASON (SENT TO THE CLIENT)");

    // (status key, label) of the filter chips, in order.
    static QList<std::pair<QString, QString>> Chips();
    static QString DefaultTab(int inAppPending, bool portal);
    static QString Tab(bool inApp, int count);
    static QString StatusWord(const QString& status);
    static QString Stat(int pending);
    static QString DocTitle(const QString& account, const QString& name);
    static QString RejectManyTitle(int count);
};

}  // namespace ondel::backoffice
