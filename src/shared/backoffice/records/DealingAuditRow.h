#pragma once

#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/records/ManageAuditRow.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// One entry of the dealing audit: the entry read as a staff audit row, its action code, and its time as
// the server sent it (the time label when the entry carries no time text; empty when it has neither).
struct DealingAuditRow {
    ManageAuditRow Row;
    QString Action;
    QString At;

    BO_RECORD(DealingAuditRow)
    // Refuses what the audit row refuses: anything but an object, an order ticket that is no whole 64-bit number.
    static ReadResult<DealingAuditRow> FromJson(const io::JsonElement& value);
    // One row per element of the dealing audit answer; one refused element refuses the list.
    static ReadResult<QList<DealingAuditRow>> ListFromJson(const io::JsonElement& array);
};

}  // namespace ondel::backoffice
