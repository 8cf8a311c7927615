#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ondel::backoffice {

// The CRM screen codes: who may open them, where the older single leads screen goes, what the sidebar shows.
// Codes are compared without regard to letter case here.
class CrmNav {
public:
    using Predicate = std::function<bool(const QString&)>;
    static inline const QString Leads = QStringLiteral("CRL");
    static inline const QString Clients = QStringLiteral("CRC");
    static inline const QString Tickets = QStringLiteral("CRT");
    static inline const QString Leverage = QStringLiteral("CRV");
    static inline const QString IbPayouts = QStringLiteral("CRP");
    static inline const QString OldLeads = QStringLiteral("CRM");

    static QStringList All();
    static bool IsCrmCode(const QString& code);
    // Every CRM screen follows the staff menu's leads entry; the leverage and payout queues also open to holders
    // of their permission. No permission predicate: the menu's "CRM" entry decides.
    static bool Allows(const QString& code, bool crmEnabled, const Predicate& allows, const Predicate& hasPermission = {});
    static QString Redirect(const QString& code, bool crmEnabled);
    static bool InSidebar(const QString& code, bool crmEnabled);
};

}  // namespace ondel::backoffice
