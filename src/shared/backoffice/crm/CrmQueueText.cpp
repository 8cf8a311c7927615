/*
 * Supplies the texts, tones and permission answers for the CRM request queues. A queue code leads
 * to a permission name through PermissionFor, and ReviewReason puts that name to the caller's
 * predicate to decide whether requests may be handled.
 */
#include "shared/backoffice/crm/CrmQueueText.h"

namespace ondel::backoffice {

QList<std::pair<QString, QString>> CrmQueueText::TicketStatusOptions() {
    return {{QStringLiteral("OPEN"), QStringLiteral("OPEN")},
            {QStringLiteral("ANSWERED"), QStringLiteral("ANSWERED")},
            {QStringLiteral("RESOLVED"), QStringLiteral("RESOLVED")},
            {QStringLiteral("ALL"), QStringLiteral("ALL")}};
}

QString CrmQueueText::TicketKind(const QString& status) {
    if (status == u"OPEN")
        return QStringLiteral("wait");
    if (status == u"ANSWERED")
        return QStringLiteral("info");
    // An unknown status gets the neutral "b" rather than an error.
    return status == u"RESOLVED" ? QStringLiteral("ok") : QStringLiteral("b");
}

QString CrmQueueText::ForbiddenReason(const QString& code) {
    if (code == u"CRV")
        return QStringLiteral("No access to leverage requests. ") + LeverageNeeds;
    if (code == u"CRP")
        return QStringLiteral("No access to IB payout requests. ") + PayoutNeeds;
    // The fallback for every code other than the two above, so it names no permission.
    return QStringLiteral("No access to support tickets");
}

// An empty result means that the queue asks for no special permission, which ReviewReason relies
// on.
QString CrmQueueText::PermissionFor(const QString& code) {
    if (code == u"CRV")
        return QStringLiteral("ACCOUNT_FINANCE");
    return code == u"CRP" ? QStringLiteral("IB_PAYOUTS") : QString();
}

QString CrmQueueText::ReviewReason(const QString& code, bool readOnly, const Predicate& hasPermission) {
    // Checked before permissions, so a read-only role is turned down even when it holds the
    // queue's permission.
    if (readOnly)
        return QStringLiteral("read-only role");
    const QString p = PermissionFor(code);
    // Tickets pass here with an empty permission name. For the other two queues a missing
    // predicate counts as not holding the permission.
    if (p.isEmpty() || (hasPermission && hasPermission(p)))
        return {};
    // Only "CRV" and "CRP" have a permission name, so a code that gets this far is one of them.
    return code == u"CRV" ? LeverageNeeds : PayoutNeeds;
}

QString CrmQueueText::Level(const QString& marginLevel) { return marginLevel.isEmpty() ? QString() : marginLevel + u'%'; }

// Both ends are needed: "100" and "200" give "100 to 200", while one empty end gives an empty text
// instead of half a change.
QString CrmQueueText::Change(const QString& from, const QString& to) {
    return from.isEmpty() || to.isEmpty() ? QString() : from + QStringLiteral(" to ") + to;
}

QString CrmQueueText::Shown(int count) { return QString::number(count) + QStringLiteral(" SHOWN"); }

}  // namespace ondel::backoffice
