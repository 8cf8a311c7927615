/*
 * Reads one JSON object into a MirrorRule in a single walk over its members; anything but an
 * object is refused, unknown names are skipped and missing members leave their defaults.
 */
#include "shared/backoffice/records/MirrorRule.h"

namespace ondel::backoffice {

using io::JsonElement;

ReadResult<MirrorRule> MirrorRule::FromJson(const JsonElement& row) {
    if (!row.IsObject())
        return ReadResult<MirrorRule>::Refused(bo::NotAnObject(row));
    MirrorRule r;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") r.Id = bo::Str(v); break;
            BO_CASE("sourceType") r.SourceType = bo::Str(v); break;
            BO_CASE("sourceId") r.SourceId = bo::Str(v); break;
            BO_CASE("sourceLabel") r.SourceLabel = bo::Str(v); break;
            BO_CASE("targetAccountId") r.TargetAccountId = bo::Str(v); break;
            BO_CASE("targetAccountLabel") r.TargetAccountLabel = bo::Str(v); break;
            BO_CASE("direction") r.Direction = bo::Str(v); break;
            // Read as text like the two caps below, so the decimal digits reach the record without
            // passing through a double.
            BO_CASE("multiplier") r.Multiplier = bo::Str(v); break;
            BO_CASE("fillPriceMode") r.FillPriceMode = bo::Str(v); break;
            BO_CASE("symbolFilter") r.SymbolFilter = bo::Str(v); break;
            BO_CASE("maxOpenLots") r.MaxOpenLots = bo::Str(v); break;
            BO_CASE("maxDailyLoss") r.MaxDailyLoss = bo::Str(v); break;
            BO_CASE("enabled") r.Enabled = bo::Flag(v); break;
            BO_CASE("status") r.Status = bo::Str(v); break;
            BO_CASE("createdAt") r.CreatedAt = bo::Str(v); break;
            BO_CASE("killedAt") r.KilledAt = bo::Str(v); break;
            BO_CASE("targetCurrency")
                r.TargetCurrency = bo::Str(v);
                // Records that the member was there at all, so a row without "targetCurrency" can
                // be told from one whose currency reads as an empty text.
                r.HasTargetCurrency = true;
                break;
        default: break;
        }
    });
    return r;
}

}  // namespace ondel::backoffice
