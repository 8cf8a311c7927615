/*
 * Reads one alert row, accepting several shapes for its symbol and its triggered price, and falls
 * back to an active status when none is sent as text.
 */
#include "shared/api/records/AlertInfo.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::api {

AlertInfo AlertInfo::FromJson(const io::JsonElement& row) {
    using namespace fields;
    AlertInfo a;
    a.Id = Text(row, u"id");
    const io::JsonElement symbol = row.Get(u"symbol");
    // Only the object form carries digits; with plain text or "symbolName" the record keeps its
    // default of 5.
    if (symbol.IsObject()) {
        a.Symbol = Text(symbol, u"name");
        a.Digits = Whole(symbol, u"digits", 5);
    } else if (symbol.IsString()) {
        a.Symbol = symbol.String();
    } else {
        a.Symbol = Text(row, u"symbolName");
    }
    a.Condition = Text(row, u"condition");
    a.Price = Number(row, u"price");
    a.Status = JsonExt::GetStringOr(row, u"status", QStringLiteral("ACTIVE"));
    a.CreatedAt = Text(row, u"createdAt");
    a.TriggeredAt = Text(row, u"triggeredAt");
    // Text and numbers are both accepted; any other kind leaves the price unset.
    const io::JsonElement triggered = row.Get(u"triggeredPrice");
    if (triggered.IsString())
        a.TriggeredPrice = io::ParseInvariantDouble(triggered.String());
    else if (triggered.IsNumber())
        a.TriggeredPrice = triggered.Double();
    a.ExpiresAt = Text(row, u"expiresAt");
    return a;
}

}  // namespace ondel::api
