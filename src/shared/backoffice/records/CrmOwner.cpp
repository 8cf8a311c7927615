/*
 * Holds the CRM on/off check, the owner record and the small JSON readers that other CRM records
 * build on.
 */
#include "shared/backoffice/records/CrmOwner.h"

#include "shared/api/records/RecordFields.h"
#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

namespace f = api::fields;

CrmSettings CrmSettings::FromJson(const io::JsonElement& element) {
    return {api::JsonExt::GetBoolOr(element, u"crmEnabled", false)};
}

// Ok is tested first, so Value is not touched on a failed call.
bool CrmGate::IsEnabled(const api::ApiResult<CrmSettings>& result) { return result.Ok() && result.Value().Enabled; }

CrmOwner CrmOwner::FromJson(const io::JsonElement& element) {
    return {f::Text(element, u"id"), f::Text(element, u"email"), f::Text(element, u"handle"), f::Text(element, u"role")};
}

// Lets a record tell no owner from an owner with empty texts: null, a string or a missing member
// gives no owner, {} gives one.
std::optional<CrmOwner> CrmOwner::Short(const io::JsonElement& element, QStringView key) {
    const io::JsonElement owner = element.Get(key);
    if (!owner.IsObject())
        return std::nullopt;
    return FromJson(owner);
}

QString CrmJson::Txt(const io::JsonElement& element, QStringView key) { return bo::Raw(element.Get(key)); }

io::JsonElement CrmJson::Part(const io::JsonElement& element, QStringView key) { return element.Get(key); }

}  // namespace ondel::backoffice
