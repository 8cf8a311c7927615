#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/Lead.h"
#include "shared/backoffice/records/ManageAdmin.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// Whom a lead can be assigned to: "Unassigned" first, the current assignee off with "current".
class LeadAssign {
public:
    static inline const QString Unassigned = QStringLiteral("unassigned");
    static inline const QString Footer = QStringLiteral("Active managers and admins");

    // Active managers and broker admins of the staff list, by e-mail.
    static PickerModel Picker(const Lead& lead, const QList<ManageAdmin>& staff);
    // The server's own list of possible assignees, by e-mail.
    static PickerModel Picker(const Lead& lead, const QList<LeadAssignee>& assignees);
    // The people as given (ids, labels, notes, search texts), each enabled unless it is the current one, after the
    // "Unassigned" entry. The CRM owner picker shares it.
    static PickerModel Among(const QString& currentId, QList<PickerItem> people);
};

}  // namespace ondel::backoffice
