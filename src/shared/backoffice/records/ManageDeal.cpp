/*
 * Turns one JSON deal row into a ManageDeal. Both public readers run the same walk and differ only
 * in a switch that decides whether the deletion details, the pending action and the two execution
 * maps are filled. The deal's own texts are gathered in a text pack shared by the whole walk,
 * while codes that recur between deals go through the shared-text helper. Members the walk does
 * not name are ignored, and missing ones keep the struct's defaults.
 */
#include "shared/backoffice/records/ManageDeal.h"

#include "shared/api/records/ExecutionFields.h"
#include "shared/api/records/TextPack.h"

namespace ondel::backoffice {

using io::JsonElement;

namespace {

// One walk reads the constructor fields, and with `all` the fields set after construction too.
ManageDeal ReadDeal(const JsonElement& row, bool all) {
    ManageDeal d;
    // The nested values are only noted during the walk and read after it, so the order of members
    // does not matter and a repeated name is read once, by its last value.
    io::JsonValue pending;
    io::JsonValue openExecution;
    io::JsonValue closeExecution;
    // The deal's own texts (id, account, prices, times) in one string.
    api::fields::TextPack texts;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") texts.Text(v, d.Id); break;
            BO_CASE("accountNumber") texts.Text(v, d.AccountNumber); break;
            BO_CASE("accountFullName") texts.Text(v, d.AccountFullName); break;
            BO_CASE("symbol") d.Symbol = bo::SharedStr(v); break;
            BO_CASE("digits") d.Digits = bo::Int(v, 5); break;
            BO_CASE("side") d.Side = bo::SharedStr(v); break;
            BO_CASE("status") d.Status = bo::SharedStr(v); break;
            BO_CASE("volume") d.Volume = bo::Num(v); break;
            BO_CASE("openPrice") texts.Text(v, d.OpenPrice); break;
            BO_CASE("closePrice") texts.Text(v, d.ClosePrice); break;
            BO_CASE("commission") d.Commission = bo::Num(v); break;
            BO_CASE("swap") d.Swap = bo::Num(v); break;
            // Only a JSON string counts: "12.5" is handed to the number reader, while a bare 12.5
            // leaves the field without a value.
            BO_CASE("realizedPnl")
                d.RealizedPnl = v.IsString() ? bo::NumOrText(v) : std::nullopt;
                break;
            BO_CASE("closedAt") texts.Text(v, d.ClosedAt); break;
            BO_CASE("ticket") d.Ticket = bo::Ticket(v); break;
            BO_CASE("covered") d.Covered = bo::Flag(v); break;
            BO_CASE("coveragePositionId") texts.Text(v, d.CoveragePositionId); break;
            BO_CASE("coverageAutoHedged") d.CoverageAutoHedged = bo::Flag(v); break;
            BO_CASE("bookType") d.BookType = bo::SharedStr(v); break;
            BO_CASE("openedAt") texts.Text(v, d.OpenedAt); break;
            // Without `all` these four stay at their defaults even when the row carries them, as
            // Parse promises.
            BO_CASE("deleted") d.Deleted = all && bo::Flag(v); break;
            BO_CASE("deletedAt") d.DeletedAt = all ? bo::Str(v) : QString(); break;
            BO_CASE("deletedBy") d.DeletedBy = all ? bo::Str(v) : QString(); break;
            BO_CASE("deleteReason") d.DeleteReason = all ? bo::Str(v) : QString(); break;
            BO_CASE("pendingAction") pending = v; break;
            BO_CASE("openExecution") openExecution = v; break;
            BO_CASE("closeExecution") closeExecution = v; break;
        default: break;
        }
    });
    if (all) {
        // Most deals have none: no hold on the document for a null.
        if (pending.IsObject())
            d.Pending = PendingAction::FromValue(pending.Element());
        // The pack is passed on still open, so the executions' texts can join the deal's own; the
        // other branch has none to add and finishes it at once.
        api::ExecutionFields::PairOfValues(openExecution, closeExecution, d.OpenExecution, d.CloseExecution, texts);
    } else {
        texts.Finish();
    }
    return d;
}

}  // namespace

ManageDeal ManageDeal::Parse(const JsonElement& row) { return ReadDeal(row, false); }

ManageDeal ManageDeal::FromJson(const JsonElement& row) { return ReadDeal(row, true); }

}  // namespace ondel::backoffice
