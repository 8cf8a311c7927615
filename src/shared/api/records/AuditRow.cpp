/*
 * Maps one audit entry to text fields; both fallback members are read up front, even when the
 * preferred ones exist.
 */
#include "shared/api/records/AuditRow.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::api {

AuditRow AuditRow::FromJson(const io::JsonElement& row) {
    using fields::Text;
    return AuditRow{Text(row, u"id"), JsonExt::GetStringOr(row, u"time", Text(row, u"createdAt")),
                    JsonExt::GetStringOr(row, u"message", Text(row, u"action")), Text(row, u"at")};
}

}  // namespace ondel::api
