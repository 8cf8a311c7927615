/*
 * Turns the server's JSON objects for open positions and for account margin into records, with one
 * walk over the members of each object. ManagePosition::FromJson refuses anything but an object
 * and leaves the reading to ReadInto, which can also fill a record where it stands. Members that
 * must be read together are set aside during the walk and resolved after it, because JSON gives
 * them in no fixed order. A member with an unknown name is skipped, and a missing one leaves the
 * field's default.
 */
#include "shared/backoffice/records/ManagePosition.h"

#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/TextPack.h"

namespace ondel::backoffice {

using io::JsonElement;

ReadResult<ManagePosition> ManagePosition::FromJson(const JsonElement& row) {
    if (!row.IsObject())
        return ReadResult<ManagePosition>::Refused(bo::NotAnObject(row));
    ManagePosition p;
    ReadInto(row, p);
    return p;
}

// Does not check for an object, since FromJson has done so; a direct caller must do the same.
// Nothing is reset first, so a record used before would keep old values wherever the new row lacks
// a member.
void ManagePosition::ReadInto(const JsonElement& row, ManagePosition& p) {
    bool amounts = false;
    io::JsonValue slAmount;
    io::JsonValue tpAmount;
    // The spread rule's members, met in the same walk.
    io::JsonValue askMarkup, bidMarkup, digits, spreadRule, targetSpread;
    // The position's own texts (ids, account, time) in one string.
    api::fields::TextPack texts;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") texts.Text(v, p.Id); break;
            BO_CASE("accountId") texts.Text(v, p.AccountId); break;
            BO_CASE("accountNumber") texts.Text(v, p.AccountNumber); break;
            BO_CASE("symbolName") p.SymbolName = bo::SharedStr(v); break;
            BO_CASE("digits")
                digits = v;
                // The raw value is kept for the spread rule as well. The 5 passed here is also the
                // field's own default.
                p.Digits = bo::Int(v, 5);
                break;
            BO_CASE("side") p.Side = bo::SharedStr(v); break;
            BO_CASE("volume") p.Volume = bo::Num(v); break;
            BO_CASE("openPrice") p.OpenPrice = bo::Num(v); break;
            BO_CASE("currentPrice") p.CurrentPrice = bo::OptNum(v); break;
            BO_CASE("floatingPnl") p.FloatingPnl = bo::OptNum(v); break;
            BO_CASE("bookType") p.BookType = bo::SharedStr(v); break;
            BO_CASE("slPrice") p.SlPrice = bo::OptNum(v); break;
            BO_CASE("tpPrice") p.TpPrice = bo::OptNum(v); break;
            BO_CASE("accountFullName") texts.Text(v, p.AccountFullName); break;
            BO_CASE("groupId") p.GroupId = bo::SharedStr(v); break;
            BO_CASE("groupName") p.GroupName = bo::SharedStr(v); break;
            BO_CASE("openedAt") texts.Text(v, p.OpenedAt); break;
            BO_CASE("swap") p.Swap = bo::Num(v); break;
            BO_CASE("commission") p.Commission = bo::Num(v); break;
            BO_CASE("contractSize") p.ContractSize = bo::Num(v); break;
            BO_CASE("ticket") p.Ticket = bo::Ticket(v); break;
            BO_CASE("covered") p.Covered = bo::Flag(v); break;
            BO_CASE("coveragePositionId") texts.Text(v, p.CoveragePositionId); break;
            BO_CASE("isCoverageLeg") p.IsCoverageLeg = bo::Flag(v); break;
            BO_CASE("accountMode") p.AccountMode = bo::SharedStr(v); break;
            BO_CASE("quoteCurrency") p.QuoteCurrency = bo::SharedUpper(v); break;
            BO_CASE("accountCurrency")
                p.AccountCurrency = bo::SharedUpper(v);
                // Set by the member's presence, whatever its value. A row with "accountCurrency"
                // but no "fxRate" ends with HasFx true and FxRate empty, so Unpriced() is true; a
                // row with neither is not unpriced.
                p.HasFx = true;
                break;
            BO_CASE("fxRate") p.FxRate = bo::OptNum(v); break;
            BO_CASE("isInternal") p.IsInternal = bo::Flag(v); break;
            BO_CASE("askMarkup") askMarkup = v; break;
            BO_CASE("bidMarkup") bidMarkup = v; break;
            BO_CASE("spreadRule") spreadRule = v; break;
            BO_CASE("targetSpread") targetSpread = v; break;
            BO_CASE("slAmount")
                amounts = true;
                slAmount = v;
                break;
            BO_CASE("tpAmount")
                amounts = true;
                tpAmount = v;
                break;
        default: break;
        }
    });
    // Built after the walk, when all five members have had their chance to appear; one that was
    // missing goes in as a default JsonValue.
    p.AskRule = trading::SpreadRule::FromOptionalMembers(askMarkup, bidMarkup, digits, spreadRule, targetSpread);
    // The shared hook notes that the server sends amounts; rows without them would change nothing there.
    if (amounts) {
        // Both calls run when either member was met, so the other one may be a default JsonValue.
        api::PositionInfo::AmountInto(row, slAmount, p.SlAmount, texts);
        api::PositionInfo::AmountInto(row, tpAmount, p.TpAmount, texts);
    }
    // Comes last because the walk and the amount calls above both still use the text pack.
    texts.Finish();
}

ReadResult<MarginRow> MarginRow::FromJson(const JsonElement& row) {
    if (!row.IsObject())
        return ReadResult<MarginRow>::Refused(bo::NotAnObject(row));
    MarginRow m;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("accountId") m.AccountId = bo::Str(v); break;
            BO_CASE("accountNumber") m.AccountNumber = bo::Str(v); break;
            BO_CASE("accountFullName") m.AccountFullName = bo::Str(v); break;
            BO_CASE("equity") m.Equity = bo::Num(v); break;
            BO_CASE("usedMargin") m.UsedMargin = bo::Num(v); break;
            BO_CASE("positionCount") m.PositionCount = bo::Int(v); break;
            BO_CASE("exposure") m.Exposure = bo::Num(v); break;
            BO_CASE("floatingPnl") m.FloatingPnl = bo::Num(v); break;
            // The one optional number of the row: without the member it stays empty, which differs
            // from a level of 0.
            BO_CASE("marginLevel") m.MarginLevel = bo::JsonNum(v); break;
            BO_CASE("marginCallLevel") m.MarginCallLevel = bo::Num(v); break;
            BO_CASE("stopOutLevel") m.StopOutLevel = bo::Num(v); break;
        default: break;
        }
    });
    return m;
}

}  // namespace ondel::backoffice
