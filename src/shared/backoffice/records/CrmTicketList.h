#pragma once

#include "shared/backoffice/records/RecordEquality.h"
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

    BO_RECORD(CrmTicketRow)
    static CrmTicketRow FromJson(const io::JsonElement& value);
};

// The ticket list answer.
struct CrmTicketList {
    QList<CrmTicketRow> Rows;

    BO_RECORD(CrmTicketList)
    static CrmTicketList FromJson(const io::JsonElement& value);
};

// One message of a ticket's conversation; the body is carried unchanged, as plain text.
struct CrmTicketMessage {
    QString Id;
    QString From;
    bool Staff = false;
    QString Body;
    QString At;

    BO_RECORD(CrmTicketMessage)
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

    BO_RECORD(CrmTicketHead)
    static CrmTicketHead FromJson(const io::JsonElement& value);
};

// The answer for one ticket: always a head, empty when the answer has none.
struct CrmTicketDetail {
    CrmTicketHead Ticket;
    QList<CrmTicketMessage> Messages;

    BO_RECORD(CrmTicketDetail)
    static CrmTicketDetail FromJson(const io::JsonElement& value);
};

}  // namespace ondel::backoffice
