#include "shared/backoffice/records/DealingAuditRow.h"

namespace ondel::backoffice {

ReadResult<DealingAuditRow> DealingAuditRow::FromJson(const io::JsonElement& value) {
    const ReadResult<AuditEntry> entry = AuditEntry::FromJson(value);
    if (!entry)
        return ReadResult<DealingAuditRow>::Refused(entry.Refusal());
    // An empty time text is still the time the server sent: only a missing or non-text one falls back.
    const bool hasTime = value.Get(u"createdAt").IsString();
    return DealingAuditRow{entry->Row, entry->Action, hasTime ? entry->CreatedAt : entry->Row.CreatedAtLabel};
}

ReadResult<QList<DealingAuditRow>> DealingAuditRow::ListFromJson(const io::JsonElement& array) {
    return bo::ListOf<DealingAuditRow>(array, FromJson);
}

}  // namespace ondel::backoffice
