/*
 * Turns CRM leads into what the leads screen shows or exports: a row menu, an owner picker, a CSV
 * text and confirmation rows. It keeps no state; each result depends on the arguments alone. Menu
 * items carry a reason text, where an empty one means nothing stands in the way. The final steps
 * are shared: LeadAssign::Among completes the owner picker, and ReportRange::Csv joins the header
 * with the guarded rows.
 */
#include "shared/backoffice/crm/CrmLeadMenu.h"

#include "shared/backoffice/crm/CrmText.h"
#include "shared/backoffice/crm/LeadAssign.h"
#include "shared/backoffice/onboarding/ClientsText.h"
#include "shared/backoffice/statements/ReportRange.h"

#include <algorithm>

namespace ondel::backoffice {

EntityMenuDef CrmLeadMenu::Build(const CrmLead& lead, bool readOnly, bool ownersLoaded) {
    // The read-only reason replaces the item's own: a lead that already has a client shows
    // "read-only role" on convert, not "already a client".
    const auto item = [readOnly](const char* id, const char* label, MenuSection section, const QString& reason) {
        return ClientsText::Item(QString::fromUtf8(id), QString::fromUtf8(label), section,
                                 readOnly ? QStringLiteral("read-only role") : reason);
    };
    EntityMenuDef m;
    m.Header = lead.FullName + QStringLiteral(" · ") + lead.Status;
    auto note = item("note", "Add note…", MenuSection::Top, {});
    note.Primary = true;
    note.KeyHint = QStringLiteral("Enter");
    m.Items.append(note);
    m.Items.append(item("task", "Add task…", MenuSection::Top, {}));
    // ClientId alone decides here, not the status, so a LOST lead without a client id can still be
    // converted.
    m.Items.append(item("convert", "Convert to client", MenuSection::Lead, lead.ClientId.isEmpty() ? QString() : CrmText::AlreadyClientReason));
    m.Items.append(item("assign", "Assign…", MenuSection::Lead, ownersLoaded ? QString() : CrmText::OwnersReason));
    m.Items.append(item("edit", "Edit…", MenuSection::Lead, {}));
    // The id is the status code itself, and the comparison with the lead's status is
    // case-sensitive.
    m.Items.append(item("CONTACTED", "Mark contacted", MenuSection::Lead, lead.Status == u"CONTACTED" ? CrmText::CurrentReason : QString()));
    auto lost = item("LOST", "Mark lost…", MenuSection::Lead, lead.Status == u"LOST" ? CrmText::CurrentReason : QString());
    lost.Danger = true;
    m.Items.append(lost);
    return m;
}

PickerModel CrmLeadMenu::OwnerPicker(const QString& currentOwnerId, const QList<CrmOwner>& owners) {
    QList<CrmOwner> sorted = owners;
    // Works on a copy, as the caller's list is const. Handles differing only in letter case
    // compare equal, and the stable sort keeps them in the order given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CrmOwner& a, const CrmOwner& b) { return QString::compare(a.Handle, b.Handle, Qt::CaseInsensitive) < 0; });
    QList<PickerItem> people;
    // Enabled and the empty reason are placeholders that Among overwrites; the last field joins
    // e-mail and handle as the search text.
    for (const CrmOwner& o : sorted)
        people.append({o.Id, o.Handle, o.Email, true, {}, o.Email + u' ' + o.Handle});
    return LeadAssign::Among(currentOwnerId, people);
}

QStringList CrmLeadMenu::CsvHeader() {
    return {QStringLiteral("ID"),     QStringLiteral("Name"),   QStringLiteral("Email"), QStringLiteral("Phone"),
            QStringLiteral("Country"), QStringLiteral("Source"), QStringLiteral("Status"), QStringLiteral("Owner"),
            QStringLiteral("Last contact (UTC)"), QStringLiteral("Created (UTC)")};
}

QString CrmLeadMenu::Csv(const QList<CrmLead>& leads) {
    QList<QStringList> rows;
    rows.reserve(leads.size());
    for (const CrmLead& l : leads) {
        // The cells follow the ten headings of CsvHeader by position, so a column added or moved
        // here has to change there too.
        QStringList row{l.Ref, l.FullName, l.Email, l.Phone, l.Country, l.Source, l.Status, l.OwnerHandle(), l.LastContactAt, l.CreatedAt};
        // Iterates by reference so that the guarded text replaces the cell in the row.
        for (QString& cell : row)
            cell = ClientsText::G(cell);
        rows.append(row);
    }
    return ReportRange::Csv(CsvHeader(), rows);
}

QList<ImpactRow> CrmLeadMenu::LostImpact(const CrmLead& lead) {
    // The middle dot joins reference and name; the row has no tone, unlike the "dn" of the
    // outcome.
    return {{QStringLiteral("Lead"), lead.Ref + QStringLiteral(" · ") + lead.FullName, {}},
            {QStringLiteral("After"), QStringLiteral("LOST"), QStringLiteral("dn")}};
}

}  // namespace ondel::backoffice
