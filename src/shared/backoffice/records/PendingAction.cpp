/*
 * Reads the optional approval record of a deal, either from a parent's key or from the child
 * value; FromJson only looks up the key, so both ways follow FromValue's rules.
 */
#include "shared/backoffice/records/PendingAction.h"

namespace ondel::backoffice {

std::optional<PendingAction> PendingAction::FromJson(const io::JsonElement& parent, QStringView key) {
    return FromValue(parent.Get(key));
}

std::optional<PendingAction> PendingAction::FromValue(const io::JsonElement& child) {
    // No object means no action is waiting, which is an ordinary state and not a refusal.
    if (!child.IsObject())
        return std::nullopt;
    PendingAction a;
    bo::ForEachMember(child, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("type") a.Type = bo::Str(v); break;
            BO_CASE("requestId") a.RequestId = bo::Str(v); break;
            BO_CASE("requestedBy") a.RequestedBy = bo::Str(v); break;
            BO_CASE("requestedAt") a.RequestedAt = bo::Str(v); break;
        default: break;
        }
    });
    return a;
}

}  // namespace ondel::backoffice
