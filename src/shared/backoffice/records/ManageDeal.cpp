#include "shared/backoffice/records/ManageDeal.h"

#include "shared/api/records/ExecutionFields.h"

namespace ondel::backoffice {

using io::JsonElement;

namespace {

// One walk reads the constructor fields, and with `all` the fields set after construction too.
ManageDeal ReadDeal(const JsonElement& row, bool all) {
    ManageDeal d;
    io::JsonValue pending;
    io::JsonValue openExecution;
    io::JsonValue closeExecution;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") d.Id = bo::Str(v); break;
            BO_CASE("accountNumber") d.AccountNumber = bo::Str(v); break;
            BO_CASE("accountFullName") d.AccountFullName = bo::Str(v); break;
            BO_CASE("symbol") d.Symbol = bo::SharedStr(v); break;
            BO_CASE("digits") d.Digits = bo::Int(v, 5); break;
            BO_CASE("side") d.Side = bo::SharedStr(v); break;
            BO_CASE("status") d.Status = bo::SharedStr(v); break;
            BO_CASE("volume") d.Volume = bo::Num(v); break;
            BO_CASE("openPrice") d.OpenPrice = bo::Str(v); break;
            BO_CASE("closePrice") d.ClosePrice = bo::Str(v); break;
            BO_CASE("commission") d.Commission = bo::Num(v); break;
            BO_CASE("swap") d.Swap = bo::Num(v); break;
            BO_CASE("realizedPnl")
                d.RealizedPnl = v.IsString() ? bo::NumOrText(v) : std::nullopt;
                break;
            BO_CASE("closedAt") d.ClosedAt = bo::Str(v); break;
            BO_CASE("ticket") d.Ticket = bo::Ticket(v); break;
            BO_CASE("covered") d.Covered = bo::Flag(v); break;
            BO_CASE("coveragePositionId") d.CoveragePositionId = bo::Str(v); break;
            BO_CASE("coverageAutoHedged") d.CoverageAutoHedged = bo::Flag(v); break;
            BO_CASE("bookType") d.BookType = bo::SharedStr(v); break;
            BO_CASE("openedAt") d.OpenedAt = bo::Str(v); break;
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
        api::ExecutionFields::PairOfValues(openExecution, closeExecution, d.OpenExecution, d.CloseExecution);
    }
    return d;
}

}  // namespace

ManageDeal ManageDeal::Parse(const JsonElement& row) { return ReadDeal(row, false); }

ManageDeal ManageDeal::FromJson(const JsonElement& row) { return ReadDeal(row, true); }

}  // namespace ondel::backoffice
