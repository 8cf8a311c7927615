/*
 * Reads the hedge book answer: the exposure of the symbols, the hedges and the routes of the
 * groups, together with the server's own flag and counters. The book's reader hands the three
 * lists to the row readers, which return a record for whatever they get, so nothing here refuses.
 * Lots and prices of exposures and hedges stay texts; only the separate book exposure rows hold
 * their volumes as numbers.
 */
#include "shared/backoffice/records/HedgeBook.h"

namespace ondel::backoffice {

using io::JsonElement;

HedgeExposure HedgeExposure::FromJson(const JsonElement& row) {
    HedgeExposure e;
    // Given to Raw as the fallback for a lot figure that is present but unreadable; an absent
    // member keeps the field's own default instead.
    const QString zero = QStringLiteral("0");
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("symbol") e.Symbol = bo::Str(v); break;
            BO_CASE("clientNetLots") e.ClientNetLots = bo::Raw(v, zero); break;
            BO_CASE("hedgedNetLots") e.HedgedNetLots = bo::Raw(v, zero); break;
            BO_CASE("unhedgedLots") e.UnhedgedLots = bo::Raw(v, zero); break;
        default: break;
        }
    });
    return e;
}

HedgeRow HedgeRow::FromJson(const JsonElement& row) {
    HedgeRow h;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") h.Id = bo::Str(v); break;
            BO_CASE("createdAt") h.CreatedAt = bo::Str(v); break;
            // Raw accepts a number as well as a text and keeps the digits as written, so a long
            // ticket or price loses nothing by passing through a double.
            BO_CASE("accountNumber") h.AccountNumber = bo::Raw(v); break;
            BO_CASE("positionTicket") h.PositionTicket = bo::Raw(v); break;
            BO_CASE("symbol") h.Symbol = bo::Str(v); break;
            BO_CASE("side") h.Side = bo::Str(v); break;
            // A kind that cannot be read counts as an opening hedge.
            BO_CASE("kind") h.Kind = bo::Str(v, QStringLiteral("OPEN")); break;
            BO_CASE("reason") h.Reason = bo::Str(v); break;
            BO_CASE("volume") h.Volume = bo::Raw(v); break;
            BO_CASE("clientPrice") h.ClientPrice = bo::Raw(v); break;
            BO_CASE("outcome") h.Outcome = bo::Str(v); break;
            BO_CASE("filledVolume") h.FilledVolume = bo::Raw(v); break;
            BO_CASE("lpPrice") h.LpPrice = bo::Raw(v); break;
            BO_CASE("slippage") h.Slippage = bo::Raw(v); break;
            // The list is cleared first so that a repeated member replaces the earlier names
            // instead of adding to them. Only non-empty texts are kept: ["LP1", "", 7] leaves just
            // "LP1".
            BO_CASE("providers")
                h.Providers.clear();
                for (const JsonElement& p : v.Element().Items())
                    if (p.IsString() && !p.String().isEmpty())
                        h.Providers.append(p.String());
                break;
        default: break;
        }
    });
    return h;
}

// Builds the display label from the route code, which is matched exactly. LIQUIDITY_PROVIDER with
// the flag set gives "Liquidity provider · auto".
QString HedgeRoute::Text() const {
    QString label;
    if (Route == u"LIQUIDITY_PROVIDER")
        label = QStringLiteral("Liquidity provider");
    else if (Route == u"HEDGE_ACCOUNT")
        label = QStringLiteral("Hedge account");
    // An unknown or empty route has no label, and leaving here keeps a lone " · auto" from being
    // shown.
    if (label.isEmpty())
        return label;
    // An unset flag is treated like false: no suffix claims automatic hedging that the server did
    // not state.
    return AutoHedge.value_or(false) ? label + QStringLiteral(" \u00B7 auto") : label;
}

HedgeRoute HedgeRoute::FromJson(const JsonElement& row) {
    HedgeRoute r;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("groupId") r.GroupId = bo::Str(v); break;
            BO_CASE("name") r.Name = bo::Str(v); break;
            BO_CASE("category") r.Category = bo::Str(v); break;
            BO_CASE("route") r.Route = bo::Str(v); break;
            // Stays optional, so the record can still tell a flag that was not sent from one sent
            // as false.
            BO_CASE("autoHedge") r.AutoHedge = bo::OptFlag(v); break;
        default: break;
        }
    });
    return r;
}

HedgeBook HedgeBook::FromJson(const JsonElement& answer) {
    HedgeBook b;
    bo::ForEachMember(answer, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("unhedged") b.Unhedged = bo::Flag(v); break;
            // Both counters are taken from the answer, not counted from the hedges list, so the
            // two need not agree.
            BO_CASE("waiting") b.Waiting = bo::Int(v); break;
            BO_CASE("needsAttention") b.NeedsAttention = bo::Int(v); break;
            BO_CASE("exposure") b.Exposure = bo::ItemsOf<HedgeExposure>(v, &HedgeExposure::FromJson); break;
            BO_CASE("hedges") b.Hedges = bo::ItemsOf<HedgeRow>(v, &HedgeRow::FromJson); break;
            BO_CASE("routes") b.Routes = bo::ItemsOf<HedgeRoute>(v, &HedgeRoute::FromJson); break;
        default: break;
        }
    });
    return b;
}

// These rows are not filled by the HedgeBook reader; a caller reads them on their own.
BookExposureRow BookExposureRow::FromJson(const JsonElement& row) {
    BookExposureRow r;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("symbol") r.Symbol = bo::Str(v); break;
            BO_CASE("aBookVolume") r.ABookVolume = bo::Num(v); break;
            BO_CASE("bBookVolume") r.BBookVolume = bo::Num(v); break;
        default: break;
        }
    });
    return r;
}

}  // namespace ondel::backoffice
