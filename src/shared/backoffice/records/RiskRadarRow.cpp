/*
 * Turns radar JSON into typed values, one reader for a trading row and one for an account of a
 * cluster. Both walk the members once and pick a field by name, so member order is free and
 * unknown names are skipped. The row reader refuses anything but an object, while the account
 * reader has no refusal path.
 */
#include "shared/backoffice/records/RiskRadarRow.h"

namespace ondel::backoffice {

using io::JsonElement;

ReadResult<RiskRadarRow> RiskRadarRow::FromJson(const JsonElement& row) {
    if (!row.IsObject())
        return ReadResult<RiskRadarRow>::Refused(bo::NotAnObject(row));
    // A member missing from the answer keeps the header's default: 0 trades, no win rate, no flag
    // set.
    RiskRadarRow r;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("accountId") r.AccountId = bo::Str(v); break;
            BO_CASE("accountNumber") r.AccountNumber = bo::Str(v); break;
            BO_CASE("trades30d") r.Trades30d = bo::Int(v); break;
            BO_CASE("winRatePct") r.WinRatePct = bo::NumOrText(v); break;
            BO_CASE("avgHoldMinutes") r.AvgHoldMinutes = bo::NumOrText(v); break;
            BO_CASE("avgLot") r.AvgLot = bo::NumOrText(v); break;
            BO_CASE("profitVelocityPerDay") r.ProfitVelocityPerDay = bo::Num(v); break;
            BO_CASE("scalpFlag") r.ScalpFlag = bo::Flag(v); break;
            BO_CASE("martingaleFlag") r.MartingaleFlag = bo::Flag(v); break;
            BO_CASE("latencyArbFlag") r.LatencyArbFlag = bo::Flag(v); break;
            BO_CASE("newsVurizeFlag") r.NewsVurizeFlag = bo::Flag(v); break;
            BO_CASE("flagged") r.Flagged = bo::Flag(v); break;
            BO_CASE("whitelisted") r.Whitelisted = bo::Flag(v); break;
            BO_CASE("note") r.Note = bo::Str(v); break;
        default: break;
        }
    });
    return r;
}

SameIpAccount SameIpAccount::FromJson(const JsonElement& row) {
    SameIpAccount a;
    // Both ids are held until the walk ends, so the choice between them doesn't depend on which
    // comes first.
    JsonElement accountId;
    JsonElement id;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("accountId") accountId = v.Element(); break;
            BO_CASE("id") id = v.Element(); break;
            BO_CASE("accountNumber") a.AccountNumber = bo::Str(v); break;
            BO_CASE("fullName") a.FullName = bo::Str(v); break;
            BO_CASE("email") a.Email = bo::Str(v); break;
        default: break;
        }
    });
    // accountId wins only as a JSON string, even an empty one. With accountId 7 and id "b", Id
    // becomes "b".
    a.Id = accountId.IsString() ? accountId.String() : bo::Str(id);
    return a;
}

}  // namespace ondel::backoffice
