#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// One support ticket as the ticket list shows it. Status is held as sent ("OPEN", "ANSWERED", "RESOLVED").
struct CrmTicketRow {
    QString Id;
    QString Ref;
    QString Subject;
    QString Status;
    QString CreatedAt;
    QString UpdatedAt;
    QString ClientId;
    QString ClientRef;
    QString ClientName;
    QString Owner;

    bool operator==(const CrmTicketRow&) const = default;
    static CrmTicketRow FromJson(const io::JsonElement& value);
};

// The ticket list answer.
struct CrmTicketList {
    QList<CrmTicketRow> Rows;

    bool operator==(const CrmTicketList&) const = default;
    static CrmTicketList FromJson(const io::JsonElement& value);
};

// One message of a ticket's conversation; the body is carried unchanged, as plain text.
struct CrmTicketMessage {
    QString Id;
    QString From;
    bool Staff = false;
    QString Body;
    QString At;

    bool operator==(const CrmTicketMessage&) const = default;
    static CrmTicketMessage FromJson(const io::JsonElement& value);
};

// The head of one opened ticket.
struct CrmTicketHead {
    QString Id;
    QString Ref;
    QString Subject;
    QString Status;
    QString CreatedAt;
    QString ClientId;
    QString ClientRef;
    QString ClientName;
    QString ClientEmail;

    bool operator==(const CrmTicketHead&) const = default;
    static CrmTicketHead FromJson(const io::JsonElement& value);
};

// The answer for one ticket: always a head, empty when the answer has none.
struct CrmTicketDetail {
    CrmTicketHead Ticket;
    QList<CrmTicketMessage> Messages;

    bool operator==(const CrmTicketDetail&) const = default;
    static CrmTicketDetail FromJson(const io::JsonElement& value);
};

}  // namespace ondel::backoffice
