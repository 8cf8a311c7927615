/*
 * Builds the assignee picker of a lead from either of two sources, the staff list or a ready list
 * of assignees. Both overloads sort by e-mail, turn people into picker items and hand them to
 * Among, which marks the current assignee and adds the "Unassigned" entry.
 */
#include "shared/backoffice/crm/LeadAssign.h"

#include "shared/backoffice/staff/UsrScreen.h"

#include <algorithm>

namespace ondel::backoffice {

namespace {

// A template because staff users and assignees are different types that both have an Email. The
// list is taken by value, so the sort leaves the caller's order alone.
template <class Person>
QList<Person> LeadByEmail(QList<Person> people) {
    std::stable_sort(people.begin(), people.end(),
                     [](const Person& a, const Person& b) { return QString::compare(a.Email, b.Email, Qt::CaseInsensitive) < 0; });
    return people;
}

}  // namespace

PickerModel LeadAssign::Among(const QString& currentId, QList<PickerItem> people) {
    const QString current = QStringLiteral("current");
    // Overwrites whatever Enabled and Reason the caller set. An id that matches nobody leaves
    // everyone enabled.
    for (PickerItem& p : people) {
        p.Enabled = p.Id != currentId;
        p.Reason = p.Enabled ? QString() : current;
    }
    // Its empty id stands for no assignee. With currentId "7" this entry is enabled; with an empty
    // currentId it is the one switched off as "current".
    people.prepend({QString(), QStringLiteral("Unassigned"), QString(), !currentId.isEmpty(), currentId.isEmpty() ? current : QString(), QString()});
    return {people, Footer};
}

PickerModel LeadAssign::Picker(const Lead& lead, const QList<ManageAdmin>& staff) {
    QList<ManageAdmin> kept;
    // Both tests have to hold: an inactive manager is left out, and so is an active user with
    // another role.
    for (const ManageAdmin& u : staff)
        if (u.Status == u"ACTIVE" && (u.Role == u"MANAGER" || u.Role == u"BROKER_ADMIN"))
            kept.append(u);
    QList<PickerItem> people;
    for (const ManageAdmin& u : LeadByEmail(kept))
        people.append({u.Id, u.Email, UsrText::RoleLabel(u.Role), true, {}, u.Email});
    return Among(lead.AssignedAdminId, people);
}

PickerModel LeadAssign::Picker(const Lead& lead, const QList<LeadAssignee>& assignees) {
    QList<PickerItem> people;
    // No filter on role or status here; the list is used as received, and the note stays empty.
    for (const LeadAssignee& a : LeadByEmail(assignees))
        people.append({a.Id, a.Email, {}, true, {}, a.Email});
    return Among(lead.AssignedAdminId, people);
}

}  // namespace ondel::backoffice
