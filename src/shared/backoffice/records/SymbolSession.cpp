#include "shared/backoffice/records/SymbolSession.h"

namespace ondel::backoffice {

using io::JsonElement;

SymbolSession SymbolSession::FromJson(const JsonElement& row) {
    SymbolSession s;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("kind") s.Kind = bo::Str(v, QStringLiteral("TRADE")); break;
            BO_CASE("dayOfWeek") s.DayOfWeek = bo::Int(v); break;
            BO_CASE("openTime") s.OpenTime = bo::Str(v); break;
            BO_CASE("closeTime") s.CloseTime = bo::Str(v); break;
        default: break;
        }
    });
    if (s.Kind.isEmpty())
        s.Kind = QStringLiteral("TRADE");
    return s;
}

ReadResult<SymbolHoursPreset> SymbolHoursPreset::FromJson(const JsonElement& row) {
    if (!row.IsObject())
        return ReadResult<SymbolHoursPreset>::Refused(bo::NotAnObject(row));
    SymbolHoursPreset p;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") p.Id = bo::Str(v); break;
            BO_CASE("name") p.Name = bo::Str(v); break;
            BO_CASE("sessions") p.Sessions = bo::ItemsOf<SymbolSession>(v, &SymbolSession::FromJson); break;
        default: break;
        }
    });
    return p;
}

SymbolLpRouting SymbolLpRouting::FromJson(const JsonElement& row) {
    SymbolLpRouting r;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("ruleId") r.RuleId = bo::Str(v); break;
            BO_CASE("liquidityProviderName") r.ProviderName = bo::Str(v); break;
            BO_CASE("enabled") r.Enabled = bo::Flag(v); break;
            BO_CASE("priority") r.Priority = bo::Int(v); break;
            BO_CASE("liquidityProviderId") r.ProviderId = bo::Str(v); break;
        default: break;
        }
    });
    return r;
}

SymbolLpConnection SymbolLpConnection::FromJson(const JsonElement& row) {
    SymbolLpConnection c;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("lpConnectionId") c.ConnectionId = bo::Str(v); break;
            BO_CASE("liquidityProviderName") c.ProviderName = bo::Str(v); break;
            BO_CASE("role") c.Role = bo::Str(v); break;
            BO_CASE("enabled") c.Enabled = bo::Flag(v); break;
        default: break;
        }
    });
    return c;
}

}  // namespace ondel::backoffice
