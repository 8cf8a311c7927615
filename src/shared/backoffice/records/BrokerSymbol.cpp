/*
 * Builds a broker's symbol record from one JSON row in a single walk over its members. Base
 * members go straight into the record; the others go to ReadExtended, which fills a second record
 * and notes whether a marker member was met. Only then does TakeExtended move the second set over
 * the first; otherwise those values are dropped. FromJson starts a new record and may refuse the
 * row, while WithBo1101 lays a row's extended part over a copy of an existing record and never
 * refuses.
 */
#include "shared/backoffice/records/BrokerSymbol.h"

#include "shared/backoffice/records/StopLevelInput.h"

namespace ondel::backoffice {

using io::JsonElement;

namespace {

// One member of the extended specification into the record; false for any other member. The marker
// members count whatever they hold.
bool ReadExtended(BrokerSymbol& s, bool& marker, std::string_view name, const io::JsonValue& v) {
    // A name that shares a key with a case but differs in text breaks out of the switch and ends
    // at the false below, like an unknown one.
    switch (bo::Key(name)) {
        // With "tickSize": null the marker is set and TickSize holds nothing.
        BO_CASE("tickSize")
            marker = true;
            s.TickSize = bo::OptRaw(v);
            return true;
        BO_CASE("tickValue") s.TickValue = bo::OptRaw(v); return true;
        BO_CASE("marginCurrency") s.MarginCurrency = bo::OptRaw(v); return true;
        BO_CASE("profitCurrency") s.ProfitCurrency = bo::OptRaw(v); return true;
        BO_CASE("executionMode") s.ExecutionMode = bo::OptRaw(v); return true;
        BO_CASE("fillPolicy") s.FillPolicy = bo::OptRaw(v); return true;
        BO_CASE("swapType") s.SwapType = bo::OptRaw(v); return true;
        // Lenient, unlike "sessionCount": 3.0 reads 3, while 2.5 or a text gives nothing and
        // refuses nothing.
        BO_CASE("tripleSwapDay") s.TripleSwapDay = bo::WholeInt32(v); return true;
        BO_CASE("freezeLevel") s.FreezeLevel = bo::WholeInt32(v); return true;
        BO_CASE("marginInitial") s.MarginInitial = bo::OptRaw(v); return true;
        BO_CASE("marginMaintenance") s.MarginMaintenance = bo::OptRaw(v); return true;
        BO_CASE("description") s.Description = bo::OptRaw(v); return true;
        BO_CASE("displayOrder")
            marker = true;
            s.DisplayOrder = bo::WholeInt32(v);
            return true;
        BO_CASE("contractSize") s.ContractSize = bo::OptRaw(v); return true;
        BO_CASE("baseCurrency") s.BaseCurrency = bo::OptRaw(v); return true;
        BO_CASE("quoteCurrency") s.QuoteCurrency = bo::OptRaw(v); return true;
        // Not optional in the record, so null and an empty text both end up as an empty text.
        BO_CASE("defaultBookType") s.DefaultBookType = bo::Str(v); return true;
        // Assigns a whole new list, so a repeated member replaces the earlier sessions instead of
        // adding to them.
        BO_CASE("sessions") s.Sessions = bo::ItemsOf<SymbolSession>(v, &SymbolSession::FromJson); return true;
        BO_CASE("hoursSummary")
            marker = true;
            s.HoursSummary = bo::Str(v);
            return true;
        BO_CASE("timeZone") s.TimeZone = bo::OptRaw(v); return true;
        BO_CASE("lpRouting") s.LpRouting = bo::ItemsOf<SymbolLpRouting>(v, &SymbolLpRouting::FromJson); return true;
        BO_CASE("lpConnections")
            s.LpConnections = bo::ItemsOf<SymbolLpConnection>(v, &SymbolLpConnection::FromJson);
            return true;
    default: break;
    }
    return false;
}

// The extended fields of `from` over `into`, the rest of `into` kept.
void TakeExtended(BrokerSymbol& into, BrokerSymbol&& from) {
    // Every extended field is replaced, including those the row did not hold: a row with only
    // "displayOrder" empties an earlier TickSize. A field added to ReadExtended must be added here
    // as well, or its value is lost.
    into.Bo1101 = true;
    into.TickSize = std::move(from.TickSize);
    into.TickValue = std::move(from.TickValue);
    into.MarginCurrency = std::move(from.MarginCurrency);
    into.ProfitCurrency = std::move(from.ProfitCurrency);
    into.ExecutionMode = std::move(from.ExecutionMode);
    into.FillPolicy = std::move(from.FillPolicy);
    into.SwapType = std::move(from.SwapType);
    into.TripleSwapDay = from.TripleSwapDay;
    into.FreezeLevel = from.FreezeLevel;
    into.MarginInitial = std::move(from.MarginInitial);
    into.MarginMaintenance = std::move(from.MarginMaintenance);
    into.Description = std::move(from.Description);
    into.DisplayOrder = from.DisplayOrder;
    into.ContractSize = std::move(from.ContractSize);
    into.BaseCurrency = std::move(from.BaseCurrency);
    into.QuoteCurrency = std::move(from.QuoteCurrency);
    into.DefaultBookType = std::move(from.DefaultBookType);
    into.Sessions = std::move(from.Sessions);
    into.HoursSummary = std::move(from.HoursSummary);
    into.TimeZone = std::move(from.TimeZone);
    into.LpRouting = std::move(from.LpRouting);
    into.LpConnections = std::move(from.LpConnections);
}

}  // namespace

ReadResult<BrokerSymbol> BrokerSymbol::FromJson(const JsonElement& row) {
    // Needs its own test: the walk visits nothing in a non-object, which would otherwise give a
    // record of defaults.
    if (!row.IsObject())
        return ReadResult<BrokerSymbol>::Refused(bo::NotAnObject(row));
    BrokerSymbol s;
    // Kept apart because members come in any order, and an extended value may be met before the
    // marker that decides whether it counts.
    BrokerSymbol extended;
    bool marker = false;
    QString refusal;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        // Here return goes on to the next member, while break leads to ReadExtended below.
        switch (bo::Key(name)) {
            BO_CASE("symbolId") s.SymbolId = bo::Str(v); return;
            BO_CASE("brokerSymbolId") s.BrokerSymbolId = bo::Str(v); return;
            BO_CASE("symbolName") s.SymbolName = bo::Str(v); return;
            BO_CASE("category") s.Category = bo::Str(v); return;
            // The fallback matches the record's default, so unreadable digits and missing digits
            // both give 5.
            BO_CASE("digits") s.Digits = bo::Int(v, 5); return;
            BO_CASE("spreadMarkup") s.SpreadMarkup = bo::Str(v); return;
            BO_CASE("minLot") s.MinLot = bo::Str(v); return;
            BO_CASE("maxLot") s.MaxLot = bo::Str(v); return;
            BO_CASE("lotStep") s.LotStep = bo::Str(v); return;
            BO_CASE("swapLong") s.SwapLong = bo::Str(v); return;
            BO_CASE("swapShort") s.SwapShort = bo::Str(v); return;
            BO_CASE("enabled") s.Enabled = bo::Flag(v); return;
            BO_CASE("commissionPerLot") s.CommissionPerLot = bo::Str(v); return;
            BO_CASE("maxExposure") s.MaxExposure = bo::Str(v); return;
            BO_CASE("tradingMode") s.TradingMode = bo::Str(v); return;
            // Presence is kept apart from the value: null leaves the cap empty but present, a
            // missing member leaves it not present.
            BO_CASE("maxSlippagePoints")
                s.MaxSlippagePoints = bo::OptRaw(v);
                s.SlippageCapPresent = true;
                return;
            BO_CASE("effectiveMaxSlippagePoints") s.EffectiveMaxSlippagePoints = bo::Str(v); return;
            BO_CASE("slippageCapSource") s.SlippageCapSource = bo::Str(v); return;
            // Falls back to true like the record's default, so only an explicit false turns it
            // off.
            BO_CASE("added") s.Added = bo::Flag(v, true); return;
            BO_CASE("supported") s.Supported = bo::Flag(v, true); return;
            BO_CASE("hedgedMarginPct") s.HedgedMarginPct = bo::Str(v); return;
            // Cleared first so that the last of repeated members decides: 12.5 followed by 12
            // gives 12 and no refusal. A text gives no count and no refusal.
            BO_CASE("sessionCount")
                refusal.clear();
                s.SessionCount = bo::StrictInt32(v, name, refusal);
                return;
            // Emptied first so that a repeated member does not add to the earlier notes; blank
            // notes and items that are no strings are skipped.
            BO_CASE("missing")
                s.Missing.clear();
                for (const JsonElement& note : v.Element().Items())
                    if (note.IsString() && !note.String().isEmpty())
                        s.Missing.append(note.String());
                return;
        default: break;
        }
        // The result is not needed: a name unknown there too is simply ignored.
        ReadExtended(extended, marker, name, v);
    });
    // Tested only after the walk, since a later "sessionCount" can still lift the refusal.
    if (!refusal.isEmpty())
        return ReadResult<BrokerSymbol>::Refused(refusal);
    // A null or empty member has overwritten the default with an empty text, so the default is put
    // back.
    if (s.HedgedMarginPct.isEmpty())
        s.HedgedMarginPct = QStringLiteral("200");
    // Takes the whole row and not one member's value, so it stands outside the walk.
    s.StopLevel = StopLevelInput::Of(row);
    // A row with "contractSize" but no marker member leaves ContractSize empty and Bo1101 false.
    if (marker)
        TakeExtended(s, std::move(extended));
    return s;
}

BrokerSymbol BrokerSymbol::WithBo1101(const JsonElement& row) const {
    BrokerSymbol extended;
    bool marker = false;
    // Base members reach ReadExtended too, which passes over them, so fields such as Digits keep
    // this record's values. A row that is no object visits nothing and leaves the marker false.
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) { ReadExtended(extended, marker, name, v); });
    BrokerSymbol out = *this;
    // Once a marker is met, the extended values this record already had are all replaced, not
    // merged.
    if (marker)
        TakeExtended(out, std::move(extended));
    return out;
}

}  // namespace ondel::backoffice
