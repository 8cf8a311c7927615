/*
 * Reads leads with their notes, tasks and activity, and supplies the Items helper through which
 * the CRM readers turn arrays into lists. CrmLeadList::FromJson is the one reader here that can
 * refuse an answer: it checks the counts first and reads the rest only when they pass. The others
 * always return a record.
 */
#include "shared/backoffice/records/CrmLeadList.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::backoffice {

namespace f = api::fields;

CrmLead CrmLead::FromJson(const io::JsonElement& element) {
    // ClientRef is the last field and starts as an empty text; it is filled from the answer just
    // below.
    CrmLead lead{f::Text(element, u"id"),          f::Text(element, u"ref"),         f::Text(element, u"fullName"),
                 f::Text(element, u"email"),       f::Text(element, u"phone"),       f::Text(element, u"phoneMasked"),
                 f::Text(element, u"country"),     f::Text(element, u"source"),      f::Text(element, u"status"),
                 CrmOwner::Short(element, u"owner"), f::Text(element, u"clientId"), f::Text(element, u"lastContactAt"),
                 f::Text(element, u"createdAt"),   QString()};
    lead.ClientRef = f::Text(element, u"clientRef");
    return lead;
}

CrmNote CrmNote::FromJson(const io::JsonElement& element) {
    return {f::Text(element, u"id"), f::Text(element, u"at"), f::Text(element, u"by"), f::Text(element, u"body")};
}

CrmTask CrmTask::FromJson(const io::JsonElement& element) {
    return {f::Text(element, u"id"), f::Text(element, u"title"), f::Text(element, u"dueAt"), f::Text(element, u"owner")};
}

CrmActivity CrmActivity::FromJson(const io::JsonElement& element) {
    return {f::Text(element, u"at"), f::Text(element, u"by"), f::Text(element, u"text")};
}

ReadResult<CrmLeadList> CrmLeadList::FromJson(const io::JsonElement& element) {
    CrmLeadList list;
    QString refusal;
    bo::ForEachMember(element.Get(u"counts"), [&](std::string_view name, const io::JsonValue& v) {
        // The callback cannot stop the walk, so after the first refusal the remaining members are
        // skipped. This keeps the first refusal text from being overwritten.
        if (!refusal.isEmpty())
            return;
        // A count that gives no number but also no refusal is stored as 0, so its name still
        // appears in the map.
        const std::optional<int> count = bo::StrictInt32Literal(v, name, refusal);
        list.Counts.insert(v.Name(), count.value_or(0));
    });
    // Must come before the return of the list: a refused count holds 0 in the map by now, and that
    // must not pass for a real count.
    if (!refusal.isEmpty())
        return ReadResult<CrmLeadList>::Refused(QStringLiteral("lead count ") + refusal);
    list.Conversion30d = f::Text(element, u"conversion30d");
    list.Total = f::Whole(element, u"total", 0);
    list.Rows = Items(element, u"rows", CrmLead::FromJson);
    list.Owners = Items(element, u"owners", CrmOwner::FromJson);
    // Sources are bare array elements rather than objects, so each is read directly instead of
    // through a key.
    list.Sources = Items(element, u"sources", [](const io::JsonElement& v) { return bo::Str(v); });
    return list;
}

CrmLeadDetail CrmLeadDetail::FromJson(const io::JsonElement& element) {
    return {CrmLead::FromJson(CrmJson::Part(element, u"lead")), CrmLeadList::Items(element, u"notes", CrmNote::FromJson),
            CrmLeadList::Items(element, u"tasks", CrmTask::FromJson)};
}

CrmConvertResult CrmConvertResult::FromJson(const io::JsonElement& element) {
    return {f::Text(element, u"clientId"), f::Text(element, u"clientRef"), api::JsonExt::GetBoolOr(element, u"invited", false)};
}

}  // namespace ondel::backoffice
