/*
 * Builds the row menu, the copy picker and the bulk-lost split for plain leads. Each menu item
 * gets a reason text that is empty when nothing blocks it, and conversion to a client closes the
 * status changes. CopyItems and CopyValue belong together: the id picked from the first is
 * resolved to a text by the second.
 */
#include "shared/backoffice/crm/LeadMenu.h"

#include "shared/backoffice/crm/LeadText.h"
#include "shared/backoffice/onboarding/ClientsText.h"

namespace ondel::backoffice {

EntityMenuDef LeadMenu::Build(const Lead& lead, bool readOnly, const Allows& allows, bool staffList, bool assignees) {
    const bool converted = lead.Status == u"CONVERTED";
    // Applied outermost, so the read-only text hides the more specific reasons. The item that
    // opens the client account doesn't use it.
    const auto ro = [readOnly](const QString& reason) { return readOnly ? QStringLiteral("read-only role") : reason; };
    // Conversion is tested before the current status: a CONVERTED lead shows "already a client" on
    // each of the four status items. A QUALIFIED lead has only "Mark qualified" blocked, with
    // "current status".
    const auto stage = [&](const QString& status) {
        return ro(converted ? ClientReason : lead.Status == status ? CurrentReason : QString());
    };
    EntityMenuDef m;
    m.Header = lead.FullName + QStringLiteral(" · ") + LeadText::StatusText(lead.Status);
    // Notes have no condition beyond the read-only role, so they stay editable on converted and
    // lost leads.
    auto notes = ClientsText::Item(QStringLiteral("notes"), QStringLiteral("Edit notes…"), MenuSection::Top, ro({}));
    notes.Primary = true;
    notes.KeyHint = QStringLiteral("Enter");
    m.Items.append(notes);
    // Opening the client account reads only: a read-only role may do it.
    m.Items.append(ClientsText::Item(QStringLiteral("client"),
                                     lead.ConvertedAccountNumber.isEmpty() ? QStringLiteral("Open client account")
                                                                           : QStringLiteral("Open client account ") + lead.ConvertedAccountNumber,
                                     MenuSection::Top, ClientsText::OpenReason(lead.ConvertedAccountNumber, allows)));
    // Each status item uses the status code as its id and passes the same code to stage, so the
    // two have to stay equal.
    m.Items.append(ClientsText::Item(QStringLiteral("NEW"), QStringLiteral("Mark new"), MenuSection::Lead, stage(QStringLiteral("NEW"))));
    m.Items.append(ClientsText::Item(QStringLiteral("CONTACTED"), QStringLiteral("Mark contacted"), MenuSection::Lead,
                                     stage(QStringLiteral("CONTACTED"))));
    m.Items.append(ClientsText::Item(QStringLiteral("QUALIFIED"), QStringLiteral("Mark qualified"), MenuSection::Lead,
                                     stage(QStringLiteral("QUALIFIED"))));
    // Creating and linking an account are two ways to the same conversion, so they share one
    // reason.
    const QString client = ro(converted ? ClientReason : QString());
    m.Items.append(ClientsText::Item(QStringLiteral("create"), QStringLiteral("Mark as client: create account…"), MenuSection::Lead, client));
    m.Items.append(ClientsText::Item(QStringLiteral("link"), QStringLiteral("Mark as client: link an account…"), MenuSection::Lead, client));
    // Either list is enough; the reason appears only when both are missing.
    m.Items.append(ClientsText::Item(QStringLiteral("assign"), QStringLiteral("Assign to staff…"), MenuSection::Lead,
                                     ro(staffList || assignees ? QString() : StaffListReason)));
    auto lost = ClientsText::Item(QStringLiteral("LOST"), QStringLiteral("Mark lost…"), MenuSection::Lead, stage(QStringLiteral("LOST")));
    lost.Danger = true;
    m.Items.append(lost);
    return m;
}

PickerModel LeadMenu::CopyItems(const Lead& lead) {
    PickerModel p;
    // Name and e-mail leave the later fields at their defaults, whereas an empty phone switches
    // its item off with "no phone".
    p.Items = {{QStringLiteral("name"), QStringLiteral("Name"), lead.FullName},
               {QStringLiteral("email"), QStringLiteral("E-mail"), lead.Email},
               {QStringLiteral("phone"), QStringLiteral("Phone"), lead.Phone, !lead.Phone.isEmpty(),
                lead.Phone.isEmpty() ? QStringLiteral("no phone") : QString()}};
    return p;
}

QString LeadMenu::CopyValue(const Lead& lead, const std::optional<QString>& id) {
    // No id, or one that is neither "email" nor "phone", ends at the full name, so the "name" id
    // needs no branch of its own.
    const QString picked = id.value_or(QString());
    if (picked == u"email")
        return lead.Email;
    return picked == u"phone" ? lead.Phone : lead.FullName;
}

std::pair<QList<Lead>, int> LeadMenu::LostPlan(const QList<Lead>& leads) {
    std::pair<QList<Lead>, int> plan{{}, 0};
    for (const Lead& l : leads) {
        // LeadText::Open decides. Three leads of which two are open give those two and a count of
        // 1, so the list size and the count add up to the number passed in.
        if (LeadText::Open(l.Status))
            plan.first.append(l);
        else
            ++plan.second;
    }
    return plan;
}

}  // namespace ondel::backoffice
