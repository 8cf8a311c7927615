/*
 * Reads the ticket list and a single opened ticket with its messages. Both the row and the head
 * flatten the nested client object into their own Client fields.
 */
#include "shared/backoffice/records/CrmTicketList.h"

#include "shared/api/records/RecordFields.h"
#include "shared/backoffice/records/CrmLeadList.h"

namespace ondel::backoffice {

namespace f = api::fields;

CrmTicketRow CrmTicketRow::FromJson(const io::JsonElement& v) {
    // The client block is fetched once and read like the ticket itself. Both have an id and a ref,
    // so the element passed to Text decides whose value is taken.
    const io::JsonElement client = CrmJson::Part(v, u"client");
    // The owner is read as a plain text here, not as an owner object through CrmOwner::Short.
    return {f::Text(v, u"id"),          f::Text(v, u"ref"),         f::Text(v, u"subject"),
            f::Text(v, u"status"),      f::Text(v, u"createdAt"),   f::Text(v, u"updatedAt"),
            f::Text(client, u"id"),     f::Text(client, u"ref"),    f::Text(client, u"fullName"),
            f::Text(v, u"owner")};
}

CrmTicketList CrmTicketList::FromJson(const io::JsonElement& v) {
    return {CrmLeadList::Items(v, u"tickets", CrmTicketRow::FromJson)};
}

CrmTicketMessage CrmTicketMessage::FromJson(const io::JsonElement& v) {
    // A message without a staff flag counts as not written by staff.
    return {f::Text(v, u"id"), f::Text(v, u"from"), api::JsonExt::GetBoolOr(v, u"staff", false), f::Text(v, u"body"),
            f::Text(v, u"at")};
}

CrmTicketHead CrmTicketHead::FromJson(const io::JsonElement& v) {
    const io::JsonElement client = CrmJson::Part(v, u"client");
    return {f::Text(v, u"id"),      f::Text(v, u"ref"),      f::Text(v, u"subject"),
            f::Text(v, u"status"),  f::Text(v, u"createdAt"), f::Text(client, u"id"),
            f::Text(client, u"ref"), f::Text(client, u"fullName"), f::Text(client, u"email")};
}

CrmTicketDetail CrmTicketDetail::FromJson(const io::JsonElement& v) {
    return {CrmTicketHead::FromJson(CrmJson::Part(v, u"ticket")),
            CrmLeadList::Items(v, u"messages", CrmTicketMessage::FromJson)};
}

}  // namespace ondel::backoffice
