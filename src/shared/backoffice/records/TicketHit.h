#pragma once

#include "shared/backoffice/records/RecordEquality.h"
#include "shared/io/Json.h"

#include <QString>

namespace ondel::backoffice {

// A position, order or deal whose ticket matched a staff search. The ticket is exact to 64 bits.
struct TicketHit {
    QString Type;   // "position", "order"; anything else is a deal
    QString Id;
    qint64 Ticket = 0;
    bool Exact = false;
    QString AccountId;
    QString AccountNumber;
    QString Symbol;
    QString Side;
    QString Status;
    QString PositionId;
    QString Entry;
    bool Deleted = false;

    BO_RECORD(TicketHit)
    static TicketHit FromJson(const io::JsonElement& value);
};

}  // namespace ondel::backoffice
