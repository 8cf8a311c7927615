/*
 * Splits a feed-health answer into the statistics of three services. A block that is missing or no
 * object leaves its optional empty, which the record's Up methods report as down. The symbol
 * figures come out of the core's block and are read only when that block is present.
 */
#include "shared/backoffice/records/FeedHealth.h"

namespace ondel::backoffice {

using io::JsonElement;

namespace {

// A statistics object copied into a document of its own, so the record does not hold the whole answer.
std::optional<JsonElement> OwnedObject(const JsonElement& v) {
    if (!v.IsObject())
        return std::nullopt;
    // Writing the object out and parsing it again is what separates it from the answer, at a cost
    // that grows with its size.
    return io::ParseJson(v.ToJson());
}

}  // namespace

FeedSymbolStat FeedSymbolStat::FromJson(const JsonElement& row) {
    FeedSymbolStat s;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("symbol") s.Symbol = bo::Str(v); break;
            BO_CASE("ticks_60s") s.Ticks60s = bo::Int(v); break;
            BO_CASE("last_tick_age_ms") s.LastTickAgeMs = bo::Num(v); break;
            BO_CASE("bid") s.Bid = bo::Str(v); break;
            BO_CASE("ask") s.Ask = bo::Str(v); break;
            // MarketClosed and OffQuotes compare exactly, so "closed" has to become "CLOSED" here.
            BO_CASE("marketState") s.MarketState = bo::Upper(bo::Str(v)); break;
            BO_CASE("nextOpenAt") s.NextOpenAt = bo::Str(v); break;
        default: break;
        }
    });
    return s;
}

FeedHealth FeedHealth::FromJson(const JsonElement& answer) {
    FeedHealth h;
    // Set aside during the walk because it is needed twice: for the copy and for the symbol list.
    JsonElement core;
    bo::ForEachMember(answer, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("feedStats") core = v.Element(); break;
            BO_CASE("gatewayStats") h.GatewayStats = OwnedObject(v.Element()); break;
            BO_CASE("alertStats") h.AlertStats = OwnedObject(v.Element()); break;
        default: break;
        }
    });
    h.FeedStats = OwnedObject(core);
    if (h.FeedStats)
        h.PerSymbol = bo::ItemsOf<FeedSymbolStat>(core.Get(u"per_symbol"), &FeedSymbolStat::FromJson);
    return h;
}

}  // namespace ondel::backoffice
