#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace ondel::backoffice {

// Wording, permissions and status tones of the CRM request queues (tickets, leverage, partner payouts). The queue
// codes are compared exactly here, in capitals.
class CrmQueueText {
public:
    using Predicate = std::function<bool(const QString&)>;
    static inline const QString TicketsTitle = QStringLiteral("CRM · SUPPORT TICKETS");
    static inline const QString LeverageTitle = QStringLiteral("CRM · LEVERAGE REQUESTS");
    static inline const QString PayoutsTitle = QStringLiteral("CRM · IB PAYOUT REQUESTS");
    static inline const QString LeverageNeeds = QStringLiteral("Needs the Admin role or the Account finance permission");
    static inline const QString PayoutNeeds = QStringLiteral("Needs the IB payouts permission");
    static inline const QString PayoutNote = QStringLiteral("Paying stays on the Partners (IB) tab. This list only closes the request.");
    static inline const QString OpenIb = QStringLiteral("OPEN PARTNERS (IB)");
    static inline const QString CurrentReason = QStringLiteral("current status");

    static QList<std::pair<QString, QString>> TicketStatusOptions();
    static QString TicketKind(const QString& status);
    static QString ForbiddenReason(const QString& code);
    static QString PermissionFor(const QString& code);
    // Why the staff member may not decide the queue's requests; empty when allowed.
    static QString ReviewReason(const QString& code, bool readOnly, const Predicate& hasPermission);
    static QString Level(const QString& marginLevel);
    static QString Change(const QString& from, const QString& to);
    static QString Shown(int count);
};

}  // namespace ondel::backoffice
