/*
 * Reads staff accounts, the staff list, recent devices and sign-ins, and the people a lead can be
 * assigned to. The staff list hands its rows to the single-account reader, and a refused row
 * refuses the whole list. The sign-in and assignee readers do not refuse: a wrong shape gives
 * empty lists.
 */
#include "shared/backoffice/records/ManageAdmin.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::backoffice {

namespace f = api::fields;

ReadResult<ManageAdmin> ManageAdmin::FromJson(const io::JsonElement& value) {
    if (!value.IsObject())
        return ReadResult<ManageAdmin>::Refused(bo::NotAnObject(value));
    ManageAdmin a;
    bo::ForEachMember(value, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") a.Id = bo::Str(v); break;
            BO_CASE("email") a.Email = bo::Str(v); break;
            BO_CASE("role") a.Role = bo::Str(v); break;
            BO_CASE("status") a.Status = bo::Str(v); break;
            BO_CASE("lastLoginAt") a.LastLoginAt = bo::Str(v); break;
            BO_CASE("createdAt") a.CreatedAt = bo::Str(v); break;
            // Cleared first, so the list holds what this member says and nothing from before.
            // Items that are not text are skipped: ["a", 5, "b"] gives a and b.
            BO_CASE("extraPermissions")
                a.ExtraPermissions.clear();
                for (const io::JsonElement& item : v.Element().Items())
                    if (item.IsString())
                        a.ExtraPermissions.append(item.String());
                break;
            // No value means the answer did not say, which differs from false.
            BO_CASE("twoFactorEnabled") a.TwoFactorEnabled = bo::OptFlag(v); break;
        default: break;
        }
    });
    return a;
}

ReadResult<ManageAdmins> ManageAdmins::FromJson(const io::JsonElement& answer) {
    if (!answer.IsObject())
        return ReadResult<ManageAdmins>::Refused(bo::NotAnObject(answer));
    ReadResult<QList<ManageAdmin>> rows = bo::ListOf<ManageAdmin>(answer.Get(u"rows"), ManageAdmin::FromJson);
    // Passes on the row's own reason behind "staff row: ", so the message shows that a row failed
    // and not the outer answer.
    if (!rows)
        return ReadResult<ManageAdmins>::Refused(QStringLiteral("staff row: ") + rows.Refusal());
    return ManageAdmins{f::Text(answer, u"currentAdminId"), *rows};
}

StaffSignIns StaffSignIns::FromJson(const io::JsonElement& answer) {
    StaffSignIns out;
    const io::JsonElement devices = answer.Get(u"devices");
    // The array check sits in the loop condition, so a missing or wrong "devices" runs no round
    // and the sign-ins are still read.
    for (int i = 0; devices.IsArray() && i < devices.Size(); ++i) {
        const io::JsonElement e = devices.At(i);
        out.Devices.append({f::Text(e, u"userAgent"), f::Text(e, u"ip"), f::Text(e, u"createdAt")});
    }
    const io::JsonElement signIns = answer.Get(u"signIns");
    for (int i = 0; signIns.IsArray() && i < signIns.Size(); ++i) {
        const io::JsonElement e = signIns.At(i);
        // The order differs from the devices above: here the time comes first and the user agent
        // third.
        out.SignIns.append({f::Text(e, u"at"), f::Text(e, u"ip"), f::Text(e, u"userAgent"), f::Text(e, u"outcome")});
    }
    return out;
}

QList<LeadAssignee> LeadAssignee::ListFromJson(const io::JsonElement& answer) {
    // Accepts both {"rows": [...]} and a bare array. An object without "rows" is passed on as it
    // is and yields an empty list, since it is no array.
    const io::JsonElement rows = answer.IsObject() && answer.Has(u"rows") ? answer.Get(u"rows") : answer;
    QList<LeadAssignee> out;
    for (int i = 0; rows.IsArray() && i < rows.Size(); ++i) {
        const io::JsonElement e = rows.At(i);
        LeadAssignee a{f::Text(e, u"id"), f::Text(e, u"email")};
        // An assignee needs both id and email; an entry lacking either is dropped without failing
        // the rest.
        if (!a.Id.isEmpty() && !a.Email.isEmpty())
            out.append(std::move(a));
    }
    return out;
}

}  // namespace ondel::backoffice
