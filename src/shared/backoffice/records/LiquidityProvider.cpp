/*
 * Reads liquidity providers, their routing rules, connections and mapped symbols from JSON into
 * value records. The readers share one pattern: start from a record holding the header's defaults,
 * visit the members of the row, and switch on the key of the name to fill the matching field.
 * Unknown names are ignored, and the order of members in the JSON does not matter. A connection
 * reads its nested symbols through the symbol reader. None of the readers refuses an answer.
 */
#include "shared/backoffice/records/LiquidityProvider.h"

namespace ondel::backoffice {

using io::JsonElement;

LiquidityProvider LiquidityProvider::FromJson(const JsonElement& row) {
    LiquidityProvider p;
    // The lambda writes into the local record by reference, so a field whose name does not occur
    // keeps its initial value, such as 0 for RoutingRuleCount.
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") p.Id = bo::Str(v); break;
            BO_CASE("name") p.Name = bo::Str(v); break;
            BO_CASE("contactName") p.ContactName = bo::Str(v); break;
            BO_CASE("contactEmail") p.ContactEmail = bo::Str(v); break;
            BO_CASE("contactPhone") p.ContactPhone = bo::Str(v); break;
            BO_CASE("protocol") p.Protocol = bo::Str(v); break;
            BO_CASE("status") p.Status = bo::Str(v); break;
            BO_CASE("notes") p.Notes = bo::Str(v); break;
            BO_CASE("routingRuleCount") p.RoutingRuleCount = bo::Int(v); break;
            BO_CASE("createdAt") p.CreatedAt = bo::Str(v); break;
        // Lets the server add members without breaking the reader.
        default: break;
        }
    });
    return p;
}

LpRoutingRule LpRoutingRule::FromJson(const JsonElement& row) {
    LpRoutingRule r;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") r.Id = bo::Str(v); break;
            BO_CASE("liquidityProviderId") r.LiquidityProviderId = bo::Str(v); break;
            BO_CASE("liquidityProviderName") r.LiquidityProviderName = bo::Str(v); break;
            BO_CASE("liquidityProviderStatus") r.LiquidityProviderStatus = bo::Str(v); break;
            BO_CASE("symbolName") r.SymbolName = bo::Str(v); break;
            // Priority is read as a whole number while the weight below stays text, because the
            // weight is kept exactly as sent.
            BO_CASE("priority") r.Priority = bo::Int(v); break;
            BO_CASE("notes") r.Notes = bo::Str(v); break;
            BO_CASE("createdAt") r.CreatedAt = bo::Str(v); break;
            BO_CASE("symbolId") r.SymbolId = bo::Str(v); break;
            BO_CASE("groupId") r.GroupId = bo::Str(v); break;
            BO_CASE("groupName") r.GroupName = bo::Str(v); break;
            BO_CASE("groupCategory") r.GroupCategory = bo::Str(v); break;
            // Raw keeps the literal text of a number: a weight sent as 2.50 stays "2.50", where a
            // double would lose the last zero.
            BO_CASE("weight") r.Weight = bo::Raw(v); break;
            // The second argument repeats the header's initial value, so a missing member and one
            // without a usable flag both read as enabled. Change both places together.
            BO_CASE("enabled") r.Enabled = bo::Flag(v, true); break;
        default: break;
        }
    });
    // The loop may have replaced the header's "1" with empty text, for example when the weight was
    // sent as "". Checking after the loop restores "1" in that case, while a weight of "0" is not
    // empty and stays "0".
    if (r.Weight.isEmpty())
        r.Weight = QStringLiteral("1");
    return r;
}

// Also passed to bo::ItemsOf by LpConnection, which makes one record per mapped symbol, so the
// signature must stay one that fits there.
LpConnSymbol LpConnSymbol::FromJson(const JsonElement& row) {
    LpConnSymbol s;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") s.Id = bo::Str(v); break;
            BO_CASE("symbolId") s.SymbolId = bo::Str(v); break;
            BO_CASE("symbolName") s.SymbolName = bo::Str(v); break;
            // Read with Raw, unlike the two ids above, so a venue id sent as the number 1 is kept
            // as "1" just like the string "1".
            BO_CASE("venueId") s.VenueId = bo::Raw(v); break;
            BO_CASE("contractSize") s.ContractSize = bo::Raw(v); break;
            BO_CASE("minUnits") s.MinUnits = bo::Raw(v); break;
            BO_CASE("stepUnits") s.StepUnits = bo::Raw(v); break;
        default: break;
        }
    });
    return s;
}

LpConnection LpConnection::FromJson(const JsonElement& row) {
    LpConnection c;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") c.Id = bo::Str(v); break;
            BO_CASE("liquidityProviderId") c.LiquidityProviderId = bo::Str(v); break;
            BO_CASE("liquidityProviderName") c.LiquidityProviderName = bo::Str(v); break;
            // The fallback text here and the initial value in the header must agree. The initial
            // value serves a row without the member, the argument serves a member that holds no
            // usable text. The same holds for tls, dialect and heartbeatSecs.
            BO_CASE("role") c.Role = bo::Str(v, QStringLiteral("TRADE")); break;
            BO_CASE("enabled") c.Enabled = bo::Flag(v, true); break;
            BO_CASE("host") c.Host = bo::Str(v); break;
            BO_CASE("port") c.Port = bo::Int(v); break;
            BO_CASE("senderCompId") c.SenderCompId = bo::Str(v); break;
            BO_CASE("targetCompId") c.TargetCompId = bo::Str(v); break;
            BO_CASE("senderSubId") c.SenderSubId = bo::Str(v); break;
            BO_CASE("targetSubId") c.TargetSubId = bo::Str(v); break;
            BO_CASE("username") c.Username = bo::Str(v); break;
            BO_CASE("tls") c.Tls = bo::Str(v, QStringLiteral("OFF")); break;
            BO_CASE("tlsServerName") c.TlsServerName = bo::Str(v); break;
            BO_CASE("dialect") c.Dialect = bo::Str(v, QStringLiteral("FIX44")); break;
            // A row without this member, or with one that is no usable number, ends up with 30.
            BO_CASE("heartbeatSecs") c.HeartbeatSecs = bo::Int(v, 30); break;
            BO_CASE("resetSeqOnLogon") c.ResetSeqOnLogon = bo::Flag(v); break;
            // Replaces the whole list with the one built from this member; without the member the
            // list stays empty.
            BO_CASE("symbols") c.Symbols = bo::ItemsOf<LpConnSymbol>(v, &LpConnSymbol::FromJson); break;
            BO_CASE("createdAt") c.CreatedAt = bo::Str(v); break;
        default: break;
        }
    });
    return c;
}

LpSymbolDefaults LpSymbolDefaults::FromJson(const JsonElement& answer) {
    LpSymbolDefaults d;
    bo::ForEachMember(answer, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("symbolId") d.SymbolId = bo::Str(v); break;
            BO_CASE("symbolName") d.SymbolName = bo::Str(v); break;
            // The three sizes are read with Raw as in LpConnSymbol, so defaults and mapped values
            // have the same text form and 0.10 does not turn into 0.1.
            BO_CASE("contractSize") d.ContractSize = bo::Raw(v); break;
            BO_CASE("minUnits") d.MinUnits = bo::Raw(v); break;
            BO_CASE("stepUnits") d.StepUnits = bo::Raw(v); break;
        default: break;
        }
    });
    return d;
}

}  // namespace ondel::backoffice
