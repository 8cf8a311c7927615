#pragma once

#include "shared/backoffice/records/TicketHit.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// One hit of the back-office search: "CLI", "ORD", "POS", "DEAL", "TRX" or "SYM".
struct SearchHit {
    QString Kind;
    QString Id;
    QString AccountId;
    QString Title;
    QString Detail;
    std::optional<TicketHit> Ticket;   // set for a hit found by ticket number

    BO_RECORD(SearchHit)

    static SearchHit FromTicket(const TicketHit& hit);
    // The hits of a search answer: tickets first, then accounts, orders, positions, transactions and symbols;
    // an object found both by ticket and another way is listed once, as the ticket hit.
    static QList<SearchHit> ListFromJson(const io::JsonElement& answer);
};

}  // namespace ondel::backoffice
