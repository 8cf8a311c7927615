#pragma once

#include "shared/backoffice/records/BoFields.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// One staff user. Status "ACTIVE" may work; the staff screens count any other code as not active.
struct ManageAdmin {
    QString Id;
    QString Email;
    QString Role;
    QString Status;
    QString LastLoginAt;
    QString CreatedAt;
    QStringList ExtraPermissions;
    std::optional<bool> TwoFactorEnabled;   // none: the server does not report it

    BO_RECORD(ManageAdmin)
    // Refuses anything but an object.
    static ReadResult<ManageAdmin> FromJson(const io::JsonElement& value);
};

// The staff-users answer. CurrentAdminId marks the viewer's own row for display; the server guards it.
struct ManageAdmins {
    QString CurrentAdminId;
    QList<ManageAdmin> Rows;

    BO_RECORD(ManageAdmins)
    // Refuses an answer that is no object and a row that is no object: one bad row fails the whole answer.
    static ReadResult<ManageAdmins> FromJson(const io::JsonElement& answer);
};

// One device a staff user signed in from.
struct StaffDevice {
    QString UserAgent;
    QString Ip;
    QString CreatedAt;

    BO_RECORD(StaffDevice)
};

// One sign-in attempt of a staff user.
struct StaffSignIn {
    QString At;
    QString Ip;
    QString UserAgent;
    QString Outcome;

    // Refused because of the address it came from; the code is compared exactly.
    bool Blocked() const { return Outcome == u"IP_BLOCKED"; }

    BO_RECORD(StaffSignIn)
};

// The devices and sign-in attempts of one staff user.
struct StaffSignIns {
    QList<StaffDevice> Devices;
    QList<StaffSignIn> SignIns;

    BO_RECORD(StaffSignIns)
    static StaffSignIns FromJson(const io::JsonElement& answer);
};

// A staff member a sales lead can be assigned to; id and e-mail are never empty.
struct LeadAssignee {
    QString Id;
    QString Email;

    BO_RECORD(LeadAssignee)
    // An object's "rows" or a bare array; elements without an id or an e-mail are left out.
    static QList<LeadAssignee> ListFromJson(const io::JsonElement& answer);
};

}  // namespace ondel::backoffice
