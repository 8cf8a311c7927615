/*
 * Builds the reply, resolve and reopen items of a ticket, blocking an action that would leave the
 * status as it is and blocking all three for a read-only role.
 */
#include "shared/backoffice/crm/CrmTicketMenu.h"

#include "shared/backoffice/crm/CrmQueueText.h"
#include "shared/backoffice/onboarding/ClientsText.h"

namespace ondel::backoffice {

EntityMenuDef CrmTicketMenu::Build(const CrmTicketRow& ticket, bool readOnly) {
    // current is the status an action leads to, or null for reply, which has none. The null test
    // matters: a null Latin-1 string equals an empty status, so reply would otherwise be blocked
    // on a ticket without one.
    const auto reason = [&](const char* current) {
        if (readOnly)
            return QStringLiteral("read-only role");
        return current && ticket.Status == QLatin1String(current) ? CrmQueueText::CurrentReason : QString();
    };
    EntityMenuDef m;
    m.Header = ticket.Ref + QStringLiteral(" · ") + ticket.ClientName;
    auto reply = ClientsText::Item(QStringLiteral("reply"), QStringLiteral("Reply…"), MenuSection::Top, reason(nullptr));
    reply.Primary = true;
    reply.KeyHint = QStringLiteral("Enter");
    m.Items.append(reply);
    m.Items.append(ClientsText::Item(QStringLiteral("resolve"), QStringLiteral("Resolve"), MenuSection::Top, reason("RESOLVED")));
    // An ANSWERED ticket matches neither status, so it can be both resolved and reopened.
    m.Items.append(ClientsText::Item(QStringLiteral("reopen"), QStringLiteral("Reopen"), MenuSection::Top, reason("OPEN")));
    return m;
}

}  // namespace ondel::backoffice
