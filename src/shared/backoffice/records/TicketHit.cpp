#include "shared/backoffice/records/TicketHit.h"

#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

TicketHit TicketHit::FromJson(const io::JsonElement& value) {
    TicketHit hit;
    bo::ForEachMember(value, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("type") hit.Type = bo::Str(v); break;
            BO_CASE("id") hit.Id = bo::Str(v); break;
            BO_CASE("ticket") hit.Ticket = bo::Ticket(v); break;
            BO_CASE("exact") hit.Exact = bo::Flag(v); break;
            BO_CASE("accountId") hit.AccountId = bo::Str(v); break;
            BO_CASE("accountNumber") hit.AccountNumber = bo::Str(v); break;
            BO_CASE("symbol") hit.Symbol = bo::Str(v); break;
            BO_CASE("side") hit.Side = bo::Str(v); break;
            BO_CASE("status") hit.Status = bo::Str(v); break;
            BO_CASE("positionId") hit.PositionId = bo::Str(v); break;
            BO_CASE("entry") hit.Entry = bo::Str(v); break;
            BO_CASE("deleted") hit.Deleted = bo::Flag(v); break;
        default: break;
        }
    });
    return hit;
}

}  // namespace ondel::backoffice
